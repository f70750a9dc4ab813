// The same scene and inputs twice give the same state: a hash of every pose and velocity.
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsTestContext.h"
#include "platform/system/Random.h"

namespace td::test {
namespace {

// Takes the running hash and returns the new one, so calls chain and their order counts. Comparing
// raw bytes makes the test bit-exact; pass only types without padding, whose bytes could differ
// between equal values.
uint64_t Mix(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;  // FNV-1a
  return hash;
}

struct RunResult {
  uint64_t hash = 14695981039346656037ull;
  int contacts = 0;
  int awake = 0;
};

class HitCounter : public Component {
 public:
  explicit HitCounter(int& count) : count_(count) {}
  void OnCollisionEnter(const Collision&) override { ++count_; }

 private:
  int& count_;
};

RunResult RunScene() {
  // Declared before the context so that it outlives the scene, whose HitCounters hold a reference
  // to its contacts.
  RunResult result;
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {80, 2, 80});
  std::vector<Rigidbody*> bodies;
  // A wall of boxes with random sizes and masses, then a blast and a thrown ball.
  for (int i = 0; i < 60; ++i) {
    // The runs can match only if Random::Current() gives both the same sequence, drawn in the same
    // order: size, then mass, box by box.
    const float size = Random::Current().Range(1.5f, 2.5f);
    // Six columns and ten rows, 2.6 apart. The largest box is 2.5, so neighbours start at least
    // 0.1 apart and none overlap.
    Rigidbody& box =
        context.CreateDynamicBox({static_cast<float>(i % 6) * 2.6f, 1.3f + static_cast<float>(i / 6) * 2.6f, 0},
                                 glm::vec3(size), Random::Current().Range(1.0f, 5.0f));
    box.node().AddComponent<HitCounter>(result.contacts);
    bodies.push_back(&box);
  }
  Rigidbody& ball = context.CreateDynamicSphere({6, 4, -30}, 1.0f, 20.0f);
  ball.SetInterpolate(true);
  bodies.push_back(&ball);
  context.Simulate(0.5f);
  for (Rigidbody* body : bodies) body->AddExplosionForce(300.0f, {6, 0, -2}, 12.0f, 1.0f, ForceMode::impulse);
  ball.AddForce({0, 2, 60}, ForceMode::velocityChange);
  context.Simulate(2.5f);

  // Bodies are hashed in creation order, which is the same in both runs.
  for (Rigidbody* body : bodies) {
    const glm::vec3 p = body->node().position();
    const glm::quat q = body->node().rotation();
    const glm::vec3 v = body->velocity();
    result.hash = Mix(result.hash, &p, sizeof p);
    result.hash = Mix(result.hash, &q, sizeof q);
    result.hash = Mix(result.hash, &v, sizeof v);
  }
  result.awake = context.world().awakeBodyCount();
  return result;
}

TEST(DeterminismTest, SameSceneAndInputsGiveTheSameStateHash) {
  const RunResult first = RunScene();
  const RunResult second = RunScene();
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.contacts, second.contacts);
  EXPECT_EQ(first.awake, second.awake);
  // Guards against a hollow pass, since two runs without collisions would match as well. A hit
  // between two boxes counts twice, once per HitCounter.
  EXPECT_GT(first.contacts, 60);  // the scene really collided
}

}  // namespace
}  // namespace td::test
