td_add_sources(td_control CameraFollow.cpp CameraFraming.cpp CameraLookAt.cpp CameraManager.cpp CameraShakeSource.cpp ControlManager.cpp
  ControlRig.cpp FollowCamera.cpp HandModels.cpp HandsLogic.cpp PoseAnimator.cpp SplineFollower.cpp)
