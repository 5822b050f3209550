// The "KPSculptData" node made through MEL from the loaded library: its three curve ramps by
// long and short name hold and evaluate entries of their own.
#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MRampAttribute.h>
#include <maya/MSelectionList.h>

#include <string>

#include "shell_fixture.h"

namespace {

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";

class SculptDataNodeTest : public kelpra_test::ShellFixture {
 protected:
  void checkRamps();
};

TEST_F(SculptDataNodeTest, CarriesTheThreeBrushRampsAsCurveRamps) {
  makeInstallDir("kelpra", true);
  ASSERT_TRUE(app.plugins().load(kLibrary));
  run("createNode KPSculptData -n brushRamps");
  checkRamps();
  // Handles to the node are gone before the library is.
  EXPECT_TRUE(app.plugins().unload("KelpraPlugin", true));
}

void SculptDataNodeTest::checkRamps() {
  MSelectionList list;
  ASSERT_TRUE(list.add("brushRamps"));
  MObject node;
  ASSERT_TRUE(list.getDependNode(0, node));
  MFnDependencyNode fn(node);
  EXPECT_EQ(fn.typeId(), MTypeId(0x11CE43));
  EXPECT_EQ(fn.typeName(), "KPSculptData");

  struct Case {
    const char* longName;
    const char* shortName;
    float value;
  };
  for (const Case& c : {Case{"valueEnvelope", "ve", 0.25f}, Case{"radiusEnvelope", "re", 0.5f},
                        Case{"fallOffRamp", "fo", 0.75f}}) {
    SCOPED_TRACE(c.longName);
    MStatus status;
    MPlug plug = fn.findPlug(c.shortName, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(plug.name(), MString("brushRamps.") + c.longName);
    MRampAttribute ramp(plug, &status);
    ASSERT_TRUE(status);
    ASSERT_TRUE(ramp.isCurveRamp());
    MFloatArray positions, values;
    MIntArray interps;
    positions.append(0.0f), positions.append(1.0f);
    values.append(0.0f), values.append(c.value * 2.0f);
    interps.append(MRampAttribute::kLinear), interps.append(MRampAttribute::kLinear);
    ramp.addEntries(positions, values, interps, &status);
    ASSERT_TRUE(status);
    float at = -1.0f;
    MRampAttribute(fn.findPlug(c.longName), &status).getValueAtPosition(0.5f, at);
    EXPECT_FLOAT_EQ(at, c.value) << "each ramp keeps its own entries";
  }

  // Through MEL too, as the interface scripts read them.
  EXPECT_DOUBLE_EQ(run("getAttr brushRamps.fallOffRamp[1].fallOffRamp_FloatValue").asFloat(), 1.5);
}

}  // namespace
