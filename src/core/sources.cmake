td_add_sources(td_core CalendarDate.cpp CurrencyManager.cpp GameData.cpp NumberFormat.cpp SkinsManager.cpp SpriteManager.cpp
  StaticValues.cpp)
