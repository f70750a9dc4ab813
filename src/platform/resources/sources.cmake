td_add_sources(td_platform ContentChecker.cpp ContentScene.cpp ResourceCodec.cpp ResourceLoader.cpp)
# The content builder runs the checker and the encoder over the whole tree in every build;
# unoptimised (the dev preset) that alone would take a minute, so they are always optimised.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ContentChecker.cpp ${CMAKE_CURRENT_LIST_DIR}/ResourceCodec.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>")
