td_add_sources(td_analytics ServiceManager.cpp)
