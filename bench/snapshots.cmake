# snapshots: the start-up snapshot pass over the whole catalogue (null and GL back ends) and the
# headless cold start of the game.
td_add_bench(snapshots SOURCES snapshots.cpp LIBS td_app)
target_compile_definitions(snapshots PRIVATE TD_BENCH_CONTENT="${TD_BUILT_CONTENT}" TD_UI_CONTENT="${CMAKE_SOURCE_DIR}/content")
add_dependencies(snapshots content)
