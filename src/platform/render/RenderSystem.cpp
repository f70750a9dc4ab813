#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFeed.h"
#include "platform/render/RenderOverlay.h"
#include "platform/render/StaticBatch.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// The six planes of a view-projection's frustum (normals inward, not normalised).
struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    // Gribb and Hartmann: each plane is a sum or difference of the matrix's rows.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  }

  bool Sees(const Bounds& box) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      const float reach = glm::dot(box.extents, glm::abs(n));
      if (glm::dot(n, box.center) + p.w < -reach) return false;
    }
    return true;
  }
};

/// Samples a pixel of the screen at high quality: low-poly edges stay clean.
constexpr int kScreenSamplesHigh = 4;

/// A sun lower than this (sine of its height) casts shadows too long to fit: they are cut.
constexpr float kMinShadowSlope = 0.05f;

float DistanceTo(const Bounds& box, const glm::vec3& point) {
  const glm::vec3 outside = glm::max(glm::abs(point - box.center) - box.extents, glm::vec3(0.0f));
  return glm::length(outside);
}

bool LayerDrawn(uint32_t mask, const Node& node) { return (mask & (1u << static_cast<unsigned>(node.layer()))) != 0; }

}  // namespace

template <class T>
void RenderSystem::SwapRemove(std::vector<T*>& list, T& item) {
  const int index = item.registryIndex_;
  if (index < 0) return;
  TD_ASSERT(list[static_cast<size_t>(index)] == &item);
  list[static_cast<size_t>(index)] = list.back();
  list[static_cast<size_t>(index)]->registryIndex_ = index;
  list.pop_back();
  item.registryIndex_ = -1;
}

template <class T>
void RenderSystem::Append(std::vector<T*>& list, T& item) {
  if (item.registryIndex_ >= 0) return;
  item.registryIndex_ = static_cast<int>(list.size());
  list.push_back(&item);
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend, int width, int height)
    : backend_(std::move(backend)), screen_(width, height) {
  renderers_.reserve(kRendererCapacity);
  candidates_.reserve(kRendererCapacity);
  cameras_.reserve(64);
  cameraOrder_.reserve(64);
  lights_.reserve(16);
  overlays_.reserve(8);
  feeds_.reserve(kFeedCapacity);
  opaque_.reserve(kDrawCapacity);
  transparent_.reserve(kDrawCapacity);
  shadowCasters_.reserve(kDrawCapacity);
}

RenderSystem::~RenderSystem() {
  // Components outliving the system (never the case inside a Scene) must not call back.
  for (MeshRenderer* renderer : renderers_) {
    renderer->registryIndex_ = -1;
    renderer->system_ = nullptr;
  }
  for (Camera* camera : cameras_) {
    camera->registryIndex_ = -1;
    camera->system_ = nullptr;
  }
  for (Light* light : lights_) {
    light->registryIndex_ = -1;
    light->system_ = nullptr;
  }
  for (RenderFeed* feed : feeds_) {
    feed->registryIndex_ = -1;
    feed->feedSystem_ = nullptr;
  }
}

void RenderSystem::Add(MeshRenderer& renderer) { Append(renderers_, renderer); }
void RenderSystem::Remove(MeshRenderer& renderer) { SwapRemove(renderers_, renderer); }

void RenderSystem::Forget(MeshRenderer& renderer) {
  SwapRemove(renderers_, renderer);
  if (renderer.batchCount_ > 0) {
    for (auto& batch : batches_) batch->Drop(renderer);
  }
}

void RenderSystem::Add(Camera& camera) { Append(cameras_, camera); }
void RenderSystem::Remove(Camera& camera) { SwapRemove(cameras_, camera); }
void RenderSystem::Add(Light& light) { Append(lights_, light); }
void RenderSystem::Remove(Light& light) { SwapRemove(lights_, light); }

void RenderSystem::AddFeed(RenderFeed& feed) {
  TD_ASSERT(!callingFeeds_);
  Append(feeds_, feed);
}

