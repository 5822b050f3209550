// The sculpt context driven by pointer events: when a stroke starts, which brush mode it uses,
// what it leaves in the histories and the undo queue, which meshes it accepts, and what tool
// off keeps.
#include <gtest/gtest.h>

#include <maya/MEvent.h>
#include <maya/MGlobal.h>

#include <memory>
#include <string>

#include "sculpt_tool_fixture.h"
#include "tool/STVazaDudere.h"
#include "tool/STVazaDudereToolCmd.h"
#include "view/ContextState.h"

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;
using kelpra_test::SculptToolFixture;

// Each test gets a tool of its own but works on the shared KPSculptData singletons, which the base
// fixture resets before the test and clears after it.
class SculptContextTest : public SculptToolFixture {
 protected:
  std::unique_ptr<STVazaDudere> tool = std::make_unique<STVazaDudere>();
  // The base SetUp destroys the settings record and builds a new one at the same address, so this
  // reference, bound earlier, then names the new record.
  STPSCtxData& ctx = KPSculptData::Context;

  void SetUp() override {
    SculptToolFixture::SetUp();
    // The tool gets its undo command from this factory. It is set after the base SetUp and before
    // a test can press.
    tool->hostState().makeToolCommand = [] { return new STVazaDudereToolCmd; };
  }
  void TearDown() override {
    // The tool goes first, while the cached meshes and the manipulator pointer are still in place;
    // the base TearDown then clears them.
    tool.reset();
    SculptToolFixture::TearDown();
  }

  // The tool picked with the given planes in the cache.
  void readyOn(std::initializer_list<const char*> names) {
    // Planes are 10 units wide, so a step of 40 puts them at -5 to 5, 35 to 45 and so on, and they
    // never overlap.
    double x = 0.0;
    for (const char* name : names) {
      cachedPlane(name, x, 0.0);
      x += 40.0;  // only the first lies under the view's centre
    }
    MEvent none;
    // The meshes must be cached by now: with an empty cache this set-up leaves contextReady false,
    // as the tool-off test shows.
    tool->toolOnSetup(none);
    ASSERT_TRUE(ctx.contextReady);
  }

  static MEvent at(short x, short y, unsigned modifiers = 0) {
    return MEvent(x, y, modifiers, MEvent::kLeftMouse);
  }

  // Tests compare this with a count taken earlier, because making planes through MEL may queue
  // steps of its own.
  size_t queued() { return app.undoQueue().undoCount(); }

  // Press, a drag, release at the centre with the given modifiers; the modes the press and the
  // drag chose.
  std::pair<int, int> strokeModes(unsigned modifiers) {
    MEvent press = at(kCentreX, kCentreY, modifiers);
    EXPECT_TRUE(tool->doPress(press));
    // The mode is read here and again after the drag, before the release puts the configured mode
    // back. Reading it later would give the base mode in each case.
    const int pressMode = ctx.mode;
    MEvent drag = at(kCentreX + 5, kCentreY, modifiers);
    EXPECT_TRUE(tool->doDrag(drag));
    const int dragMode = ctx.mode;
    MEvent release = at(kCentreX + 5, kCentreY, modifiers);
    EXPECT_TRUE(tool->doRelease(release));
    return {pressMode, dragMode};
  }
};

// A press that hits no mesh returns failure and leaves nothing behind: no active stroke, no tool
// command and no undo step. The release that follows has no stroke to end and says so with
// kNotFound.
TEST_F(SculptContextTest, PressOnEmptySpaceStartsNothingAndReleaseWithoutPressIsNotFound) {
  readyOn({"ground"});
  const size_t steps = queued();
  MEvent press = at(2, 2);
  EXPECT_FALSE(tool->doPress(press));
  EXPECT_FALSE(ctx.strokeActive);
  EXPECT_TRUE(tool->hostState().toolCommands.empty()) << "no tool command was made";
  MEvent release = at(2, 2);
  EXPECT_EQ(tool->doRelease(release).statusCode(), MS::kNotFound);
  EXPECT_EQ(queued(), steps);
  EXPECT_TRUE(tool->hostState().toolCommands.empty());
}

