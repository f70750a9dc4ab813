td_add_sources(td_flow MetaFlow.cpp RoundFlow.cpp)
