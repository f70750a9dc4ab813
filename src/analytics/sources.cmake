td_add_sources(td_analytics CustomEvent.cpp EconomyEvents.cpp ServiceManager.cpp)
