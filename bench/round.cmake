td_add_bench(round_collapse SOURCES round_collapse.cpp LIBS td_round)
