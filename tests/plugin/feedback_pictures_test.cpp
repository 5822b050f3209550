// Brush feedback in pictures of the view: the real plug-in loaded into an application of the
// test's own, driven by MEL, its legacy and Viewport 2.0 drawings written with viewSnapshot and
// read back pixel by pixel.
#include <maya/M3dView.h>
#include <maya/MPoint.h>

#include <QtGui/QImage>

#include <cmath>
#include <filesystem>
#include <string>

#include "draw/RendererState.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";

struct Rgb {
  float r, g, b;
};
constexpr Rgb kVertex{0.0f, 1.0f, 1.0f};   // the vertex colour the tool sets up with
constexpr Rgb kMask{1.0f, 0.5f, 0.0f};     // the default mask colour
constexpr Rgb kGrab{0.25f, 0.85f, 0.05f};  // the default grab tracker colour

class FeedbackPicturesTest : public kelpra_test::ShellFixture {
 protected:
  void SetUp() override {
    makeInstallDir("kelpra", true);
    MStatus loaded = app.plugins().load(kLibrary);
    ASSERT_TRUE(loaded) << loaded.errorString();
    // A 10 x 10 plane of unit faces seen from straight above; a brush of radius 3 whose falloff
    // falls linearly from 1 at the centre to 0 at the rim; the brush centre moves with every
    // hover that is at least 0.5 from the last.
    run("viewSize 320 240; viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 20;"
        "polyPlane -w 10 -h 10 -sx 10 -sy 10 -n ground; select -cl;"
        "optionVar -fv KPOption_radius 3; optionVar -fv KPOption_spacing 0.5;"
        "optionVar -sv KPOption_fallOffRamp \"1,0,1,0,1,1\"; optionVar -fv KPOption_vertexSize 5;");
  }
  void TearDown() override {
    host::render::setReportedDrawApi(MHWRender::kOpenGL);
    // Leaving the tool deletes its manipulator, whose tablet filter sits on the process's main
    // window, before the library that filter's code lives in goes away.
    run("setToolTo selectSuperContext");
    const MStatus unloaded = app.plugins().unload("KelpraPlugin");
    EXPECT_TRUE(unloaded) << unloaded.errorString();
    ShellFixture::TearDown();
  }

  void startTool() {
    run("string $c = `KelpraContext`; setToolTo $c; KelpraContext -e -add ground $c;");
  }

  static void pixelOf(const MPoint& world, short& x, short& y) {
    ASSERT_TRUE(M3dView::active3dView().worldToView(world, x, y));
  }
  // Hovers over the world point on the ground.
  void hover(const MPoint& world) {
    short x = 0, y = 0;
    pixelOf(world, x, y);
    EXPECT_EQ(run("viewEvent -move " + std::to_string(x) + " " + std::to_string(y)).asInt(), 1);
  }

  QImage snapshot(bool viewport2) {
    const std::string file = (installDir / (viewport2 ? "vp2.png" : "legacy.png")).string();
    run("viewSnapshot -file \"" + file + "\"" + (viewport2 ? " -viewport2" : ""));
    QImage image(QString::fromStdString(file));
    EXPECT_FALSE(image.isNull());
    return image;
  }

  // The colour at the pixel of a world point, origin of pixels at the bottom left.
  static Rgb colourAt(const QImage& image, const MPoint& world) {
    short x = 0, y = 0;
    pixelOf(world, x, y);
    const QRgb c = image.pixel(x, image.height() - 1 - y);
    return {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f};
  }
  static Rgb colourAtPixel(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, image.height() - 1 - y);
    return {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f};
  }

  // A one-pixel line on a pixel boundary lands on either side of it: the colour within one pixel.
  static bool nearPixel(const QImage& image, int x, int y, const Rgb& expected) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (near(colourAtPixel(image, x + dx, y + dy), expected)) return true;
    return false;
  }
  static bool near(const Rgb& a, const Rgb& b, float tolerance = 0.02f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  }
  static std::string text(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
  }
  // Both pictures of the state show `expected` at the world point.
  void expectBoth(const QImage& legacy, const QImage& vp2, const MPoint& p, const Rgb& expected,
                  const char* what) {
    EXPECT_TRUE(near(colourAt(legacy, p), expected))
        << what << " legacy " << text(colourAt(legacy, p)) << " expected " << text(expected);
    EXPECT_TRUE(near(colourAt(vp2, p), expected))
        << what << " viewport 2.0 " << text(colourAt(vp2, p)) << " expected " << text(expected);
  }
  static int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }

  Rgb groundColour(const QImage& image) { return colourAt(image, MPoint(-4.5, 0.0, 4.5)); }
};

