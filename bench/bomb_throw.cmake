td_add_bench(bomb_throw SOURCES bomb_throw.cpp LIBS td_bench_round)
