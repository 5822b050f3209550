// The brush feedback without pictures: which cached mesh the hovering pointer picks, what the
// hover update leaves for drawing, the points and lines the feedback shows for each state of
// the tool, and the draw override's fixed answers.
#include <gtest/gtest.h>

#include <maya/MBoundingBox.h>
#include <maya/MUserData.h>

#include <memory>
#include <string>
#include <vector>

#include "sculpt_tool_fixture.h"
#include "stroke_fixture.h"
#include "ui/STPSDrawOverride.h"
#include "ui/STPSFeedback.h"

namespace {

using kelpra_test::SculptToolFixture;

// Checks the feedback at three levels. HoverTest picks and hovers through a real manipulator and
// view, sharing the global context and mesh cache with the code under test, so the pointer must be
// placed before a pick or a move. FeedbackPointsTest needs no view: it hands its own settings,
// grid record and falloff curve to the functions that compute points and lines. The last test
// queries a draw override directly.
class HoverTest : public SculptToolFixture {
 protected:
  STPSCtxData& ctx = KPSculptData::Context;
  KelpraManipNode* manip = nullptr;

  void SetUp() override {
    SculptToolFixture::SetUp();
    manip = makeManip();
    ASSERT_NE(manip, nullptr);
    // Set by hand because no tool setup runs here; doMove refuses to work while contextReady is
    // false.
    ctx.contextReady = ctx.meshesAvailable = true;
  }
  // A plane raised to height y before it is cached, so its record knows where it is.
  MDagPath cachedPlaneAt(const std::string& name, double y) {
    MDagPath shape = plane(name);
    run("move 0 " + std::to_string(y) + " 0 " + name);
    KPSculptData::Meshes.add(shape);
    return shape;
  }
  // Picking takes no coordinates as arguments, so the pointer has to be moved in the view itself
  // beforehand.
  void pointAt(short x, short y) {
    run("viewEvent -move " + std::to_string(x) + " " + std::to_string(y));
  }
};

TEST_F(HoverTest, PicksTheNearestVisibleCachedMesh) {
  MStatus status;
  EXPECT_EQ(manip->getMeshUnderCursor(KPSculptData::Meshes, &status, nullptr, nullptr), nullptr);
  EXPECT_FALSE(status) << "an empty cache";

  cachedPlaneAt("low", 0.0);
  cachedPlaneAt("high", 5.0);  // later in the cache, nearer the camera
  // Off centre on purpose: the middle of a 2 x 2 plane is a corner shared by all four faces, while
  // this point lies inside one of them.
  pointAt(kCentreX + 20, kCentreY + 20);
  MPoint hit;
  int face = -1;
  STPSMeshData* found = manip->getMeshUnderCursor(KPSculptData::Meshes, &status, &hit, &face);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(status);
  EXPECT_EQ(found->dagPath, shapeOf("high"));
  // The index follows the order of caching, so 1 is "high". A search that stopped at the first
  // mesh hit would have returned "low" at index 0.
  EXPECT_EQ(KPSculptData::Meshes.currentIndex, 1);
  // In world space the hit would have y = 5, the height the plane was raised to.
  EXPECT_NEAR(hit.y, 0.0, 1e-6) << "the hit is in the mesh's own space";
  EXPECT_GT(hit.x, 0.0);
  EXPECT_EQ(face, 3) << "the +x, -z quarter of a 2 x 2 plane";

  // A hidden mesh is passed over rather than blocking the pick, so the one beneath it is found and
  // the current index moves back to 0.
  run("setAttr high.visibility 0");
  found = manip->getMeshUnderCursor(KPSculptData::Meshes, &status, nullptr, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->dagPath, shapeOf("low"));
  EXPECT_EQ(KPSculptData::Meshes.currentIndex, 0);

  // With every cached mesh hidden the answer is the same as for an empty cache: null and a failed
  // status.
  run("setAttr low.visibility 0");
  EXPECT_EQ(manip->getMeshUnderCursor(KPSculptData::Meshes, &status, nullptr, nullptr), nullptr);
  EXPECT_FALSE(status);
  // Made visible again so that the next null can come only from the pointer's position.
  run("setAttr low.visibility 1");
  pointAt(2, 2);
  EXPECT_EQ(manip->getMeshUnderCursor(KPSculptData::Meshes, &status, nullptr, nullptr), nullptr)
      << "off the meshes";
}

TEST_F(HoverTest, MovePlacesTheBrushAndRealtimeStrokesClearTheFeedback) {
  MDagPath ground = cachedPlaneAt("ground", 0.0);
  M3dView view = M3dView::active3dView();
  bool refresh = false;

  // Meshes are available here, so this flag alone makes doMove return false.
  ctx.contextReady = false;
  EXPECT_FALSE(manip->doMove(view, refresh));

  ctx.contextReady = true;
  pointAt(kCentreX + 40, kCentreY + 10);
  EXPECT_TRUE(manip->doMove(view, refresh));
  EXPECT_TRUE(refresh);
  EXPECT_TRUE(ctx.drawFeedback);
  EXPECT_EQ(ctx.cursorPosition.x, kCentreX + 40);
  EXPECT_EQ(ctx.cursorPosition.y, kCentreY + 10);
  const STPSMeshData& r = recordOf(ground);
  ASSERT_GE(r.centers.length(), 1u);
  // The view looks down with -z towards its top, so 40 pixels right gives a positive x and 10
  // pixels up a negative z.
  EXPECT_GT(r.centers[0].x, 1.0) << "the centre follows the pointer to the right";
  EXPECT_LT(r.centers[0].z, 0.0) << "and up the view";

  // The earlier move left both refresh and drawFeedback true, so the checks below show that doMove
  // clears them itself rather than leaving them alone.
  ctx.strokeActive = true;
  ctx.realtimeUpdate = true;
  EXPECT_FALSE(manip->doMove(view, refresh));
  EXPECT_FALSE(refresh);
  EXPECT_FALSE(ctx.drawFeedback);

  // The stroke is still active; only the realtime setting differs from the call before.
  ctx.realtimeUpdate = false;
  EXPECT_TRUE(manip->doMove(view, refresh));
  EXPECT_TRUE(ctx.drawFeedback) << "without realtime update the stroke's feedback stays";
}

// Points and lines of the feedback over a 5 x 5 grid record, one unit apart.
class FeedbackPointsTest : public ::testing::Test {
 protected:
  STPSCtxData s;
  // Four by four faces give 25 vertices, numbered along x first: the vertex at (x, z) is z * 5 +
  // x.
  STPSMeshData r = stroke_test::gridRecord(4, 4);
  STRampCurve falloff = stroke_test::fallingRamp();

