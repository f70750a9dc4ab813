# effects: a busy demolition's effects and sounds, headless: particles simulated and merged for drawing.
td_add_bench(effects SOURCES effects.cpp LIBS td_app)
