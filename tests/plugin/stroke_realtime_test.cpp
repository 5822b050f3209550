// The realtime update during a stroke: after every dab and grab step the host mesh holds what a
// write of all the record's positions would give it, although only the moved vertices are
// written; a step made without realtime update is caught up by the next one that has it.
#include <gtest/gtest.h>

#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>

#include <maya/MEvent.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "sculpt_tool_fixture.h"
#include "stroke/STDab.h"
#include "tool/STVazaDudere.h"
#include "tool/STVazaDudereToolCmd.h"
#include "view/ContextState.h"

namespace {

using kelpra_test::SculptToolFixture;

class StrokeRealtimeTest : public SculptToolFixture {
 protected:
  std::unique_ptr<STVazaDudere> tool = std::make_unique<STVazaDudere>();
  STPSCtxData& ctx = KPSculptData::Context;
  MDagPath shape;

  void SetUp() override {
    SculptToolFixture::SetUp();
    // 41 x 41 vertices over 10 x 10 units, slightly lumpy so that every mode moves something.
    run("polyPlane -w 10 -h 10 -sx 40 -sy 40 -n ground; select -cl");
    shape = shapeOf("ground");
    MFnMesh mesh(shape);
    MPointArray points;
    mesh.getPoints(points);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> bump(-0.05, 0.05);
    for (unsigned v = 0; v < points.length(); ++v) points[v].y += bump(rng);
    ASSERT_TRUE(mesh.setPoints(points));
    KPSculptData::Meshes.add(shape);
    run("optionVar -sv KPOption_fallOffRamp \"1,0,1,0,1,1\" -fv KPOption_bulgeScale 0.5 "
        "-fv KPOption_flatScale 1");
    tool->hostState().makeToolCommand = [] { return new STVazaDudereToolCmd; };
    MEvent none;
    tool->toolOnSetup(none);
    ASSERT_TRUE(ctx.contextReady);
  }

  void TearDown() override {
    tool.reset();
    SculptToolFixture::TearDown();
  }

  void settings(int mode, bool symmetry, int vectorType) {
    run("optionVar -fv KPOption_value 0.6 -fv KPOption_radius 1.5 -fv KPOption_spacing 0.05 "
        "-iv KPOption_realtimeUpdate 1 -iv KPOption_mode " +
        std::to_string(mode) + " -iv KPOption_vectorType " + std::to_string(vectorType) +
        " -iv KPOption_reflectAxisX " + (symmetry ? "1" : "0"));
  }

  static MEvent at(short x, short y, bool control = false, bool shift = false) {
    const unsigned modifiers =
        (control ? unsigned(MEvent::controlKey) : 0u) | (shift ? unsigned(MEvent::shiftKey) : 0u);
    return MEvent(x, y, modifiers, MEvent::kLeftMouse);
  }

  // The host's positions equal, bit for bit, what writing every record position gives;
  // returns whether the host differs from `start`.
  bool expectHostAsWholeWrite(const char* when, int step, const MPointArray& start) {
    MFnMesh mesh(shape);
    MPointArray held, whole;
    mesh.getPoints(held);
    EXPECT_TRUE(mesh.setPoints(recordOf(shape).points.array()));
    mesh.getPoints(whole);
    EXPECT_EQ(held.length(), whole.length());
    for (unsigned v = 0; v < held.length() && v < whole.length(); ++v)
      if (std::memcmp(&held[v], &whole[v], sizeof(MPoint)) != 0) {
        ADD_FAILURE() << when << ", step " << step << ": vertex " << v << " held " << held[v]
                      << ", a whole write gives " << whole[v];
        return false;
      }
    for (unsigned v = 0; v < held.length(); ++v)
      if (held[v] != start[v]) return true;
    return false;
  }
};

TEST_F(StrokeRealtimeTest, EveryDabLeavesTheHostAsAWholeWriteWould) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> step(-9, 9);
  const int modes[] = {kModePush,  kModeSmooth,    kModeBulge, kModeFlatten,
                       kModePinch, kModeMaskPaint, kModeSmear, kModeNone};
  int round = 0;
  for (const int mode : modes)
    for (const bool symmetry : {false, true}) {
      ++round;
      settings(mode, symmetry, 1 + round % 7);
      MPointArray start;
      MFnMesh(shape).getPoints(start);
      const std::string when = "mode " + std::to_string(mode) + (symmetry ? " mirrored" : "");
      short x = short(300 + step(rng)), y = short(230 + step(rng));
      MEvent press = at(x, y);
      ASSERT_TRUE(tool->doPress(press)) << when;
      bool shown = expectHostAsWholeWrite(when.c_str(), 0, start);
      for (int i = 1; i <= 25; ++i) {
        x = short(x + 2 + step(rng) / 3), y = short(y + step(rng) / 2);
        // A few steps without realtime update: the next step with it that moves a vertex
        // must catch them up. A step that moves nothing writes nothing.
        ctx.realtimeUpdate = i % 9 != 4;
        const uint64_t moves = recordOf(shape).moveCount();
        MEvent e = at(x, y);
        ASSERT_TRUE(tool->doDrag(e));
        if (ctx.realtimeUpdate && recordOf(shape).moveCount() != moves)
          shown |= expectHostAsWholeWrite(when.c_str(), i, start);
      }
      MEvent release = at(x, y);
      ASSERT_TRUE(tool->doRelease(release));
      if (mode != kModeMaskPaint && mode != kModeNone) {
        EXPECT_TRUE(shown) << when << ": the stroke reached the host while it went on";
      }
    }
}

TEST_F(StrokeRealtimeTest, EveryGrabStepLeavesTheHostAsAWholeWriteWould) {
  struct Case {
    const char* name;
    bool control, shift, symmetry;
  };
  const Case cases[] = {{"carry", false, false, false},
                        {"mirrored carry", false, false, true},
                        {"rotate", true, false, true},
                        {"scale", true, true, false}};
  for (const Case& c : cases) {
    settings(kModeGrab, c.symmetry, 1);
    MPointArray start;
    MFnMesh(shape).getPoints(start);
    MEvent press = at(290, 240, c.control, c.shift);
    ASSERT_TRUE(tool->doPress(press)) << c.name;
    bool shown = expectHostAsWholeWrite(c.name, 0, start);
    // Along an arc around the press, so that rotations turn.
    short x = 290, y = 240;
    for (int i = 1; i <= 12; ++i) {
      ctx.realtimeUpdate = i != 5;
      x = short(290 + std::lround(30.0 * std::sin(0.25 * i)));
      y = short(240 + std::lround(30.0 * (1.0 - std::cos(0.25 * i))));
      MEvent e = at(x, y, c.control, c.shift);
      ASSERT_TRUE(tool->doDrag(e));
      if (ctx.realtimeUpdate) shown |= expectHostAsWholeWrite(c.name, i, start);
    }
    MEvent release = at(x, y, c.control, c.shift);
    ASSERT_TRUE(tool->doRelease(release));
    EXPECT_TRUE(shown) << c.name << ": the grab reached the host while it went on";
  }
}

}  // namespace
