td_add_sources(td_meta OfficeManager.cpp)
target_link_libraries(td_meta PUBLIC td_control td_core)
