td_add_sources(td_analytics ServiceManager.cpp)
# The finish event reads the round's progress and the level number from the game state.
target_link_libraries(td_analytics PUBLIC td_round td_core)
