// BombTemplate: what one bomb kind is made of, as data: its model (low-poly parts), body,
// colliders, explosion force, fuse time, attached effect, bomblet seats and, for the bonus
// bomb, its fixed radius and damage. The bomb manager builds its pools from six of these.
//
// A kind with skins draws its body in the worn skin: the body parts' colours are only shades
// (white takes the skin as it is, grey darkens it, as a strap or a cap does), and the skin
// catalogue's classic look gives the kind its own colour. Trim parts (a fuse, a nose cone, the
// light's socket) keep their colours under every skin.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/render/Image.h"
#include "round/bombs/BombManager.h"

namespace td {

struct BombPart {
  enum class Shape { box, sphere, cylinder, cone };
  Shape shape = Shape::box;
  /// Box: edge lengths. Sphere: x is the diameter. Cylinder and cone: x the diameter, y the
  /// height along the part's own y axis (the cone's tip at +y).
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};  ///< in the bomb's coordinates
  glm::vec3 euler{0.0f};   ///< degrees about x, y, z
  Color32 color{255, 255, 255, 255};
  /// Drawn with the kind's glowing light material instead of the body's (the blinking light).
  bool light = false;
  /// Keeps its colour under every skin (drawn in the body's second sub-mesh).
  bool trim = false;
};

struct BombTemplate {
  BombManager::BombType bombType = BombManager::BombType::gen;
  const char* name = "bomb";
  int layer = 0;
  /// The model; parts drawn with the body material make the first renderer (the skinned one).
  std::vector<BombPart> parts;
  /// World units a tile of a skin's pattern covers on the body.
  float patternTile = 1.0f;

  // Body.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Radius of the solid sphere collider (world units).
  float colliderRadius = 1.0f;
  /// A second sphere, a trigger, that reports impacts (the ball's touch sphere); 0: none.
  float touchRadius = 0.0f;

  /// Strength of the explosion push (an impulse, or a force over one step, as the kind says).
  float force = 0.0f;
  /// Seconds from the throw to the explosion of the kinds that go off by themselves; 0 takes
  /// the kind's default.
  float boomTime = 0.0f;
  /// The kind carries an attached effect (burning fuse, trail): where and in what colour.
  bool effect = false;
  glm::vec3 effectOffset{0.0f};
  Color32 effectColor{255, 200, 80, 255};

  // Bomblets (cluster bomb): their seats in the bomb's coordinates and their model.
  std::vector<glm::vec3> bombletSeats;
  float bombletDiameter = 0.6f;
  float bombletMass = 0.25f;
  Color32 bombletColor{255, 255, 255, 255};  ///< a shade: the bomblets wear the kind's skin

  // The bonus bomb's fixed power (the others take theirs from the balance table).
  float radius = 0.0f;
  float damage = 0.0f;

  /// The game's six templates, in BombType order.
  static const std::array<BombTemplate, BombManager::kBombTypeCount>& Defaults();
};

}  // namespace td
