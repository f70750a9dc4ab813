td_add_sources(td_platform NetAddress.cpp UdpSocket.cpp)
