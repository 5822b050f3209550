// The view's MEL commands: viewCamera and viewSize set what M3dView reports, bad forms are
// refused and change nothing, and the camera can be found as a node of the scene.
#include <gtest/gtest.h>

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFnCamera.h>

#include <string>
#include <vector>

#include "scene/DagNode.h"
#include "view/ViewState.h"
#include "view/Viewport.h"
#include "view_fixture.h"

namespace {

using view_test::ViewFixture;

// Adds nothing to the fixture but a suite name; since each test gets a fresh application, view
// changes made by one test cannot leak into the next.
class ViewCommands : public ViewFixture {};

TEST_F(ViewCommands, ViewCameraAndViewSizeReachTheActiveView) {
  run("viewSize 320 200");
  run("viewCamera -position 0 0 10 -aim 0 0 0 -fov 90");
  M3dView view = M3dView::active3dView();
  EXPECT_EQ(view.portWidth(), 320);
  EXPECT_EQ(view.portHeight(), 200);
  EXPECT_EQ(run("viewSize").asIntArray(), (std::vector<int>{320, 200}));

  // 90 degrees: the top edge of the port is as far up as the camera is from the origin.
  MPoint source;
  MVector dir;
  view.viewToWorld(160, 200, source, dir);
  // Solves source.z + t * dir.z = 0 to meet the plane z = 0. The camera sits at z = 10 looking
  // towards -z, so dir.z is negative and t comes out positive.
  const MPoint hit = source + dir * (-source.z / dir.z);
  EXPECT_TRUE(hit.isEquivalent(MPoint(0, 10, 0), 1e-9));

  // Looking straight down needs an explicit up, as one along the view is refused. View (0, -1, 0)
  // crossed with up (0, 0, -1) gives +x as screen right, so pixel 320 of 320 lies at x = 16 / 2 =
  // 8.
  run("viewCamera -position 0 30 0 -aim 0 0 0 -up 0 0 -1 -ortho 16");
  view.viewToWorld(320, 100, source, dir);
  EXPECT_TRUE(dir.isEquivalent(MVector(0, -1, 0), 1e-12));
  EXPECT_NEAR(source.x, 8.0, 1e-9);  // the right edge, half the width across
}

TEST_F(ViewCommands, BadFormsAreRefusedAndKeepTheView) {
  // Position 1 and fov 30 differ from the defaults (28 and 45) and from every value in the bad
  // forms, so both a partly applied command and a reset to the defaults would show.
  run("viewCamera -position 1 2 3 -aim 0 0 0 -fov 30");
  const std::vector<std::string> bad = {
      "viewCamera -position 0 0 10 -fov 40",                      // no aim
      "viewCamera -aim 0 0 0 -fov 40",                            // no position
      "viewCamera -position 0 0 10 -aim 0 0 0",                   // neither fov nor ortho
      "viewCamera -position 0 0 10 -aim 0 0 0 -fov 40 -ortho 5",  // both
      "viewCamera -position 0 0 10 -aim 0 0 10 -fov 40",          // aim at the eye
      "viewCamera -position 0 10 0 -aim 0 0 0 -fov 40",           // up along the view
      "viewCamera -position 0 0 10 -aim 0 0 0 -fov 0",
      "viewCamera -position 0 0 10 -aim 0 0 0 -ortho -2",
      "viewSize 0 100",
      "viewSize 100 99999",
      "viewSize 100",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(fails(text).empty());
  }
  const host::view::Camera& camera = host::view::activeViewport()->camera();
  EXPECT_EQ(camera.position.x, 1);
  EXPECT_EQ(camera.verticalFovDegrees, 30);
  EXPECT_EQ(M3dView::active3dView().portWidth(), 640);
}

TEST_F(ViewCommands, EachApplicationStartsWithTheDefaultView) {
  run("viewSize 10 10; viewCamera -position 0 0 5 -aim 0 0 0 -ortho 3");
  // The old application has to go first: SetUp alone would build the new one while the old is
  // still alive. The framework's own TearDown later disposes of the second.
  TearDown();
  SetUp();
  const host::view::Camera& camera = host::view::activeViewport()->camera();
  EXPECT_EQ(M3dView::active3dView().portWidth(), 640);
  EXPECT_EQ(M3dView::active3dView().portHeight(), 480);
  EXPECT_EQ(camera.projection, host::view::Projection::Perspective);
  EXPECT_EQ(camera.verticalFovDegrees, 45);
  EXPECT_EQ(camera.position.x, 28);
  EXPECT_EQ(camera.position.y, 21);
}

TEST_F(ViewCommands, GetCameraGivesTheCameraNodeThatFollowsTheView) {
  M3dView view = M3dView::active3dView();
  MDagPath path;
  ASSERT_TRUE(view.getCamera(path));
  EXPECT_EQ(std::string(path.fullPathName().asChar()), "|persp|perspShape");
  EXPECT_EQ(path.apiType(), MFn::kCamera);

  // The path was taken before this edit, so the checks below show that the existing node picks up
  // the new camera.
  run("viewCamera -position 4 5 6 -aim 1 1 1 -ortho 12");
  auto* camera = dynamic_cast<host::CameraShape*>(host::objectAs<host::Node>(path.node()));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->eye[0], 4);
  EXPECT_EQ(camera->aim[2], 1);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->orthographicWidth, 12);

  MStatus status;
  MFnCamera fn(path, &status);
  ASSERT_TRUE(status);
  EXPECT_TRUE(fn.eyePoint(MSpace::kWorld).isEquivalent(MPoint(4, 5, 6)));
  // Aim minus eye: (1-4, 1-5, 1-6) = (-3, -4, -5).
  EXPECT_TRUE(fn.viewDirection(MSpace::kWorld).isEquivalent(MVector(-3, -4, -5).normal()));
  // The reported up must be made perpendicular to the view; a plain (0, 1, 0) would give about
  // -0.57 here.
  EXPECT_NEAR(fn.upDirection(MSpace::kWorld) * fn.viewDirection(MSpace::kWorld), 0.0, 1e-12);
  EXPECT_TRUE(fn.isOrtho());
  EXPECT_EQ(fn.orthoWidth(), 12);
  // Reuses status, so the constructor must overwrite the earlier success when handed the parent
  // transform.
  MFnCamera notACamera(path.transform(), &status);
  EXPECT_FALSE(status);

  // Asking again finds the same node.
  MDagPath again;
  ASSERT_TRUE(view.getCamera(again));
  EXPECT_TRUE(again == path);
}

TEST_F(ViewCommands, RefreshRequestsAreCounted) {
  auto viewport = host::view::activeViewport();
  M3dView view = M3dView::active3dView();
  view.refresh();
  view.refresh(true, false);
  view.refresh(false, true);
  // The arguments are (all, force): each flag was set in one of the three calls, and the last
  // values come from the third.
  const host::view::RefreshCounts& counts = viewport->refreshCounts();
  EXPECT_EQ(counts.requests, 3u);
  EXPECT_EQ(counts.all, 1u);
  EXPECT_EQ(counts.forced, 1u);
  EXPECT_TRUE(counts.lastForce);
  EXPECT_FALSE(counts.lastAll);

  EXPECT_TRUE(view.beginGL());
  EXPECT_TRUE(view.endGL());
  EXPECT_FALSE(view.endGL());         // unbalanced
  EXPECT_FALSE(M3dView().refresh());  // a handle to no view
}

}  // namespace
