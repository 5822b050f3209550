// The view's camera: pixel -> world ray -> hit on a known plane -> back to the same pixel, for
// perspective and orthographic cameras, and the matrices agreeing with those conversions.
#include <gtest/gtest.h>

#include <maya/M3dView.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Application.h"
#include "view/Camera.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace {

using host::view::Camera;
using host::view::Projection;

struct Pixel {
  short x, y;
};

struct CameraCase {
  std::string name;
  Camera camera;
  int width, height;
  MPoint planePoint;  // the plane the rays are cast at
  MVector planeNormal;
};

Camera perspective(MPoint eye, MPoint aim, double fov) {
  Camera c;
  c.position = {eye.x, eye.y, eye.z};
  c.aim = {aim.x, aim.y, aim.z};
  c.projection = Projection::Perspective;
  c.verticalFovDegrees = fov;
  return c;
}

Camera orthographic(MPoint eye, MPoint aim, MVector up, double width) {
  Camera c;
  c.position = {eye.x, eye.y, eye.z};
  c.aim = {aim.x, aim.y, aim.z};
  c.up = {up.x, up.y, up.z};
  c.projection = Projection::Orthographic;
  c.orthoWidth = width;
  return c;
}

std::vector<CameraCase> cameraCases() {
  return {
      {"default", Camera{}, 640, 480, MPoint(0, 0, 0), MVector(0, 1, 0)},
      {"perspective_front", perspective({0, 0, 10}, {0, 0, 0}, 90), 640, 480, MPoint(0, 0, 0),
       MVector(0, 0, 1)},
      {"perspective_tall_port", perspective({5, -3, 2}, {0, 1, 0}, 30), 200, 900, MPoint(0, 1, 0),
       MVector(1, -1, 0.5)},
      {"ortho_front", orthographic({0, 0, 50}, {0, 0, 0}, {0, 1, 0}, 20), 640, 480, MPoint(0, 0, 0),
       MVector(0, 0, 1)},
      {"ortho_top_rolled", orthographic({1, 40, 2}, {1, 0, 2}, {1, 0, 0}, 7.5), 333, 127,
       MPoint(0, -2, 0), MVector(0, 1, 0)},
  };
}

MPoint intersectPlane(const MPoint& origin, const MVector& dir, const MPoint& p, const MVector& n) {
  const double t = ((p - origin) * n) / (dir * n);
  return origin + dir * t;
}

// An application of the test's own, whose view M3dView::active3dView() refers to.
host::Application::Options inMemory() {
  host::Application::Options options;
  options.persistPrefs = false;
  return options;
}

class ViewCamera : public ::testing::TestWithParam<CameraCase> {
 protected:
  void SetUp() override {
    auto view = host::view::activeViewport();
    ASSERT_TRUE(view->setCamera(GetParam().camera));
    ASSERT_TRUE(view->setSize(GetParam().width, GetParam().height));
  }
  host::Application app_{inMemory()};
};