void RenderSystem::RemoveFeed(RenderFeed& feed) {
  TD_ASSERT(!callingFeeds_);
  SwapRemove(feeds_, feed);
}

void RenderSystem::AddOverlay(RenderOverlay& overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), &overlay) == overlays_.end()) overlays_.push_back(&overlay);
}

void RenderSystem::RemoveOverlay(RenderOverlay& overlay) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), &overlay), overlays_.end());
}

Camera* RenderSystem::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* camera : cameras_) {
    if (camera->targetTexture) continue;
    if (best == nullptr || camera->depth < best->depth) best = camera;
  }
  return best;
}

Light* RenderSystem::sun() const {
  // The first registered light, so the choice does not change from frame to frame.
  return lights_.empty() ? nullptr : lights_.front();
}

int RenderSystem::UploadMeshes(Node& root) {
  std::vector<MeshRenderer*> found;
  root.GetComponentsInChildren<MeshRenderer>(found, true);
  for (const MeshRenderer* renderer : found) {
    const Mesh* mesh = renderer->mesh().get();
    if (mesh != nullptr) backend_->Upload(*mesh);
  }
  return static_cast<int>(found.size());
}

int RenderSystem::CombineStatic(Node& root) {
  std::vector<MeshRenderer*> found;
  root.GetComponentsInChildren<MeshRenderer>(found, false);
  int joined = 0;
  for (MeshRenderer* renderer : found) {
    if (!renderer->isActiveAndEnabled() || renderer->isPartOfStaticBatch()) continue;
    const Mesh* mesh = renderer->mesh().get();
    if (mesh == nullptr || !mesh->valid() || mesh->vertexCount() == 0) continue;
    bool any = false;
    for (int sub = 0; sub < static_cast<int>(mesh->subMeshes().size()); ++sub) {
      Material* material = renderer->MaterialFor(sub);
      if (material == nullptr || mesh->subMeshes()[static_cast<size_t>(sub)].indexCount == 0) continue;
      // The newest open batch of the same material and shadow setting takes it, else a new one.
      StaticBatch* target = nullptr;
      for (auto it = batches_.rbegin(); it != batches_.rend(); ++it) {
        if ((*it)->material() == material && (*it)->castShadows() == renderer->castShadows) {
          target = it->get();
          break;
        }
      }
      if (target == nullptr || !target->TryAdd(*renderer, sub)) {
        const auto& shared = renderer->sharedMaterials();
        const size_t slot = std::min(static_cast<size_t>(sub), shared.size() - 1);
        batches_.push_back(std::make_unique<StaticBatch>(shared[slot], renderer->castShadows));
        batches_.back()->TryAdd(*renderer, sub);
      }
      any = true;
    }
    if (any) ++joined;
  }
  Log::Info("static batching under '%s': %d renderers, %d batches in the scene", root.name().c_str(), joined,
            staticBatchCount());
  return joined;
}

void RenderSystem::DropEmptyBatches() {
  batches_.erase(std::remove_if(batches_.begin(), batches_.end(), [](const auto& b) { return b->liveMembers() == 0; }),
                 batches_.end());
}

void RenderSystem::CollectCandidates() {
  // Once a frame rather than once a camera: the layer, mesh, bounds and matrix of each
  // renderer are read here, so the cameras after the first (a second screen camera sees only a
  // layer or two) scan a packed list instead of chasing every renderer's node and mesh again.
  candidates_.clear();
  // The renderers, their meshes and nodes lie apart in memory: asking for them a few
  // renderers ahead lets those loads overlap instead of waiting on each one in turn.
  constexpr size_t kAheadRenderer = 8, kAheadParts = 4;
  const size_t count = renderers_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kAheadRenderer < count) __builtin_prefetch(renderers_[i + kAheadRenderer]);
    if (i + kAheadParts < count) {
      const MeshRenderer* ahead = renderers_[i + kAheadParts];
      __builtin_prefetch(ahead->mesh().get());
      __builtin_prefetch(&ahead->node());
    }
    const MeshRenderer* renderer = renderers_[i];
    if (renderer->isPartOfStaticBatch()) continue;
    const Mesh* mesh = renderer->mesh().get();
    if (mesh == nullptr || !mesh->valid() || mesh->indices().empty()) continue;
    const Node& node = renderer->node();
    const auto& subs = mesh->subMeshes();
    const bool single = subs.size() == 1;
    candidates_.push_back(Candidate{renderer, mesh, &node.localToWorld(), renderer->bounds(),
                                    1u << static_cast<unsigned>(node.layer()), renderer->castShadows, single,
                                    single ? subs.front() : SubMesh{}, single ? renderer->MaterialFor(0) : nullptr});
  }
}

