td_add_sources(td_meta DaysManager.cpp NTPDate.cpp NtpPacket.cpp OfficeManager.cpp TimeServers.cpp)
target_link_libraries(td_meta PUBLIC td_control td_core)
