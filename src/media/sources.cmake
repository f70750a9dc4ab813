td_add_sources(td_media MusicManager.cpp)
