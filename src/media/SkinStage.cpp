#include "media/SkinStage.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr float kFieldOfView = 28.0f;  // a long lens: little perspective, the model fills the picture
constexpr float kCameraPitch = 24.0f;  // degrees the camera looks down on the model
constexpr float kMargin = 1.04f;       // room around the model's bounding sphere
/// The turn a category is shown with, in degrees about x, y and z: bombs three-quarters on with
/// their front (+z) toward the camera, the rocket lying diagonally with its nose up and to the
/// right, the glove with its back and fingers to the camera.
/// How much closer than its bounding sphere a model is framed: long thin ones (the rocket) fill
/// the picture better with less room at their ends.
constexpr float kZoom[SkinStage::kModels] = {1.12f, 1.05f, 1.05f, 1.0f, 1.5f, 1.12f, 1.0f, 1.1f};
constexpr glm::vec3 kPoses[SkinStage::kModels] = {
    {0.0f, 215.0f, 0.0f},   {0.0f, 200.0f, 0.0f}, {0.0f, 205.0f, 0.0f}, {0.0f, 200.0f, 0.0f}, {-30.0f, 70.0f, 0.0f},
    {-62.0f, 200.0f, 0.0f}, {0.0f, 200.0f, 0.0f}, {12.0f, 24.0f, 0.0f},  // the chest, whose front is its -z
};

}  // namespace

SkinStage::SkinStage(Scene& scene, Node& parent, const char* name, const glm::vec3& at, int pixels,
                     const std::array<std::shared_ptr<Mesh>, kModels>& meshes)
    : target_(std::make_shared<RenderTexture>(pixels, pixels)) {
  scene.BeginBuild();
  root_ = &scene.CreateNode(name, &parent);
  root_->SetLayer(kLayer);
  root_->SetPosition(at);
  cameraNode_ = &scene.CreateNode("Camera", root_);
  camera_ = &cameraNode_->AddComponent<Camera>();
  camera_->fieldOfView = kFieldOfView;
  camera_->clearFlags = CameraClear::solidColor;
  camera_->backgroundColor = glm::vec4(0.0f);  // the icons keep a see-through background
  camera_->targetTexture = target_;
  camera_->cullingMask = kLayerMask;
  // The studio's light comes from above, behind the camera and a little to its left. Its node
  // stays inactive: the light never joins the scene's lights (the first of which is the sun).
  Node& light = scene.CreateNode("StudioLight", root_);
  light.SetActive(false);
  light.SetLocalRotation(LookRotation(glm::normalize(glm::vec3(0.35f, -0.75f, 0.55f))));
  Light& studioLight = light.AddComponent<Light>();
  studioLight.color = glm::vec4(1.0f, 0.97f, 0.92f, 1.0f);
  studioLight.shadows = false;
  studio_ = std::make_unique<RenderSettings>();
  studio_->ambientSkyColor = glm::vec4(0.56f, 0.62f, 0.74f, 1.0f);
  studio_->ambientEquatorColor = glm::vec4(0.46f, 0.47f, 0.50f, 1.0f);
  studio_->ambientGroundColor = glm::vec4(0.30f, 0.28f, 0.27f, 1.0f);
  camera_->lightOverride = &studioLight;
  camera_->settingsOverride = studio_.get();
  auto plain = std::make_shared<Material>(glm::vec4(1.0f), "stage_decor");
  for (int i = 0; i < kModels; ++i) {
    const std::shared_ptr<Mesh>& mesh = meshes[static_cast<size_t>(i)];
    if (mesh == nullptr) continue;
    Model& model = models_[static_cast<size_t>(i)];
    model.pose = &scene.CreateNode("Model" + std::to_string(i), root_);
    model.pose->SetLayer(kLayer);
    model.centre = mesh->bounds().center;
    model.radius = std::max(glm::length(mesh->bounds().extents), 1e-3f);
    Node& body = scene.CreateNode("Body", model.pose);
    body.SetLayer(kLayer);
    body.SetLocalPosition(-model.centre);
    model.body = &body.AddComponent<MeshRenderer>(mesh, nullptr);
    model.body->SetSharedMaterials({std::make_shared<Material>(glm::vec4(1.0f), "stage_body"),
                                    std::make_shared<Material>(glm::vec4(1.0f), "stage_trim")});
    model.body->castShadows = false;
    Node& decor = scene.CreateNode("decor", &body);
    decor.SetLayer(kLayer);
    model.decor = &decor.AddComponent<MeshRenderer>(nullptr, plain);
    model.decor->castShadows = false;
  }
  scene.FinishBuild(*root_);
  camera_->SetEnabled(false);
  Show(-1);
}

MeshRenderer* SkinStage::body(int index) const {
  return index >= 0 && index < kModels ? models_[static_cast<size_t>(index)].body : nullptr;
}

MeshRenderer* SkinStage::decor(int index) const {
  return index >= 0 && index < kModels ? models_[static_cast<size_t>(index)].decor : nullptr;
}

void SkinStage::SetMesh(int index, std::shared_ptr<Mesh> mesh) {
  if (index < 0 || index >= kModels || mesh == nullptr) return;
  Model& model = models_[static_cast<size_t>(index)];
  if (model.body == nullptr) return;
  model.centre = mesh->bounds().center;
  model.radius = std::max(glm::length(mesh->bounds().extents), 1e-3f);
  model.body->node().SetLocalPosition(-model.centre);
  model.body->SetMesh(std::move(mesh));
  if (shown_ == index) Show(index);
}

void SkinStage::Show(int index, float yawDegrees) {
  shown_ = index >= 0 && index < kModels && models_[static_cast<size_t>(index)].pose != nullptr ? index : -1;
  for (int i = 0; i < kModels; ++i) {
    Model& model = models_[static_cast<size_t>(i)];
    if (model.pose != nullptr) model.pose->SetActive(i == shown_);
  }
  if (shown_ < 0) return;
  const Model& model = models_[static_cast<size_t>(shown_)];
  const glm::vec3 pose = kPoses[shown_];
  // The extra turn is about the stage's upright axis, so a turning rocket stays tilted.
  model.pose->SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)) *
                               glm::quat(glm::radians(pose)));
  const float distance = model.radius * kMargin / (kZoom[shown_] * std::sin(glm::radians(kFieldOfView * 0.5f)));
  const float pitch = glm::radians(kCameraPitch);
  const glm::vec3 forward(0.0f, -std::sin(pitch), std::cos(pitch));
  cameraNode_->SetLocalPosition(-forward * distance);
  cameraNode_->SetLocalRotation(LookRotation(forward));
  camera_->nearClipPlane = std::max(distance - 2.5f * model.radius, distance * 0.05f);
  camera_->farClipPlane = distance + 2.5f * model.radius;
}

SkinStage::~SkinStage() = default;

}  // namespace td
