td_add_sources(td_platform Assert.cpp Log.cpp Protected.cpp Random.cpp)
td_add_sources(td_platform Localization.cpp)
