// The window test programs' shared session.
#include "GuiSession.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdlib>

#include "WindowCommands.h"
#include "render/QtApplication.h"

namespace guitest {
namespace {

// Built at the first call and destroyed only after main returns, which is later than the
// QApplication in runGuiTests; that is why runGuiTests empties the session itself.
std::unique_ptr<Session>& sessionSlot() {
  static std::unique_ptr<Session> s;
  return s;
}

}  // namespace

std::filesystem::path tempFolder(const char* program) {
  const char* env = std::getenv("KELPRA_TEST_TMP");
  std::filesystem::path p = env ? env : std::filesystem::temp_directory_path();
  p /= program;
  std::filesystem::create_directories(p);
  return p;
}

Session& session(const char* program) {
  std::unique_ptr<Session>& s = sessionSlot();
  if (!s) {
    // The slot is filled before the set-up, so a failed EXPECT below is recorded once and later
    // calls return the same session. Their `program` is ignored: the first call picks the
    // preferences folder.
    s = std::make_unique<Session>();
    ::setenv("KELPRA_INSTALL_PATH", KELPRA_INSTALL_DIR, 1);  // the plug-in's shelf scripts
    host::Application::Options options;
    options.persistPrefs = false;
    options.prefsFolder = tempFolder(program) / "prefs";
    options.state = MGlobal::kInteractive;
    options.pluginFolders = {KELPRA_PLUGIN_DIR};
    s->app = std::make_unique<host::Application>(options);
    EXPECT_TRUE(s->app->plugins().load("KelpraPlugin"));
    QWidget* main = host::render::mainWindow();
    s->window = std::make_unique<host::gui::MainWindow>(*s->app, *main);
    host::gui::installWindowCommands(*s->app, *main);
    main->show();
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
  }
  return *s;
}

int runGuiTests(int argc, char** argv) {
  QApplication qt(argc, argv);  // before the host, which then uses it and its display
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  // The condition tests the pointer, which is null when no test asked for a session. The window
  // goes first because it was built on the application, and both go while `qt` still lives.
  if (std::unique_ptr<Session>& s = sessionSlot()) {
    s->window.reset();
    s->app.reset();
  }
  return status;
}

}  // namespace guitest
