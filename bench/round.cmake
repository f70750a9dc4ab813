td_add_bench(round_collapse SOURCES round_collapse.cpp LIBS td_bench_round)
# round: the largest level played by the bot from the menu to the results.
td_add_bench(round SOURCES round.cpp LIBS td_app td_bench_round)
target_compile_definitions(round PRIVATE TD_BENCH_CONTENT="${TD_BUILT_CONTENT}" TD_UI_CONTENT="${CMAKE_SOURCE_DIR}/content")
