td_add_sources(td_levels LevelManager.cpp MapCountrySpot.cpp MapManager.cpp)
