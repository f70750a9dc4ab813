td_add_sources(td_core CalendarDate.cpp CurrencyManager.cpp GameData.cpp NumberFormat.cpp StaticValues.cpp)
# The currency count-ups show on the HUD and play the currency sounds.
target_link_libraries(td_core PUBLIC td_ui td_media)
