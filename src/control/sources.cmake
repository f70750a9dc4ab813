td_add_sources(td_control CameraFollow.cpp CameraLookAt.cpp CameraManager.cpp CameraShakeSource.cpp ControlManager.cpp
  ControlRig.cpp FollowCamera.cpp HandModels.cpp HandsLogic.cpp PoseAnimator.cpp SplineFollower.cpp)
# Touch input hides the Control screen and the camera rig picks the screens' scaling rule; the
# screen manager stops and pauses touch input.
target_link_libraries(td_control PUBLIC td_round td_levels td_meta td_rewards td_ui td_core)
# The game-logic libraries call one another both ways; the linker needs their cycle repeated
# often enough to resolve every chain of calls through it.
set_property(TARGET td_control PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
