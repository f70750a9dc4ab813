// ParticleSystem: CPU particles on a node. Particles are born by bursts and a rate from an
// emission shape (sphere, hemisphere, cone, box, or the surface of a mesh), live in world
// space under gravity and drag, and take their colour from a gradient over their lifetime.
// Play and Stop reach the systems of the node's children too. The particle buffer and the
// mesh shape's triangle table are sized when the settings are made; playing allocates nothing.
// ParticleRenderer draws them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/particles/Gradient.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/system/Random.h"

namespace td {

class Mesh;
class ParticleRenderer;

/// A value picked uniformly between MIN and MAX for each particle.
struct MinMaxValue {
  float min = 0.0f;
  float max = 0.0f;
  MinMaxValue() = default;
  MinMaxValue(float value) : min(value), max(value) {}  // NOLINT: a constant converts implicitly
  MinMaxValue(float low, float high) : min(low), max(high) {}
  float Pick(Random& random) const { return min == max ? min : random.Range(min, max); }
};

struct Particle {
  glm::vec3 position{0.0f};  ///< world units
  glm::vec3 velocity{0.0f};  ///< world units a second
  glm::vec3 axis{0.0f, 1.0f, 0.0f};
  float angle = 0.0f;         ///< radians about AXIS
  float angularSpeed = 0.0f;  ///< radians a second
  float size = 1.0f;          ///< world units: the particle mesh is scaled by it
  float age = 0.0f;           ///< seconds
  float lifetime = 1.0f;      ///< seconds
  glm::vec4 color{1.0f};      ///< the start colour; the gradient multiplies it
};

class ParticleSystem : public Component {
 public:
  static constexpr int kMaxBursts = 4;
  /// Triangles of a mesh shape that take part in emission; a larger mesh emits from its first
  /// this many (cells and props are far smaller).
  static constexpr int kMaxShapeTriangles = 2048;

  struct MainModule {
    float duration = 1.0f;  ///< seconds of one emission cycle
    bool loop = false;
    MinMaxValue startLifetime{1.0f};
    MinMaxValue startSpeed{5.0f};  ///< away from the shape
    MinMaxValue startSize{1.0f};
    MinMaxValue startRotation{0.0f, 360.0f};  ///< degrees
    MinMaxValue angularSpeed{0.0f};           ///< degrees a second
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f;  ///< times the earth's gravity (game units are about a metre)
    float drag = 0.0f;             ///< share of the speed lost a second
    float endSize = 1.0f;          ///< size at the end of life, as a share of the start size
    /// How the size goes from start to end: the share of life raised to this power (1 evenly,
    /// below 1 most of the growth comes early, as a fireball's does).
    float sizeCurve = 1.0f;
    bool playOnAwake = false;
  };

  struct Burst {
    float time = 0.0f;  ///< seconds into the cycle
    int count = 0;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 0.0f;  ///< particles a second while emitting
    std::array<Burst, kMaxBursts> bursts{};
    int burstCount = 0;
    /// Sets burst INDEX (0..kMaxBursts-1), extending the burst count to include it.
    void SetBurst(int index, const Burst& burst);
  };

  enum class ShapeType { sphere, hemisphere, cone, box, mesh, skinnedMesh };
  struct ShapeModule {
    ShapeType type = ShapeType::sphere;
    float radius = 1.0f;              ///< sphere, hemisphere, cone base
    float angle = 25.0f;              ///< cone: degrees from its axis (local +y)
    glm::vec3 boxSize{1.0f};          ///< box
    float randomizeDirection = 0.0f;  ///< 0 along the shape's normal .. 1 any direction
    const Mesh* mesh() const { return mesh_; }

   private:
    friend class ParticleSystem;
    const Mesh* mesh_ = nullptr;
  };

  struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;
  };

  enum class StopBehavior { stopEmitting, stopEmittingAndClear };

  /// MAXPARTICLES is the buffer made now; births beyond it are skipped. SEED, when not 0,
  /// seeds the system's own generator instead of a number drawn from the game's: an effect
  /// added later then leaves every seeded fall and tumble of the game as it was.
  explicit ParticleSystem(int maxParticles = 64, uint32_t seed = 0);

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;

  /// Emits from the surface of MESH (in the node's space), area-weighted. MESH is not owned: it
  /// must live while this system emits (bursts at time 0 are emitted by Play itself). SKINNED
  /// marks a skinned mesh's current pose, which is sampled the same way. nullptr goes back to a sphere.
  void SetShapeMesh(const Mesh* mesh, bool skinned = false);

  /// Starts a cycle (bursts at time 0 are born at once). WITHCHILDREN: the children's systems too.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::stopEmitting);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// Emits COUNT particles now.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  /// Playing or with live particles; WITHCHILDREN asks the children's systems too.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return count_; }
  int maxParticles() const { return static_cast<int>(particles_.size()); }
  const Particle* particles() const { return particles_.data(); }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// The colour particle P shows now: its start colour times the gradient at its age.
  glm::vec4 ColorOf(const Particle& p) const;
  /// The size particle P shows now.
  float SizeOf(const Particle& p) const;

  /// Finds the systems below this node again (after children were added). Play does it on
  /// its first call; builders of pools call it at load so that first Play allocates nothing.
  void RefreshChildren();

  /// Advances by SECONDS (Update calls it with the frame time).
  void Simulate(float seconds);

  void Awake() override;
  void Update() override;

 private:
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void EmitOne();
  void BuildTriangleTable();
  void EmitPoint(glm::vec3& position, glm::vec3& direction);

  friend class ParticleRenderer;

  std::vector<Particle> particles_;
  int count_ = 0;
  ParticleRenderer* renderer_ = nullptr;   ///< woken when the first particle is born; set by it
  std::vector<ParticleSystem*> children_;  ///< systems below this node, gathered when it wakes
  bool childrenGathered_ = false;
  std::vector<float> triangleAreas_;  ///< running sum of the mesh shape's triangle areas
  Random random_;
  uint32_t seed_ = 0;  ///< 0: seeded from the game's generator
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0.0f;
  float rateDebt_ = 0.0f;  ///< fractional particles owed by the rate
  int nextBurst_ = 0;
};

}  // namespace td
