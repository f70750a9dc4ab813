// LevelInfo: the root of a level. It gathers the level's breakable pieces and objects once,
// slides and scales the structure in and out of view, starts it for a round, and re-prepares
// its objects for a replay.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "round/IResetable.h"

namespace td {

class IObject;
class Node;
class ObjectBreak;
class SplinePath;

class LevelInfo : public Component, public IResetable {
 public:
  /// Distance beside the origin, along the camera's right, where a level enters and leaves.
  static constexpr float kSlideDistance = 64.0f;
  /// Added to the highest piece's top to give the level height.
  static constexpr float kHeightMargin = 64.0f;
  static constexpr float kShowSpeed = 5.0f;
  static constexpr float kHideSpeed = 7.5f;
  /// A show or hide movement ends when the scale is this close to its target.
  static constexpr float kScaleSnap = 0.0025f;
  /// Seconds from Begin to BeginGo.
  static constexpr float kBeginGoDelay = 1.0f;

  void Update() override;
  /// The instant replay lets go of the level's nodes as they go.
  void OnDestroy() override;

  /// One-time preparation after the level has loaded (later calls do nothing).
  void PrepareLevelObject();
  void SetupLevelHeight();
  /// The level's total break value.
  float BreakProgress() const { return break_progress; }
  /// Highest top of any piece plus 64.
  float LevelHeight() const { return lvl_height; }
  /// The box around the pieces standing at full size, gathered at preparation (an empty box,
  /// max below min, without pieces); the cameras frame it.
  glm::vec3 structureMin{0.0f};
  glm::vec3 structureMax{-1.0f};
  /// Slides and grows the structure in; with FWR from the camera's right.
  void Show(bool fwr);
  /// Slides and shrinks the structure out; with FWR to the camera's left.
  void Hide(bool fwr);
  /// Full size now; BeginGo one second later.
  void Begin();
  /// Final pose, camera height, the objects go live.
  void BeginGo();
  /// Re-prepares the objects if the level is visible.
  void Reset() override;

  /// The level's bomb stacks in widget order (content).
  std::vector<BombInfo> LevelBombs;
  /// The layer masks of the level's world (from the content's layer table), which its pieces,
  /// hazards and the round's bombs cast with; set when the level is built.
  LayerMasks masks;
  /// Hide has finished: the structure is out of view (level loading loads the next one).
  Event<> hidden;
  /// The level's camera path; not owned (a node of the level owns it).
  SplinePath* spline = nullptr;

  // Gathered at preparation; not owned (the level's nodes own them).
  std::vector<ObjectBreak*> breaks;
  std::vector<IObject*> objects;
  float break_progress = 0.0f;
  float lvl_height = 0.0f;
  Node* thisTransform = nullptr;  ///< the LevelObject node that is moved and scaled
  Node* camTransform = nullptr;   ///< the main camera's node; nullptr: the world's x axis is "right"

  float scale = 0.0f;
  float scale_tar = 0.0f;
  float speed = 0.0f;
  glm::vec3 pos{0.0f};
  glm::vec3 pos_tar{0.0f};
  bool inScale = false;
  bool isPrepared = false;

  /// Cells of all pieces, counted at preparation (the rubble budget reserves for them).
  int cellCount = 0;

 private:
  glm::vec3 CameraRight() const;
  void ApplyPose();
};

}  // namespace td
