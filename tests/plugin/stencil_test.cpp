// The brush stencil: loading its picture by each path, lookups by UV that stay inside the
// picture, the projection of world points through the view onto the stencil mesh, the
// context's stencil set-up and flags, and a push that only moves what the stencil lets through.
#include <gtest/gtest.h>

#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MEvent.h>
#include <maya/MSyntax.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "sculpt_tool_fixture.h"
#include "tool/STVazaDudere.h"
#include "tool/STVazaDudereCmd.h"
#include "tool/STVazaDudereToolCmd.h"
#include "view/ContextState.h"

namespace {

namespace fs = std::filesystem;
using kelpra_test::SculptToolFixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class StencilTest : public SculptToolFixture {
 protected:
  STStencil& stencil = KPSculptData::Stencil;

  void SetUp() override {
    SculptToolFixture::SetUp();
    stencil.~STStencil();
    new (&stencil) STStencil();
    const char* base = std::getenv("KELPRA_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(base ? base : fs::temp_directory_path().string()) / "stencil" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  // A grey text PGM of the given rows, top row first, maximum 255.
  std::string pgm(const std::string& name, const std::string& rows, int width, int height) {
    const std::string file = (dir / name).string();
    std::ofstream(file) << "P2\n" << width << " " << height << "\n255\n" << rows;
    return file;
  }
  // The 2 x 2 picture whose top row is (1, 0) and bottom row (0, 0).
  std::string topLeftWhite() { return pgm("topleft.pgm", "255 0\n0 0\n", 2, 2); }

  // A square card over the origin at the given height (the camera looks down from 50).
  void card(const std::string& name = "card", double width = 10.0, double height = 10.0) {
    run("polyPlane -w " + std::to_string(width) + " -h " + std::to_string(width) +
        " -sx 1 -sy 1 -n " + name + "; move 0 " + std::to_string(height) + " 0 " + name +
        "; select -cl");
  }

  fs::path dir;
};

TEST_F(StencilTest, NotSetUpGivesOneForAnyLookup) {
  for (double u : {0.0, 0.5, 1.0, -3.0, kNaN, kInf}) EXPECT_EQ(stencil.getValue(u, 0.5), 1.0) << u;
  EXPECT_EQ(stencil.getValue(MPoint(0.0, 0.0, 0.0)), 1.0);
  EXPECT_EQ(stencil.getValue(MPoint(1e9, 0.0, 0.0)), 1.0);
}

TEST_F(StencilTest, EveryLoaderTurnsThePictureTopRowFirst) {
  card();
  const std::string file = topLeftWhite();
  const std::string other = pgm("black.pgm", "0 0\n0 0\n", 2, 2);
  struct Loader {
    const char* name;
    std::function<void(STStencil&)> load;
  };
  const Loader loaders[] = {
      {"setup", [&](STStencil& s) { ASSERT_TRUE(s.setup("card", file.c_str())); }},
      {"setImage",
       [&](STStencil& s) {
         ASSERT_TRUE(s.setup("card", other.c_str()));
         ASSERT_TRUE(s.setImage(file.c_str(), true));
       }},
      {"refreshImage",
       [&](STStencil& s) {
         ASSERT_TRUE(s.setup("card", other.c_str()));
         s.stencilImageFile = file.c_str();
         ASSERT_TRUE(s.refreshImage());
       }},
  };
  for (const Loader& l : loaders) {
    SCOPED_TRACE(l.name);
    STStencil s;
    l.load(s);
    EXPECT_TRUE(s.isSetupAndValid());
    EXPECT_EQ(s.getValue(0.1, 0.9), 1.0);
    EXPECT_EQ(s.getValue(0.9, 0.9), 0.0);
    EXPECT_EQ(s.getValue(0.1, 0.1), 0.0);
  }
}

TEST_F(StencilTest, LookupsOutsideTheUnitSquareClampToTheEdgePixel) {
  card();
  // Top row 1.0, 0.6; bottom row 0.2, 0.4.
  const std::string file = pgm("four.pgm", "255 153\n51 102\n", 2, 2);
  ASSERT_TRUE(stencil.setup("card", file.c_str()));
  ASSERT_TRUE(stencil.isSetupAndValid());
  struct Case {
    double u, v, expected;
  };
  const Case cases[] = {
      {1.0, 0.0, 0.4},  {1.0, 1.0, 0.6},   {0.0, 1.0, 1.0},    {-0.5, 0.5, 0.2},
      {-0.5, 1.5, 1.0}, {7.25, 7.25, 0.6}, {7.25, -7.25, 0.4}, {-1e300, 1e300, 1.0},
      {kNaN, 0.5, 0.0}, {0.5, kNaN, 0.0},  {kInf, 0.5, 0.0},   {0.5, -kInf, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(stencil.getValue(c.u, c.v), c.expected, 1e-9) << "u " << c.u << " v " << c.v;

  // Heights a float picture can hold that no brush can use.
  stencil.image.heights[0][0] = kNaN;
  stencil.image.heights[0][1] = -kInf;
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 0.0);
  EXPECT_EQ(stencil.getValue(0.9, 0.9), 0.0);
  // Fewer rows and columns than the picture's size says (what a failed read can leave).
  stencil.image.heights.resize(1);
  stencil.image.heights[0].setLength(1);
  stencil.image.heights[0][0] = 0.5;
  EXPECT_EQ(stencil.getValue(0.9, 0.1), 0.5);
  stencil.image.heights.clear();
  EXPECT_EQ(stencil.getValue(0.5, 0.5), 0.0);
}

TEST_F(StencilTest, SetupFailuresKeepWhatTheyCannotReplace) {
  card();
  const std::string file = topLeftWhite();
  ASSERT_TRUE(stencil.setup("card", file.c_str()));
  const MDagPath cardPath = stencil.polyPath;
  EXPECT_EQ(cardPath, shapeOf("card"));

  // An unknown node: success, nothing changes.
  EXPECT_TRUE(stencil.setup("noSuchNode", "/no/such/file.pgm"));
  EXPECT_TRUE(stencil.isSetupAndValid());
  EXPECT_EQ(stencil.stencilPolyNode, "card");
  EXPECT_EQ(stencil.polyPath, cardPath);

  // Refreshing without a file name fails and keeps the picture.
  stencil.stencilImageFile = "";
  EXPECT_FALSE(stencil.refreshImage());
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 1.0);

  // setup() with an empty picture name reads nothing and leaves the stencil not set up.
  stencil.stencilPolyNode = "card";
  EXPECT_TRUE(stencil.setup());
  EXPECT_FALSE(stencil.isSetupAndValid());
  EXPECT_EQ(stencil.getValue(0.9, 0.9), 1.0);

  // A picture that cannot be read leaves it not set up as well, the reason in its messages.
  EXPECT_TRUE(stencil.setup("card", (dir / "missing.pgm").c_str()));
  EXPECT_FALSE(stencil.isSetupAndValid());
  EXPECT_GT(stencil.image.messages.length(), 0u);
}

TEST_F(StencilTest, PointsProjectThroughTheViewOntoTheCard) {
  card("card", 6.0);
  // Left column white: u < 0.5, that is x < 0 on the card.
  const std::string file = pgm("left.pgm", "255 0\n255 0\n", 2, 2);
  ASSERT_TRUE(stencil.setup("card", file.c_str()));
  struct Case {
    const char* name;
    MPoint p;
    double expected;
  };
  const Case cases[] = {
      {"under the white half", MPoint(-1.0, 0.0, 1.0), 1.0},
      {"under the black half", MPoint(1.0, 0.0, -1.0), 0.0},
      {"beside the card", MPoint(-4.5, 0.0, 0.0), 0.0},
      {"off screen", MPoint(-500.0, 0.0, 0.0), 0.0},
      {"behind the camera", MPoint(-1.0, 80.0, 0.0), 0.0},
      {"between card and camera", MPoint(-1.0, 20.0, 1.0), 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(stencil.getValue(c.p), c.expected) << c.name;
}

TEST_F(StencilTest, KeptRaysGiveTheDirectValuesAndFollowTheCardAndTheView) {
  card("card", 6.0);
  // An 8 x 8 checker with a distinct grey per column.
  std::string rows;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) rows += std::to_string((x + y) % 2 ? 30 * x : 255 - 10 * y) + " ";
    rows += "\n";
  }
  ASSERT_TRUE(stencil.setup("card", pgm("checker.pgm", rows, 8, 8).c_str()));
  auto compare = [&](const char* state) {
    stencil.beginSampling();
    int differing = 0, nonZero = 0;
    for (double x = -5.0; x <= 5.0; x += 0.37)
      for (double z = -5.0; z <= 5.0; z += 0.41) {
        const MPoint p(x, 0.0, z);
        const double direct = stencil.getValue(p);
        differing += stencil.sample(p) != direct;
        nonZero += direct != 0.0;
        differing += stencil.sample(p) != direct;  // the kept ray gives it again
      }
    EXPECT_EQ(differing, 0) << state;
    EXPECT_GT(nonZero, 100) << state;
  };
  compare("first rays");
  compare("kept rays");
  run("move -r 1 0 0.5 card");
  compare("card moved");
  run("viewCamera -position 3 45 2 -aim 0 0 0 -up 0 0 -1 -fov 40");
  compare("view moved");
  run("select -r card.vtx[0]; move -r 0 0 -1; select -cl");
  compare("card vertex moved");
}

class StencilToolTest : public StencilTest {
 protected:
  std::unique_ptr<STVazaDudere> tool = std::make_unique<STVazaDudere>();
  STPSCtxData& ctx = KPSculptData::Context;

  void SetUp() override {
    StencilTest::SetUp();
    tool->hostState().makeToolCommand = [] { return new STVazaDudereToolCmd; };
  }
  void TearDown() override {
    tool.reset();
    StencilTest::TearDown();
  }
  void readyOverCard(int mode, bool stencilOn);
  std::pair<int, int> movedSides(const MPoint& rest);
  void settings(const std::string& node, const std::string& file, bool on) {
    run("optionVar -sv KPOption_stencilPolyNode \"" + node +
        "\"; optionVar -sv KPOption_stencilImageFile \"" + file +
        "\"; optionVar -iv KPOption_useStencil " + (on ? "1" : "0"));
    tool->getSettings();
  }
};

TEST_F(StencilToolTest, SetupStencilFollowsTheSwitchAndTheNames) {
  card();
  const std::string white = topLeftWhite();
  const std::string black = pgm("black.pgm", "0 0\n0 0\n", 2, 2);

  settings("card", white, false);
  EXPECT_EQ(tool->setupStencil().statusCode(), MS::kNotImplemented);
  EXPECT_FALSE(stencil.isSetupAndValid());

  settings("", white, true);
  EXPECT_FALSE(tool->setupStencil()) << "no stencil mesh named";
  EXPECT_FALSE(stencil.isSetupAndValid());

  settings("card", white, true);
  EXPECT_TRUE(tool->setupStencil());
  ASSERT_TRUE(stencil.isSetupAndValid());
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 1.0);

  settings("card", black, true);
  EXPECT_TRUE(tool->setupStencil());
  EXPECT_EQ(stencil.image.fileName, black.c_str());
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 0.0);

  settings("card", black, false);
  EXPECT_EQ(tool->setupStencil().statusCode(), MS::kNotImplemented);
  EXPECT_TRUE(stencil.isSetupAndValid()) << "switching off keeps the set-up";
}

TEST_F(StencilToolTest, SelectionSkipsTheStencilMeshItWasSetUpOn) {
  card();
  plane("a");
  ASSERT_TRUE(stencil.setup("card", topLeftWhite().c_str()));
  settings("", "", false);  // the settings no longer name it
  run("select card a");
  EXPECT_TRUE(tool->setSelection());
  EXPECT_EQ(KPSculptData::Meshes.meshes.size(), 1u);
  EXPECT_EQ(KPSculptData::Meshes.count(shapeOf("card")), 0);
}

TEST_F(StencilToolTest, ContextCommandFlagsReloadAndSetUpTheStencil) {
  card();
  cachedPlane("ground");
  STVazaDudereCmd command;
  MSyntax& syntax = command.syntax();
  syntax.enableEdit(true);
  syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
  ASSERT_TRUE(command.appendSyntax());
  std::unique_ptr<MPxContext> context(command.makeObj());
  auto edit = [&](std::initializer_list<const char*> flags) {
    MArgList args;
    args.addArg("-e");
    for (const char* f : flags) args.addArg(f);
    MStatus status;
    command.hostState().parser = MArgParser(command.syntax(), args, &status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_TRUE(command.doEditFlags());
  };
  const std::string white = topLeftWhite();
  run("optionVar -sv KPOption_stencilPolyNode card");
  run("optionVar -sv KPOption_stencilImageFile \"" + white + "\"");
  edit({"-stencil", "-setup"});
  ASSERT_TRUE(stencil.isSetupAndValid());
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 1.0);

  // The file changes on disk; only -stencil with -update reads it again.
  pgm("topleft.pgm", "0 0\n0 0\n", 2, 2);
  edit({"-stencil"});
  edit({"-update"});
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 1.0);
  edit({"-stencil", "-update"});
  EXPECT_EQ(stencil.getValue(0.1, 0.9), 0.0);
}

