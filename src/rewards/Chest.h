// Chest: one chest of a reward scene, a 3D object the player taps. Its owner (a reward flow)
// prepares it with a type and two operations, one for the moment it starts opening and one for
// the moment its reward has been received; a tap on a ready chest (touch input, menu mode)
// opens it: the lid flies up with a burst of sparks, and the chest manager draws, pays and
// shows the reward. Its animation has three states: "closed", "opening" and "open"; the model
// and how far and how fast its lid opens come from the content (SkinsManager::chest_model).
#pragma once

#include <string_view>

#include "control/TapTarget.h"
#include "core/SkinsManager.h"
#include "platform/scene/Component.h"
#include "rewards/ChestManager.h"

namespace td {

class MeshRenderer;
class Node;
class ParticleSystem;

class Chest : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 3;
  static constexpr int kSparks = 40;  ///< the burst as the lid flies up
  /// The interface sound of a chest's opening (a chest reward), whoever opens it.
  static constexpr int kOpenSound = 0;

  using ChestCallBack = ChestManager::ChestCallBack;

  /// Chest type it opens as (ChestManager's common 0 .. fantastic 4).
  int chestType = 0;
  /// A tap may open it.
  bool isReadyToOpen = false;
  /// The owner's operations: the chest starts opening; its reward has been received.
  ChestCallBack callBackOpen;
  ChestCallBack callBackRewardReceived;
  /// Who owns it, for the record of what it paid ("country", "gift", ...); set by the owner.
  std::string_view kind;
  /// Stored; it has no effect.
  bool ads = false;

  // The model (set when the chest is built; not owned).
  MeshRenderer* rend_body = nullptr;
  MeshRenderer* rend_lid = nullptr;
  Node* lid = nullptr;  ///< turns about its own origin, the hinge
  ParticleSystem* prt_open = nullptr;

  /// Takes MODEL's meshes, hinge and lid animation (the opening's seconds, the open lid's turn).
  void TakeModel(const SkinsManager::ChestModel& model);

  /// Stores the operations and the type, takes the type's look, plays "closed"; ready.
  void PrepareChest(int type, ChestCallBack chestOpen, ChestCallBack chestRewardReceived, bool ads);
  /// Opens the chest; unless OPEN, only when it is ready.
  void ChestOpen(bool open);
  /// Shows the chest as opened already, in TYPE's look: not ready, "open".
  void ChestOpened(int type);
  /// VALUE locks the chest against taps.
  void ChestLock(bool value) { isReadyToOpen = !value; }

  /// The animation state: plays STATE ("closed", "opening", "open") from the start.
  void Play(std::string_view state);
  std::string_view currentState() const { return state_; }
  /// The lid's turn now, degrees (0 closed).
  float lidDegrees() const { return lidDegrees_; }
  float lidOpenDegrees() const { return lidOpenDegrees_; }
  float openingSeconds() const { return openingSeconds_; }

  void Update() override;

  // Picked by touch input on the chest screens: a ready chest opens.
  int TapMode() const override { return kInputMode; }
  void OnTap() override {
    if (isReadyToOpen) ChestOpen(false);
  }

 private:
  void SetLook(int type);
  void SetLid(float degrees);
  void OnRewardReceived();

  std::string_view state_;
  float stateTime_ = 0.0f;
  float lidDegrees_ = 0.0f;
  float lidOpenDegrees_ = 90.0f;
  float openingSeconds_ = 0.5f;
};

}  // namespace td
