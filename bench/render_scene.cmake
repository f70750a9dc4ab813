# render_scene: the test scene with 2 000 tower pieces, drawn with and without static batching.
td_add_bench(render_scene SOURCES render_scene.cpp LIBS td_platform)
