/*
 * Gathers the pieces and objects under a level root, then eases the moved node's position and
 * scale towards their targets. PrepareLevelObject has to run first: it fills the lists and the
 * node pointer used later and leaves the structure at scale zero. Show and Hide set targets and
 * speed, and Update carries out the movement. Begin schedules BeginGo, which fixes the pose and
 * activates the objects; Reset returns the same objects to their prepared state.
 */
#include "round/LevelInfo.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/IObject.h"
#include "round/IngameLogic.h"
#include "round/InstantReplay.h"
#include "round/LevelObject.h"
#include "round/ObjectBreak.h"
#include "round/RubbleBudget.h"
#include "round/SplinePath.h"
#include "round/bombs/BombManager.h"

namespace td {

void LevelInfo::PrepareLevelObject() {
  if (isPrepared) return;
  isPrepared = true;
  spline = node().GetComponentInChildren<SplinePath>(true);
  breaks.clear();
  node().GetComponentsInChildren<ObjectBreak>(breaks);
  break_progress = 0.0f;
  cellCount = 0;
  for (const ObjectBreak* piece : breaks) {
    break_progress += piece->BreakProgress;
    cellCount += static_cast<int>(piece->BreakCells().size());
  }
  if (RubbleBudget::Instance != nullptr) RubbleBudget::Instance->Reserve(cellCount);
  // Cells stay hidden until their piece cracks: their meshes reach the GPU now, not mid-round.
  if (RenderSystem* render = scene().GetSystem<RenderSystem>()) render->UploadMeshes(node());
  if (BombManager::Instance != nullptr) {
    int bombs = 0;
    // A negative count adds nothing: stacks of 3, -1 and 2 prepare for 5 bombs.
    for (const BombInfo& stack : LevelBombs) bombs += std::max(stack.bombCount, 0);
    BombManager::Instance->PrepareSurfaces(node(), bombs);
  }
  objects.clear();
  node().GetComponentsInChildren<IObject>(objects);
  for (IObject* object : objects) object->SetLayerMasks(&masks);  // the pieces among them
  LevelObject* levelObject = node().GetComponentInChildren<LevelObject>(true);
  if (levelObject == nullptr) {
    // Content fault: without it nothing could be moved; the root itself stands in.
    Log::Warning("LevelInfo: level '%s' has no LevelObject; moving its root", node().name().c_str());
    thisTransform = &node();
  } else {
    thisTransform = &levelObject->node();
  }
  // The bounds have to be read before the scale drops to zero below, or the boxes would collapse
  // and the height with them.
  SetupLevelHeight();
  scale = 0.0f;
  thisTransform->SetLocalScale(glm::vec3(0.0f));
  if (const Camera* camera = Camera::Main(scene())) camTransform = &camera->node();
}

void LevelInfo::SetupLevelHeight() {
  if (breaks.empty()) {
    // A level is meant to hold at least one piece; without one the height is the margin alone.
    Log::Warning("LevelInfo: level '%s' has no active breakable piece", node().name().c_str());
    lvl_height = kHeightMargin;
    return;
  }
  // The first piece seeds both values, so the box is not stretched to the origin. A highest top of
  // 100 gives a height of 164.
  float top = breaks.front()->Height();
  Bounds box = breaks.front()->WorldBounds();
  for (const ObjectBreak* piece : breaks) {
    top = std::max(top, piece->Height());
    box.Encapsulate(piece->WorldBounds());
  }
  lvl_height = top + kHeightMargin;
  structureMin = box.min();
  structureMax = box.max();
}

glm::vec3 LevelInfo::CameraRight() const {
  return camTransform != nullptr ? camTransform->right() : glm::vec3(1.0f, 0.0f, 0.0f);
}

void LevelInfo::Show(bool fwr) {
  node().SetActive(true);
  scale_tar = 1.0f;
  speed = kShowSpeed;
  pos = (fwr ? kSlideDistance : -kSlideDistance) * CameraRight();
  pos_tar = glm::vec3(0.0f);
  inScale = true;
}

void LevelInfo::Hide(bool fwr) {
  scale_tar = 0.0f;
  speed = kHideSpeed;
  pos_tar = (fwr ? -kSlideDistance : kSlideDistance) * CameraRight();
  inScale = true;
}

void LevelInfo::OnDestroy() {
  if (InstantReplay::Instance != nullptr) InstantReplay::Instance->LevelGone(*this);
}

void LevelInfo::Update() {
  if (!inScale || thisTransform == nullptr) return;
  // Position and scale cover the same share of their remaining way: a tenth at speed 5 and a 0.02
  // second frame. The clamp keeps a long frame from overshooting.
  const float t = std::clamp(speed * Time::deltaTime(), 0.0f, 1.0f);
  pos = glm::mix(pos, pos_tar, t);
  scale = scale + (scale_tar - scale) * t;
  // Only the scale is tested. Growing from 0 to 1, it snaps with under 0.0025 left, when the
  // position is under 0.16 units short of its 64.
  if (std::abs(scale - scale_tar) < kScaleSnap) {
    // A finished hide switches the node off before raising the event, so listeners find the level
    // inactive.
    if (scale_tar == 0.0f) {
      inScale = false;
      node().SetActive(false);
      hidden.Raise();
      return;
    }
    scale = scale_tar;
    pos = pos_tar;
    inScale = false;
  }
  ApplyPose();
}

void LevelInfo::ApplyPose() {
  thisTransform->SetPosition(pos);
  thisTransform->SetLocalScale(glm::vec3(scale));
}

void LevelInfo::Begin() {
  scale = 1.0f;
  if (thisTransform != nullptr) thisTransform->SetLocalScale(glm::vec3(1.0f));
  CancelInvoke("BeginGo");
  Invoke("BeginGo", &LevelInfo::BeginGo, kBeginGoDelay);
}

void LevelInfo::BeginGo() {
  inScale = false;
  scale = scale_tar;
  pos = pos_tar;
  if (thisTransform != nullptr) ApplyPose();
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->BeginIngameGo();
  // Activation follows the final pose because the pieces soon cast their support rays from world
  // positions.
  for (IObject* object : objects) object->ActivateObject();
}

void LevelInfo::Reset() {
  if (scale <= 0.0f) return;
  for (IObject* object : objects) object->PrepareObject();
}

}  // namespace td