// A 10 x 10 plane of unit faces, cached, over a card below it whose picture is white on its
// left half; the tool set up with the brush settings given, the stencil switched on or off.
void StencilToolTest::readyOverCard(int mode, bool stencilOn) {
  // The card lies below the plane, out of the way of the press; the projection looks both ways.
  card("card", 10.0, -10.0);
  run("polyPlane -w 10 -h 10 -sx 10 -sy 10 -n ground; select -cl");
  KPSculptData::Meshes.add(shapeOf("ground"));
  settings("card", pgm("left.pgm", "255 0\n255 0\n", 2, 2), true);
  run("optionVar -fv KPOption_radius 4; optionVar -fv KPOption_value 1; "
      "optionVar -iv KPOption_mode " +
      std::to_string(mode) +
      "; optionVar -fv KPOption_spacing 0; "
      "optionVar -sv KPOption_fallOffRamp \"1,0,1,1,1,1\"");
  MEvent none;
  tool->toolOnSetup(none);
  ASSERT_TRUE(ctx.contextReady);
  ASSERT_TRUE(stencil.isSetupAndValid());
  // Every press reads the settings again.
  run(std::string("optionVar -iv KPOption_useStencil ") + (stencilOn ? "1" : "0"));
}

// Vertices that moved, left (x < 0) and right (x > 0) of the middle.
std::pair<int, int> StencilToolTest::movedSides(const MPoint& rest) {
  MFnMesh mesh(shapeOf("ground"));
  int left = 0, right = 0;
  for (int v = 0; v < mesh.numVertices(); ++v) {
    MPoint p, at;
    mesh.getPoint(v, p);
    const double x = -5.0 + double(v % 11), z = 5.0 - double(v / 11);
    at = MPoint(x, rest.y, z);
    if (p.distanceTo(at) < 1e-9) continue;
    (x < 0.0 ? left : right) += std::abs(x) > 1e-9;
  }
  return {left, right};
}