void RenderSystem::Gather(const Camera& camera, const glm::mat4& viewProjection) {
  opaque_.clear();
  transparent_.clear();
  shadowCasters_.clear();
  const Frustum frustum(viewProjection);
  const glm::vec3 eye = camera.node().position();
  const float shadowDistance = settings_.shadowDistance;
  const uint32_t mask = camera.cullingMask;
  auto push = [](std::vector<DrawItem>& list, const DrawItem& item) {
    if (list.size() == list.capacity()) return false;
    list.push_back(item);
    return true;
  };
  bool anyCaster = false;
  // The shadow pass fits its light's box around the casters, in the order they were added.
  auto addCasterBounds = [&](const Bounds& box) {
    if (anyCaster) {
      casterBounds_.Encapsulate(box);
    } else {
      casterBounds_ = box;
      anyCaster = true;
    }
  };
  int visible = 0;

  for (const Candidate& candidate : candidates_) {
    if ((candidate.layerBit & mask) == 0) continue;
    const Bounds& box = candidate.box;
    const bool seen = frustum.Sees(box);
    const bool casts = candidate.castShadows && DistanceTo(box, eye) <= shadowDistance;
    if (!seen && !casts) continue;
    visible += seen ? 1 : 0;
    const float distance = glm::length(box.center - eye);
    auto add = [&](const Material* material, const SubMesh& range) {
      if (material == nullptr || range.indexCount == 0) return;
      const DrawItem item{candidate.mesh, material, candidate.model, range.firstIndex, range.indexCount, distance};
      if (seen) push(material->transparent() ? transparent_ : opaque_, item);
      if (casts && push(shadowCasters_, item)) addCasterBounds(box);
    };
    if (candidate.single) {
      add(candidate.material, candidate.range);
      continue;
    }
    const auto& subs = candidate.mesh->subMeshes();
    for (int sub = 0; sub < static_cast<int>(subs.size()); ++sub) {
      add(candidate.renderer->MaterialFor(sub), subs[static_cast<size_t>(sub)]);
    }
  }

  // Batches: runs of consecutive drawn members become one draw each.
  for (const auto& batch : batches_) {
    const Material* material = batch->material();
    const auto& members = batch->members();
    for (int pass = 0; pass < 2; ++pass) {
      const bool shadowPass = pass == 1;
      if (shadowPass && !batch->castShadows()) continue;
      std::vector<DrawItem>& list = shadowPass ? shadowCasters_ : (material->transparent() ? transparent_ : opaque_);
      uint32_t runStart = 0, runCount = 0;
      float runDistance = 0.0f;
      auto flush = [&] {
        if (runCount > 0 &&
            push(list, DrawItem{&batch->mesh(), material, &kIdentityModel, runStart, runCount, runDistance}) &&
            shadowPass) {
          addCasterBounds(batch->mesh().bounds().Transformed(kIdentityModel));
        }
        runCount = 0;
      };
      for (const StaticBatch::Member& member : members) {
        const MeshRenderer* renderer = member.renderer;
        bool drawn =
            renderer != nullptr && renderer->registryIndex_ >= 0 && LayerDrawn(camera.cullingMask, renderer->node());
        if (drawn) {
          drawn = shadowPass ? DistanceTo(member.bounds, eye) <= shadowDistance : frustum.Sees(member.bounds);
        }
        if (!drawn) {
          flush();
          continue;
        }
        if (!shadowPass) ++visible;
        if (runCount == 0) {
          runStart = member.firstIndex;
          runDistance = glm::length(member.bounds.center - eye);
        }
        runCount += member.indexCount;
      }
      flush();
    }
  }

  const bool full = opaque_.size() == opaque_.capacity() || transparent_.size() == transparent_.capacity() ||
                    shadowCasters_.size() == shadowCasters_.capacity();
  if (full && !drawOverflowWarned_) {
    Log::Warning("render: more than %d draws in one view; the rest are left out", kDrawCapacity);
    drawOverflowWarned_ = true;  // once: a warning every frame would bury the log
  }
  if (!anyCaster) casterBounds_ = Bounds{};
  // Opaque by material then mesh (fewer state changes); transparent far to near, additive last.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
    return a.mesh < b.mesh;
  });
  std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->additive != b.material->additive) return !a.material->additive;
    return a.distance > b.distance;
  });
  stats_.visibleRenderers += visible;
}

