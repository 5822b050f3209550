// Shared set-up of the sculpt tool's tests: the manipulator node type registered with the
// test's application, a view looking straight down at the origin, fresh sculpt singletons for each test,
// and planes of 10 x 10 units whose centre pixel (320, 240) lies on the first one made.
#pragma once

#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPoint.h>
#include <maya/MSelectionList.h>

#include <new>
#include <string>

#include "data/KPSculptData.h"
#include "kelpra_fixture.h"
#include "scene/NodeTypes.h"
#include "stroke/KPMeshOps.h"
#include "ui/KelpraManipNode.h"

namespace kelpra_test {

class SculptToolFixture : public KelpraFixture {
 protected:
  void SetUp() override {
    // Each application has node types of its own.
    ASSERT_TRUE(host::nodeTypes().registerPluginType(
        "KelpraManipNode", KelpraManipNode::id, KelpraManipNode::creator,
        KelpraManipNode::initialize, MPxNode::kManipulatorNode,
        KelpraManipNode::drawDbClass.asStdString()));
    // The settings record as the library makes it.
    KPSculptData::Context.~STPSCtxData();
    new (&KPSculptData::Context) STPSCtxData();
    KPSculptData::Meshes.clear();
    run("viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45");
  }

  void TearDown() override {
    KPSculptData::Meshes.clear();
    KPMeshOps::manipPtr = nullptr;
    KPMeshOps::manipObj = MObject::kNullObj;
  }

  // A 10 x 10 plane of 2 x 2 faces named `name`, moved by (x, 0, z); returns its shape.
  MDagPath plane(const std::string& name, double x = 0.0, double z = 0.0) {
    run("polyPlane -w 10 -h 10 -sx 2 -sy 2 -n " + name + "; move " + std::to_string(x) + " 0 " +
        std::to_string(z) + " " + name + "; select -cl");
    return shapeOf(name);
  }

  static MDagPath shapeOf(const std::string& name) {
    MSelectionList list;
    list.add(name.c_str());
    MDagPath path;
    list.getDagPath(0, path);
    path.extendToShape();
    return path;
  }

  // A plane added to the sculpt cache.
  MDagPath cachedPlane(const std::string& name, double x = 0.0, double z = 0.0) {
    MDagPath shape = plane(name, x, z);
    KPSculptData::Meshes.add(shape);
    return shape;
  }

  static double vertexY(const MDagPath& shape, int vertex) {
    MPoint p;
    MFnMesh(shape).getPoint(vertex, p);
    return p.y;
  }

  static STPSMeshData& recordOf(const MDagPath& shape) {
    int index = -1;
    KPSculptData::Meshes.getIndexToMesh(shape, index);
    return KPSculptData::Meshes.meshes.at(size_t(index));
  }

  // A manipulator node made as the context makes it, ramps bound.
  KelpraManipNode* makeManip() {
    MObject object;
    MStatus status;
    auto* manip = static_cast<KelpraManipNode*>(
        MPxManipulatorNode::newManipulator("KelpraManipNode", object, &status));
    EXPECT_TRUE(status) << status.errorString();
    if (!manip) return nullptr;
    manip->nodeObject = object;
    manip->initAllRampAttributes();
    return manip;
  }

  static constexpr short kCentreX = 320, kCentreY = 240;
};

}  // namespace kelpra_test
