td_add_sources(td_media AudioManager.cpp DisableAnimator.cpp EffectLibrary.cpp HapticsManager.cpp MusicManager.cpp NightGlow.cpp
  ParticleItem.cpp ParticleManager.cpp ShaderManager.cpp SkinPreview.cpp SkinSnapshots.cpp SkinStage.cpp StaticCombine.cpp WeatherAnimator.cpp WeatherManager.cpp
  WindowGlow.cpp)
