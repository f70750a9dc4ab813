td_add_bench(level_load SOURCES level_load.cpp LIBS td_app)
target_compile_definitions(level_load PRIVATE TD_FULL_CONTENT="${TD_BUILT_CONTENT}")
add_dependencies(level_load content)
