td_add_sources(td_flow MetaFlow.cpp ReplayFlow.cpp RoundFlow.cpp SkinsFlow.cpp)
