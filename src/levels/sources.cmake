td_add_sources(td_levels LevelManager.cpp MapManager.cpp)
# Levels are built by the round's level builder and shown through the screens and the camera rig.
target_link_libraries(td_levels PUBLIC td_round td_ui td_control td_core)
