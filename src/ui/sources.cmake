td_add_sources(td_ui HelpLogic.cpp)
