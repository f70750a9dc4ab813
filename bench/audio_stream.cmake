td_add_bench(audio_stream SOURCES audio_stream.cpp LIBS td_platform)
