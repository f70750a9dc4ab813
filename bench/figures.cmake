td_add_bench(figures SOURCES figures.cpp LIBS td_bench_round)
