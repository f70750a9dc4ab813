#include "app/LevelScene.h"

#include <glm/geometric.hpp>
#include <memory>

#include "app/GameScene.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/resources/Resource.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/LevelInfo.h"
#include "round/SplinePath.h"

namespace td {
namespace {

constexpr float kFollowDistance = 50.0f;  // the round's camera sits this far behind its path
constexpr float kFieldOfView = 60.0f;
constexpr float kFarClip = 1500.0f;

/// Asks level loading for the level and, once it is shown, frames it from its camera path.
class LevelSceneDirector : public Component {
 public:
  LevelSceneDirector(int country, int level, Node& camera) : country_(country), level_(level), camera_(camera) {}

  void Start() override {
    levels_ = LevelManager::Instance;
    levels_->levelStackShown.Connect<&LevelSceneDirector::OnShown>(this);
    ShowCheckLevel(country_, level_);
  }

  void OnDestroy() override {
    if (levels_ != nullptr && LevelManager::Instance == levels_) levels_->levelStackShown.Disconnect(this);
  }

 private:
  void OnShown(bool) {
    const LevelInfo* level = levels_->CurLvlInfo;
    if (level == nullptr || level->spline == nullptr || level->spline->points.empty()) {
      Log::Warning("level scene: level %d of country %d has no camera path to frame it from", level_, country_);
      return;
    }
    // From a point of the camera path an eighth of the way round (two faces in view), pushed
    // back by the follow distance, a little up, looking at the lower middle of the building.
    const std::vector<glm::vec3>& path = level->spline->points;
    const glm::vec3 point = path[path.size() / 8];
    const float height = level->LevelHeight() - LevelInfo::kHeightMargin;
    const glm::vec3 out = glm::normalize(glm::vec3(point.x, 0.0f, point.z) + glm::vec3(0.001f, 0, 0));
    const float distance = glm::length(glm::vec2(point.x, point.z)) + kFollowDistance;
    const glm::vec3 target(0.0f, height * 0.45f, 0.0f);
    const glm::vec3 eye = out * distance + glm::vec3(0.0f, target.y + height * 0.2f + 8.0f, 0.0f);
    camera_.SetLocalPose(eye, LookRotation(target - eye));
  }

  int country_;
  int level_;
  Node& camera_;
  LevelManager* levels_ = nullptr;
};

}  // namespace

void BuildLevelScene(Scene& scene, const std::string& contentDir, int country, int level, bool repeatable) {
  GameSceneConfig config;
  config.contentDir = contentDir;
  config.repeatableLoads = repeatable;
  // A still view of one level: no player's view (a framing camera of its own), no sound, no
  // screens, no round.
  config.playerView = false;
  config.media = false;
  config.screens = false;
  config.startUp = false;
  Node& managers = BuildGameScene(scene, config);
  Node& camera = scene.CreateNode("LevelCamera");
  Camera& lens = camera.AddComponent<Camera>();
  lens.fieldOfView = kFieldOfView;
  lens.farClipPlane = kFarClip;
  managers.AddComponent<LevelSceneDirector>(country, level, camera);
}

}  // namespace td
