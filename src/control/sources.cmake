# Player control: touch input (the screens rely on its stop and pause).
td_add_sources(td_control ControlManager.cpp)
# Touch input hides the Control screen; the screen manager stops and pauses touch input.
target_link_libraries(td_control PUBLIC td_ui)
