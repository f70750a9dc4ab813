td_add_sources(td_platform Gradient.cpp ParticleRenderer.cpp ParticleSystem.cpp)
