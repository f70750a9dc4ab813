// Node: a named object of the scene with a transform (local pose under its parent),
// an active flag, a physics layer and components. A parent owns its children; the
// scene owns the roots. World poses are cached and recomputed when a pose above changes.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class Scene;

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  const std::string& name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  Scene& scene() const { return *scene_; }

  // Hierarchy.
  Node* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Node& child(int index) const { return *children_[static_cast<size_t>(index)]; }
  /// Moves this node under PARENT (nullptr: a root). With WORLDSTAYS the world pose is kept.
  void SetParent(Node* parent, bool worldStays = true);
  /// Direct child by name, or a path "a/b/c" of children; nullptr when absent.
  Node* Find(std::string_view path) const;
  /// Room for EXTRA more children than it has, so that parenting them here later (a bomb
  /// sticking to a piece) allocates nothing. Call at load.
  void ReserveChildren(int extra) { children_.reserve(children_.size() + static_cast<size_t>(extra > 0 ? extra : 0)); }
  bool IsChildOf(const Node& ancestor) const;
  int siblingIndex() const;

  // Activation.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer);  ///< 0..31

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& position);
  void SetLocalRotation(const glm::quat& rotation);
  void SetLocalScale(const glm::vec3& scale);
  void SetLocalPose(const glm::vec3& position, const glm::quat& rotation);
  /// Puts back a local pose read from this node earlier, bit for bit (the setters above
  /// normalise the rotation, which can move its last bit): for whatever moves nodes for a
  /// while and must leave no trace (an instant replay).
  void RestoreLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

  // World pose (computed from the parents; cached).
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  void SetPose(const glm::vec3& position, const glm::quat& rotation);
  const glm::mat4& localToWorld() const;
  glm::mat4 worldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;  ///< rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
  glm::vec3 forward() const;  ///< world +z of the node
  glm::vec3 right() const;    ///< world +x
  glm::vec3 up() const;       ///< world +y
  /// Bumped whenever this node's world pose may have changed (own or a parent's move).
  uint32_t poseVersion() const { return poseVersion_; }

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    Attach(std::move(component));
    return result;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children_) {
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  /// Appends to OUT (which the caller may reserve) in depth-first order, this node first.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& component : components_) {
      if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
    }
    for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* node = this; node != nullptr; node = node->parent_) {
      if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component& component(int index) const { return *components_[static_cast<size_t>(index)]; }

  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class Scene;
  Node(Scene& scene, std::string_view name);

  void Attach(std::unique_ptr<Component> component);
  void MarkPoseDirty();
  void UpdateActiveInHierarchy(bool parentActive);
  void AttachChild(std::unique_ptr<Node> child, int index = -1);
  std::unique_ptr<Node> DetachChild(Node& child);

  Scene* scene_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  // World pose, worked out on first use after a change to this node or one above it.
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;
  uint32_t poseVersion_ = 0;

  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
};

}  // namespace td
