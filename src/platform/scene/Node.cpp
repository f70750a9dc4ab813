/*
 * Keeps a tree of nodes in which activation and world poses flow from parent to child. Setters
 * store the local pose and mark the whole subtree dirty; a later world query rebuilds the matrix,
 * asking the parents first. World setters convert into the parent's space and use the same local
 * setters. Activation changes walk down the tree and have the scene wake, enable or disable
 * components. Relinking moves the owning pointer between a parent's children and the scene's
 * roots.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"

namespace td {

Node::Node(Scene& scene, std::string_view name) : scene_(&scene), name_(name) { ++scene.liveNodes_; }

Node::~Node() {
  // Children first, so that their components go before this node's.
  children_.clear();
  components_.clear();
  --scene_->liveNodes_;
}

void Node::Attach(std::unique_ptr<Component> component) {
  component->node_ = this;
  Component& added = *component;
  components_.push_back(std::move(component));
  scene_->RegisterComponent(added);
  // While a build is open, waking is left to FinishBuild; on an inactive node it waits for
  // OnActivated.
  if (scene_->buildDepth_ == 0 && activeInHierarchy_) scene_->Wake(added);
}

Node* Node::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  // For "a/b", head is "a" and the rest goes to that child. The first child with a matching name
  // decides: later ones of the same name are not tried.
  for (const auto& child : children_) {
    if (child->name_ != head) continue;
    if (slash == std::string_view::npos) return child.get();
    return child->Find(path.substr(slash + 1));
  }
  return nullptr;
}

bool Node::IsChildOf(const Node& ancestor) const {
  for (const Node* node = parent_; node != nullptr; node = node->parent_) {
    if (node == &ancestor) return true;
  }
  return false;
}

int Node::siblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void Node::AttachChild(std::unique_ptr<Node> child, int index) {
  child->parent_ = this;
  if (index < 0 || index > childCount()) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

std::unique_ptr<Node> Node::DetachChild(Node& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  TD_ASSERT(it != children_.end());
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void Node::SetParent(Node* parent, bool worldStays) {
  if (parent == parent_) return;
  // Parenting a node under itself or a descendant would make a cycle that owns itself.
  TD_ASSERT(parent != this && (parent == nullptr || !parent->IsChildOf(*this)));
  // Read before relinking, because these depend on the current parents.
  const glm::vec3 worldPosition = position();
  const glm::quat worldRotation = rotation();
  const glm::vec3 worldScale = lossyScale();

  std::unique_ptr<Node> self;
  if (parent_ != nullptr) {
    self = parent_->DetachChild(*this);
  } else {
    auto& roots = scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == this; });
    TD_ASSERT(it != roots.end());
    self = std::move(*it);
    roots.erase(it);
  }
  if (parent != nullptr) {
    parent->AttachChild(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (worldStays) {
    SetPose(worldPosition, worldRotation);
    // SetPose does not cover scale. It is divided per axis: a world scale of 2 under a parent
    // scale of 4 leaves a local 0.5.
    const glm::vec3 parentScale = parent_ != nullptr ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale_ = worldScale / parentScale;
  }
  // Needed even after SetPose, since localScale_ was written directly; when worldStays is false
  // nothing else has marked the subtree.
  MarkPoseDirty();
  // Comes last so that the callbacks it triggers find the node linked and its pose marked.
  UpdateActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // A child's state depends on its parents only through this flag, so an unchanged flag ends the
  // walk here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Enable top-down, disable bottom-up, as the engine does.
  if (now) scene_->OnActivated(*this);
  // Iterate by index: a callback may add children (they inherit the new state themselves).
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
  if (!now) scene_->OnDeactivated(*this);
}

void Node::SetLayer(int layer) {
  TD_ASSERT(layer >= 0 && layer < 32);
  layer_ = layer;
}

void Node::MarkPoseDirty() {
  // Runs on nodes already dirty too, so poseVersion_ moves on with each change.
  ++poseVersion_;
  worldDirty_ = true;
  inverseDirty_ = true;
  for (const auto& child : children_) child->MarkPoseDirty();
}

void Node::SetLocalPosition(const glm::vec3& position) {
  localPosition_ = position;
  MarkPoseDirty();
}

void Node::SetLocalRotation(const glm::quat& rotation) {
  localRotation_ = glm::normalize(rotation);
  MarkPoseDirty();
}

void Node::SetLocalScale(const glm::vec3& scale) {
  localScale_ = scale;
  MarkPoseDirty();
}

void Node::SetLocalPose(const glm::vec3& position, const glm::quat& rotation) {
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  MarkPoseDirty();
}

void Node::RestoreLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  localPosition_ = position;
  localRotation_ = rotation;
  localScale_ = scale;
  MarkPoseDirty();
}

const glm::mat4& Node::localToWorld() const {
  if (worldDirty_) {
    // Scale applies first, then rotation, then translation: with scale 2 and position (5,0,0),
    // unrotated, local (1,0,0) lands at (7,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    localToWorld_ = parent_ != nullptr ? parent_->localToWorld() * local : local;
    // Kept apart from the matrix, whose axes also carry scale; normalising stops rounding error
    // from building up down the tree.
    worldRotation_ = parent_ != nullptr ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    worldDirty_ = false;
  }
  return localToWorld_;
}

glm::mat4 Node::worldToLocal() const {
  if (inverseDirty_) {
    worldToLocal_ = glm::inverse(localToWorld());
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

glm::vec3 Node::position() const { return glm::vec3(localToWorld()[3]); }

glm::quat Node::rotation() const {
  if (worldDirty_) localToWorld();
  return worldRotation_;
}

// Multiplies scales per axis and ignores rotations between levels: a parent's (2,1,1) times a
// local (3,1,1) gives (6,1,1).
glm::vec3 Node::lossyScale() const { return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_; }

void Node::SetPosition(const glm::vec3& position) {
  SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(position) : position);
}

void Node::SetRotation(const glm::quat& rotation) {
  // World rotation is parent times local, so the parent's inverse goes on the left: about one
  // axis, world 120 degrees under a parent at 90 gives local 30.
  SetLocalRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Node::SetPose(const glm::vec3& position, const glm::quat& rotation) {
  if (parent_ == nullptr) {
    SetLocalPose(position, rotation);
  } else {
    SetLocalPose(parent_->InverseTransformPoint(position), glm::inverse(parent_->rotation()) * rotation);
  }
}

glm::vec3 Node::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

// Unlike TransformPoint, this leaves out scale and translation, so the vector keeps its length.
glm::vec3 Node::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

glm::vec3 Node::InverseTransformDirection(const glm::vec3& world) const { return glm::inverse(rotation()) * world; }

glm::vec3 Node::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Node::right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 Node::up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

}  // namespace td
