td_add_sources(td_control CameraFollow.cpp CameraLookAt.cpp CameraManager.cpp CameraShakeSource.cpp ControlManager.cpp
  ControlRig.cpp FollowCamera.cpp HandModels.cpp HandsLogic.cpp PoseAnimator.cpp SplineFollower.cpp)
target_link_libraries(td_control PUBLIC td_round td_levels td_meta td_rewards td_ui td_core)
