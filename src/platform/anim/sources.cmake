#Animation state machines : clips, controllers, the Animator component and the controller library.
td_add_sources(td_platform AnimationClip.cpp AnimationLibrary.cpp Animator.cpp AnimatorController.cpp)
