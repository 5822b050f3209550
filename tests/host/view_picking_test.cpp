// Picking from the view: the nearest visible mesh under a pixel, the selection mask, and the
// host's selection tool that picks on a click.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionMask.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ActiveSelection.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshAccess.h"
#include "view_fixture.h"

namespace {

class ViewPicking : public view_test::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // Looking straight down at two 10 x 10 planes stacked at heights 0 and 2.
    run("viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45");
    lower_ = addPlane("lower", 0.0);
    upper_ = addPlane("upper", 2.0);
  }

  // A plane mesh under a transform of its own, lifted to `height`.
  std::shared_ptr<host::TransformNode> addPlane(const std::string& name, double height) {
    auto transform =
        std::dynamic_pointer_cast<host::TransformNode>(scene().createNode("transform", name));
    const double t[3] = {0, height, 0};
    transform->setVector3("translate", t);
    MStatus status;
    host::createMeshShape(std::make_shared<host::Mesh>(host::makePlane(10, 10, 2, 2)),
                          transform->handle(), &status);
    EXPECT_TRUE(status);
    return transform;
  }

  // The names of the selected objects.
  std::vector<std::string> selection() {
    std::vector<std::string> names;
    for (const host::SelectionItem& item : app().selection().items())
      names.push_back(item.path.partialPathName().asChar());
    return names;
  }

  void setFlag(const std::shared_ptr<host::Node>& node, const host::Attribute* attr, bool on) {
    MPlug plug = host::makePlug(node, host::keyOf(attr));
    ASSERT_TRUE(host::setPlugValue(plug, host::Value(on ? 1.0 : 0.0)));
  }

  std::shared_ptr<host::TransformNode> lower_, upper_;
};

TEST_F(ViewPicking, PicksTheNearerOfTwoOverlappingMeshes) {
  ASSERT_TRUE(
      MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod));
  EXPECT_EQ(selection(), (std::vector<std::string>{"upper"}));

  // Seen from below the other plane is the nearer one.
  run("viewCamera -position 0 -50 0 -aim 0 0 0 -up 0 0 1 -fov 45");
  ASSERT_TRUE(
      MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod));
  EXPECT_EQ(selection(), (std::vector<std::string>{"lower"}));
  run("viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45");

  // Intermediate and hidden meshes are not picked: the lower one is under the pixel then.
  const std::shared_ptr<host::Node> upperShape = upper_->children().front();
  for (const host::Attribute* attr :
       {host::dagAttributes().intermediateObject.get(), host::dagAttributes().visibility.get()}) {
    SCOPED_TRACE(attr->longName);
    setFlag(upperShape, attr, attr == host::dagAttributes().intermediateObject.get());
    ASSERT_TRUE(MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList,
                                          MGlobal::kWireframeSelectMethod));
    EXPECT_EQ(selection(), (std::vector<std::string>{"lower"}));
    setFlag(upperShape, host::dagAttributes().intermediateObject.get(), false);
    setFlag(upperShape, host::dagAttributes().visibility.get(), true);
  }
  // A hidden transform hides its shape.
  setFlag(upper_, host::dagAttributes().visibility.get(), false);
  ASSERT_TRUE(
      MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod));
  EXPECT_EQ(selection(), (std::vector<std::string>{"lower"}));
}

TEST_F(ViewPicking, EmptySpaceOrAMaskWithoutMeshesPicksNothing) {
  MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod);
  ASSERT_EQ(selection().size(), 1u);
  // The corner of the port looks past the planes.
  ASSERT_TRUE(
      MGlobal::selectFromScreen(2, 2, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod));
  EXPECT_TRUE(selection().empty());

  // Outside the port nothing is picked, even where the ray meets a plane: with a narrow view
  // the planes fill the whole port and more.
  run("viewSize 100 100; viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 5");
  for (const auto& [x, picked] :
       std::vector<std::pair<short, bool>>{{99, true}, {100, false}, {-1, false}}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(
        MGlobal::selectFromScreen(x, 50, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod));
    EXPECT_EQ(selection().size(), picked ? 1u : 0u);
  }
  run("viewSize 640 480; viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45");

  MGlobal::setObjectSelectionMask(MSelectionMask(MSelectionMask::kSelectJoints));
  MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod);
  EXPECT_TRUE(selection().empty());
  MGlobal::setObjectSelectionMask(MSelectionMask(MSelectionMask::kSelectMeshes));
  MGlobal::selectFromScreen(320, 240, MGlobal::kReplaceList, MGlobal::kWireframeSelectMethod);
  EXPECT_EQ(selection(), (std::vector<std::string>{"upper"}));
}

TEST_F(ViewPicking, SelectToolClickSelectsTheTransformOrClears) {
  ASSERT_EQ(run("currentCtx").asString(), "selectSuperContext");
  run("viewEvent -press 320 240; viewEvent -release 320 240");
  EXPECT_EQ(selection(), (std::vector<std::string>{"upper"}));
  // Shift toggles the object under the pixel.
  run("viewEvent -press 320 240 -shift; viewEvent -release 320 240 -shift");
  EXPECT_TRUE(selection().empty());
  run("viewEvent -press 320 240; viewEvent -release 321 240");  // a little slip is still a click
  EXPECT_EQ(selection(), (std::vector<std::string>{"upper"}));
  run("viewEvent -press 320 240; viewEvent -release 400 240");  // a drag is not
  EXPECT_EQ(selection(), (std::vector<std::string>{"upper"}));
  run("viewEvent -press 5 5; viewEvent -release 5 5");
  EXPECT_TRUE(selection().empty());
}

}  // namespace
