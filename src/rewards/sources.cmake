td_add_sources(td_rewards Chest.cpp GameResults.cpp RewardManager.cpp SkinsManager.cpp)
# The results lead back to the main menu and use the HUD and its reward icons.
target_link_libraries(td_rewards PUBLIC td_round td_ui td_analytics)
