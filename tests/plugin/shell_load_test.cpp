// The plug-in library loaded by the host's plug-in manager: its shelf procedures run at load and
// unload, nothing stays behind, loading again in the same run works, and missing shelf scripts
// fail the load without leaving registrations.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <fstream>
#include <string>

#include "shell_fixture.h"

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";

class LoadTest : public kelpra_test::ShellFixture {};

// Whether the plug-in library is mapped into this process.
bool libraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.ends_with("/KelpraPlugin.so")) return true;
  return false;
}

TEST_F(LoadTest, LoadUnloadAndLoadAgainInOneRun) {
  makeInstallDir("kelpra", true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScopedMessageCapture capture;
    MStatus loaded = app.plugins().load(kLibrary);
    ASSERT_TRUE(loaded) << loaded.errorString();
    EXPECT_TRUE(capture.contains(MessageKind::Output, "Kelpra Sculpting Plugin Loaded OK."));
    EXPECT_TRUE(commandExists("STHeightMap"));

    // The creation procedure built the shelf items, with the icon of the install directory.
    std::vector<std::string> items = globalStrings("$gKPShelfItems");
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0],
              "Kelpra|" + dirText() + "scripts/icons/kelpra_ctx_button.png|VTKelpraSelectTool(-1)");
    EXPECT_EQ(items[6].substr(0, 5), "Grab|");
    // A mode item stores its brush mode for the tool and makes the sculpt tool current.
    run("VTKelpraSelectTool(3)");
    EXPECT_EQ(MGlobal::optionVarIntValue("KPOption_mode"), 3);
    EXPECT_EQ(run("contextInfo -c `currentCtx`").asString(), "KelpraTool");

    MStatus unloaded = app.plugins().unload("KelpraPlugin");
    ASSERT_TRUE(unloaded) << unloaded.errorString();
    EXPECT_FALSE(commandExists("STHeightMap"));
    EXPECT_TRUE(globalStrings("$gKPShelfItems").empty()) << "the deletion procedure ran";
    EXPECT_FALSE(capture.contains(MessageKind::Warning, "registration(s) behind"));
    EXPECT_FALSE(capture.contains(MessageKind::Warning, "stays in memory"));
    EXPECT_FALSE(libraryMapped()) << "nothing keeps the library resident";
  }
}

TEST_F(LoadTest, MissingShelfScriptsFailTheLoadAndLeaveNothingRegistered) {
  makeInstallDir("empty", false);
  ScopedMessageCapture capture;
  EXPECT_FALSE(app.plugins().load(kLibrary));
  EXPECT_TRUE(capture.contains(MessageKind::Error, entry4()));
  EXPECT_FALSE(commandExists("STHeightMap"));
  EXPECT_EQ(app.plugins().find("KelpraPlugin"), nullptr);
  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_ProgramInstallPath").asStdString(), dirText());
}

}  // namespace