void RenderSystem::PrepareShadows(const Camera& camera, RenderView& view) {
  const Light* light = camera.lightOverride != nullptr ? camera.lightOverride : sun();
  if (light == nullptr) return;
  view.hasSun = true;
  view.sunDirection = glm::normalize(light->direction());
  view.sunColor = glm::vec3(light->color) * light->intensity;
  if (!light->shadows || shadowCasters_.empty()) return;
  // The light's box holds every caster and the ground its shadow falls on: the casters' box
  // stretched along the light down to its own floor. Casters are few and near in this game
  // (one building and its scenery), so one map covers them without cascades.
  const Bounds& all = casterBounds_;
  const glm::vec3 direction = view.sunDirection;
  const glm::quat rotation = LookRotation(direction);
  const glm::mat4 lightView = ViewMatrix(all.center, rotation);
  glm::vec3 lo(1e30f), hi(-1e30f);
  auto include = [&](const glm::vec3& world) {
    const glm::vec3 p = glm::vec3(lightView * glm::vec4(world, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  };
  const float floor = all.min().y;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    const glm::vec3 point = all.center + all.extents * sign;
    include(point);
    if (direction.y < -kMinShadowSlope) {
      const float reach = std::min((point.y - floor) / -direction.y, shadowReachLimit_);
      include(point + direction * reach);
    }
  }
  // View space looks down -z: the near plane is the largest z. A margin keeps the ends in.
  const float margin = 1.0f;
  const glm::mat4 lightProjection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - margin, -lo.z + margin);
  view.shadows = true;
  view.shadowStrength = glm::clamp(light->shadowStrength, 0.0f, 1.0f);
  view.shadowBias = light->shadowBias / (hi.z - lo.z + 2.0f * margin);  // world units over the depth range
  view.shadowViewProjection = lightProjection * lightView;
  view.shadowWorldSize = std::max(hi.x - lo.x, hi.y - lo.y);
}

void RenderSystem::DrawCamera(const Camera& camera) {
  RenderView view;
  view.target = camera.targetTexture ? camera.targetTexture.get() : &screen_;
  view.width = view.target->width();
  view.height = view.target->height();
  view.view = camera.worldToCameraMatrix();
  view.projection = camera.projectionMatrix();
  view.cameraPosition = camera.node().position();
  view.clear = camera.clearFlags;
  view.background = camera.backgroundColor;
  view.settings = camera.settingsOverride != nullptr ? camera.settingsOverride : &settings_;
  Gather(camera, view.projection * view.view);
  PrepareShadows(camera, view);
  view.opaque = &opaque_;
  view.transparent = &transparent_;
  view.shadowCasters = &shadowCasters_;

  auto count = [&](const std::vector<DrawItem>& list, int& calls) {
    for (const DrawItem& item : list) {
      ++calls;
      stats_.triangles += static_cast<int>(item.indexCount / 3);
    }
  };
  count(opaque_, stats_.drawCalls);
  count(transparent_, stats_.drawCalls);
  if (view.shadows) {
    int shadowCalls = 0;
    count(shadowCasters_, shadowCalls);
    stats_.shadowDrawCalls += shadowCalls;
    stats_.drawCalls += shadowCalls;
  }
  if (view.clear == CameraClear::skybox && settings_.GetGlobalTexture(shader_globals::kSkybox) != nullptr) {
    ++stats_.drawCalls;
    ++stats_.triangles;
  }
  ++stats_.cameras;
  backend_->DrawView(view);
}

