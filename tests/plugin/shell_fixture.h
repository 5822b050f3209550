// Shared set-up of the load and unload tests: an install directory of the test's own (with or
// without the shelf scripts) named by KELPRA_INSTALL_PATH, and an application.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kelpra_fixture.h"

namespace kelpra_test {

namespace fs = std::filesystem;

class ShellFixture : public KelpraFixture {
 protected:
  fs::path installDir;

  // A fresh install directory below the test's temporary folder; `withScripts` copies the
  // plug-in's scripts and icons into it.
  void makeInstallDir(const std::string& leaf, bool withScripts) {
    const char* tmp = std::getenv("KELPRA_TEST_TMP");
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    installDir = fs::path(tmp ? tmp : "/tmp") / (std::string("shell_") + info->name()) / leaf;
    fs::remove_all(installDir);
    fs::create_directories(installDir);
    if (withScripts)
      fs::copy(fs::path(KELPRA_SOURCE_DIR) / "scripts", installDir / "scripts",
               fs::copy_options::recursive);
    setenv("KELPRA_INSTALL_PATH", installDir.c_str(), 1);
  }

  void TearDown() override { unsetenv("KELPRA_INSTALL_PATH"); }

  // The directory as the plug-in names it: with a trailing slash.
  std::string dirText() const { return installDir.string() + "/"; }

  std::string entry4() const {
    return "\nKelpra Sculpting Plugin Loading Error, Missing or Corrupt MEL Files:\n\"" +
           dirText() + "scripts/VTCreateShelfUI.mel\"\n\"" + dirText() +
           "scripts/VTDeleteShelfUI.mel\"";
  }

  bool commandExists(const std::string& name) {
    return app.interpreter().commands().contains(name);
  }
  bool procExists(const std::string& name) { return app.interpreter().procExists(name); }
};

}  // namespace kelpra_test
