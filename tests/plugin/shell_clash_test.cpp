// The Kelpra library loaded by the host after a test plug-in that took one of its ids or names:
// the one clashing registration is reported, every other one still happens, the load status is
// decided by the last registration only, and unloading reports the registration it lacks.
#include <gtest/gtest.h>

#include <string>

#include "scene/NodeTypes.h"
#include "shell_fixture.h"

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";
const std::string kPlugins = KELPRA_TEST_PLUGIN_DIR;

class ClashTest : public kelpra_test::ShellFixture {
 protected:
  // Loads the clashing plug-in, then Kelpra; returns Kelpra's load status.
  MStatus loadAfter(const std::string& clashPlugin, ScopedMessageCapture& capture) {
    // The shelf scripts are copied in and KELPRA_INSTALL_PATH is set before the library is loaded;
    // without the scripts the load would fail for that reason and the status would say nothing
    // about the clash.
    makeInstallDir("kelpra", true);
    MStatus taken = app.plugins().load(kPlugins + "/" + clashPlugin + ".so");
    EXPECT_TRUE(taken) << taken.errorString();
    // Drops whatever the first plug-in printed, so the messages checked later come from Kelpra
    // alone.
    capture.clear();
    return app.plugins().load(kLibrary);
  }

  bool typeRegistered(const char* name) { return host::nodeTypes().find(name) != nullptr; }
};

TEST_F(ClashTest, ATakenSculptDataIdIsReportedAndEverythingElseRegisters) {
  ScopedMessageCapture capture;
  MStatus loaded = loadAfter("kelpraIdClash", capture);
  EXPECT_TRUE(loaded) << loaded.errorString();
  EXPECT_TRUE(capture.contains(MessageKind::Error, "Error registering node KPDataNode"));
  EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
  EXPECT_FALSE(typeRegistered("KPSculptData"));
  // The lookup by name above only shows that Kelpra's type is missing; this one by id shows who
  // holds 0x11CE43.
  EXPECT_EQ(host::nodeTypes().find(MTypeId(0x11CE43))->name, "clashSculptData");
  EXPECT_TRUE(typeRegistered("KPRorAred"));
  EXPECT_TRUE(commandExists("STHeightMap"));
  EXPECT_TRUE(commandExists("KPPolyCompare"));
  EXPECT_TRUE(procExists("VTCreateShelfUI"));

  capture.clear();
  // Unloading succeeds although one deregistration fails, and that failure does not keep the other
  // registrations from being removed, as the checks after it show.
  EXPECT_TRUE(app.plugins().unload("KelpraPlugin"));
  EXPECT_TRUE(
      capture.contains(MessageKind::Error, "Error deregistering deformer node: KPSculptData"));
  EXPECT_FALSE(commandExists("STHeightMap"));
  EXPECT_FALSE(commandExists("KPPolyCompare"));
  EXPECT_FALSE(typeRegistered("KPRorAred"));
  // Node types are deregistered by id, and Kelpra's attempt names an id that another plug-in
  // holds; that plug-in's entry must survive it.
  EXPECT_EQ(host::nodeTypes().find(MTypeId(0x11CE43))->name, "clashSculptData")
      << "not Kelpra's to remove";
  EXPECT_TRUE(app.plugins().unload("kelpraIdClash"));
}

TEST_F(ClashTest, ATakenPolyCompareAloneStillLoadsSuccessfully) {
  ScopedMessageCapture capture;
  MStatus loaded = loadAfter("kelpraCommandClash", capture);
  EXPECT_TRUE(loaded) << "only the last registration decides: " << loaded.errorString();
  EXPECT_TRUE(capture.contains(MessageKind::Error, "registerCommand: KPPolyCompare"));
  // The check by contains would also pass if further errors were printed, so the count pins the
  // clash as the single failure.
  EXPECT_EQ(capture.texts(MessageKind::Error).size(), 1u) << "nothing else failed";
  EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
  EXPECT_TRUE(typeRegistered("KPSculptData"));
  EXPECT_TRUE(commandExists("STHeightMap"));
  // The name exists whichever plug-in owns it, so the test runs the command: -7 is the answer of
  // the clashing plug-in's version.
  EXPECT_EQ(run("KPPolyCompare").asInt(), -7) << "the command stays the other plug-in's";

  capture.clear();
  EXPECT_TRUE(app.plugins().unload("KelpraPlugin"));
  EXPECT_TRUE(capture.contains(MessageKind::Error, "deregisterCommand KPPolyCompare"));
  EXPECT_FALSE(typeRegistered("KPSculptData"));
  EXPECT_EQ(run("KPPolyCompare").asInt(), -7);
  EXPECT_TRUE(app.plugins().unload("kelpraCommandClash"));
}

TEST_F(ClashTest, ATakenCheckVersionNamesItAndFailsTheLoad) {
  ScopedMessageCapture capture;
  MStatus loaded = loadAfter("kelpraCheckVersionClash", capture);
  EXPECT_FALSE(loaded) << "the last registration decides the load status";
  EXPECT_TRUE(capture.contains(MessageKind::Error, "registerCommand: KPCheckVersion"));
  // The loaded message is printed even though this load fails, so it is no proof of success; the
  // returned status is.
  EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
  // Kelpra is not kept as a loaded plug-in, so only the clashing plug-in is left to unload at the
  // end.
  EXPECT_EQ(app.plugins().find("KelpraPlugin"), nullptr);
  EXPECT_FALSE(commandExists("KPPolyCompare")) << "a failed load leaves nothing registered";
  EXPECT_EQ(run("KPCheckVersion").asInt(), -7) << "the command stays the other plug-in's";
  EXPECT_TRUE(app.plugins().unload("kelpraCheckVersionClash"));
}

}  // namespace
