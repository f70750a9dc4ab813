# collapse_full: the largest level brought down whole, beside bare Bullet, a naive build and a level
# four times as large.
td_add_bench(collapse_full SOURCES collapse_full.cpp LIBS td_bench_round)
target_compile_definitions(collapse_full PRIVATE TD_BENCH_CONTENT="${TD_BUILT_CONTENT}")
