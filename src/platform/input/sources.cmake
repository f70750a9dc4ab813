#Touch input : the per - frame touch state, its SDL source and scripted input.
td_add_sources(td_platform InputScript.cpp SdlTouchSource.cpp TouchInput.cpp)
