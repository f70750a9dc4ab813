td_add_sources(td_platform PreferenceStore.cpp SaveStore.cpp SqliteDatabase.cpp)
