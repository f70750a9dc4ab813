td_add_sources(td_flow MetaFlow.cpp ReplayFlow.cpp RewardsFlow.cpp RoundFlow.cpp SkinsFlow.cpp UnlockLogic.cpp)
