// The entry points called as the host calls them: what loading publishes and registers, the
// missing shelf scripts, clashing registrations, the returned statuses, and unloading after a
// partial load.
#include <gtest/gtest.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>

#include <memory>

#include "app/PluginObject.h"
#include "net/VTProgramInfo.h"
#include "shell/KPErrorCodes.h"
#include "shell_fixture.h"

// C linkage gives the entry points the plain names a host looks up; here they are linked into the
// test and called directly, with no library loaded.
extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

// A plug-in handle of the host's kind, for calling the entry points directly.
struct FakePlugin {
  host::Plugin plugin;
  MObject object;
  // The handle is built from the address of the plugin member, so a FakePlugin has to stay where
  // it was constructed: a copy's object would still lead to the first one's plugin.
  explicit FakePlugin(const char* name) {
    plugin.name = name;
    plugin.object = std::make_shared<host::PluginObject>(&plugin);
    object = MObject(plugin.object);
  }
  MStatus init() {
    // The flag is up only while the entry point runs and comes down whatever status is returned.
    // The test that registers through MFnPlugin itself raises it the same way.
    plugin.initializing = true;
    MStatus s = initializePlugin(object);
    plugin.initializing = false;
    return s;
  }
  MStatus uninit() {
    plugin.uninitializing = true;
    MStatus s = uninitializePlugin(object);
    plugin.uninitializing = false;
    return s;
  }
};

// Takes up a command name for a clash; it is registered but never run, so doIt has nothing to do.
class Dummy : public MPxCommand {
 public:
  static void* creator() { return new Dummy; }
  MStatus doIt(const MArgList&) override { return MStatus(); }
};

// Takes up a type id for a clash. It adds no attributes, and no node of it is created.
class DummyNode : public MPxNode {
 public:
  static void* creator() { return new DummyNode; }
  static MStatus initialize() { return MStatus(); }
};

class EntryTest : public kelpra_test::ShellFixture {};

TEST_F(EntryTest, LoadingPublishesTheProgramAndRegistersWhatExists) {
  makeInstallDir("kelpra", true);
  FakePlugin kelpra("KelpraPlugin");
  ScopedMessageCapture capture;
  ASSERT_TRUE(kelpra.init());

  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_MLLVersion"), "v1.0025");
  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_MLLBuildDate"), "07-22-2014");
  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_ProgramInstallPath").asStdString(), dirText());
  EXPECT_EQ(VTProgramInfo::name, "Kelpra 3D v1");
  EXPECT_EQ(VTProgramInfo::currentOS, "Mac");
  EXPECT_EQ(VTProgramInfo::installPath.asStdString(), dirText());
  EXPECT_EQ(VTProgramInfo::installPathUnix.asStdString(), dirText());
  EXPECT_EQ(VTProgramInfo::toolIconPath().asStdString(),
            dirText() + "scripts/icons/kelpra_ctx_button.png");
  EXPECT_TRUE(std::filesystem::exists(VTProgramInfo::toolIconPath().asChar()));
  // The text contains the install directory, which this test has only just chosen, so the entry
  // has to be built during loading, after the path is resolved.
  EXPECT_EQ(KPErrorCodes::errorStr[4].asStdString(), entry4())
      << "entry 4 names the directory in use";
  EXPECT_EQ(KPErrorCodes::errorStr[5], "");
  EXPECT_EQ(KPErrorCodes::errorStr[98], "");

  EXPECT_EQ(kelpra.plugin.vendor, "Vantrel 2014");
  EXPECT_EQ(kelpra.plugin.version, "v1.0025");
  EXPECT_EQ(kelpra.plugin.apiVersion, "Maya 2014 x64");
  EXPECT_EQ(kelpra.plugin.uiCreate, "VTCreateShelfUI");
  EXPECT_EQ(kelpra.plugin.uiDelete, "VTDeleteShelfUI");
  EXPECT_TRUE(procExists("VTCreateShelfUI"));
  EXPECT_TRUE(procExists("VTDeleteShelfUI"));
  EXPECT_TRUE(commandExists("STHeightMap"));
  EXPECT_TRUE(commandExists("KPPolyCompare"));
  EXPECT_TRUE(commandExists("KelpraContext") && commandExists("KelpraToolCmd"));
  // Goes beyond registration by making a node of one type and a deformer of the other. The empty
  // error list checked below covers these commands too.
  run("createNode KPSculptData -n ramps; polyPlane -n target; deformer -type KPRorAred target; "
      "delete ramps");
  EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
  EXPECT_TRUE(capture.texts(MessageKind::Error).empty());

  // A new scene removes the target and its deformer first, so no node of Kelpra's types is left
  // when uninit takes the types away.
  run("file -f -new");
  EXPECT_TRUE(kelpra.uninit());
  EXPECT_FALSE(commandExists("STHeightMap"));
  EXPECT_FALSE(commandExists("KPPolyCompare"));
}

