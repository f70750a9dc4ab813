td_add_sources(td_media AudioManager.cpp HapticsManager.cpp MusicManager.cpp ParticleItem.cpp ParticleManager.cpp)
