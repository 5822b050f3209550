// The window's progress dialog: a long OBJ import shows it after half a second and its Cancel
// button stops the import with nothing added; a short import shows nothing, however slow the
// machine (its reports are timed on a clock of the test's own).
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <QtCore/QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "MainWindow.h"
#include "ProgressDialog.h"
#include "app/Application.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "render/QtApplication.h"

namespace {

std::filesystem::path tempFolder() {
  const char* env = std::getenv("KELPRA_TEST_TMP");
  std::filesystem::path p = env ? env : std::filesystem::temp_directory_path();
  p /= "gui_progress_test";
  std::filesystem::create_directories(p);
  return p;
}

// An OBJ file of `vertices` vertex lines and one triangle.
std::string writeObj(const std::string& name, int vertices) {
  const std::filesystem::path path = tempFolder() / name;
  std::ofstream out(path);
  for (int i = 0; i < vertices; ++i) out << "v " << (i % 3) << " " << (i % 7) << " 0\n";
  out << "f 1 2 3\n";
  return path.string();
}

// The window's dialog, with time passing before each report: `delay` runs first (a sleep, as
// reading a file from a slow disk would take, or a step of a test clock).
struct DelayedReports final : host::ProgressListener {
  host::ProgressListener& dialog;
  std::function<void()> delay;
  host::ProgressListener* previous;
  DelayedReports(host::ProgressListener& d, std::function<void()> wait)
      : dialog(d), delay(std::move(wait)), previous(host::setProgressListener(this)) {}
  ~DelayedReports() override { host::setProgressListener(previous); }
  void begin(std::string_view title, bool cancellable) override {
    dialog.begin(title, cancellable);
  }
  bool update(double fraction, std::string_view status) override {
    delay();
    return dialog.update(fraction, status);
  }
  void end() override { dialog.end(); }
};

// While it lives, the window's dialog measures its delays on `now`, which only the test moves.
struct TestClock {
  host::gui::ProgressDialog& dialog;
  std::int64_t now = 0;
  explicit TestClock(host::gui::ProgressDialog& d) : dialog(d) {
    dialog.setClock([this] { return now; });
  }
  ~TestClock() { dialog.setClock(nullptr); }
};

class ProgressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::Application::Options options;
    options.persistPrefs = false;
    options.prefsFolder = tempFolder() / "prefs";
    options.state = MGlobal::kInteractive;
    app_ = new host::Application(options);
    QWidget* main = host::render::mainWindow();
    window_ = new host::gui::MainWindow(*app_, *main);
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
  }
  static void TearDownTestSuite() {
    delete window_;
    delete app_;
  }

  // Watches for the dialog while the work runs the window's events; clicks Cancel once seen
  // when asked to.
  void watchDialog(bool clickCancel) {
    QObject::connect(&poll_, &QTimer::timeout, [this, clickCancel] {
      QProgressDialog* dialog = window_->progress().shown();
      if (!dialog) return;
      sawDialog_ = true;
      sawTitle_ = dialog->windowTitle().toStdString();
      if (clickCancel)
        if (auto* cancel = dialog->findChild<QPushButton*>())
          QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll_.start(10);
  }

  static inline host::Application* app_ = nullptr;
  static inline host::gui::MainWindow* window_ = nullptr;
  QTimer poll_;
  bool sawDialog_ = false;
  std::string sawTitle_;
};

TEST_F(ProgressTest, LongImportShowsTheDialogAndCancelStopsItWithNothingAdded) {
  // 1.3M lines: a dozen reports or more, each slowed, so the import would last for seconds.
  const std::string file = writeObj("long.obj", 20 << 16);
  const auto before = app_->execute("ls").value.asStringArray();
  DelayedReports slow(window_->progress(),
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
  watchDialog(true);
  host::ScopedMessageCapture capture;
  EXPECT_FALSE(window_->run("file -import \"" + file + "\""));
  poll_.stop();
  EXPECT_TRUE(sawDialog_);
  EXPECT_EQ(sawTitle_, "Importing " + file);
  EXPECT_TRUE(capture.contains(host::MessageKind::Error, "cancelled")) << capture.formatted();
  EXPECT_EQ(app_->execute("ls").value.asStringArray(), before);
  EXPECT_EQ(window_->progress().shown(), nullptr);
}

TEST_F(ProgressTest, ShortImportShowsNoDialog) {
  const std::string file = writeObj("short.obj", 1 << 17);  // a couple of reports
  // Each report 10 ms after the one before, however long the machine (a loaded or a checked
  // build) really takes for the import: far below the dialog's delay.
  TestClock clock(window_->progress());
  DelayedReports quick(window_->progress(), [&clock] { clock.now += 10; });
  watchDialog(false);
  host::ScopedMessageCapture capture;
  EXPECT_TRUE(window_->run("file -import \"" + file + "\""));
  poll_.stop();
  EXPECT_FALSE(sawDialog_);
  EXPECT_EQ(app_->execute("polyEvaluate -v short").value.asString(), std::to_string(1 << 17));
}

TEST_F(ProgressTest, WorkThatCannotStopShowsNoCancelButton) {
  bool cancelButton = false;
  QObject::connect(&poll_, &QTimer::timeout, [&] {
    if (QProgressDialog* dialog = window_->progress().shown()) {
      sawDialog_ = true;
      cancelButton = cancelButton || dialog->findChild<QPushButton*>() != nullptr;
    }
  });
  poll_.start(10);
  host::ProgressTask task("Gathering a big mesh for sculpting", 20, false);
  for (int i = 1; i <= 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_TRUE(task.report(i));
  }
  poll_.stop();
  EXPECT_TRUE(sawDialog_);
  EXPECT_FALSE(cancelButton);
  EXPECT_FALSE(task.cancelled());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);  // before the host, which then uses it and its display
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
