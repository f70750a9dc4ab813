td_add_sources(td_ui GameHUD.cpp HelpLogic.cpp)
target_link_libraries(td_ui PUBLIC td_core)
