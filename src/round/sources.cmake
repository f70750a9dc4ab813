td_add_sources(td_round Barrel.cpp BreakZone.cpp Explosion.cpp IngameLogic.cpp LevelInfo.cpp LevelTransform.cpp
  ObjectBreak.cpp ObjectBreakCells.cpp PieceFactory.cpp RubbleBudget.cpp)
# The bomb manager and the bomb kinds.
td_add_sources(td_round bombs/Bomb.cpp bombs/BombBall.cpp bombs/BombBlack.cpp bombs/BombBonus0.cpp bombs/BombFactory.cpp
  bombs/BombGen.cpp bombs/BombManager.cpp bombs/BombMul.cpp bombs/BombMulParts.cpp bombs/BombRocket.cpp
  bombs/BombTemplate.cpp)
# Hazards and bystander figures.
td_add_sources(td_round HazardFactory.cpp Humanoid.cpp HumanoidSkins.cpp Liquid.cpp PoseClipPlayer.cpp)
# The managers a round calls, and the game state and balance tables it reads.
target_link_libraries(td_round PUBLIC td_levels td_control td_media td_ui td_analytics td_rewards td_core)
# The level builder reads level content; it joins the build with the content loader.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/platform/resources/ResourceData.h)
  td_add_sources(td_round LevelBuilder.cpp)
endif()
