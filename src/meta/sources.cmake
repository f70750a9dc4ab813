td_add_sources(td_meta DaysManager.cpp NTPDate.cpp NtpPacket.cpp OfficeManager.cpp OfficeRoom.cpp TimeServers.cpp)
