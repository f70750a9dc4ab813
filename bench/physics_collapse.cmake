# Tower collapse through the physics layer and directly on Bullet, plus query timings.
td_add_bench(physics_collapse SOURCES physics_collapse.cpp LIBS td_platform PkgConfig::BULLET)