// The snapshot covers the whole cache, not just the mesh under the pointer: "other" lies 40 units
// away and still gains one history entry for each stroke.
TEST_F(SculptContextTest, TwoStrokesSnapshotEveryCachedMeshTwiceAndQueueTwoSteps) {
  readyOn({"ground", "other"});
  const size_t ground = recordOf(shapeOf("ground")).history.entries.size();
  const size_t other = recordOf(shapeOf("other")).history.entries.size();
  const size_t steps = queued();
  strokeModes(0);
  strokeModes(0);
  EXPECT_EQ(recordOf(shapeOf("ground")).history.entries.size(), ground + 2);
  EXPECT_EQ(recordOf(shapeOf("other")).history.entries.size(), other + 2);
  ASSERT_EQ(queued(), steps + 2);
  EXPECT_EQ(app.undoQueue().undoDescriptions().back(), "KelpraToolCmd");
}

// The first stroke leaves a finished undo step that lifts vertex 4 to 1.5. An undo during the
// second stroke must not take that step back, or the height would drop to 0 beneath the open
// stroke.
TEST_F(SculptContextTest, UndoWhileTheStrokeIsDrawnChangesNoMesh) {
  readyOn({"ground"});
  MDagPath shape = shapeOf("ground");
  MEvent press = at(kCentreX, kCentreY);
  ASSERT_TRUE(tool->doPress(press));
  recordOf(shape).moveVertex(4, MPoint(0.0, 1.5, 0.0));  // what a dab would leave
  MEvent release = at(kCentreX, kCentreY);
  ASSERT_TRUE(tool->doRelease(release));
  ASSERT_DOUBLE_EQ(vertexY(shape, 4), 1.5);

  // The second stroke moves nothing itself, so a height other than 1.5 from here on could only
  // come from the undo.
  ASSERT_TRUE(tool->doPress(press));
  run("undo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 1.5);
  ASSERT_TRUE(tool->doRelease(release));
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 1.5);
}

// Tool off has to do the work of the missing release: write the moved vertex to the mesh, end the
// stroke and queue exactly one step that undo can take back.
TEST_F(SculptContextTest, LeavingTheToolMidStrokeClosesTheStroke) {
  readyOn({"ground"});
  MDagPath shape = shapeOf("ground");
  const size_t steps = queued();
  MEvent press = at(kCentreX, kCentreY);
  ASSERT_TRUE(tool->doPress(press));
  // This is a copy, so the record still holds the old point when moveVertex receives the new one.
  // Only y changes, and the vertex keeps its x and z.
  MPoint raised = recordOf(shape).worldPoints[4];
  raised.y = 1.5;
  recordOf(shape).moveVertex(4, raised);
  tool->toolOffCleanup();
  EXPECT_FALSE(ctx.strokeActive);
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 1.5) << "the stroke reached the mesh";
  EXPECT_EQ(queued(), steps + 1);
  run("undo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 0.0) << "and can be undone";
}

// The order of precedence is shift without control, then the eraser end, then the configured mode.
// With base mode 3 and eraser setting 4, the eraser gives 4, but adding shift gives 1.
TEST_F(SculptContextTest, ModeFollowsShiftControlAndTheEraserForTheWholeStroke) {
  struct Case {
    const char* name;
    int baseMode;
    unsigned modifiers;
    int pointerType;  // of a tablet sample before the press; 0 for none
    int expected;
  };
  const unsigned shift = MEvent::shiftKey, control = MEvent::controlKey;
  const Case cases[] = {
      {"configured mode", 2, 0, 0, 2},
      {"shift alone smooths", 0, shift, 0, 1},
      {"shift alone smooths over grab", 5, shift, 0, 1},
      {"shift with control keeps grab", 5, shift | control, 0, 5},
      {"the pen keeps the configured mode", 3, 0, 1, 3},
      {"the eraser end uses the eraser setting", 3, 0, 3, 4},
      {"shift alone beats the eraser", 3, shift, 3, 1},
  };
  readyOn({"ground"});
  // No row has 4 as its base mode and shift gives 1, so a result of 4 can only come from the
  // eraser setting.
  run("optionVar -iv KPOption_tabletAssignEraserTool 4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The option changes while the tool is already on, so the press has to read the settings again
    // for the row to pass.
    run("optionVar -iv KPOption_mode " + std::to_string(c.baseMode));
    // The sample comes before the press because the pointer type is taken from the latest tablet
    // data. The last argument is that type: 1 for the pen, 3 for the eraser end.
    if (c.pointerType) run("viewEvent -move 5 5 -tablet 1 0 0 " + std::to_string(c.pointerType));
    auto [pressMode, dragMode] = strokeModes(c.modifiers);
    EXPECT_EQ(pressMode, c.expected);
    EXPECT_EQ(dragMode, c.expected);
    EXPECT_EQ(ctx.mode, c.baseMode) << "the release restores the configured mode";
    run("viewEvent -move 5 5 -tablet 1 0 0 1");  // the pen again
  }
}

