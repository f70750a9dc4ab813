td_add_sources(td_round Barrel.cpp BreakZone.cpp Explosion.cpp IngameLogic.cpp InstantReplay.cpp LevelBuilder.cpp LevelInfo.cpp PerfectLogic.cpp
  LevelTransform.cpp ObjectBreak.cpp ObjectBreakCells.cpp PieceFactory.cpp RoundStateHash.cpp RubbleBudget.cpp)
# The bomb manager and the bomb kinds.
td_add_sources(td_round bombs/Bomb.cpp bombs/BombBall.cpp bombs/BombBlack.cpp bombs/BombBonus0.cpp bombs/BombFactory.cpp
  bombs/BombGen.cpp bombs/BombManager.cpp bombs/BombMul.cpp bombs/BombMulParts.cpp bombs/BombRocket.cpp
  bombs/BombTemplate.cpp)
# Hazards and bystander figures.
td_add_sources(td_round HazardFactory.cpp Humanoid.cpp HumanoidSkins.cpp Liquid.cpp PoseClipPlayer.cpp)
