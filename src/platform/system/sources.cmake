td_add_sources(td_platform Assert.cpp BackgroundThread.cpp DeviceClock.cpp Log.cpp Protected.cpp Random.cpp RunTape.cpp
  TapeClock.cpp)
td_add_sources(td_platform Localization.cpp)
# The analytics sink, vibration (SDL's pad rumble or silence) and the browser.
td_add_sources(td_platform EventLog.cpp HapticsSystem.cpp SdlRumbleHaptics.cpp UrlOpener.cpp)
# The counting global allocator goes into the programs that report their allocations (the game
# and the benchmarks), never into a library.
add_library(td_counting_allocator OBJECT ${CMAKE_CURRENT_LIST_DIR}/CountingAllocator.cpp)
td_set_warnings(td_counting_allocator)
target_link_libraries(td_counting_allocator PUBLIC td_options)
