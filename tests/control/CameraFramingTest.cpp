// The framing rule: the pull-back and tip of the aim that show a structure inside the part of
// the screen the screens leave free, at the shapes of screen the game runs on.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "control/CameraFraming.h"
#include "control/CameraManager.h"
#include "control/FollowCamera.h"
#include "core/StaticValues.h"
#include "platform/render/Camera.h"

namespace td {
namespace {

struct View {
  glm::vec3 eye;
  glm::quat rotation;
};

/// A round's resting view of a structure of HEIGHT on a path of RADIUS: the rig at half the
/// level height (top plus 64) looking at a quarter of it, the camera at the round's offset.
View RoundView(float radius, float height) {
  const float levelHeight = height + 64.0f;
  const glm::vec3 rig(radius, 2.0f + 0.5f * levelHeight, 0.0f);
  const glm::quat rotation = LookRotation(glm::vec3(0.0f, 0.25f * levelHeight, 0.0f) - rig);
  return {rig + FollowCamera::Heading(rotation) * StaticValues::CameraIngameOffset, rotation};
}

glm::vec3 Back(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  return -glm::normalize(glm::vec3(f.x, 0.0f, f.z));
}

TEST(CameraFraming, TheSmallestCorrectionShowsTheStructureInTheBand) {
  struct Case {
    const char* name;
    float width, height;  // the screen, pixels
    float halfWidth, structureHeight, pathRadius;
    ScreenBand band;
  };
  const Case cases[] = {
      {"tall tower, portrait round", 540, 960, 14, 150, 70, CameraManager::kRoundBand},
      {"tall tower, 16:9 round", 1280, 720, 14, 150, 70, CameraManager::kRoundBand},
      {"wide hall, portrait round", 540, 960, 45, 30, 80, CameraManager::kRoundBand},
      {"house, 16:9 menu", 1280, 720, 10, 40, 60, CameraManager::kMenuBand},
      {"tower, 2560x1440 menu", 2560, 1440, 12, 110, 70, CameraManager::kMenuBand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float aspect = c.width / c.height;
    const float fov = CameraManager::FieldOfViewFor(aspect);
    const glm::vec3 boxMin(-c.halfWidth, 0.0f, -c.halfWidth), boxMax(c.halfWidth, c.structureHeight, c.halfWidth);
    const View view = RoundView(c.pathRadius, c.structureHeight);
    ASSERT_FALSE(CameraFraming::Shows(boxMin, boxMax, view.eye, view.rotation, 0.0f, fov, aspect, c.band))
        << "the case should need a correction";
    const Framing fit = CameraFraming::Fit(boxMin, boxMax, view.eye, view.rotation, fov, aspect, c.band);
    ASSERT_TRUE(fit.fits);
    EXPECT_GT(fit.pullBack, 0.0f);
    const glm::vec3 back = Back(view.rotation);
    EXPECT_TRUE(CameraFraming::Shows(boxMin, boxMax, view.eye + back * fit.pullBack, view.rotation, fit.pitchDown, fov,
                                     aspect, c.band));
    // No farther than it needs: from nine tenths of the way back, only the last tenth is asked.
    const float partWay = 0.9f * fit.pullBack;
    const Framing rest =
        CameraFraming::Fit(boxMin, boxMax, view.eye + back * partWay, view.rotation, fov, aspect, c.band);
    EXPECT_NEAR(partWay + rest.pullBack, fit.pullBack, 0.02f * fit.pullBack + 0.5f);
    // The whole screen holds at least what the band holds, whichever way the camera faces on
    // its circle around the structure.
    const glm::quat turned = glm::angleAxis(1.1f, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(CameraFraming::Shows(boxMin, boxMax, turned * (view.eye + back * fit.pullBack), turned * view.rotation,
                                     fit.pitchDown, fov, aspect, ScreenBand{}));
  }
}

TEST(CameraFraming, AViewThatShowsItAllIsLeftAloneAndAnImpossibleOneSaysSo) {
  const float aspect = 540.0f / 960.0f, fov = CameraManager::FieldOfViewFor(aspect);
  const View view = RoundView(120.0f, 20.0f);
  const Framing small = CameraFraming::Fit(glm::vec3(-3.0f, 0.0f, -3.0f), glm::vec3(3.0f, 20.0f, 3.0f), view.eye,
                                           view.rotation, fov, aspect, CameraManager::kRoundBand);
  EXPECT_TRUE(small.fits);
  EXPECT_EQ(small.pullBack, 0.0f);
  EXPECT_EQ(small.pitchDown, 0.0f);
  // A band with no height cannot hold anything.
  const Framing none = CameraFraming::Fit(glm::vec3(-3.0f, 0.0f, -3.0f), glm::vec3(3.0f, 20.0f, 3.0f), view.eye,
                                          view.rotation, fov, aspect, ScreenBand{0.5f, 0.5f, 0.0f});
  EXPECT_FALSE(none.fits);
}

}  // namespace
}  // namespace td
