td_add_sources(td_ui HelpLogic.cpp IngameScreen.cpp MainMenu.cpp MenuSettings.cpp ScenesManager.cpp ScreenActions.cpp
  SkinCase.cpp SkinsScreen.cpp UIShowcase.cpp)
