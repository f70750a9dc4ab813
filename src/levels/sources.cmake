td_add_sources(td_levels LevelManager.cpp MapBoard.cpp MapContinent.cpp MapCountrySpot.cpp MapManager.cpp)
