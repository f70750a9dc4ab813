td_add_sources(td_flow RoundFlow.cpp SkinsFlow.cpp)
