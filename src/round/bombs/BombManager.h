// BombManager: everything about bombs in a round: the pools of ready bombs (70 of each kind,
// built once), the round's copy of the level's stacks, the throw of the current stack's next
// bomb, the generic bombs placed and waiting for the detonator, the detonation sequence that
// fires them one every 0.2 s, and the report that nothing is left to throw or detonate.
#pragma once

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class BombFactory;
class IBomb;
class IPlaceble;
class Node;
struct BombTemplate;

class BombManager : public Component {
 public:
  /// The shared bomb kinds and stack (core/GameTypes.h), under the names the round uses.
  using BombType = td::BombType;
  using BombInfo = td::BombInfo;
  static constexpr int kBombTypeCount = td::kBombTypeCount;

  /// Stacks a level may bring; the round's copy is reserved for this many.
  static constexpr int kMaxStacks = 8;
  /// Bombs of one kind ready in the pool.
  static constexpr int bombInstanceCount = 70;
  /// Placed generic bombs the list holds without growing: far more than one kind's pool, as a
  /// reused slot is entered again.
  static constexpr int kPlacedCapacity = bombInstanceCount * kMaxStacks;
  /// Bombs each sticky surface can hold beyond the level's own before parenting one more would
  /// allocate.
  static constexpr int kStuckBombsPerSurface = 4;
  /// Seconds between two bombs of a detonation sequence.
  static constexpr float kExplosionInterval = 0.2f;
  static constexpr int kRefusalSound = 2;
  static constexpr int kDetonateSound = 3;

  /// The live bomb manager of the game scene, or nullptr. Main thread only.
  static BombManager* Instance;

  /// Where bombs leave from: the hands' anchor of the kind held.
  class ThrowOrigin {
   public:
    virtual ~ThrowOrigin() = default;
    /// The point the held kind is thrown from (nullptr: none).
    virtual Node* BombTransform() const = 0;
  };

  // What the bombs report (main thread; handlers run inside the operation that raises them).
  /// SetBomb threw a bomb of this kind.
  Event<BombType> bombThrown;
  /// A generic bomb was placed while no detonation runs: the detonator is wanted.
  Event<> detonatorDue;
  /// ExplodeBombs started firing the placed bombs.
  Event<> detonationStarted;
  /// VerifyNoBombs found no stack that can still act.
  Event<> bombsUsedUp;
  /// A bomb or a bomblet went off (its blast has been dealt).
  Event<> bombBlasted;

  /// World units from the lens at which a thrown bomb starts: where a bomb of full size looks
  /// a little over twice as big as the miniature one the hands hold (1.3 units out at a
  /// twentieth of its size), small beside any building, and well short of the nearest one.
  static constexpr float kThrowStartDistance = 10.0f;

  /// Pools from the game's own bomb templates.
  BombManager();
  /// Pools from TEMPLATES (one per kind, in BombType order); they must outlive the manager.
  explicit BombManager(const std::array<BombTemplate, kBombTypeCount>& templates);
  ~BombManager() override;

  /// Sets Instance and builds the pools (needs the scene's PhysicsWorld; without one the pools
  /// stay empty, with a warning, and throws do nothing).
  void Awake() override;
  void OnDestroy() override;
  /// The detonation sequence and the end-of-bombs check.
  void Update() override;

  /// Every pooled bomb returns to the pool; the placed list empties.
  void ResetBombs();
  /// Copies the current level's stacks into currentBombs, bombLeft = bombCount.
  void PrepareBombs();
  /// Makes room on the sticky surfaces under LEVELROOT for the bombs that will stick to them;
  /// the level does this when it is prepared, before any round.
  void PrepareSurfaces(Node& levelRoot, int levelBombs);
  /// Throws the current stack's next bomb along THROW_DIRECTION, the vector from the throw
  /// start to the aimed point (not normalised). Nothing when the stack is empty.
  void SetBomb(const glm::vec3& throw_direction);
  /// Starts firing the placed generic bombs; refused with interface sound 2 while a sequence
  /// runs or with nothing placed.
  void ExplodeBombs();
  /// One bomb of kind BOMBTYPE has finished: the first stack of that kind with bombs left counts
  /// it (the first of the kind when none has: the ball counts every impact).
  void DeductBombLeft(int bombType);
  /// Advances the pool cursor of bomb kind KIND, wrapping after the last slot.
  void IncreaseBombID(int kind);
  void DeductBombs(int id);
  /// Makes the first stack that can still act current, or reports that none can.
  void VerifyNoBombs();

  bool IsExplosion() const { return isExplosion; }
  bool IsLast() const { return isLast; }
  bool IsNoBombs() const { return isNoBombs; }
  int BombPlacedCount() const { return static_cast<int>(bombsPlaced.size()); }
  /// Where a thrown bomb starts: on the line of sight through the hands' bomb anchor for the
  /// held kind, kThrowStartDistance from the lens (the main camera's, or this manager's, pose
  /// when the scene has no hands). The rotation is the anchor's.
  glm::vec3 BombThrowStartPos() const;
  glm::quat BombThrowStartRot() const;
  /// Pool slot the next throw of a bomb of KIND uses.
  int NextSlot(int kind) const { return bombID[static_cast<size_t>(kind)]; }
  /// The pooled bomb of KIND in SLOT (nullptr when the pools were not built).
  IBomb* PoolBomb(int kind, int slot) const;

  /// Own transform: every pooled bomb is parented here while not in use; not owned.
  Node* thisTransform = nullptr;
  /// Templates by kind; not owned.
  const std::array<BombTemplate, kBombTypeCount>* obj_bombs;
  /// The pools: bombExplosions[t] holds the bombs of kind t in creation order; not owned
  /// (they are nodes under thisTransform).
  std::array<std::vector<IBomb*>, kBombTypeCount> bombExplosions;
  /// Per bomb kind: the pool slot of its next throw. One cursor a kind, not a stack: two
  /// stacks of one kind with their own cursors would relaunch each other's bombs in flight.
  std::array<int, kBombTypeCount> bombID{};
  /// The round's stacks (a copy of the level's; at most kMaxStacks are kept).
  std::vector<BombInfo> currentBombs;
  /// Generic bombs thrown and not yet detonated, in throw order; not owned.
  std::vector<IBomb*> bombsPlaced;
  bool isExplosion = false;
  bool isLast = false;
  bool isNoBombs = false;
  float timer = 0.0f;
  float timer_exp = kExplosionInterval;

  /// A pooled bomb is being destroyed with a surface it stuck to: its slot is left empty.
  void ForgetBomb(IBomb* bomb);

  /// The throw start (the hands hand themselves in; nullptr: the main camera). Not owned.
  void SetThrowOrigin(const ThrowOrigin* origin) { throwOrigin_ = origin; }
  const ThrowOrigin* throwOrigin() const { return throwOrigin_; }
  /// The masks of the level PrepareBombs last prepared, which the bombs cast and blast with.
  const LayerMasks& masks() const { return masks_; }
  /// Hands in the masks without a round (PrepareBombs takes the level's).
  void SetLayerMasks(const LayerMasks& masks) { masks_ = masks; }

 private:
  int CurrentStack() const;
  void BuildPools();

  std::unique_ptr<BombFactory> factory_;
  const ThrowOrigin* throwOrigin_ = nullptr;
  LayerMasks masks_;
  std::vector<IPlaceble*> surfaces_;  ///< scratch of PrepareBombs
};

}  // namespace td
