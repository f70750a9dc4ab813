td_add_sources(td_platform ContentChecker.cpp ResourceCodec.cpp ResourceLoader.cpp)
