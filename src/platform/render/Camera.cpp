/*
 * Turns a node's position and rotation into view and projection matrices, and uses their product
 * to go from world points to pixels and, inverted, from pixels to world rays. The picture's size
 * feeds both the aspect ratio and the pixel mapping, so the two agree. Enabling adds the camera to
 * the scene's render system; disabling, destroying and the destructor take it out again through
 * the same stored pointer.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr int kDefaultWidth = 540;  // the desktop window's portrait size
constexpr int kDefaultHeight = 960;

}  // namespace

glm::mat4 ViewMatrix(const glm::vec3& position, const glm::quat& rotation) {
  // Camera space: x = node right, y = node up, and GL's -z = node forward (so z is flipped).
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  // The flip comes after the inverse, so it acts in camera space: a point 5 units along the node's
  // forward has z = 5 there and ends at -5, which glm::perspective takes as in front.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  // FORWARD and UP must not be zero, since normalising a zero vector gives NaN.
  const glm::vec3 f = glm::normalize(forward);
  // Looking straight along UP has no sideways axis: take the world's z as the up hint instead.
  const glm::vec3 hint = std::abs(glm::dot(f, glm::normalize(up))) > 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : up;
  // The order of the cross products sets the handedness: up (0, 1, 0) and forward (0, 0, 1) give
  // right (1, 0, 0), the identity rotation.
  const glm::vec3 right = glm::normalize(glm::cross(hint, f));
  return glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
}

int Camera::pixelWidth() const {
  if (targetTexture) return targetTexture->width();
  // system_ is unset until the first OnEnable, so a camera that was never enabled looks the system
  // up on each call.
  const RenderSystem* system = system_ != nullptr ? system_ : node().scene().GetSystem<RenderSystem>();
  return system != nullptr ? system->screenWidth() : kDefaultWidth;
}

int Camera::pixelHeight() const {
  if (targetTexture) return targetTexture->height();
  const RenderSystem* system = system_ != nullptr ? system_ : node().scene().GetSystem<RenderSystem>();
  return system != nullptr ? system->screenHeight() : kDefaultHeight;
}

float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

glm::mat4 Camera::worldToCameraMatrix() const {
  const glm::mat4 view = ViewMatrix(node().position(), node().rotation());
  if (roll == 0.0f) return view;
  // Turning the camera anticlockwise about its view axis turns the picture clockwise.
  return glm::rotate(glm::mat4(1.0f), glm::radians(roll), glm::vec3(0.0f, 0.0f, 1.0f)) * view;
}

glm::mat4 Camera::projectionMatrix() const {
  // The limits keep the matrix finite: near stays above zero and far beyond near (near 0.3 with
  // far 0.1 gives far 0.3003), so their difference is never zero.
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect(), nearPlane, farPlane);
}

Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
  const glm::mat4 inverse = glm::inverse(viewProjectionMatrix());
  const glm::vec2 ndc(pixel.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f,
                      pixel.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f);
  // The pixel is unprojected at both ends of GL's depth range, -1 and 1. Each point needs its own
  // divide by w before the two can be subtracted.
  const glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  const glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
  const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
  return Ray{a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 clip = viewProjectionMatrix() * glm::vec4(world, 1.0f);
  // Only the divide uses the replacement for zero. The returned z is the true clip.w, negative
  // behind the camera, where x and y come out mirrored, so check z first.
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return glm::vec3((ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
                   (ndc.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), clip.w);
}

Camera* Camera::Main(const Scene& scene) {
  const RenderSystem* system = scene.GetSystem<RenderSystem>();
  return system != nullptr ? system->mainCamera() : nullptr;
}

void Camera::OnEnable() {
  if (system_ == nullptr) system_ = node().scene().GetSystem<RenderSystem>();
  if (system_ != nullptr) system_->Add(*this);
}

void Camera::OnDisable() {
  // system_ is kept here, so enabling again skips the lookup.
  if (system_ != nullptr) system_->Remove(*this);
}

void Camera::OnDestroy() {
  if (system_ != nullptr) system_->Remove(*this);
  // Cleared so that the destructor does not call Remove a second time.
  system_ = nullptr;
}

Camera::~Camera() {
  if (system_ != nullptr) system_->Remove(*this);
}

}  // namespace td
