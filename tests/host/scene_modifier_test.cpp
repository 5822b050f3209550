// MDGModifier / MDagModifier: edits done, undone and redone leave the scene exactly as before.
#include "scene/Scene.h"

#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>

#include <gtest/gtest.h>

namespace {

// Each test gets its own scene, made current for the time of the test because the modifiers take
// no scene argument.
class SceneModifier : public ::testing::Test {
 protected:
  void SetUp() override { host::setCurrentScene(&scene); }
  void TearDown() override { host::setCurrentScene(nullptr); }

  // Lists the nodes in scene order, DAG nodes by full path, so that a comparison catches changed
  // parents and order as well as changed names.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& n : scene.nodes()) {
      if (n->isDag())
        out.push_back(host::Scene::fullPathName(static_cast<host::DagNode&>(*n)));
      else
        out.push_back(n->name());
    }
    return out;
  }

  host::Scene scene;
};

TEST_F(SceneModifier, CreateConnectRenameUndoAndRedo) {
  auto group = scene.createNode("transform", "group");
  MDagModifier mod;
  MStatus s;
  // Without a parent the mesh gets a transform of its own. The returned object is the shape, so
  // the transform is reached below by going one step up its path.
  MObject shape = mod.createNode("mesh", MObject::kNullObj, &s);
  ASSERT_TRUE(s);
  MObject net = mod.createNode("network", &s);
  EXPECT_TRUE(scene.nodes().size() == 1u);  // nothing enters the scene before doIt
  MDagPath path;
  MDagPath::getAPathTo(shape, path);
  path.pop();
  MObject transform = path.node();
  mod.renameNode(transform, "body");
  mod.reparentNode(transform, MObject(group));
  MFnNumericAttribute na;
  MObject weight = na.create("weight", "wt", MFnNumericData::kDouble);
  mod.addAttribute(net, weight);
  ASSERT_TRUE(mod.doIt());
  // Queued only after the first doIt, because the plug needs the weight attribute to exist on the
  // node. The second doIt then runs just these two new steps.
  mod.newPlugValueDouble(MPlug(net, weight), 3.0);
  mod.connect(MFnDependencyNode(transform).findPlug("tx", true), MPlug(net, weight));
  ASSERT_TRUE(mod.doIt());

  const std::vector<std::string> after = {"|group", "|group|body", "|group|body|polySurfaceShape1",
                                          "network1"};
  EXPECT_EQ(names(), after);
  EXPECT_TRUE(MPlug(net, weight).isDestination());

  // One undoIt takes back both batches, including the attribute added to the network node.
  ASSERT_TRUE(mod.undoIt());
  EXPECT_EQ(names(), std::vector<std::string>{"|group"});
  EXPECT_FALSE(MFnDependencyNode(net).hasAttribute("weight"));

  // Redo runs both batches again, and the handles taken before the undo still refer to the same
  // nodes.
  ASSERT_TRUE(mod.doIt());
  EXPECT_EQ(names(), after);
  EXPECT_EQ(MPlug(net, weight).source().name(), "body.translateX");
}

// The rename and the tx connection succeed before the tz connection fails, so both have to be
// taken back, leaving ty without a source.
TEST_F(SceneModifier, AFailingStepTakesBackTheStepsOfItsDoIt) {
  auto a = scene.createNode("transform", "a");
  auto b = scene.createNode("transform", "b");
  MDGModifier mod;
  mod.renameNode(MObject(a), "renamed");
  mod.connect(MFnDependencyNode(MObject(a)).findPlug("tx", true),
              MFnDependencyNode(MObject(b)).findPlug("ty", true));
  mod.connect(MFnDependencyNode(MObject(a)).findPlug("tz", true),
              MFnDependencyNode(MObject(b)).findPlug("ty", true));
  EXPECT_FALSE(mod.doIt());  // ty already has a source by then
  EXPECT_EQ(a->name(), "a");
  EXPECT_FALSE(MFnDependencyNode(MObject(b)).findPlug("ty", true).isConnected());
}

TEST_F(SceneModifier, DeleteNodeUndoes) {
  auto a = scene.createNode("transform", "a");
  // A child shape is included so that undo has to bring back a whole branch in its old place,
  // ahead of c.
  scene.createNode("mesh", "", std::static_pointer_cast<host::DagNode>(a));
  scene.createNode("transform", "c");
  auto before = names();
  MDGModifier mod;
  mod.deleteNode(MObject(a));
  ASSERT_TRUE(mod.doIt());
  EXPECT_EQ(names(), std::vector<std::string>{"|c"});
  mod.undoIt();
  EXPECT_EQ(names(), before);
}

}  // namespace