void RenderSystem::RenderCamera(const Camera& camera) {
  CollectCandidates();
  DrawCamera(camera);
}

void RenderSystem::Render() {
  const auto start = std::chrono::steady_clock::now();
  callingFeeds_ = true;
  // Feeds cannot join or leave meanwhile (AddFeed and RemoveFeed assert it); those that rest
  // are swapped out here, and the one swapped into their slot is called next.
  for (size_t i = 0; i < feeds_.size();) {
    RenderFeed* feed = feeds_[i];
    if (feed->BeforeDraw()) {
      ++i;
    } else {
      SwapRemove(feeds_, *feed);
    }
  }
  callingFeeds_ = false;
  stats_ = FrameStats{};
  DropEmptyBatches();
  screen_.SetAntiAliasing(settings_.qualityLevel == RenderSettings::kQualityHigh ? kScreenSamplesHigh : 1);
  backend_->BeginFrame();
  CollectCandidates();
  cameraOrder_.clear();
  for (Camera* camera : cameras_) cameraOrder_.push_back(camera);
  // Cameras drawing into textures first (their pictures may be shown), then by depth; the
  // registration order breaks ties so the order never flickers.
  // Insertion sort: stable, allocation-free (std::stable_sort takes a buffer), and the cameras are few.
  auto before = [](const Camera* a, const Camera* b) {
    const bool aTexture = a->targetTexture != nullptr, bTexture = b->targetTexture != nullptr;
    if (aTexture != bTexture) return aTexture;
    return a->depth < b->depth;
  };
  for (size_t i = 1; i < cameraOrder_.size(); ++i) {
    Camera* moving = cameraOrder_[i];
    size_t j = i;
    for (; j > 0 && before(moving, cameraOrder_[j - 1]); --j) cameraOrder_[j] = cameraOrder_[j - 1];
    cameraOrder_[j] = moving;
  }
  bool screenDrawn = false;
  for (const Camera* camera : cameraOrder_) {
    DrawCamera(*camera);
    screenDrawn = screenDrawn || !camera->targetTexture;
  }
  if (!screenDrawn) {
    // No camera: the screen shows the fog colour rather than what was there before.
    RenderView empty;
    empty.target = &screen_;
    empty.width = screen_.width();
    empty.height = screen_.height();
    empty.clear = CameraClear::solidColor;
    empty.background = settings_.GetGlobalVector(shader_globals::kFogColor, glm::vec4(0.53f, 0.72f, 0.9f, 1.0f));
    empty.settings = &settings_;
    opaque_.clear();
    transparent_.clear();
    shadowCasters_.clear();
    empty.opaque = &opaque_;
    empty.transparent = &transparent_;
    empty.shadowCasters = &shadowCasters_;
    backend_->DrawView(empty);
  }
  if (!overlays_.empty()) {
    backend_->BeginOverlay(screen_);
    for (RenderOverlay* overlay : overlays_) overlay->DrawOverlay(*backend_, screen_.width(), screen_.height());
  }
  backend_->EndFrame();
  stats_.gpuMilliseconds = backend_->gpuMilliseconds();
  lastRenderSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool RenderSystem::ReadPixels(const RenderTexture& target, Image& out) { return backend_->ReadPixels(target, out); }

}  // namespace td
