// The window's 3-D view while sculpting: it shows what viewSnapshot draws on either feedback
// path, samples sculpt as they arrive while repaints coalesce, and it reports its frame time.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiSession.h"
#include "MainWindow.h"
#include "Startup.h"
#include "ViewportWidget.h"
#include "app/Application.h"
#include "core/Messages.h"
#include "render/QtApplication.h"

namespace {

using host::gui::MainWindow;
using host::gui::ViewportWidget;

std::filesystem::path tempFolder() { return guitest::tempFolder("gui_viewport_test"); }
guitest::Session& session() { return guitest::session("gui_viewport_test"); }

class ViewportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run("file -new -f"));
    ASSERT_TRUE(host::gui::openStartScene(app(), ""));
    ASSERT_TRUE(run(guitest::kStraightAtTheSphere));
    QApplication::processEvents();
  }
  void TearDown() override {
    run("windowViewport -viewport2 0 -wireframe 0; optionVar -iv KPOption_realtimeUpdate 0");
    QApplication::processEvents();
  }

  host::Application& app() { return *session().app; }
  MainWindow& window() { return *session().window; }
  ViewportWidget& viewport() { return window().viewport(); }
  bool run(const std::string& mel) { return window().run(mel); }
  host::mel::Value value(const std::string& mel) { return app().execute(mel).value; }

  QPoint centre() { return {viewport().width() / 2, viewport().height() / 2}; }

  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport().mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&viewport(), &event);
  }

  std::vector<MPoint> points() {
    MSelectionList list;
    EXPECT_TRUE(list.add("sphere"));
    MDagPath path;
    list.getDagPath(0, path);
    path.extendToShape();
    MPointArray array;
    MFnMesh(path).getPoints(array);
    return std::vector<MPoint>(&array[0], &array[0] + array.length());
  }

  // viewSnapshot's picture of the active view, with its flags.
  QImage snapshot(const std::string& flags) {
    const std::string file = (tempFolder() / "view.png").string();
    EXPECT_TRUE(run("viewSnapshot -file \"" + file + "\" " + flags));
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  }
  // What the window's view shows, drawn now.
  QImage shown() { return viewport().grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

  // Pixel for pixel equal; on a difference both pictures are kept for a look.
  static void expectSamePicture(const QImage& shown, const QImage& drawn, const char* name) {
    ASSERT_EQ(shown.size(), drawn.size()) << name;
    int differing = 0, largest = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb a = shown.pixel(x, y), b = drawn.pixel(x, y);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        differing += d > 0;
        largest = std::max(largest, d);
      }
    EXPECT_EQ(differing, 0) << name << ": largest difference " << largest;
    if (differing == 0) return;
    shown.save(
        QString::fromStdString((tempFolder() / (std::string(name) + "-shown.png")).string()));
    drawn.save(
        QString::fromStdString((tempFolder() / (std::string(name) + "-drawn.png")).string()));
  }

  QAction& menuAction(const char* name) {
    QAction* action = window().window().findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return *action;
  }
};

TEST_F(ViewportTest, EachFeedbackPathShowsWhatViewSnapshotDrawsForIt) {
  // The brush drawn while hovering over the sphere, then the view shown both ways.
  mouse(QEvent::MouseMove, centre(), Qt::NoButton, Qt::NoButton);
  QApplication::processEvents();
  const QImage legacy = shown();
  expectSamePicture(legacy, snapshot(""), "legacy");

  menuAction("viewport2").trigger();
  EXPECT_TRUE(viewport().frameOptions().viewport2);
  EXPECT_EQ(value("windowViewport -q -viewport2").asInt(), 1);
  const QImage viewport2 = shown();
  expectSamePicture(viewport2, snapshot("-viewport2"), "viewport2");

  menuAction("wireframe").trigger();
  expectSamePicture(shown(), snapshot("-viewport2 -wireframe"), "wireframe");
  menuAction("wireframe").trigger();

  // Back through MEL: the menu follows.
  ASSERT_TRUE(run("windowViewport -viewport2 off"));
  EXPECT_FALSE(menuAction("viewport2").isChecked());
  expectSamePicture(shown(), legacy, "legacy again");
}

TEST_F(ViewportTest, SamplesSculptAsTheyArriveAndTheirRepaintsCoalesce) {
  // The mesh itself follows every dab (not only the tool's feedback).
  ASSERT_TRUE(run("optionVar -iv KPOption_realtimeUpdate 1"));
  const std::vector<MPoint> rest = points();
  QApplication::processEvents();
  const std::uint64_t before = viewport().framesDrawn();
  const QPoint from = centre() - QPoint(40, 0);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int x = 1; x <= 40; ++x)
    mouse(QEvent::MouseMove, from + QPoint(x, 0), Qt::NoButton, Qt::LeftButton);
  // Forty samples in: the mesh moved with them, and not one frame was drawn for them yet.
  EXPECT_NE(points(), rest);
  EXPECT_EQ(viewport().framesDrawn(), before);
  QApplication::processEvents();
  // One frame for all of them (a hold the timer sent meanwhile may ask for a second).
  EXPECT_GE(viewport().framesDrawn(), before + 1);
  EXPECT_LE(viewport().framesDrawn(), before + 2);
  // That frame updated the kept buffers rather than building them anew.
  const host::render::FrameReport frame = viewport().lastFrame();
  EXPECT_FALSE(frame.buffers.rebuilt);
  EXPECT_GT(frame.buffers.bytes, 0u);
  mouse(QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  expectSamePicture(shown(), snapshot(""), "after the stroke");
}

TEST_F(ViewportTest, TheLastFrameTimeIsShownAndQueried) {
  viewport().update();
  QApplication::processEvents();
  const std::vector<double> times = value("windowViewport -q -frameTime").asFloatArray();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_GT(times[0], 0.0);
  EXPECT_GE(times[0], times[1]);  // total, then meshes, which include the buffers
  EXPECT_GE(times[1], times[2]);
  EXPECT_GT(value("windowViewport -q -frames").asInt(), 0);
  const QLabel* label = window().window().findChild<QLabel*>("frameTime");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().startsWith("Frame ")) << label->text().toStdString();

  host::ScopedMessageCapture capture;
  EXPECT_FALSE(app().execute("windowViewport -frameTime").ok);
  EXPECT_FALSE(app().execute("windowViewport -q -frames -viewport2").ok);
}

}  // namespace

int main(int argc, char** argv) { return guitest::runGuiTests(argc, argv); }
