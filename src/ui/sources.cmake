# Screens, menus and HUD.
td_add_sources(td_ui UIAnimation.cpp UIManager.cpp UIShowcase.cpp ScreenActions.cpp)
# Showing the overlay stops touch input.
target_link_libraries(td_ui PUBLIC td_control)
td_add_sources(td_ui GameHUD.cpp HelpLogic.cpp IngameScreen.cpp MainMenu.cpp RewardAnimationHUD.cpp
  RewardAnimationIcon.cpp ScenesManager.cpp)
# The menu starts rounds, loads levels and checks the day; the results screen's actions are registered here.
target_link_libraries(td_ui PUBLIC td_core td_round td_levels td_media td_meta td_rewards)
