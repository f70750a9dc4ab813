td_add_sources(td_platform Component.cpp Node.cpp Routine.cpp Scene.cpp Scheduler.cpp Template.cpp Time.cpp)
