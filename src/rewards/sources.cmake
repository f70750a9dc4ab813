td_add_sources(td_rewards Chest.cpp ChestManager.cpp ChestModel.cpp GameResults.cpp PrizeManager.cpp
  RewardManager.cpp ShopLogic.cpp)