// The test watches controlHeld, which follows the modifiers of each event. It is true after a
// press with both keys and must turn false when the drag arrives with shift alone, even inside the
// same stroke.
TEST_F(SculptContextTest, ShiftAloneNeverInvertsWhileShiftWithControlDoes) {
  readyOn({"ground"});
  MEvent press = at(kCentreX, kCentreY, MEvent::shiftKey | MEvent::controlKey);
  ASSERT_TRUE(tool->doPress(press));
  EXPECT_TRUE(ctx.controlHeld);
  MEvent shiftOnly = at(kCentreX + 3, kCentreY, MEvent::shiftKey);
  ASSERT_TRUE(tool->doDrag(shiftOnly));
  EXPECT_FALSE(ctx.controlHeld);
  tool->doRelease(shiftOnly);
}

// With pressure 0.5 the value becomes 0.8 * 0.5 = 0.4 and the mask scale 0.6 * 0.5 = 0.3, while
// the radius becomes 10 + 10 * 0.5 = 15 and the spacing 2 + 2 * 0.5 = 3. The scaling must not leak
// into the next stroke.
TEST_F(SculptContextTest, AStrokeScaledByPenPressureEndsWithTheSettingsAgain) {
  run("optionVar -fv KPOption_value 0.8 -fv KPOption_radius 10 -fv KPOption_spacing 2 "
      "-fv KPOption_maskScale 0.6 -iv KPOption_tabletPressureToValue 1 "
      "-iv KPOption_tabletPressureToRadius 1 -iv KPOption_tabletPressureToSpacing 1 "
      "-iv KPOption_tabletPressureToMask 1");
  readyOn({"ground"});
  run("viewEvent -move 5 5 -tablet 0.5 0 0 1");  // the pen, half pressed
  MEvent press = at(kCentreX, kCentreY);
  ASSERT_TRUE(tool->doPress(press));
  EXPECT_DOUBLE_EQ(ctx.value, 0.4) << "multiplied by the pressure";
  EXPECT_DOUBLE_EQ(ctx.radius, 15.0) << "the pressure's share added";
  EXPECT_DOUBLE_EQ(ctx.spacing, 3.0);
  EXPECT_DOUBLE_EQ(ctx.maskScale, 0.3);
  MEvent release = at(kCentreX, kCentreY);
  ASSERT_TRUE(tool->doRelease(release));
  // The comparison is exact because the release brings back the settings themselves.
  EXPECT_EQ(ctx.value, 0.8);
  EXPECT_EQ(ctx.radius, 10.0);
  EXPECT_EQ(ctx.spacing, 2.0);
  EXPECT_EQ(ctx.maskScale, 0.6);
}

