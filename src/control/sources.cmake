td_add_sources(td_control CameraManager.cpp ControlManager.cpp HandsLogic.cpp)
target_link_libraries(td_control PUBLIC td_round)
# Touch input hides the Control screen; the screen manager stops and pauses touch input.
target_link_libraries(td_control PUBLIC td_ui)
