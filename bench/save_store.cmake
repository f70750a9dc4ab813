td_add_bench(save_store SOURCES save_store.cpp LIBS td_core)
