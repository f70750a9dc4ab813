td_add_sources(td_meta DaysManager.cpp NTPDate.cpp NtpPacket.cpp OfficeBuilding.cpp OfficeManager.cpp OfficeRoom.cpp
  OfficeUpgrade.cpp TimeServers.cpp UpgradeManager.cpp)
