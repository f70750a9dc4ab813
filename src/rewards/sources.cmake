td_add_sources(td_rewards Chest.cpp GameResults.cpp SkinsManager.cpp)
target_link_libraries(td_rewards PUBLIC td_round)