TEST_F(SculptContextTest, SelectionAddsMeshesButNotLinkedChildrenStencilsOrOtherShapes) {
  plane("a");
  plane("b", 40.0);
  plane("stencilCard", 80.0);
  run("optionVar -sv KPOption_stencilPolyNode stencilCard");
  // setSelection needs the stencil's node name in the tool, and no toolOnSetup has run here to
  // read it.
  tool->getSettings();
  run("select a stencilCard b");
  EXPECT_TRUE(tool->setSelection());
  EXPECT_EQ(KPSculptData::Meshes.meshes.size(), 2u);
  EXPECT_EQ(KPSculptData::Meshes.count(shapeOf("stencilCard")), 0);
  EXPECT_EQ(run("size(`ls -sl`)").asInt(), 0) << "the selection ends empty";

  MDagPath child = plane("child", 120.0);
  // The link is marked by this attribute on the shape. It makes setSculptMesh refuse the mesh with
  // one warning and leave the cache unchanged.
  run("addAttr -ln isRorArededChild -at bool childShape; setAttr childShape.isRorArededChild 1");
  ScopedMessageCapture capture;
  EXPECT_FALSE(tool->setSculptMesh(child));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].kind, MessageKind::Warning);
  EXPECT_EQ(capture.messages()[0].text,
            "Kelpra: cannot sculpt a RorAred Child Mesh; remove the link first.");
  EXPECT_EQ(KPSculptData::Meshes.count(child), 0);

  run("createNode transform -n marker; createNode locator -p marker");
  MDagPath marker = shapeOf("marker");
  // shapeOf went down to the locator shape, so one step up gives the transform. It is refused
  // because no mesh lies below it.
  marker.pop();
  EXPECT_FALSE(tool->setSculptMesh(marker));
  EXPECT_EQ(KPSculptData::Meshes.meshes.size(), 2u);
}

// An envelope whose option variable exists replaces both the text in the context and the entries
// of the ramp. One without a variable keeps both, which the radius envelope shows.
TEST_F(SculptContextTest, EnvelopesLoadFromTheSettingsThatExist) {
  EXPECT_FALSE(tool->setupEnvelopes()) << "no manipulator yet";
  ASSERT_TRUE(tool->setupManipulator());
  KelpraManipNode& manip = *KPMeshOps::manipPtr;
  // Entries are groups of value, position and interpolation, so this is 0.3 at position 0 and 0.7
  // at position 1.
  manip.setRampAttrEntries("0.3,0,1,0.7,1,1", manip.radiusEnvelopeAttr);
  ctx.radiusEnvelope = "kept";
  run("optionVar -sv KPOption_valueEnvelope \"0.5,0,1\" -sv KPOption_fallOffRamp \"1,0,1,0,1,1\"");
  ASSERT_TRUE(tool->setupEnvelopes());
  EXPECT_EQ(ctx.valueEnvelope, "0.5,0,1");
  EXPECT_EQ(ctx.fallOffRamp, "1,0,1,0,1,1");
  EXPECT_EQ(ctx.radiusEnvelope, "kept");
  EXPECT_EQ(manip.valueEnvelopeAttr.getNumEntries(), 1u);
  EXPECT_EQ(manip.fallOffRampAttr.getNumEntries(), 2u);
  EXPECT_EQ(manip.radiusEnvelopeAttr.getNumEntries(), 2u) << "its variable is missing";
  float at = 0.0f;
  // The count of two alone could fit other entries; the value 0.7 at the end proves these are the
  // ones set above.
  manip.radiusEnvelopeAttr.getValueAtPosition(1.0f, at);
  EXPECT_FLOAT_EQ(at, 0.7f);
}

// With an empty cache tool off leaves the manipulator pointer alone. With a cached mesh it clears
// the pointer and the object and removes the manipulator from the context's list.
TEST_F(SculptContextTest, ToolOffKeepsTheManipulatorOnlyWhenNoMeshIsCached) {
  MEvent none;
  tool->toolOnSetup(none);
  EXPECT_FALSE(ctx.contextReady);
  KelpraManipNode* manip = makeManip();
  KPMeshOps::manipPtr = manip;
  tool->toolOffCleanup();
  EXPECT_EQ(KPMeshOps::manipPtr, manip);

  readyOn({"ground"});
  ASSERT_NE(KPMeshOps::manipPtr, nullptr);
  EXPECT_EQ(tool->hostState().manipulators.size(), 1u);
  tool->toolOffCleanup();
  EXPECT_EQ(KPMeshOps::manipPtr, nullptr);
  EXPECT_TRUE(KPMeshOps::manipObj.isNull());
  EXPECT_TRUE(tool->hostState().manipulators.empty());
  EXPECT_FALSE(ctx.contextReady);
}

}  // namespace