TEST_F(StencilToolTest, APushMovesOnlyTheVerticesUnderTheWhiteHalf) {
  readyOverCard(0, true);
  MEvent press(kCentreX, kCentreY, 0, MEvent::kLeftMouse);
  ASSERT_TRUE(tool->doPress(press));
  MEvent drag(kCentreX + 5, kCentreY, 0, MEvent::kLeftMouse);
  ASSERT_TRUE(tool->doDrag(drag));
  ASSERT_TRUE(tool->doRelease(drag));
  const auto [left, right] = movedSides(MPoint(0.0, 0.0, 0.0));
  EXPECT_GT(left, 3);
  EXPECT_EQ(right, 0);
}

TEST_F(StencilToolTest, AGrabCarriesOnlyTheWhiteHalfWhileTheStencilIsOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "stencil on" : "stencil set up but off");
    readyOverCard(5, on);
    MEvent press(kCentreX, kCentreY, 0, MEvent::kLeftMouse);
    ASSERT_TRUE(tool->doPress(press));
    // The selection keeps every vertex's stencil value, switched on or not.
    const STPSMeshData& r = recordOf(shapeOf("ground"));
    EXPECT_EQ(r.vertices[60 + 2].stencilValue, 0.0) << "(2, 0) is over the black half";
    EXPECT_EQ(r.vertices[60 - 2].stencilValue, 1.0) << "(-2, 0) is over the white half";
    MEvent drag(kCentreX, kCentreY + 10, 0, MEvent::kLeftMouse);
    ASSERT_TRUE(tool->doDrag(drag));
    ASSERT_TRUE(tool->doRelease(drag));
    const auto [left, right] = movedSides(MPoint(0.0, 0.0, 0.0));
    EXPECT_GT(left, 3);
    if (on)
      EXPECT_EQ(right, 0);
    else
      EXPECT_GT(right, 3);
    run("delete ground card");
    KPSculptData::Meshes.clear();
    stencil.~STStencil();
    new (&stencil) STStencil();
  }
}

}  // namespace
