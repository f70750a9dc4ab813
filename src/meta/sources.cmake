td_add_sources(td_meta OfficeManager.cpp OfficeRoom.cpp)
