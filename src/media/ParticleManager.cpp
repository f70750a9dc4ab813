/*
 * Keeps rings of prebuilt effect copies, and lights the scene briefly through shader globals when
 * something explodes. Awake builds the rings from the templates; each play call then records the
 * request, takes a copy through Next, sets it up, restarts it and raises effectPlayed. The flash
 * runs beside the rings: Flash stores its place and reach, Update ages it, and ShowFlash writes
 * the result to the render settings. An explosion therefore still flashes when its ring has no
 * copy to give.
 */
#include "media/ParticleManager.h"

#include <string>

#include "media/ParticleItem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"

namespace td {

ParticleManager* ParticleManager::Instance = nullptr;

void ParticleManager::Awake() {
  Instance = this;
  thisTransform = &node();
  // Must come before ShowFlash, which does nothing without a render system.
  render_ = scene().GetSystem<RenderSystem>();
  ShowFlash();  // the flash's slots are made now, so no flash in a round makes one
  prts.clear();
  prts_boom.clear();
  for (size_t i = 0; i < objs.size(); ++i) {
    // With objCounts {5, 0}, maxCount 3 and three effects, the rings get 5, 3 and 3 copies.
    const int count = i < objCounts.size() && objCounts[i] > 0 ? objCounts[i] : maxCount;
    // An empty template still pushes an empty ring, so that a ring's index stays equal to its
    // effect id.
    prts.push_back(MakeCopies(objs[i], count, "Effect", static_cast<int>(i)));
  }
  for (size_t i = 0; i < objs_boom.size(); ++i) {
    prts_boom.push_back(MakeCopies(objs_boom[i], maxCount, "Boom", static_cast<int>(i)));
  }
  prts_break = MakeCopies(objs_break, breakMaxCount, "Break", 0);
  // The counters and laps are sized to match the rings, because the play methods check an id
  // against the ring list alone.
  ids.assign(prts.size(), 0);
  ids_boom.assign(prts_boom.size(), 0);
  laps_.assign(prts.size(), Lap{});
  lapsBoom_.assign(prts_boom.size(), Lap{});
  id_break = 0;
}

void ParticleManager::Start() {
  if (render_ != nullptr) render_->UploadMeshes(node());
}

void ParticleManager::OnDestroy() {
  // Leaves the pointer alone if another manager has since taken it.
  if (Instance == this) Instance = nullptr;
  if (render_ != nullptr && flashReach_ > 0.0f) {
    // Ending the flash early makes ShowFlash write zero light; otherwise the render settings would
    // keep the last brightness after this manager stops updating it.
    flashAge_ = kFlashTime;
    ShowFlash();
  }
}

void ParticleManager::Update() {
  if (flashReach_ <= 0.0f) return;
  // Game time: a slowed blast keeps its flash longer.
  flashAge_ += Time::deltaTime();
  ShowFlash();
  // A positive reach marks a running flash. It is cleared only after ShowFlash has written the
  // dark values, so the light does not freeze at its last dim step.
  if (flashAge_ >= kFlashTime) flashReach_ = 0.0f;
}

float ParticleManager::FlashLeft() const {
  if (flashReach_ <= 0.0f || flashAge_ >= kFlashTime) return 0.0f;
  const float left = 1.0f - flashAge_ / kFlashTime;
  // Squared, so the light drops quickly at first: halfway through, at 0.15 seconds, a quarter is
  // left.
  return left * left;
}

// There is one flash at a time: a new one replaces the one still fading, while a reach of 0 or
// less leaves that one running.
void ParticleManager::Flash(const glm::vec3& position, float reach) {
  if (reach <= 0.0f) return;
  flashAt_ = position;
  flashReach_ = reach;
  flashAge_ = 0.0f;
  ShowFlash();
}

void ParticleManager::ShowFlash() {
  if (render_ == nullptr) return;
  // The values are set, never cleared: a global set again keeps its slot and allocates nothing.
  const float left = FlashLeft();
  RenderSettings& settings = render_->settings();
  constexpr glm::vec3 kFlashColor(1.0f, 0.78f, 0.45f);
  // The position goes in xyz and the reach in w, which is 0 when no light is left.
  settings.SetGlobalVector(shader_globals::kFlashLight, glm::vec4(flashAt_, left > 0.0f ? flashReach_ : 0.0f));
  settings.SetGlobalVector(shader_globals::kFlashColor, glm::vec4(kFlashColor * kFlashStrength * left, 1.0f));
}

std::vector<ParticleItem*> ParticleManager::MakeCopies(const EffectTemplate& effect, int count, const char* folderName,
                                                       int id) {
  std::vector<ParticleItem*> copies;
  if (!effect || count <= 0) return copies;
  Scene& game = scene();
  Node& folder = game.CreateNode(std::string(folderName) + "s" + std::to_string(id), &node());
  for (int i = 0; i < count; ++i) {
    // Names come out as "Boom1_2" under the folder "Booms1".
    Node& copy = game.CreateNode(folderName + std::to_string(id) + "_" + std::to_string(i), &folder);
    effect(copy);
    ParticleItem* item = copy.GetComponent<ParticleItem>();
    if (item == nullptr) item = &copy.AddComponent<ParticleItem>();
    item->Prepare();  // the copy's children exist now
    copies.push_back(item);
  }
  // The list cannot be empty here, and one copy stands for all since the same template built them.
  if (copies.front()->prt == nullptr) {
    Log::Warning("effects: the %s effect %d has no particle system; it shows nothing", folderName, id);
  }
  return copies;
}

// Hands out copies in ring order. In a ring of three with the counter at 2, the calls of one frame
// get copies 2, 0 and 1, and a fourth gets nullptr; the next frame goes on from copy 2.
ParticleItem* ParticleManager::Next(std::vector<ParticleItem*>& copies, int& counter, Lap& lap) {
  if (copies.empty()) return nullptr;
  const int64_t frame = Time::frameCount();
  if (lap.frame != frame) {
    lap.frame = frame;
    lap.plays = 0;
  }
  if (lap.plays >= static_cast<int>(copies.size())) return nullptr;
  ++lap.plays;
  // The counters are public, so a value outside the ring restarts at 0 instead of indexing past
  // the end.
  if (counter < 0 || counter >= static_cast<int>(copies.size())) counter = 0;
  ParticleItem* item = copies[static_cast<size_t>(counter)];
  counter = counter + 1 >= static_cast<int>(copies.size()) ? 0 : counter + 1;
  return item;
}

// Passes 1 explicitly, because a reused copy would otherwise keep the scale of its previous play.
void ParticleManager::PlayParticle(const glm::vec3& position, int id) { PlayParticle(position, id, 1.0f); }

void ParticleManager::PlayParticle(const glm::vec3& position, int id, float scale) {
  // Requests are counted before any check, so unknown ids and dropped plays show up here but not
  // in effectPlayed.
  ++particleRequests;
  if (id >= 0 && id < kEffectCount) ++effectPlays[static_cast<size_t>(id)];
  lastParticlePosition = position;
  if (id == kGasExplosion) Flash(position, gasFlashReach);
  if (id < 0 || id >= static_cast<int>(prts.size())) return;
  ParticleItem* item =
      Next(prts[static_cast<size_t>(id)], ids[static_cast<size_t>(id)], laps_[static_cast<size_t>(id)]);
  if (item == nullptr) return;
  item->Position(position);
  item->Scale(scale);
  item->Play();
  effectPlayed.Raise(EffectCall{EffectCall::Kind::particle, id, position});
}

void ParticleManager::PlayBoom(const glm::vec3& position, int id) {
  ++boomRequests;
  lastBoomId = id;
  lastBoomPosition = position;
  if (id >= 0 && id < static_cast<int>(boomFlashReach.size())) Flash(position, boomFlashReach[static_cast<size_t>(id)]);
  if (id < 0 || id >= static_cast<int>(prts_boom.size())) return;
  ParticleItem* item =
      Next(prts_boom[static_cast<size_t>(id)], ids_boom[static_cast<size_t>(id)], lapsBoom_[static_cast<size_t>(id)]);
  if (item == nullptr) return;
  item->Position(position);
  item->Play();
  effectPlayed.Raise(EffectCall{EffectCall::Kind::boom, id, position});
}

void ParticleManager::PlayBreak(const glm::vec3& position, const glm::quat& rotation, const Material* mat,
                                const Mesh* mesh) {
  ++breakRequests;
  lastBreakPosition = position;
  ParticleItem* item = Next(prts_break, id_break, lapBreak_);
  if (item == nullptr) return;
  // Shape, pose and colour all come before Play, since the fragments are born inside it.
  item->SetShape(mesh);
  item->Position(position);
  item->Rotation(rotation);
  if (mat != nullptr) item->SetMaterial(*mat);
  if (item->prt_main != nullptr && mesh != nullptr) {
    // Cells colour their faces by vertex: the fragments take the cell's average colour, so
    // they look like what broke even where the material itself is white.
    const auto& colors = mesh->colors();
    glm::vec4 sum(0.0f);
    for (const Color32& c : colors) sum += ToColor(c);
    // The mean of all vertex colours: one red vertex and one black give a red of 0.5. A mesh
    // without colours sets white, which overwrites the tint left by the copy's last use.
    item->prt_main->startColor = colors.empty() ? glm::vec4(1.0f) : sum / static_cast<float>(colors.size());
  }
  item->Play();
  // Carries the caller's raw material and mesh pointers, so a listener that stores the call must
  // not outlive them with it.
  effectPlayed.Raise(EffectCall{EffectCall::Kind::fragments, 0, position, rotation, mat, mesh});
}

// Goes through the public methods, so a replayed call is counted, can flash and raises
// effectPlayed again.
void ParticleManager::Play(const EffectCall& call) {
  switch (call.kind) {
    case EffectCall::Kind::particle: PlayParticle(call.position, call.id); break;
    case EffectCall::Kind::boom: PlayBoom(call.position, call.id); break;
    case EffectCall::Kind::fragments: PlayBreak(call.position, call.rotation, call.material, call.mesh); break;
  }
}

}  // namespace td
