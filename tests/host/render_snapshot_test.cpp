// Offscreen view pictures: the lit scene, a manipulator's legacy draw, and the Viewport 2.0 path
// through a registered draw override (the test plug-in "render_probe").
#include <maya/M3dView.h>
#include <maya/MMatrix.h>

#include <sys/stat.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Messages.h"
#include "draw/RendererState.h"
#include "render/Shading.h"
#include "view_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::render::Rgb;

const std::string kProbe = std::string(KELPRA_TEST_PLUGIN_DIR) + "/render_probe.so";

struct Pixel {
  int r, g, b;
};

// Turns a 0..1 intensity into an 8-bit level, rounding halves away from zero: 0.5 gives 127.5 and
// so 128.
int channel(float value) { return int(std::lround(value * 255.0f)); }

class RenderSnapshotTest : public view_test::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // The process id keeps test programs running side by side out of each other's directory.
    // Within one process the tests reuse the name, which works because TearDown removes the
    // directory.
    const char* tmp = std::getenv("KELPRA_TEST_TMP");
    dir_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
           ("render_snapshot_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The pixel positions in the tests rest on this port and camera: column 80, row 60 looks
    // straight at the origin from 10 units away.
    run("viewSize 160 120; viewCamera -position 0 0 10 -aim 0 0 0 -fov 30;");
  }
  void TearDown() override {
    host::render::setReportedDrawApi(MHWRender::kOpenGL);
    ViewFixture::TearDown();
    fs::remove_all(dir_);
  }

  // Takes a snapshot with the given extra flags and reads it back.
  QImage snapshot(const std::string& flags = {}) {
    const std::string file = (dir_ / "view.png").string();
    EXPECT_EQ(run("viewSnapshot -file \"" + file + "\" " + flags).asString(), file);
    QImage image(QString::fromStdString(file));
    EXPECT_FALSE(image.isNull());
    return image;
  }

  // Pixel (x, y) of the port, origin at the bottom left.
  static Pixel at(const QImage& image, int x, int y) {
    // QImage counts rows from the top, so port row 0 of a 120-row picture is image row 119 and
    // port row 20 is image row 99.
    const QRgb c = image.pixel(x, image.height() - 1 - y);
    return {qRed(c), qGreen(c), qBlue(c)};
  }

  static void expectColour(const Pixel& p, Rgb expected, int tolerance) {
    EXPECT_NEAR(p.r, channel(expected.r), tolerance);
    EXPECT_NEAR(p.g, channel(expected.g), tolerance);
    EXPECT_NEAR(p.b, channel(expected.b), tolerance);
  }

  // The pixel the probe's point (1, 2, 0.5) projects to (or, mirrored, its function-table point).
  static void probePixel(short& x, short& y, bool mirrored = false) {
    // Mirroring negates x and y but keeps the depth, so the two points land on different pixels
    // and the two ways of drawing can be told apart.
    const MPoint point = mirrored ? MPoint(-1.0, -2.0, 0.5) : MPoint(1.0, 2.0, 0.5);
    ASSERT_TRUE(M3dView::active3dView().worldToView(point, x, y));
  }

  void useProbeTool() {
    run("loadPlugin \"" + kProbe + "\"; renderProbeCtx probe; setToolTo probe;");
  }

  fs::path dir_;
};

TEST_F(RenderSnapshotTest, LitSphereShowsItsColourAtTheCentreAndTheBackgroundAtTheCorners) {
  run("polySphere -r 2 -sx 32 -sy 16;");
  const QImage image = snapshot();
  ASSERT_EQ(image.width(), 160);
  ASSERT_EQ(image.height(), 120);

  // At the centre the surface faces the light squarely, so the direct share is full and ambient
  // comes on top: surface * (1 + ambient), capped at 1.
  const float lit = std::min(1.0f, host::render::kSurface.r * (1.0f + host::render::kAmbient));
  expectColour(at(image, 80, 60), Rgb{lit, lit, lit}, 3);
  for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 119}, {159, 119}})
    expectColour(at(image, x, y), host::render::kBackground, 1);
  // Lit from the camera: the rim, turned away from the light, is darker than the centre.
  const Pixel rim = at(image, 80 + 34, 60);
  // The sample 34 columns right of the centre is still on the ball. The lower bound below is the
  // ambient share alone, what a surface gets with no direct light.
  EXPECT_LT(rim.r, at(image, 80, 60).r - 20);
  EXPECT_GT(rim.r, channel(host::render::kSurface.r * host::render::kAmbient) - 3);
}

TEST_F(RenderSnapshotTest, FlatFacesAreEvenlyLitAndTurnedFacesDarker) {
  // A cube turned 30 degrees about y: its front face is flat and shows one colour across, its
  // side face another, darker one.
  run("polyCube -w 3 -h 3 -d 3 -n box; setAttr box.rotateY 30;");
  const QImage image = snapshot();
  // The edge between the two visible faces sits at x = -1.5 cos 30 + 1.5 sin 30 = -0.55, left of
  // the centre column 80. Columns 95 and 115 are therefore on the front, turned 30 degrees from
  // the camera, and column 50 is on the side, turned 60.
  const Pixel front1 = at(image, 95, 60), front2 = at(image, 115, 45), side = at(image, 50, 60);
  EXPECT_NEAR(front1.r, front2.r, 1);
  EXPECT_LT(side.r, front1.r - 20);
  EXPECT_NE(side.r, channel(host::render::kBackground.r));
}