TEST_F(FeedbackPicturesTest, HoverColoursTheVerticesInsideTheBrushByFalloff) {
  startTool();
  const QImage before = snapshot(false);
  const Rgb ground = groundColour(before);
  ASSERT_FALSE(near(ground, kVertex));
  hover(MPoint(1.0, 0.0, 0.0));
  const QImage legacy = snapshot(false), vp2 = snapshot(true);
  // Falloff at distance d is 1 - d / 3; the colour is the vertex colour times falloff + 0.25.
  auto shade = [](double d) {
    const float f = std::min(1.0f, float(1.0 - d / 3.0) + 0.25f);
    return Rgb{0.0f, f, f};
  };
  expectBoth(legacy, vp2, MPoint(1.0, 0.0, 0.0), shade(0.0), "at the centre");
  expectBoth(legacy, vp2, MPoint(3.0, 0.0, 0.0), shade(2.0), "two from the centre");
  expectBoth(legacy, vp2, MPoint(-1.0, 0.0, 2.0), shade(std::sqrt(8.0)), "2.83 from the centre");
  expectBoth(legacy, vp2, MPoint(-3.0, 0.0, 0.0), ground, "outside the brush");
  expectBoth(legacy, vp2, MPoint(4.0, 0.0, 3.0), ground, "outside the brush");
  EXPECT_EQ(differingPixels(legacy, vp2), 0);
}

TEST_F(FeedbackPicturesTest, UnloadingAfterTheToolLeavesNoTabletFilterBehind) {
  startTool();
  run("KelpraContext -e -add ground `currentCtx`");  // every edit makes a new manipulator
  hover(MPoint(1.0, 0.0, 0.0));
  run("setToolTo selectSuperContext");
  const MStatus unloaded = app.plugins().unload("KelpraPlugin");
  ASSERT_TRUE(unloaded) << unloaded.errorString();
  // Pointer events still reach the main window's filters; none of them may be the plug-in's.
  run("viewEvent -move 20 20; viewEvent -move 30 20");
  ASSERT_TRUE(app.plugins().load(kLibrary));
}

TEST_F(FeedbackPicturesTest, ARendererOnAnotherDeviceDrawsNoFeedback) {
  startTool();
  hover(MPoint(1.0, 0.0, 0.0));
  const QImage legacy = snapshot(false);
  host::render::setReportedDrawApi(MHWRender::kDirectX11);
  const QImage vp2 = snapshot(true);
  EXPECT_TRUE(near(colourAt(vp2, MPoint(1.0, 0.0, 0.0)), groundColour(vp2)));
  EXPECT_TRUE(near(colourAt(legacy, MPoint(1.0, 0.0, 0.0)), kVertex)) << "the legacy view draws";
}

TEST_F(FeedbackPicturesTest, MaskedVerticesOutsideTheBrushShowTheMaskColour) {
  run("optionVar -iv KPOption_useMask 1");
  startTool();
  run("KelpraContext -e -mask -invert `currentCtx`");  // every vertex frozen: weight 0
  hover(MPoint(1.0, 0.0, 0.0));
  const QImage legacy = snapshot(false), vp2 = snapshot(true);
  expectBoth(legacy, vp2, MPoint(-4.0, 0.0, -4.0), kMask, "masked, outside the brush");
  // Inside: mask + (1 - mask) × the falloff colour, here full cyan at the centre.
  expectBoth(legacy, vp2, MPoint(1.0, 0.0, 0.0), Rgb{1.0f, 1.0f, 1.0f}, "masked, at the centre");
  EXPECT_EQ(differingPixels(legacy, vp2), 0);
}

