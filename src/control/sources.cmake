td_add_sources(td_control CameraManager.cpp ControlManager.cpp HandsLogic.cpp)
target_link_libraries(td_control PUBLIC td_round)