TEST_P(ViewCamera, PixelRayHitsPlaneAndProjectsBackToThePixel) {
  const CameraCase& c = GetParam();
  M3dView view = M3dView::active3dView();
  ASSERT_EQ(view.portWidth(), c.width);
  ASSERT_EQ(view.portHeight(), c.height);
  const std::vector<Pixel> pixels = {{0, 0},
                                     {short(c.width / 2), short(c.height / 2)},
                                     {short(c.width - 1), short(c.height - 1)},
                                     {short(c.width / 5), short(c.height * 4 / 5)}};
  for (const Pixel& px : pixels) {
    SCOPED_TRACE("pixel " + std::to_string(px.x) + "," + std::to_string(px.y));
    MPoint source;
    MVector direction;
    ASSERT_TRUE(view.viewToWorld(px.x, px.y, source, direction));
    EXPECT_NEAR(direction.length(), 1.0, 1e-12);

    const MPoint hit = intersectPlane(source, direction, c.planePoint, c.planeNormal);
    short x = -1, y = -1;
    bool onScreen = false;
    EXPECT_TRUE(view.worldToView(hit, x, y, &onScreen));
    EXPECT_TRUE(onScreen);
    EXPECT_EQ(x, px.x);
    EXPECT_EQ(y, px.y);

    // The near/far form is the same ray, ending on the clipping planes.
    MPoint nearPt, farPt;
    ASSERT_TRUE(view.viewToWorld(px.x, px.y, nearPt, farPt));
    EXPECT_TRUE(nearPt.isEquivalent(source, 1e-9));
    EXPECT_TRUE((farPt - nearPt).normal().isEquivalent(direction, 1e-9));

    // Model-view then projection lands the hit on the same spot of the port.
    MMatrix modelView, projection;
    ASSERT_TRUE(view.modelViewMatrix(modelView));
    ASSERT_TRUE(view.projectionMatrix(projection));
    MPoint clip = hit * modelView * projection;
    clip.cartesianize();
    EXPECT_NEAR((clip.x + 1) / 2 * c.width, px.x, 1e-6);
    EXPECT_NEAR((clip.y + 1) / 2 * c.height, px.y, 1e-6);
    EXPECT_GT(clip.z, -1.0);
    EXPECT_LT(clip.z, 1.0);
  }
}

