td_add_sources(td_media AudioManager.cpp)
