// Camera navigation on its own: what each gesture keeps and what it changes.
#include <gtest/gtest.h>

#include <cmath>

#include "Navigation.h"

namespace {

using host::gui::ViewPreset;
using host::view::Camera;
using host::view::Projection;
using host::view::Vec3;

// Checks the navigation functions as plain calculations: each takes a camera and a gesture and
// returns a new camera, with no window or events involved. Every case starts from the camera of
// lookingAtOrigin and compares the result with values that can be worked out by hand. Results that
// come from limits, such as the poles or a very long dolly, are also passed through
// validateCamera.
double distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Only the position is set, so the expected numbers also rest on Camera's defaults, such as an aim
// at the origin.
Camera lookingAtOrigin() {
  Camera c;
  c.position = {0, 0, 20};
  return c;
}

TEST(Navigation, TumbleCirclesTheAimAndStopsAtThePoles) {
  const Camera start = lookingAtOrigin();
  // The expected turn is half a degree a pixel; a quarter circle carries the camera from the Z
  // axis onto the X axis at the same distance. The sign of X is left open by the check below.
  const Camera turned = host::gui::tumble(start, 180, 0);  // 90 degrees about the up axis
  EXPECT_NEAR(distance(turned.position, turned.aim), 20, 1e-9);
  EXPECT_NEAR(std::abs(turned.position.x), 20, 1e-9);
  EXPECT_NEAR(turned.position.z, 0, 1e-9);
  // Pitching far past the pole leaves the camera short of it, its up still valid.
  const Camera pitched = host::gui::tumble(start, 0, 1000);
  EXPECT_TRUE(host::view::validateCamera(pitched));
  EXPECT_NEAR(distance(pitched.position, pitched.aim), 20, 1e-9);
}

TEST(Navigation, TrackMovesAimAndCameraTogetherByThePointersDistance) {
  Camera ortho = lookingAtOrigin();
  ortho.projection = Projection::Orthographic;
  ortho.orthoWidth = 10;  // 10 units over 100 pixels of height: 0.1 a pixel
  const Camera moved = host::gui::track(ortho, 50, 0, 100);
  // 50 pixels × 0.1 is 5 units, negative because the camera moves against the pointer.
  EXPECT_NEAR(moved.aim.x, -5, 1e-9);  // the scene follows the pointer to the right
  EXPECT_NEAR(moved.position.x - moved.aim.x, 0, 1e-9);
  EXPECT_NEAR(moved.position.z, 20, 1e-9);
}

TEST(Navigation, DollyApproachesButNeverPassesTheAim) {
  const Camera start = lookingAtOrigin();
  // One step covers a tenth of the distance to the aim: 20 − 2 = 18.
  EXPECT_NEAR(host::gui::dolly(start, 1).position.z, 18, 1e-9);
  EXPECT_GT(host::gui::dolly(start, -1).position.z, 20);
  // A step this large would overshoot if it were simply subtracted, so it shows that the distance
  // stays above zero.
  const Camera close = host::gui::dolly(start, 10000);
  EXPECT_GT(close.position.z, 0);
  EXPECT_TRUE(host::view::validateCamera(close));
  Camera ortho = start;
  ortho.projection = Projection::Orthographic;
  // Distance does not change the size of an orthographic picture, so dollying narrows the view
  // width and leaves the position alone.
  EXPECT_LT(host::gui::dolly(ortho, 1).orthoWidth, ortho.orthoWidth);
  EXPECT_EQ(host::gui::dolly(ortho, 1).position.z, 20);
}

TEST(Navigation, FrameShowsTheWholeBoxFromTheSameDirection) {
  const Camera start = lookingAtOrigin();
  const Camera framed = host::gui::frame(start, {9, -1, -1}, {11, 1, 1});
  EXPECT_NEAR(framed.aim.x, 10, 1e-9);
  // The box is 2 units on each side, so its corners lie √3 from its centre at x = 10.
  const double radius = std::sqrt(3.0);
  // Dividing by 360 instead of 180 halves the angle as it converts to radians.
  const double halfFov = start.verticalFovDegrees * M_PI / 360;
  // A sphere around the box fits the view cone when distance × sin(half angle) is at least its
  // radius.
  EXPECT_GE(distance(framed.position, framed.aim) * std::sin(halfFov), radius);
  EXPECT_NEAR(framed.position.x, 10, 1e-9);  // still looking along -Z
  // An empty box changes nothing.
  EXPECT_EQ(host::gui::frame(start, {1, 1, 1}, {-1, -1, -1}).position.z, 20);
}

TEST(Navigation, PresetsLookAlongTheAxesAndBack) {
  const Camera start = lookingAtOrigin();
  struct Case {
    ViewPreset preset;
    Vec3 direction;
    Projection projection;
  };
  for (const Case& c : {Case{ViewPreset::Front, {0, 0, 1}, Projection::Orthographic},
                        Case{ViewPreset::Side, {1, 0, 0}, Projection::Orthographic},
                        Case{ViewPreset::Top, {0, 1, 0}, Projection::Orthographic},
                        Case{ViewPreset::Perspective,
                             {0.6246950475544243, 0.4685212856658182, 0.6246950475544243},
                             Projection::Perspective}}) {
    const Camera view = host::gui::preset(start, c.preset);
    EXPECT_TRUE(host::view::validateCamera(view));
    EXPECT_EQ(view.projection, c.projection);
    // Each direction has unit length, so the starting distance of 20 must survive the change of
    // view; the perspective preset lands at x = 20 × 0.6247, about 12.49.
    EXPECT_NEAR(view.position.x, 20 * c.direction.x, 1e-9);
    EXPECT_NEAR(view.position.y, 20 * c.direction.y, 1e-9);
    EXPECT_NEAR(view.position.z, 20 * c.direction.z, 1e-9);
  }
}

}  // namespace
