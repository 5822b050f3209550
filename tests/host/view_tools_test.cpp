// Tool contexts made through a plug-in's context command, and the pointer input they receive:
// the test plug-in "view_recorder" logs every call its context and manipulator get.
#include <gtest/gtest.h>

#include <maya/M3dView.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/RendererState.h"
#include "scene/Node.h"
#include "scene/NodeTypes.h"
#include "view/Manipulators.h"
#include "view/PointerDispatch.h"
#include "view/StrokePath.h"
#include "view/Tools.h"
#include "view/ViewState.h"
#include "view/Viewport.h"
#include "view_fixture.h"

namespace {

using host::view::StrokePoint;

const std::string kRecorder = std::string(KELPRA_TEST_PLUGIN_DIR) + "/view_recorder.so";

class ViewTools : public view_test::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    run("loadPlugin \"" + kRecorder + "\"");
  }

  std::vector<std::string> log() { return run("recorderCtx -q -log").asStringArray(); }
  void clearLog() { run("recorderCtx -e -clear"); }

  size_t manipulatorNodes() { return scene().countNodesOfType("recorderManip"); }
  host::view::ViewState& view() { return host::view::ViewState::of(app()); }
};

TEST_F(ViewTools, ContextsAreMadeByNameOrWithANumberedName) {
  EXPECT_EQ(run("recorderCtx rec").asString(), "rec");
  EXPECT_EQ(run("recorderCtx").asString(), "recorderCtx1");
  EXPECT_EQ(run("recorderCtx").asString(), "recorderCtx2");
  EXPECT_NE(fails("recorderCtx rec").find("already exists"), std::string::npos);
  EXPECT_NE(fails("recorderCtx -q -log nosuch").find("no context named"), std::string::npos);
  EXPECT_NE(fails("recorderCtx \"bad name;\"").find("not a valid context name"), std::string::npos);
  EXPECT_NE(fails("recorderCtx -e -nosuchflag rec").find("nosuchflag"), std::string::npos);
  EXPECT_NE(fails("setToolTo nosuch").find("no tool context"), std::string::npos);
}

// Edits and queries of a context run on the command object that made it; without a name they
// go to the active tool when this command made it, otherwise to an object with no context.
TEST_F(ViewTools, EditAndQueryReachTheCommandObjectOfTheirContext) {
  run("recorderCtx rec");
  EXPECT_EQ(run("recorderCtx -q -hasContext rec").asInt(), 1);
  EXPECT_EQ(run("recorderCtx -q -hasContext").asInt(), 0);  // the select tool is active
  run("setToolTo rec");
  EXPECT_EQ(run("recorderCtx -q -hasContext").asInt(), 1);
  clearLog();
  run("recorderCtx -e -note first rec");
  // Flags given at creation are applied as an edit of the new context.
  EXPECT_EQ(run("recorderCtx -note second made").asString(), "made");
  EXPECT_EQ(log(),
            (std::vector<std::string>{"note first with context", "note second with context"}));
  EXPECT_FALSE(fails("recorderCtx -e rec -note").empty());  // the flag's argument is missing
}

TEST_F(ViewTools, SetToolToSwitchesTheToolOffAndTheNewOneOn) {
  EXPECT_EQ(run("currentCtx").asString(), host::view::kSelectToolName);
  run("recorderCtx rec; setToolTo rec");
  EXPECT_EQ(run("currentCtx").asString(), "rec");
  EXPECT_EQ(log(), (std::vector<std::string>{"setup"}));
  EXPECT_EQ(manipulatorNodes(), 1u);
  EXPECT_EQ(view().activeManipulators().size(), 1u);

  run("setToolTo selectSuperContext");
  EXPECT_EQ(log(), (std::vector<std::string>{"setup", "cleanup"}));
  EXPECT_EQ(manipulatorNodes(), 0u);
  EXPECT_EQ(run("currentCtx").asString(), "selectSuperContext");
}

TEST_F(ViewTools, StrokeOverTenPixelsGivesOnePressTheDragsAndOneRelease) {
  run("recorderCtx rec; setToolTo rec");
  clearLog();
  EXPECT_EQ(run("viewStroke -shift 3 7 13 7").asInt(), 12);
  std::vector<std::string> expected = {"press 3 7 shift"};
  for (int x = 4; x <= 13; ++x) expected.push_back("drag " + std::to_string(x) + " 7 shift");
  expected.push_back("release 13 7 shift");
  expected.push_back("timed");
  EXPECT_EQ(log(), expected);

  // The stroke's tool command is one undo step.
  clearLog();
  run("undo");
  run("redo");
  EXPECT_EQ(log(), (std::vector<std::string>{"undo stroke", "redo stroke"}));
}

