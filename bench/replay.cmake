# replay: the instant replay's recording cost, buffers and clip encoding on the largest level's collapse.
td_add_bench(replay SOURCES replay.cpp LIBS td_bench_round)
target_compile_definitions(replay PRIVATE TD_BENCH_CONTENT="${TD_BUILT_CONTENT}")
