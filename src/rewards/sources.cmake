td_add_sources(td_rewards Chest.cpp GameResults.cpp RewardManager.cpp)
