# Screens, menus and HUD.
td_add_sources(td_ui UIAnimation.cpp UIManager.cpp UIShowcase.cpp)
# Showing the overlay stops touch input.
target_link_libraries(td_ui PUBLIC td_control)
td_add_sources(td_ui GameHUD.cpp HelpLogic.cpp)
target_link_libraries(td_ui PUBLIC td_core)
