// BombGen: the generic bomb. Thrown from the hand, it looks ahead along its flight for a
// surface to stick to, sticks on contact with a slow surface, rides along with it, drops when
// the surface goes, and explodes only when the bomb manager's detonation reaches it.
#pragma once

#include <array>

#include "platform/physics/RaycastHit.h"
#include "round/bombs/Bomb.h"

namespace td {

struct Collision;

class BombGen : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 170.0f;
  static constexpr float kFallDownMin = -7.0f;
  static constexpr float kFallDownMax = -3.0f;
  /// Seconds between look-ahead rays.
  static constexpr float rayTime = 0.05f;
  /// Length of the look-ahead ray and of the re-aim ray after a contact (world units).
  static constexpr float kLookAhead = 10.0f;
  static constexpr float kReaim = 5.0f;
  /// A surface moving at this speed or faster (units/s) is not stuck to on contact.
  static constexpr float kStickSpeed = 3.0f;
  /// Random turn about the surface normal when sticking: an integer in [kTurnMin, kTurnMax) degrees.
  static constexpr int kTurnMin = -90;
  static constexpr int kTurnMax = 90;

  explicit BombGen(float pushForce = 0.0f) : Bomb(BombManager::BombType::gen) { force = pushForce; }

  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override;

  void HideBomb();
  /// Sticks to PARENT (the surface's node): put-bomb sound, frozen, collider off, rides along.
  void PlaceBomb(Node* parent);

  bool IsExploded() const { return isExploded; }
  const glm::vec3& LerpBombPos() const { return lerpBombPos; }
  /// The node the bomb stuck to last (nullptr until it sticks); not owned.
  Node* StuckTo() const { return stuckTo; }

 private:
  void LookAhead();
  /// The nearest of COUNT hits in hits_, skipping this bomb's own parts; nullptr when none.
  const RaycastHit* Nearest(int count) const;
  /// Moves onto HIT's point, up onto its normal, turned randomly about it.
  void Orient(const RaycastHit& hit);

  bool isExploded = false;
  glm::vec3 lerpBombPos{0.0f};
  float timer_ray = 0.0f;
  RaycastHit hit;
  std::array<RaycastHit, 8> hits_{};
  Node* stuckTo = nullptr;
};

}  // namespace td
