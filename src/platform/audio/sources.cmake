td_add_sources(td_platform AudioClip.cpp AudioDevice.cpp AudioListener.cpp AudioLowPassFilter.cpp AudioSource.cpp
  AudioSystem.cpp Biquad.cpp MusicTrack.cpp OpenAlAudioDevice.cpp SoundIndex.cpp WavFile.cpp)