TEST_F(EntryTest, MissingShelfScriptsPrintEntry4AndStopLoading) {
  makeInstallDir("empty", false);
  FakePlugin kelpra("KelpraPlugin");
  ScopedMessageCapture capture;
  EXPECT_FALSE(kelpra.init());
  EXPECT_TRUE(capture.contains(MessageKind::Error, entry4()))
      << "the message names the directory in use";
  EXPECT_FALSE(commandExists("STHeightMap"));
  EXPECT_TRUE(commandExists("KelpraContext")) << "registered before the scripts are sourced";
  EXPECT_TRUE(kelpra.plugin.uiCreate.empty());
  EXPECT_FALSE(capture.contains(MessageKind::Output, "Loaded OK"));
  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_MLLVersion"), "v1.0025")
      << "published before the scripts";

  // Unloading after the partial load still tries every deregistration and reports each one;
  // the last one, of the context command registered before the scripts, succeeds.
  capture.clear();
  EXPECT_TRUE(kelpra.uninit());
  for (const char* message :
       {"deregisterCommand KPPolyCompare", "deregisterCommand STHeightMap",
        "Error deregistering deformer node: KPRorAred",
        "Error deregistering deformer node: KPSculptData", "Error deregistering KelpraManipNode"})
    EXPECT_TRUE(capture.contains(MessageKind::Error, message)) << message;
}

TEST_F(EntryTest, AnInstallDirectoryWithQuotesAndBackslashesIsUsedAsItIs) {
  makeInstallDir("odd \"name\" \\ dir", true);
  FakePlugin kelpra("KelpraPlugin");
  ScopedMessageCapture capture;
  EXPECT_TRUE(kelpra.init()) << "the directory reaches source as a value, not as command text";
  EXPECT_TRUE(procExists("VTCreateShelfUI"));
  EXPECT_TRUE(kelpra.uninit());
}