TEST_F(ViewTools, SingleEventsCarryTheirPositionAndModifiers) {
  run("recorderCtx rec; setToolTo rec");
  clearLog();
  EXPECT_EQ(run("viewEvent -press 5 6").asInt(), 1);
  run("viewEvent -hold 5 6 -ctrl");
  run("viewEvent -drag 7 8 -shift -ctrl");
  run("viewEvent -release 7 8");
  EXPECT_EQ(log(), (std::vector<std::string>{"press 5 6 none", "hold 5 6 ctrl",
                                             "drag 7 8 shift ctrl", "release 7 8 none", "timed"}));
  const std::vector<std::string> bad = {"viewEvent 1 2",
                                        "viewEvent -press -drag 1 2",
                                        "viewEvent -press 1",
                                        "viewEvent -press 40000 2",
                                        "viewEvent -press 1 2 -tablet 1.5 0 0 1",
                                        "viewEvent -press 1 2 -tablet 0.5 0 0 9"};
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    fails(text);
  }
  EXPECT_EQ(log().size(), 5u);  // refused events reach nobody
}

TEST_F(ViewTools, HoverMovesReachTheManipulatorWithTheirRay) {
  run("viewCamera -position 1 2 30 -aim 0 0 0 -fov 50");
  run("recorderCtx rec; setToolTo rec");
  clearLog();
  auto viewport = host::view::activeViewport();
  viewport->resetRefreshCounts();
  run("viewEvent -move 100 200");

  MPoint source;
  MVector dir;
  M3dView::active3dView().viewToWorld(100, 200, source, dir);
  char expected[200];
  std::snprintf(expected, sizeof expected, "move 100 200 %.9g %.9g %.9g %.9g %.9g %.9g", source.x,
                source.y, source.z, dir.x, dir.y, dir.z);
  EXPECT_EQ(log(), (std::vector<std::string>{expected}));
  EXPECT_EQ(viewport->refreshCounts().requests, 1u);  // the manipulator asked for a redraw

  // Without the tool active, moves reach nobody.
  run("setToolTo selectSuperContext");
  clearLog();
  run("viewEvent -move 1 1");
  EXPECT_TRUE(log().empty());
}

TEST_F(ViewTools, TabletReadingsReachTheListenerBeforeTheTool) {
  run("recorderCtx rec; setToolTo rec");
  clearLog();
  std::vector<std::string> seen;
  view().pointer().setTabletListener(
      [&](const host::view::PointerInput& input, const host::view::TabletSample& s) {
        seen.push_back(std::to_string(input.x) + " " + std::to_string(s.pressure) + " " +
                       std::to_string(s.xTilt) + " " + std::to_string(s.yTilt) + " " +
                       std::to_string(s.pointerType) + " log " + std::to_string(log().size()));
      });
  run("viewEvent -press 9 9 -tablet 0.25 -10 20 3");
  view().pointer().setTabletListener(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"9 0.250000 -10 20 3 log 0"}));
  ASSERT_TRUE(view().pointer().lastTablet().has_value());
  EXPECT_EQ(view().pointer().lastTablet()->pointerType, 3);
  EXPECT_EQ(log(), (std::vector<std::string>{"press 9 9 none"}));
}

TEST_F(ViewTools, UnloadingThePlugInRemovesItsContextsAndRestoresTheSelectTool) {
  run("recorderCtx rec; recorderCtx other; setToolTo rec");
  // The active tool's manipulator is a node of the plug-in: a plain unload is refused, as for
  // any node of its types, and everything stays as it was.
  fails("unloadPlugin view_recorder");
  EXPECT_EQ(run("currentCtx").asString(), "rec");

  run("unloadPlugin -force view_recorder");
  EXPECT_EQ(run("currentCtx").asString(), "selectSuperContext");
  EXPECT_FALSE(view().tools().contains("rec"));
  EXPECT_FALSE(view().tools().contains("other"));
  fails("recorderCtx");
  // A stroke now goes to the select tool and finds nothing to do.
  run("viewStroke 0 0 3 3");

  // Loading again works from scratch; with another tool active a plain unload works.
  run("loadPlugin \"" + kRecorder + "\"");
  EXPECT_EQ(run("recorderCtx").asString(), "recorderCtx1");
  run("setToolTo recorderCtx1; setToolTo selectSuperContext; unloadPlugin view_recorder");
  EXPECT_FALSE(view().tools().contains("recorderCtx1"));
}

