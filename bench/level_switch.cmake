td_add_bench(level_switch SOURCES level_switch.cpp LIBS td_app)
target_compile_definitions(level_switch PRIVATE TD_FULL_CONTENT="${TD_BUILT_CONTENT}")
add_dependencies(level_switch content)
