// ParticleManager: the pooled particle effects of the game scene: the general effects (0 the
// dust of a breaking or falling structure, 1 a gas barrel's explosion), the explosion of each
// bomb kind and the fragments of a breaking cell. Every copy is made when the manager wakes;
// copies are reused strictly in turn, so a copy still playing restarts at its new place.
#pragma once

#include <array>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class Material;
class Mesh;
class Node;
class ParticleItem;
class RenderSystem;

/// Builds one copy of an effect on ROOT (a fresh node under its group's folder): a
/// ParticleItem with its systems and renderers. Called only while the manager wakes.
using EffectTemplate = std::function<void(Node& root)>;

/// One effect the manager was asked to play, as played (an instant replay plays it again).
struct EffectCall {
  enum class Kind : uint8_t { particle, boom, fragments };
  Kind kind = Kind::particle;
  int id = 0;  ///< the general or explosion effect's id
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  const Material* material = nullptr;  ///< fragments: the look and surface of the cell that burst
  const Mesh* mesh = nullptr;
};

class ParticleManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ParticleManager* Instance;

  static constexpr int kDust = 0;          ///< general effect: a structure's dust
  static constexpr int kGasExplosion = 1;  ///< general effect: a gas barrel's explosion
  static constexpr int kRubbleDust = 2;    ///< general effect: a rubble cell crumbling away, sized by the cell
  static constexpr int kDustEffect = kDust;
  static constexpr int kGasEffect = kGasExplosion;
  static constexpr int kEffectCount = 8;  ///< general effect ids counted in effectPlays

  // Set in the scene, before the node wakes.
  std::vector<EffectTemplate> objs;       ///< general effects, by effect id
  std::vector<int> objCounts;             ///< copies of each general effect by id; 0 or missing: maxCount
  std::vector<EffectTemplate> objs_boom;  ///< explosion effects, by explosion id
  EffectTemplate objs_break;              ///< the fragment effect
  int maxCount = 3;                       ///< copies of each general and explosion effect
  int breakMaxCount = 64;                 ///< copies of the fragment effect: a collapse breaks a few cells a frame
  /// How far the flash of each explosion id, and of a gas barrel, lights the scene around it
  /// (world units; 0 or missing: no flash).
  std::vector<float> boomFlashReach;
  float gasFlashReach = 0.0f;
  /// Seconds a flash takes to die away, and its light at its brightest (times the sun's).
  static constexpr float kFlashTime = 0.3f;
  static constexpr float kFlashStrength = 2.2f;

  void Awake() override;
  /// Once the copies are awake: their meshes go to the GPU before any effect plays.
  void Start() override;
  void OnDestroy() override;
  /// The flash dies away.
  void Update() override;

  /// The next copy of general effect ID moves to POSITION and restarts. Unknown ids are ignored.
  void PlayParticle(const glm::vec3& position, int id);
  /// The same, with the copy's uniform scale set to SCALE (a small effect sized to what made it).
  void PlayParticle(const glm::vec3& position, int id, float scale);
  /// The same for explosion effect ID.
  void PlayBoom(const glm::vec3& position, int id);
  /// The next fragment copy emits from the surface of MESH, moves to the pose, draws with the
  /// look of MAT, and restarts. MAT and MESH belong to the caller's renderer and need only live
  /// through the call (the fragments are born at once and the material's look is copied).
  void PlayBreak(const glm::vec3& position, const glm::quat& rotation, const Material* mat, const Mesh* mesh);
  /// Plays CALL as the operation it names does.
  void Play(const EffectCall& call);

  /// Each effect asked for, after it started.
  Event<const EffectCall&> effectPlayed;

  // Runtime: the copies by id, and the copy to use next.
  std::vector<std::vector<ParticleItem*>> prts;
  std::vector<std::vector<ParticleItem*>> prts_boom;
  std::vector<ParticleItem*> prts_break;
  std::vector<int> ids;
  std::vector<int> ids_boom;
  int id_break = 0;
  /// Copies of a ring restarted in one frame: once all of them have been, another play that
  /// frame would only cut one of them short, so it is dropped (a mass collapse asks thousands).
  struct Lap {
    int64_t frame = -1;
    int plays = 0;
  };
  Node* thisTransform = nullptr;

  // What was asked for, for checks of the callers.
  int particleRequests = 0;
  std::array<int, kEffectCount> effectPlays{};  ///< PlayParticle calls by effect id
  int boomRequests = 0;
  int lastBoomId = -1;
  int breakRequests = 0;
  glm::vec3 lastParticlePosition{0.0f};
  glm::vec3 lastBoomPosition{0.0f};
  glm::vec3 lastBreakPosition{0.0f};
  /// The light of the last flash now, as a share of its brightest (0: none shows).
  float FlashLeft() const;

 private:
  void Flash(const glm::vec3& position, float reach);
  /// The flash's light as the renderer reads it (a headless scene has no renderer: no light).
  void ShowFlash();

  RenderSystem* render_ = nullptr;
  glm::vec3 flashAt_{0.0f};
  float flashReach_ = 0.0f;
  float flashAge_ = kFlashTime;
  std::vector<ParticleItem*> MakeCopies(const EffectTemplate& effect, int count, const char* folderName, int id);
  static ParticleItem* Next(std::vector<ParticleItem*>& copies, int& counter, Lap& lap);
  std::vector<Lap> laps_;
  std::vector<Lap> lapsBoom_;
  Lap lapBreak_;
};

}  // namespace td
