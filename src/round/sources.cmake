td_add_sources(td_round IngameLogic.cpp LevelInfo.cpp LevelTransform.cpp
  bombs/BombManager.cpp)
target_link_libraries(td_round PUBLIC td_levels td_control td_media td_ui td_analytics td_rewards)
target_link_libraries(td_round PUBLIC td_core)