TEST_F(RenderSnapshotTest, HiddenMeshesAreNotDrawnAndWireframeAddsOutlines) {
  run("polySphere -r 2 -sx 32 -sy 16 -n ball;");
  // Counts pixels with almost no red or green and the wireframe's blue. The plain picture must
  // give 0 first, or the count with outlines would prove nothing.
  auto wirePixels = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const Pixel p = at(image, x, y);
        if (p.r < 10 && p.g < 10 && std::abs(p.b - channel(host::render::kWireframe.b)) < 10)
          ++count;
      }
    return count;
  };
  EXPECT_EQ(wirePixels(snapshot()), 0);
  EXPECT_GT(wirePixels(snapshot("-wireframe")), 100);

  run("setAttr ball.visibility 0;");
  expectColour(at(snapshot(), 80, 60), host::render::kBackground, 1);
}

TEST_F(RenderSnapshotTest, LegacyManipulatorDrawColoursThePixelOfItsWorldPoint) {
  useProbeTool();
  short x = 0, y = 0, tableX = 0, tableY = 0;
  probePixel(x, y);
  probePixel(tableX, tableY, true);
  const QImage image = snapshot();
  expectColour(at(image, x, y), Rgb{1, 0, 0}, 1);
  expectColour(at(image, tableX, tableY), Rgb{0, 0, 1}, 1);
  expectColour(at(image, x + 6, y), host::render::kBackground, 1);
  expectColour(at(image, 20, 20), host::render::kBackground, 1);
  EXPECT_EQ(run("renderProbeInfo").asFloatArray().at(0), 0.0)
      << "the override draws only in Viewport 2.0";
}

TEST_F(RenderSnapshotTest, Viewport2DrawsThroughTheOverrideWithTheCameraMatricesAndViewportSize) {
  useProbeTool();
  short x = 0, y = 0;
  probePixel(x, y);
  const QImage image = snapshot("-viewport2");
  expectColour(at(image, x, y), Rgb{0, 1, 0}, 1);
  expectColour(at(image, 20, 20), Rgb{1, 1, 0}, 1);  // its UI drawable, in port pixels
  expectColour(at(image, 0, 0), host::render::kBackground, 1);

  const std::vector<double> info = run("renderProbeInfo").asFloatArray();
  // The layout is a draw count, four viewport numbers, then 16 view and 16 projection elements row
  // by row, so the projection starts at 5 + 16 = 21. The size is asserted because the indices
  // below rely on it.
  ASSERT_EQ(info.size(), 5u + 32u);
  EXPECT_EQ(info[0], 1.0);
  EXPECT_EQ((std::vector<double>{info[1], info[2], info[3], info[4]}),
            (std::vector<double>{0, 0, 160, 120}));
  MMatrix view, projection;
  M3dView::active3dView().modelViewMatrix(view);
  M3dView::active3dView().projectionMatrix(projection);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(info[5 + r * 4 + c], view.matrix[r][c], 1e-12) << r << c;
      EXPECT_NEAR(info[21 + r * 4 + c], projection.matrix[r][c], 1e-12) << r << c;
    }
}

TEST_F(RenderSnapshotTest, OverridesForAnotherDrawingApiAreNotCalled) {
  useProbeTool();
  // Changed after the plug-in has loaded and its tool is current, so the snapshot has to go by the
  // API reported now, not the one at load time.
  host::render::setReportedDrawApi(MHWRender::kDirectX11);
  short x = 0, y = 0;
  probePixel(x, y);
  expectColour(at(snapshot("-viewport2"), x, y), host::render::kBackground, 1);
  EXPECT_EQ(run("renderProbeInfo").asFloatArray().at(0), 0.0);
}

// Once the render library is in use, Qt's own warnings reach the message sink, also in batch
// where no Qt application exists (the picture was written through Qt without one).
TEST_F(RenderSnapshotTest, QtWarningsReachTheMessageSinkWithoutAnApplication) {
  snapshot();
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  host::ScopedMessageCapture capture;
  qWarning("a warning of Qt's, %d", 7);
  EXPECT_TRUE(capture.contains(host::MessageKind::Warning, "Qt: a warning of Qt's, 7"))
      << capture.formatted();
}

TEST_F(RenderSnapshotTest, FailuresNameTheProblemAndLeaveFilesAlone) {
  EXPECT_NE(fails("viewSnapshot").find("-file"), std::string::npos);
  // Missing parent directories are not created; the failed command must leave nothing at the path.
  const std::string missingDir = (dir_ / "no" / "such" / "view.png").string();
  EXPECT_NE(fails("viewSnapshot -file \"" + missingDir + "\"").find("Cannot write"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(missingDir));
  // A directory in the way is not replaced.
  fs::create_directories(dir_ / "taken.png");
  EXPECT_NE(
      fails("viewSnapshot -file \"" + (dir_ / "taken.png").string() + "\"").find("Cannot write"),
      std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));
  // Nor is a FIFO, which is never opened either.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  // Opening a FIFO that has no reader can block for ever, so the command has to refuse it by its
  // file type, before any open.
  EXPECT_NE(fails("viewSnapshot -file \"" + (dir_ / "pipe.png").string() + "\"")
                .find("not a regular file"),
            std::string::npos);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.png"));
}

}  // namespace
