#Touch input : the per - frame touch state, its SDL source and scripted input.
td_add_sources(td_platform InputScript.cpp KeyInput.cpp SdlKeySource.cpp SdlTouchSource.cpp TouchInput.cpp)
