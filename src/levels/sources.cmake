td_add_sources(td_levels LevelManager.cpp MapManager.cpp)
target_link_libraries(td_levels PUBLIC td_control)
