td_add_sources(td_platform ContentChecker.cpp LevelInstantiator.cpp ResourceCodec.cpp ResourceLoader.cpp)