// Each application has a view, tools, pointer state, node types and renderer state of its own:
// what one does is not seen by another alive at the same time.
TEST(ViewState, TwoApplicationsShareNoViewToolPointerNodeTypeOrRendererState) {
  host::Application::Options options;
  options.persistPrefs = false;
  auto run = [](host::Application& app, const std::string& text) {
    host::mel::ExecuteOptions quiet;
    quiet.reportErrors = false;
    host::mel::ExecuteResult result = app.execute(text, quiet);
    EXPECT_TRUE(result.ok) << text << "\n" << result.error;
    return result.value;
  };
  host::Application first(options);
  run(first, "loadPlugin \"" + kRecorder +
                 "\"; recorderCtx rec; setToolTo rec; viewSize 10 20;"
                 "viewEvent -move 3 4 -tablet 0.5 0 0 3");
  host::render::setReportedDrawApi(MHWRender::kDirectX11);

  host::Application second(options);
  host::view::ViewState& secondView = host::view::ViewState::of(second);
  EXPECT_EQ(M3dView::active3dView().portWidth(), 640);
  EXPECT_EQ(run(second, "currentCtx").asString(), "selectSuperContext");
  EXPECT_FALSE(secondView.tools().contains("rec"));
  EXPECT_FALSE(secondView.pointer().lastTablet().has_value());
  EXPECT_EQ(host::nodeTypes().find("recorderManip"), nullptr);
  EXPECT_TRUE(MHWRender::MRenderer::theRenderer()->drawAPIIsOpenGL());
  run(second, "viewSize 30 40; viewEvent -move 7 8 -tablet 1 0 0 1");

  host::view::ViewState& firstView = host::view::ViewState::of(first);
  ASSERT_NE(&firstView, &secondView);
  EXPECT_EQ(firstView.activeViewport()->width(), 10);
  EXPECT_EQ(firstView.tools().currentName(), "rec");
  EXPECT_EQ(firstView.pointer().lastPosition().x, 3);
  EXPECT_EQ(firstView.pointer().lastPosition().y, 4);
  ASSERT_TRUE(firstView.pointer().lastTablet().has_value());
  EXPECT_EQ(firstView.pointer().lastTablet()->pointerType, 3);
  EXPECT_NE(first.nodeTypes().find("recorderManip"), nullptr);
  EXPECT_EQ(first.part<host::render::RendererState>()->drawApi, MHWRender::kDirectX11);
}

// The positions of a batch stroke after its first point.
TEST(ViewStrokePath, SegmentsAreWalkedInBoundedSteps) {
  struct Case {
    const char* name;
    std::vector<StrokePoint> corners;
    double step;
    std::vector<StrokePoint> expected;
  };
  const std::vector<Case> cases = {
      {"ten pixels",
       {{0, 0}, {10, 0}},
       1,
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
      {"uneven split", {{0, 0}, {7, 0}}, 3, {{2, 0}, {5, 0}, {7, 0}}},
      {"step longer than the segment", {{0, 0}, {-4, 3}}, 20, {{-4, 3}}},
      {"two segments", {{0, 0}, {2, 0}, {2, -2}}, 1, {{1, 0}, {2, 0}, {2, -1}, {2, -2}}},
      {"diagonal keeps whole pixels, no repeats", {{0, 0}, {2, 2}}, 1, {{1, 1}, {2, 2}}},
      {"no movement", {{5, 5}, {5, 5}}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<StrokePoint> positions;
    EXPECT_TRUE(host::view::strokePath(c.corners, c.step, positions));
    EXPECT_EQ(positions, c.expected);
  }
  std::vector<StrokePoint> positions;
  EXPECT_FALSE(host::view::strokePath({{0, 0}, {1, 0}}, 0, positions));
  EXPECT_FALSE(host::view::strokePath({{0, 0}, {1, 0}}, -1, positions));
  EXPECT_FALSE(host::view::strokePath({{-32000, 0}, {32000, 0}}, 0.01, positions));
  EXPECT_TRUE(positions.empty());
}

}  // namespace