TEST_F(EntryTest, TakenNamesAndIdsAreReportedAndTheLastRegistrationDecides) {
  makeInstallDir("kelpra", true);
  FakePlugin other("kelpraClash");
  {
    other.plugin.initializing = true;
    MFnPlugin fn(other.object, "Tests", "1", "Any");
    // The ids go into the names in decimal, so 0x11CE41 becomes clash1166913. Those names differ
    // from Kelpra's, which leaves the ids as the only clash.
    for (unsigned id : {0x11CE41u, 0x11CE42u, 0x11CE43u})
      ASSERT_TRUE(fn.registerNode(MString(("clash" + std::to_string(id)).c_str()), MTypeId(id),
                                  DummyNode::creator, DummyNode::initialize));
    other.plugin.initializing = false;
  }

  // Type ids taken: each clash is reported, every other registration still happens and
  // loading succeeds; unloading tries every deregistration and reports the ones it lacks.
  FakePlugin kelpra("KelpraPlugin");
  {
    ScopedMessageCapture capture;
    EXPECT_TRUE(kelpra.init());
    EXPECT_TRUE(capture.contains(MessageKind::Error, "Error registering node KPDataNode"));
    EXPECT_TRUE(capture.contains(MessageKind::Error, "Error registering KPRorAred"));
    EXPECT_TRUE(capture.contains(MessageKind::Error, "Error registering KelpraManipNode"));
    EXPECT_TRUE(commandExists("STHeightMap"));
    EXPECT_TRUE(capture.contains(MessageKind::Output, "Loaded OK"));
    capture.clear();
    EXPECT_TRUE(kelpra.uninit()) << "the last deregistration, of the context command, succeeds";
    EXPECT_TRUE(capture.contains(MessageKind::Error, "Error deregistering KelpraManipNode"));
    EXPECT_TRUE(
        capture.contains(MessageKind::Error, "Error deregistering deformer node: KPSculptData"));
    EXPECT_TRUE(
        capture.contains(MessageKind::Error, "Error deregistering deformer node: KPRorAred"));
    EXPECT_FALSE(commandExists("STHeightMap"));
  }

  // A command name taken before the last registration: its message, the loaded message, and
  // still a successful load, since only the last registration decides.
  {
    // This has to follow Kelpra's uninit above, which freed STHeightMap; while Kelpra held the
    // name, this registration would itself be the one to clash.
    other.plugin.initializing = true;
    MFnPlugin fn(other.object, "Tests", "1", "Any");
    ASSERT_TRUE(fn.registerCommand("STHeightMap", Dummy::creator));
    other.plugin.initializing = false;
  }
  ScopedMessageCapture capture;
  // The three type ids are still held by the other plug-in, so the node clashes happen again here
  // beside the command clash, and the load succeeds all the same.
  EXPECT_TRUE(kelpra.init());
  EXPECT_TRUE(capture.contains(MessageKind::Error, "registerCommand: STHeightMap"));
  EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
  EXPECT_EQ(kelpra.plugin.uiCreate, "VTCreateShelfUI") << "the earlier registrations happened";
  kelpra.uninit();

  // Gives back the command and the three ids by hand, after Kelpra has gone, since FakePlugin
  // declares no destructor that would do it.
  MFnPlugin fn(other.object);
  fn.deregisterCommand("STHeightMap");
  for (unsigned id : {0x11CE41u, 0x11CE42u, 0x11CE43u}) fn.deregisterNode(MTypeId(id));
}

// A plain test without the fixture, so it has to clear KELPRA_INSTALL_PATH itself before the first
// check and after the last.
TEST(InstallPath, TheEnvironmentOverridesTheStandardDirectory) {
  unsetenv("KELPRA_INSTALL_PATH");
  EXPECT_EQ(VTProgramInfo::resolveInstallPath(), "/Users/Shared/Vantrel/Kelpra3dv1/");
  // Set but empty counts as not set. The variable exists here, so a test for its presence alone
  // would not fall back to the standard directory.
  setenv("KELPRA_INSTALL_PATH", "", 1);
  EXPECT_EQ(VTProgramInfo::resolveInstallPath(), "/Users/Shared/Vantrel/Kelpra3dv1/");
  // A missing trailing slash is added, and the next case shows that an existing one is not
  // doubled. The slash matters because file paths are this directory with scripts/ put right after
  // it.
  setenv("KELPRA_INSTALL_PATH", "/opt/kelpra", 1);
  EXPECT_EQ(VTProgramInfo::resolveInstallPath(), "/opt/kelpra/");
  setenv("KELPRA_INSTALL_PATH", "/opt/kelpra/", 1);
  EXPECT_EQ(VTProgramInfo::resolveInstallPath(), "/opt/kelpra/");
  unsetenv("KELPRA_INSTALL_PATH");
}

}  // namespace
