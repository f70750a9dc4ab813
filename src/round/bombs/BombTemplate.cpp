#include "round/bombs/BombTemplate.h"

#include <cmath>

namespace td {
namespace {

using Shape = BombPart::Shape;
using BombType = BombManager::BombType;

/// The physics layer bombs fly on (the content's "bombs" layer).
constexpr int kBombLayer = 14;

// Palette: bombs read at a glance against brick, concrete and sky. The skinned bodies take
// their colour from the worn skin (the classic skins are the kinds' own red, black, grey and
// steel); their parts carry shades of it.
constexpr Color32 kFull{255, 255, 255, 255};  // the skin as it is
constexpr Color32 kBand{150, 150, 150, 255};  // a strap or fins: the skin darkened
constexpr Color32 kCap{105, 105, 105, 255};   // end caps, darker still
constexpr Color32 kSteel{92, 96, 104, 255};
constexpr Color32 kDarkSteel{58, 60, 66, 255};
constexpr Color32 kLightGrey{196, 198, 202, 255};
constexpr Color32 kFuse{150, 110, 60, 255};
constexpr Color32 kFlame{255, 170, 40, 255};
constexpr Color32 kWhite{240, 240, 236, 255};
constexpr Color32 kYellow{255, 214, 40, 255};
constexpr Color32 kGold{232, 182, 48, 255};
constexpr Color32 kPaleGold{255, 226, 120, 255};

BombTemplate Gen() {
  BombTemplate t;
  t.bombType = BombType::gen;
  t.name = "BombGen";
  t.layer = kBombLayer;
  // A flat red charge with a dark strap and a blinking light on top.
  t.parts = {{Shape::box, {2.0f, 0.9f, 1.5f}, {0.0f, 0.0f, 0.0f}, {}, kFull},
             {Shape::box, {2.06f, 0.5f, 0.4f}, {0.0f, 0.0f, 0.0f}, {}, kBand},
             {Shape::cylinder, {0.3f, 0.3f, 0.0f}, {0.55f, 0.55f, 0.0f}, {}, kDarkSteel, false, true},
             {Shape::sphere, {0.42f, 0.0f, 0.0f}, {0.55f, 0.75f, 0.0f}, {}, kYellow, true}};
  t.mass = 1.0f;
  t.colliderRadius = 0.8f;
  t.force = 600.0f;  // an impulse: a cell of mass 20 next to the charge flies off at 30 units/s
  return t;
}

BombTemplate Black() {
  BombTemplate t;
  t.bombType = BombType::black;
  t.name = "BombBlack";
  t.layer = kBombLayer;
  // A round black bomb with a metal cap and a burning fuse.
  t.parts = {{Shape::sphere, {2.2f, 0.0f, 0.0f}, {}, {}, kFull},
             {Shape::cylinder, {0.7f, 0.4f, 0.0f}, {0.0f, 1.15f, 0.0f}, {}, kSteel, false, true},
             {Shape::cylinder, {0.14f, 0.7f, 0.0f}, {0.12f, 1.6f, 0.0f}, {0.0f, 0.0f, -20.0f}, kFuse, false, true},
             {Shape::cone, {0.3f, 0.35f, 0.0f}, {0.25f, 2.05f, 0.0f}, {0.0f, 0.0f, -20.0f}, kFlame, true}};
  t.patternTile = 1.1f;
  t.mass = 2.0f;
  t.angularDrag = 0.4f;  // it rolls to a stop rather than spinning on
  t.colliderRadius = 1.1f;
  t.force = 1200.0f;
  t.boomTime = 3.0f;
  t.effect = true;  // sparks at the fuse's tip
  t.effectOffset = {0.3f, 2.15f, 0.0f};
  t.effectColor = kFlame;
  return t;
}

BombTemplate Mul() {
  BombTemplate t;
  t.bombType = BombType::mul;
  t.name = "BombMul";
  t.layer = kBombLayer;
  // A grey canister with end caps; the bomblets sit around it.
  t.parts = {{Shape::cylinder, {1.6f, 2.4f, 0.0f}, {}, {}, kFull},
             {Shape::cylinder, {1.7f, 0.3f, 0.0f}, {0.0f, 1.2f, 0.0f}, {}, kCap},
             {Shape::cylinder, {1.7f, 0.3f, 0.0f}, {0.0f, -1.2f, 0.0f}, {}, kCap}};
  t.mass = 1.5f;
  t.colliderRadius = 1.2f;
  t.force = 36000.0f;  // a force over one 1/60 s step: as much as an impulse of 600
  t.boomTime = 2.5f;
  t.effect = true;  // a thin smoke from its top
  t.effectOffset = {0.0f, 1.4f, 0.0f};
  t.effectColor = kLightGrey;
  constexpr float kRing = 0.95f;
  for (float y : {-0.55f, 0.55f}) {
    const float turn = y > 0.0f ? 0.5f : 0.0f;  // the upper ring sits between the lower one's seats
    for (int k = 0; k < 4; ++k) {
      const float a = (static_cast<float>(k) + turn) * 1.5707964f;
      t.bombletSeats.push_back({kRing * std::cos(a), y, kRing * std::sin(a)});
    }
  }
  t.bombletDiameter = 0.6f;
  t.bombletMass = 0.25f;
  t.bombletColor = kFull;
  return t;
}

BombTemplate Ball() {
  BombTemplate t;
  t.bombType = BombType::ball;
  t.name = "BombBall";
  t.layer = kBombLayer;
  // A heavy dark steel ball with a band.
  t.parts = {{Shape::sphere, {4.0f, 0.0f, 0.0f}, {}, {}, kFull},
             {Shape::cylinder, {4.04f, 0.5f, 0.0f}, {}, {}, Color32{180, 180, 180, 255}}};
  t.patternTile = 2.0f;
  t.mass = 16.0f;  // the extra pull of 512 to 1024 makes 32 to 64 units/s^2 on top of gravity
  t.colliderRadius = 2.0f;
  t.touchRadius = 7.0f;  // set again from the balance table at every reset
  return t;
}

BombTemplate Rocket() {
  BombTemplate t;
  t.bombType = BombType::rocket;
  t.name = "BombRocket";
  t.layer = kBombLayer;
  // A red rocket along +z with a white nose and four fins; it flies straight.
  t.parts = {{Shape::cylinder, {0.9f, 3.0f, 0.0f}, {}, {90.0f, 0.0f, 0.0f}, kFull},
             {Shape::cone, {0.9f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {90.0f, 0.0f, 0.0f}, kWhite, false, true},
             {Shape::box, {1.8f, 0.08f, 0.8f}, {0.0f, 0.0f, -1.2f}, {}, kBand},
             {Shape::box, {0.08f, 1.8f, 0.8f}, {0.0f, 0.0f, -1.2f}, {}, kBand},
             {Shape::cone, {0.6f, 0.5f, 0.0f}, {0.0f, 0.0f, -1.75f}, {-90.0f, 0.0f, 0.0f}, kFlame, true}};
  t.patternTile = 0.9f;
  t.mass = 1.0f;
  t.useGravity = false;
  t.colliderRadius = 0.7f;
  t.force = 1000.0f;
  t.boomTime = 2.5f;
  t.effect = true;  // the trail, from the tail
  t.effectOffset = {0.0f, 0.0f, -2.0f};
  t.effectColor = kFlame;
  return t;
}

BombTemplate Bonus() {
  BombTemplate t;
  t.bombType = BombType::bonus;
  t.name = "BombBonus0";
  t.layer = kBombLayer;
  // A golden bomb with a bright band and cap.
  t.parts = {{Shape::sphere, {2.4f, 0.0f, 0.0f}, {}, {}, kGold},
             {Shape::cylinder, {2.44f, 0.4f, 0.0f}, {}, {}, kPaleGold},
             {Shape::cylinder, {0.7f, 0.4f, 0.0f}, {0.0f, 1.25f, 0.0f}, {}, kPaleGold, true}};
  t.mass = 1.5f;
  t.colliderRadius = 1.2f;
  t.radius = 28.0f;
  t.damage = 40.0f;
  t.force = 60000.0f;  // a force over one step, as the cluster bomb's
  return t;
}

}  // namespace

const std::array<BombTemplate, BombManager::kBombTypeCount>& BombTemplate::Defaults() {
  // Immutable data, made once: every bomb manager builds its pools from the same six.
  static const std::array<BombTemplate, BombManager::kBombTypeCount> templates{Gen(),  Black(),  Mul(),
                                                                               Ball(), Rocket(), Bonus()};
  return templates;
}

}  // namespace td