TEST_P(ViewCamera, PointBehindTheCameraIsOffScreen) {
  const Camera& cam = GetParam().camera;
  const MPoint eye(cam.position.x, cam.position.y, cam.position.z);
  const MPoint aim(cam.aim.x, cam.aim.y, cam.aim.z);
  const MPoint behind = eye - (aim - eye).normal() * 5.0;
  short x = 0, y = 0;
  bool onScreen = true;
  EXPECT_FALSE(M3dView::active3dView().worldToView(behind, x, y, &onScreen));
  EXPECT_FALSE(onScreen);
  // Straight ahead is on screen, at the centre of the port.
  EXPECT_TRUE(M3dView::active3dView().worldToView(aim, x, y));
  EXPECT_LE(std::abs(x - GetParam().width / 2.0), 0.5);
  EXPECT_LE(std::abs(y - GetParam().height / 2.0), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ViewCamera, ::testing::ValuesIn(cameraCases()),
                         [](const auto& info) { return info.param.name; });

class ViewCameraFixed : public ::testing::Test {
 protected:
  host::Application app_{inMemory()};
};

// Values worked out by hand: they pin the pixel convention (origin bottom left, (x, y) exact).
TEST_F(ViewCameraFixed, KnownHitsPinThePixelConvention) {
  auto viewport = host::view::activeViewport();
  M3dView view = M3dView::active3dView();
  MPoint source;
  MVector dir;

  // 90 degrees vertical at distance 10: the top edge of the port is 10 units up, the right edge
  // 10 * 4/3 units across.
  ASSERT_TRUE(viewport->setCamera(perspective({0, 0, 10}, {0, 0, 0}, 90)));
  view.viewToWorld(320, 480, source, dir);
  EXPECT_TRUE(intersectPlane(source, dir, MPoint(0, 0, 0), MVector(0, 0, 1))
                  .isEquivalent(MPoint(0, 10, 0), 1e-9));
  view.viewToWorld(640, 0, source, dir);
  EXPECT_TRUE(intersectPlane(source, dir, MPoint(0, 0, 0), MVector(0, 0, 1))
                  .isEquivalent(MPoint(40.0 / 3.0, -10, 0), 1e-9));

  // Orthographic, 20 units across: pixel 480 of 640 is 5 units right of the axis, and every ray
  // runs along the view direction.
  ASSERT_TRUE(viewport->setCamera(orthographic({0, 0, 50}, {0, 0, 0}, {0, 1, 0}, 20)));
  view.viewToWorld(480, 240, source, dir);
  EXPECT_TRUE(dir.isEquivalent(MVector(0, 0, -1), 1e-12));
  EXPECT_TRUE(intersectPlane(source, dir, MPoint(0, 0, 0), MVector(0, 0, 1))
                  .isEquivalent(MPoint(5, 0, 0), 1e-9));
}

TEST_F(ViewCameraFixed, DefaultViewMatchesTheDocumentedOne) {
  M3dView view = M3dView::active3dView();
  EXPECT_EQ(view.portWidth(), 640);
  EXPECT_EQ(view.portHeight(), 480);
  MPoint source;
  MVector dir;
  view.viewToWorld(320, 240, source, dir);
  EXPECT_TRUE(dir.isEquivalent(MVector(-28, -21, -28).normal(), 1e-12));
  // The top edge of the port is 22.5 degrees above the axis.
  MVector top;
  view.viewToWorld(320, 480, source, top);
  EXPECT_NEAR(std::acos(top * dir) * 180.0 / M_PI, 22.5, 1e-9);
}

TEST_F(ViewCameraFixed, ObjectSpaceRayIsTheWorldRayCarriedByTheInverse) {
  auto viewport = host::view::activeViewport();
  ASSERT_TRUE(viewport->setCamera(perspective({0, 0, 10}, {0, 0, 0}, 60)));
  const double m[4][4] = {{2, 0, 0, 0}, {0, 0, 3, 0}, {0, -1, 0, 0}, {4, 5, -6, 1}};
  const MMatrix objectToWorld(m);
  M3dView view = M3dView::active3dView();
  MPoint worldSource, objectSource;
  MVector worldDir, objectDir;
  view.viewToWorld(100, 50, worldSource, worldDir);
  ASSERT_TRUE(view.viewToObjectSpace(100, 50, objectToWorld.inverse(), objectSource, objectDir));
  // The same point of the ray, seen from both spaces.
  EXPECT_TRUE((objectSource * objectToWorld).isEquivalent(worldSource, 1e-9));
  EXPECT_TRUE(((objectSource + objectDir * 7.0) * objectToWorld)
                  .isEquivalent(worldSource + worldDir * 7.0, 1e-9));
}

TEST_F(ViewCameraFixed, PointsOutsideThePortOrClippingRangeAreOffScreen) {
  auto viewport = host::view::activeViewport();
  ASSERT_TRUE(viewport->setCamera(orthographic({0, 0, 50}, {0, 0, 0}, {0, 1, 0}, 20)));
  M3dView view = M3dView::active3dView();
  short x = 0, y = 0;
  EXPECT_FALSE(view.worldToView(MPoint(10.5, 0, 0), x, y));  // right of the port
  EXPECT_EQ(x, 656);
  EXPECT_FALSE(view.worldToView(MPoint(0, 0, -20000), x, y));  // past the far plane
  EXPECT_FALSE(view.worldToView(MPoint(1e9, 0, 0), x, y));     // far off: clamped, not wrapped
  EXPECT_EQ(x, 32767);
  EXPECT_TRUE(view.worldToView(MPoint(9.97, -7.4, 0), x, y));
}

TEST(ViewCameraSettings, UnusableCamerasAndSizesAreRefusedAndKeepTheOldOnes) {
  host::view::Viewport viewport;
  Camera atEye = perspective({1, 2, 3}, {1, 2, 3}, 45);
  Camera upAlongView = perspective({0, 10, 0}, {0, 0, 0}, 45);
  Camera flatFov = perspective({0, 0, 10}, {0, 0, 0}, 180);
  Camera noWidth = orthographic({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0);
  Camera notANumber = orthographic({0, NAN, 10}, {0, 0, 0}, {0, 1, 0}, 5);
  Camera infiniteWidth = orthographic({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, INFINITY);
  for (const Camera& bad : {atEye, upAlongView, flatFov, noWidth, notANumber, infiniteWidth}) {
    EXPECT_FALSE(viewport.setCamera(bad));
  }
  EXPECT_EQ(viewport.camera().position.x, 28);
  EXPECT_FALSE(viewport.setSize(0, 10));
  EXPECT_FALSE(viewport.setSize(10, 20000));
  EXPECT_EQ(viewport.width(), 640);
  EXPECT_TRUE(viewport.setSize(1, 1));
}

}  // namespace