  void SetUp() override {
    s.vertexColor = MColor(0.0f, 1.0f, 1.0f);
    s.maskColor = MColor(1.0f, 0.5f, 0.0f);
    s.radius = 2.0;
    s.contextReady = s.meshesAvailable = s.drawFeedback = s.selectionDrawable = true;
    r.centers.append(MPoint(2.0, 0.0, 2.0));  // vertex 12
    // The count is kept apart from the array and has to be set with it: at 0 nothing is drawn,
    // even if centers still holds a point.
    r.numCenters = 1;
  }
  // Adding 0.5 before the cast rounds to the nearest grid line, which works because no grid
  // coordinate is negative. A point at x = 3, z = 3 gives 3 * 5 + 3 = 18.
  static int vertexAt(const STPSFeedbackPoint& p) { return int(p.z + 0.5f) * 5 + int(p.x + 0.5f); }
  std::vector<STPSFeedbackPoint> points() {
    std::vector<STPSFeedbackPoint> out;
    STPSFeedback::vertexPoints(s, r, falloff, out);
    return out;
  }
  // The result points into pts, so it is valid only as long as that vector; null means the vertex
  // was not drawn.
  static const STPSFeedbackPoint* find(const std::vector<STPSFeedbackPoint>& pts, int v) {
    for (const auto& p : pts)
      if (vertexAt(p) == v) return &p;
    return nullptr;
  }
};

TEST_F(FeedbackPointsTest, HoverShowsTheBrushByFalloffAndTheMaskOutsideIt) {
  struct Case {
    int vertex;
    bool drawn;
    float r, g, b;
  };
  // Falloff 1 - t, plus 0.25, times cyan, at most 1.
  const Case brushOnly[] = {
      {12, true, 0.0f, 1.0f, 1.0f},        // the centre: 1.25 clamps to 1
      {13, true, 0.0f, 0.75f, 0.75f},      // t = 0.5
      {14, true, 0.0f, 0.25f, 0.25f},      // exactly at the radius: inside, falloff 0
      {18, true, 0.0f, 0.5429f, 0.5429f},  // t = 0.707
      {19, false, 0, 0, 0},                // t = 1.118, outside
      {0, false, 0, 0, 0},
  };
  auto check = [&](const std::vector<STPSFeedbackPoint>& pts, const Case& c, const char* what) {
    const STPSFeedbackPoint* p = find(pts, c.vertex);
    // A failed ASSERT returns only from this lambda, which must therefore return void; the
    // remaining cases still run.
    ASSERT_EQ(p != nullptr, c.drawn) << what << " vertex " << c.vertex;
    if (!p) return;
    EXPECT_NEAR(p->r, c.r, 1e-3) << what << " vertex " << c.vertex;
    EXPECT_NEAR(p->g, c.g, 1e-3) << what << " vertex " << c.vertex;
    EXPECT_NEAR(p->b, c.b, 1e-3) << what << " vertex " << c.vertex;
  };
  for (const Case& c : brushOnly) check(points(), c, "brush");

  // Vertices 0 and 13 masked at weight 0.5: display colour (0.5, 0.75, 0.5).
  for (int v : {0, 13}) {
    r.maskBits[std::size_t(v)] = true;
    // A weight of 0.5 mixes the two colours equally: green is 0.5 * 1 + 0.5 * 0.5 = 0.75.
    r.maskWeights[std::size_t(v)] = 0.5;
  }
  // The mask data is in the record but useMask is still off, so the same table must hold
  // unchanged.
  for (const Case& c : brushOnly) check(points(), c, "mask not in use");
  s.useMask = true;
  // Vertex 0 shows its display colour unaltered. Vertex 13 adds its brush shade of 0.75 in the
  // share the mask leaves: green 0.75 + 0.25 * 0.75 = 0.9375, blue 0.5 + 0.5 * 0.75 = 0.875.
  check(points(), {0, true, 0.5f, 0.75f, 0.5f}, "masked outside the brush");
  // Masked inside: mask + (1 - mask) × brush colour.
  check(points(), {13, true, 0.5f, 0.9375f, 0.875f}, "masked inside the brush");
  check(points(), {19, false, 0, 0, 0}, "unmasked outside the brush");

  r.numCenters = 0;
  EXPECT_TRUE(points().empty()) << "no centre, nothing drawn, masked or not";
}

// The three vertices cover the combinations: 3 is only touched, 20 only masked, 7 both. Vertex 12
// sits under the brush centre but is neither, so it must not appear during a stroke.
TEST_F(FeedbackPointsTest, StrokeShowsTouchedVerticesOrTheMaskAsTheSettingsSay) {
  s.strokeActive = true;
  r.touched.set(3, true);
  r.touched.set(7, true);
  r.maskBits[7] = r.maskBits[20] = true;
  r.maskWeights[7] = r.maskWeights[20] = 0.0;  // display colour = the mask colour
  struct Case {
    const char* name;
    bool useMask, realtime;
    std::vector<int> drawn;
  };
  const Case cases[] = {
      {"touched only", false, false, {3, 7}},
      {"realtime, no mask: nothing", false, true, {}},
      {"touched and masked", true, false, {3, 7, 20}},
      {"realtime shows the mask only", true, true, {7, 20}},
  };
  for (const Case& c : cases) {
    s.useMask = c.useMask;
    s.realtimeUpdate = c.realtime;
    const std::vector<STPSFeedbackPoint> pts = points();
    std::vector<int> drawn;
    for (const auto& p : pts) drawn.push_back(vertexAt(p));
    // Compares the vectors in order, so points must also come out by ascending vertex number,
    // without duplicates.
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
  // The loop ended with realtime update on, which would leave vertex 3 out and make the lookup
  // below null.
  s.useMask = true;
  s.realtimeUpdate = false;
  const std::vector<STPSFeedbackPoint> pts = points();
  EXPECT_EQ(find(pts, 3)->g, 1.0f) << "touched: the vertex colour";
  EXPECT_EQ(find(pts, 20)->r, 1.0f) << "masked, quiet: its mask colour";
  EXPECT_EQ(find(pts, 20)->g, 0.5f);
  // Masked and touched: (1 - q) × vertex colour + vertex colour.
  EXPECT_EQ(find(pts, 7)->r, 0.0f);
  // The mask colour's green is 0.5, so (1 - 0.5) * 1 + 1 = 1.5; its blue is 0, so 1 + 1 = 2. These
  // sums are not clamped to 1, unlike the hover shade.
  EXPECT_EQ(find(pts, 7)->g, 1.5f);
  EXPECT_EQ(find(pts, 7)->b, 2.0f);
}

TEST_F(FeedbackPointsTest, NothingIsDrawableWithoutTheFlagsOrPoints) {
  EXPECT_EQ(STPSFeedback::drawableMesh(s, &r), &r);
  // Switches off one flag at a time and restores it, so each null result has a single cause.
  for (bool STPSCtxData::*flag : {&STPSCtxData::contextReady, &STPSCtxData::meshesAvailable,
                                  &STPSCtxData::drawFeedback, &STPSCtxData::selectionDrawable}) {
    s.*flag = false;
    EXPECT_EQ(STPSFeedback::drawableMesh(s, &r), nullptr);
    s.*flag = true;
  }
  EXPECT_EQ(STPSFeedback::drawableMesh(s, nullptr), nullptr);
  // A record with no points is refused even though all four flags are on again.
  STPSMeshData empty;
  EXPECT_EQ(STPSFeedback::drawableMesh(s, &empty), nullptr);
}

TEST_F(FeedbackPointsTest, TrackerAndCentreNormalLines) {
  EXPECT_TRUE(STPSFeedback::trackerLines(s).empty());
  s.showSweep = true;
  s.sweepCenter = STPos<short>(10, 20);
  s.sweepStart = STPos<short>(110, 20);
  s.sweepOrigin = STPos<short>(10, 20);
  s.sweepPoint = STPos<short>(10, 120);
  auto lines = STPSFeedback::trackerLines(s);
  ASSERT_EQ(lines.size(), 2u);
  // The first line ends at sweepStart and the second at sweepPoint.
  EXPECT_EQ(lines[0].to.x, 110.0);
  EXPECT_EQ(lines[1].to.y, 120.0);

  s.showScaleSquare = true;  // the square wins over the sweep
  s.scaleSquare = {STPos<short>(0, 0), STPos<short>(5, 0), STPos<short>(5, 5)};
  // The sweep is still switched on, yet an incomplete square does not fall back to it: no lines at
  // all.
  EXPECT_TRUE(STPSFeedback::trackerLines(s).empty()) << "three corners make no square";
  s.scaleSquare.push_back(STPos<short>(0, 5));
  lines = STPSFeedback::trackerLines(s);
  ASSERT_EQ(lines.size(), 4u);
  // Each side starts at its own corner, so the fourth runs from (0, 5) back to the first corner at
  // (0, 0).
  EXPECT_EQ(lines[3].from.y, 5.0);
  EXPECT_EQ(lines[3].to.x, 0.0) << "the last side closes the outline";

  s.displayCenterNormal = true;
  s.showCenterNormal = true;
  s.normalDisplayScale = 3.0f;
  s.brushNormals[0] = MVector(0.0, 1.0, 0.0);
  auto normals = STPSFeedback::centreNormalLines(s, r);
  ASSERT_EQ(normals.size(), 1u);
  // The one centre lies at y = 0, and the unit normal times the display scale of 3 ends the line
  // at y = 3.
  EXPECT_EQ(normals[0].to.y, 3.0);
  s.showCenterNormal = false;
  EXPECT_TRUE(STPSFeedback::centreNormalLines(s, r).empty());
  // Each channel is taken from 1, so blue 0.25 becomes 0.75.
  const MColor c = STPSFeedback::complementColour(MColor(0.0f, 1.0f, 0.25f));
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.75f);
}

TEST(DrawOverrideTest, FixedAnswers) {
  std::unique_ptr<MHWRender::MPxDrawOverride> o(STPSDrawOverride::Creator(MObject()));
  EXPECT_EQ(o->supportedDrawAPIs(), MHWRender::kOpenGL);
  EXPECT_FALSE(o->hasUIDrawables());
  // Being unbounded, the override is not culled by its box, which is why an empty box is
  // acceptable below.
  EXPECT_FALSE(o->isBounded(MDagPath(), MDagPath()));
  const MBoundingBox box = o->boundingBox(MDagPath(), MDagPath());
  EXPECT_EQ(box.width(), 0.0);
  EXPECT_EQ(o->drawCallback(), &STPSDrawOverride::draw);
  MHWRender::MFrameContext frame;
  // The false argument means the data is not to be deleted after use, as it must be for an object
  // on the stack.
  MHWRender::MUserData data(false);
  // The data passed in comes back as it is, and null stays null: no new data is made for these
  // empty paths.
  EXPECT_EQ(o->prepareForDraw(MDagPath(), MDagPath(), frame, &data), &data);
  EXPECT_EQ(o->prepareForDraw(MDagPath(), MDagPath(), frame, nullptr), nullptr);
}

}  // namespace
