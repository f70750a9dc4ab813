/*
 * Runs particles in a fixed buffer whose live ones fill the first count_ slots, in no lasting
 * order. PlaySelf resets the cycle; Simulate ages and moves what is live, then adds births from
 * bursts and the rate through Emit and EmitOne. EmitOne gets a place and direction in the node's
 * space from EmitPoint and turns them into world space. emitting_ tells whether the cycle still
 * makes particles, while playing_ also stays set as the last ones of a cycle fade.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/particles/ParticleRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace td {
namespace {

constexpr float kEarthGravity = 9.81f;  // world units are about a metre
constexpr float kDegrees = 3.14159265f / 180.0f;

// V must be of unit length for the 0.9 test, which avoids crossing it with a nearly parallel axis:
// that product would be close to zero and could not be normalised.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  const glm::vec3 other = std::abs(v.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

// An index out of range is ignored. Setting index 2 first makes the count 3, and the untouched
// bursts 0 and 1 emit nothing, as their count is 0.
void ParticleSystem::EmissionModule::SetBurst(int index, const Burst& burst) {
  if (index < 0 || index >= kMaxBursts) return;
  bursts[static_cast<size_t>(index)] = burst;
  burstCount = std::max(burstCount, index + 1);
}

ParticleSystem::ParticleSystem(int maxParticles, uint32_t seed)
    : particles_(static_cast<size_t>(std::max(maxParticles, 1))), seed_(seed) {
  // Room for the largest table, so BuildTriangleTable never reallocates.
  triangleAreas_.reserve(kMaxShapeTriangles);
}

void ParticleSystem::Awake() {
  // Each system draws from its own generator, seeded once from the game's: effects never
  // shift the game's own random sequence, however many particles they make.
  random_.InitState(seed_ != 0 ? seed_ : scene().random().NextUint());
  RefreshChildren();
  if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::RefreshChildren() {
  children_.clear();
  node().GetComponentsInChildren<ParticleSystem>(children_, true);
  // Left in its own list, this system would be started twice by Play and its bursts at time 0 born
  // twice.
  children_.erase(std::remove(children_.begin(), children_.end(), this), children_.end());
  childrenGathered_ = true;
}

void ParticleSystem::SetShapeMesh(const Mesh* mesh, bool skinned) {
  shape.mesh_ = mesh;
  shape.type = mesh == nullptr ? ShapeType::sphere : skinned ? ShapeType::skinnedMesh : ShapeType::mesh;
  BuildTriangleTable();
}

// Stores running sums: areas 1, 3 and 2 become 1, 4 and 6. The sums are taken once here, while
// EmitPoint reads the vertices at each birth, so a mesh that changes shape keeps its old weights
// until SetShapeMesh is called again.
void ParticleSystem::BuildTriangleTable() {
  triangleAreas_.clear();
  const Mesh* mesh = shape.mesh_;
  if (mesh == nullptr || !mesh->valid()) return;
  const auto& v = mesh->vertices();
  const auto& idx = mesh->indices();
  const int triangles = std::min(static_cast<int>(idx.size() / 3), kMaxShapeTriangles);
  float total = 0.0f;
  for (int t = 0; t < triangles; ++t) {
    const glm::vec3& a = v[idx[static_cast<size_t>(t) * 3]];
    const glm::vec3& b = v[idx[static_cast<size_t>(t) * 3 + 1]];
    const glm::vec3& c = v[idx[static_cast<size_t>(t) * 3 + 2]];
    total += 0.5f * glm::length(glm::cross(b - a, c - a));
    triangleAreas_.push_back(total);
  }
}

void ParticleSystem::Play(bool withChildren) {
  if (!childrenGathered_) RefreshChildren();
  PlaySelf();
  if (withChildren) {
    // PlaySelf rather than Play, as the list already holds the systems below and recursing would
    // restart the deeper ones.
    for (ParticleSystem* child : children_) child->PlaySelf();
  }
}

void ParticleSystem::PlaySelf() {
  playing_ = true;
  emitting_ = true;
  time_ = 0.0f;
  rateDebt_ = 0.0f;
  nextBurst_ = 0;
  Simulate(0.0f);  // bursts at time 0 are born now, while the shape mesh is surely alive
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  if (!childrenGathered_) RefreshChildren();
  StopSelf(behavior);
  if (withChildren) {
    for (ParticleSystem* child : children_) child->StopSelf(behavior);
  }
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  emitting_ = false;
  // Dropping the count is enough to clear: EmitOne writes every field of a slot when it reuses it.
  if (behavior == StopBehavior::stopEmittingAndClear) count_ = 0;
  // A stopped system is still "playing" while its particles fade out, as IsAlive reports.
  playing_ = count_ > 0;
}

void ParticleSystem::Clear(bool withChildren) {
  count_ = 0;
  if (!emitting_) playing_ = false;
  if (withChildren) {
    for (ParticleSystem* child : children_) child->Clear(false);
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || count_ > 0) return true;
  if (withChildren) {
    for (const ParticleSystem* child : children_) {
      if (child->emitting_ || child->count_ > 0) return true;
    }
  }
  return false;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

// Gives both results in the node's space, with the direction at unit length; EmitOne applies the
// node's matrix.
void ParticleSystem::EmitPoint(glm::vec3& position, glm::vec3& direction) {
  switch (shape.type) {
    case ShapeType::sphere:
    case ShapeType::hemisphere: {
      direction = random_.OnUnitSphere();
      if (shape.type == ShapeType::hemisphere) direction.y = std::abs(direction.y);
      // The cube root spreads births evenly through the volume: a draw of 0.125 lands at half the
      // radius, which encloses an eighth of the ball. Without it they would crowd the centre.
      position = direction * (shape.radius * std::cbrt(random_.Value()));
      return;
    }
    case ShapeType::cone: {
      // The cap of 89 degrees keeps the tangent finite.
      const float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * kDegrees);
      const float turn = random_.Range(0.0f, 6.2831853f);
      // The square root does for the disc what the cube root does for the ball. The same reach
      // also sets the tilt below: straight up at the centre, the full cone angle at the rim.
      const float reach = std::sqrt(random_.Value());
      const glm::vec3 radial(std::cos(turn) * reach, 0.0f, std::sin(turn) * reach);
      position = radial * shape.radius;
      direction = glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) + radial * spread);
      return;
    }
    case ShapeType::box: {
      position =
          glm::vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) * shape.boxSize;
      direction = glm::vec3(0.0f, 1.0f, 0.0f);
      return;
    }
    case ShapeType::mesh:
    case ShapeType::skinnedMesh: {
      const Mesh* mesh = shape.mesh_;
      if (mesh == nullptr || triangleAreas_.empty() || triangleAreas_.back() <= 0.0f) {
        position = glm::vec3(0.0f);
        direction = random_.OnUnitSphere();
        return;
      }
      // An area-weighted triangle, then a uniform point on it.
      const float pick = random_.Range(0.0f, triangleAreas_.back());
      // Finds the first sum not below the pick: with sums 1, 4 and 6, a pick of 2.5 gives triangle
      // 1, which has 3 chances in 6.
      const size_t t = static_cast<size_t>(std::lower_bound(triangleAreas_.begin(), triangleAreas_.end(), pick) -
                                           triangleAreas_.begin());
      const auto& v = mesh->vertices();
      const auto& idx = mesh->indices();
      const size_t tri = std::min(t, triangleAreas_.size() - 1) * 3;
      const glm::vec3& a = v[idx[tri]];
      const glm::vec3& b = v[idx[tri + 1]];
      const glm::vec3& c = v[idx[tri + 2]];
      float u = random_.Value(), w = random_.Value();
      // Folds points from the far half of the parallelogram back into the triangle: 0.8 and 0.7
      // become 0.2 and 0.3.
      if (u + w > 1.0f) u = 1.0f - u, w = 1.0f - w;
      position = a + (b - a) * u + (c - a) * w;
      const glm::vec3 normal = glm::cross(b - a, c - a);
      const float length = glm::length(normal);
      direction = length > 0.0f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
      return;
    }
  }
}

// A full buffer skips the birth before any random draw. The order of the draws below is part of
// what a seed produces, so moving one changes the effect.
void ParticleSystem::EmitOne() {
  if (count_ >= static_cast<int>(particles_.size())) return;
  if (count_ == 0 && renderer_ != nullptr) renderer_->Wake();
  glm::vec3 local, direction;
  EmitPoint(local, direction);
  if (shape.randomizeDirection > 0.0f) {
    // At 1 the random part has length 2 and outweighs the unit direction. The tiny upward term
    // keeps the sum from zero when the two cancel.
    direction = glm::normalize(direction + random_.OnUnitSphere() * (shape.randomizeDirection * 2.0f) +
                               glm::vec3(0.0f, 1e-4f, 0.0f));
  }
  // Born in the node's space, living in the world's: the node may move on, its particles stay.
  const glm::mat4& toWorld = node().localToWorld();
  const glm::vec3 scale = node().lossyScale();
  // Speed and size need one number, so the axes are averaged: scales 1, 2 and 3 give 2.
  const float uniform = (std::abs(scale.x) + std::abs(scale.y) + std::abs(scale.z)) / 3.0f;
  Particle& p = particles_[static_cast<size_t>(count_++)];
  p.position = glm::vec3(toWorld * glm::vec4(local, 1.0f));
  const glm::vec3 worldDirection = glm::vec3(toWorld * glm::vec4(direction, 0.0f));
  const float directionLength = glm::length(worldDirection);
  // Normalised again because the matrix carries the node's scale, which would otherwise count
  // twice in the speed.
  p.velocity = (directionLength > 0.0f ? worldDirection / directionLength : worldDirection) *
               main.startSpeed.Pick(random_) * uniform;
  p.size = main.startSize.Pick(random_) * uniform;
  // The floor keeps age / lifetime in ColorOf and SizeOf from dividing by zero.
  p.lifetime = std::max(main.startLifetime.Pick(random_), 1e-3f);
  p.age = 0.0f;
  p.angle = main.startRotation.Pick(random_) * kDegrees;
  p.angularSpeed = main.angularSpeed.Pick(random_) * kDegrees;
  p.axis = random_.OnUnitSphere();
  if (glm::length(p.axis) < 0.5f) p.axis = AnyPerpendicular(direction);
  p.color = main.startColor;
}

// Existing particles move before new ones are born, so a newborn is not aged by the step that made
// it. Negative time counts as zero.
void ParticleSystem::Simulate(float seconds) {
  const float dt = std::max(seconds, 0.0f);
  // Age and move the live particles; the dead are swapped out.
  const glm::vec3 gravity(0.0f, -kEarthGravity * main.gravityModifier, 0.0f);
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at zero stops a particle in a long step
  // instead of reversing it.
  const float keep = std::max(0.0f, 1.0f - main.drag * dt);
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the gap, and i stays put so that it gets its own step.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.angle += p.angularSpeed * dt;
    ++i;
  }
  if (emitting_) {
    time_ += dt;
    if (emission.enabled) {
      // Bursts fire in index order, so their times must ascend: one that is not due holds back
      // those after it.
      for (; nextBurst_ < emission.burstCount; ++nextBurst_) {
        const Burst& burst = emission.bursts[static_cast<size_t>(nextBurst_)];
        if (burst.time > time_) break;
        Emit(burst.count);
      }
      if (emission.rateOverTime > 0.0f) {
        rateDebt_ += emission.rateOverTime * dt;
        // A rate of 10 over 0.25 s owes 2.5: two are born now and 0.5 carries over, so slow rates
        // still emit at high frame rates.
        const int due = static_cast<int>(rateDebt_);
        rateDebt_ -= static_cast<float>(due);
        Emit(due);
      }
    }
    if (time_ >= main.duration) {
      if (main.loop) {
        // Keeps the overshoot, so cycles do not drift: 1.05 s into a 1 s cycle becomes 0.05.
        // Bursts at time 0 then fire in the next step.
        time_ = std::fmod(time_, std::max(main.duration, 1e-3f));
        nextBurst_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::Update() {
  // The count matters too: particles made by Emit without Play must still age and die.
  if (playing_ || count_ > 0) Simulate(Time::effectDeltaTime());
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.color;
  return p.color * colorOverLifetime.color.Evaluate(p.age / p.lifetime);
}

// With size 2 and endSize 3, half of life gives 4 at curve 1, and about 4.83 at curve 0.5, where
// the share rises to 0.707.
float ParticleSystem::SizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  if (main.sizeCurve != 1.0f) t = std::pow(t, main.sizeCurve);
  return p.size * (1.0f + (main.endSize - 1.0f) * t);
}

}  // namespace td