TEST_F(FeedbackPicturesTest, DuringAStrokeOnlyTouchedVerticesShowInTheVertexColour) {
  startTool();
  hover(MPoint(-3.0, 0.0, 0.0));
  short x = 0, y = 0;
  pixelOf(MPoint(2.0, 0.0, 0.0), x, y);
  run("viewEvent -press " + std::to_string(x) + " " + std::to_string(y) + "; viewEvent -drag " +
      std::to_string(x + 2) + " " + std::to_string(y));
  const QImage legacy = snapshot(false), vp2 = snapshot(true);
  run("viewEvent -release " + std::to_string(x + 2) + " " + std::to_string(y));
  const Rgb ground = groundColour(legacy);
  // The vertex under the brush moved up towards the camera; look where it is now.
  const MPoint touched = MPoint(2.0, 0.0, 1.0);
  EXPECT_TRUE(near(colourAt(legacy, touched), kVertex, 0.06)) << text(colourAt(legacy, touched));
  expectBoth(legacy, vp2, MPoint(-4.0, 0.0, 0.0), ground, "untouched, where the hover was");
  EXPECT_EQ(differingPixels(legacy, vp2), 0);
}

TEST_F(FeedbackPicturesTest, GrabRotationShowsTheTrackerInScreenSpaceOnTopOfTheScene) {
  run("optionVar -iv KPOption_mode 5");
  startTool();
  short x = 0, y = 0;
  pixelOf(MPoint(-2.0, 0.0, 0.0), x, y);
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  run("viewEvent -press " + at + " -ctrl; viewEvent -drag " + std::to_string(x) + " " +
      std::to_string(y + 30) + " -ctrl");
  const QImage legacy = snapshot(false), vp2 = snapshot(true);
  run("viewEvent -release " + std::to_string(x) + " " + std::to_string(y + 30) + " -ctrl");
  // The sweep's first line runs 100 pixels to the right of the press, over the ground and past
  // it; the second from the press towards the pointer.
  for (int dx : {20, 50, 90}) {
    EXPECT_TRUE(nearPixel(legacy, x + dx, y, kGrab)) << "legacy, " << dx << " right";
    EXPECT_TRUE(nearPixel(vp2, x + dx, y, kGrab)) << "viewport 2.0, " << dx << " right";
  }
  EXPECT_TRUE(nearPixel(legacy, x, y + 20, kGrab)) << "legacy, towards the pointer";
  EXPECT_TRUE(nearPixel(vp2, x, y + 20, kGrab)) << "viewport 2.0, towards the pointer";
  EXPECT_FALSE(nearPixel(legacy, x + 50, y + 50, kGrab)) << "nothing else in the tracker colour";
  // Released, the tracker is gone.
  run("viewEvent -move 1 1");
  EXPECT_FALSE(nearPixel(snapshot(true), x + 50, y, kGrab));
}

TEST_F(FeedbackPicturesTest, CentreNormalIsDrawnInTheComplementColour) {
  run("optionVar -iv KPOption_displayCenterNormal 1; optionVar -fv KPOption_normalDisplayScale 20");
  startTool();
  hover(MPoint(3.0, 0.0, 0.0));
  const QImage legacy = snapshot(false), vp2 = snapshot(true);
  // The hover vector is the face normal: the line rises from the centre towards the camera.
  const Rgb red{1.0f, 0.0f, 0.0f};
  expectBoth(legacy, vp2, MPoint(3.0, 10.0, 0.0), red, "half way up the normal");
  expectBoth(legacy, vp2, MPoint(3.0, 18.0, 0.0), red, "near its end");
  EXPECT_EQ(differingPixels(legacy, vp2), 0);
}

}  // namespace
