td_add_sources(td_screens GameHUD.cpp RewardAnimationHUD.cpp RewardAnimationIcon.cpp UIAnimation.cpp UIManager.cpp)
