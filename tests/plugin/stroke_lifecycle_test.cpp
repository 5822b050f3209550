// A stroke's opening and closing by the stroke engine, and the tool command that makes it one
// undo step: what a press resets and snapshots, what a release restores and writes back, and
// when undo and redo are ignored.
#include <gtest/gtest.h>

#include <maya/MPoint.h>

#include "sculpt_tool_fixture.h"
#include "tool/STVazaDudereToolCmd.h"

namespace {

using kelpra_test::SculptToolFixture;

// Gives the tests below one engine object, direct access to the settings record, and helpers to
// press, dirty the state and run a whole stroke.
class StrokeLifecycleTest : public SculptToolFixture {
 protected:
  KPMeshOps ops;
  // A reference, not a copy: what a test writes here is what the engine works with, and what the
  // engine resets can be read back at once.
  STPSCtxData& ctx = KPSculptData::Context;

  KPInputEvent at(short x, short y, bool control = false) {
    KPInputEvent e;
    e.position = STPos<short>(x, y);
    e.controlDown = control;
    return e;
  }

  // Leaves every per-stroke field a press resets in a state a press must change.
  void dirtyStrokeState() {
    // Flags go to true and the running amounts below to 4.0, so a reset to false or 0.0 shows as a
    // change. On a fresh context the checks would pass even if a press reset nothing.
    ctx.committingStroke = ctx.showSweep = ctx.showScaleSquare = true;
    ctx.sweepTracking = ctx.scaleTracking = ctx.grabSelectionDone = true;
    ctx.strokeAnchored = ctx.firstNormalStored = ctx.travelStarted = ctx.grabDistanceSet = true;
    ctx.radiusEnvelopeTravel = ctx.valueEnvelopeTravel = ctx.strokeTime = 4.0;
  }

  // One stroke as the context runs it: press, the vertex raised by `lift` as a dab would, release,
  // then the committing redo and the finalize that queue it.
  void stroke(const MDagPath& shape, double lift) {
    // Raised before the press. The release lowers it again, and undo and redo move meshes only
    // while it is down.
    ctx.strokeActive = true;
    KPInputEvent press = at(kCentreX, kCentreY);
    ASSERT_TRUE(ops.initProcess(press));
    STPSMeshData& record = recordOf(shape);
    // Starts from the vertex's present position, so strokes add up: two with a lift of 1.0 bring
    // it to 2.0.
    MPoint lifted = record.worldPoints[4];
    lifted.y += lift;
    // This changes the record alone; the host mesh receives the position when finalizeProcessMesh
    // closes the stroke.
    record.moveVertex(4, lifted);
    ops.finalizeProcessMesh();
    auto* command = static_cast<STVazaDudereToolCmd*>(STVazaDudereToolCmd::creator());
    // The flag marks this redo as the one that records a stroke the meshes already show, so it
    // must not step them forward. It is lowered right after, since a later redo from the queue
    // does have to move them.
    ctx.committingStroke = true;
    EXPECT_TRUE(command->redoIt());
    ctx.committingStroke = false;
    // Queues the command as one undo step, so the pointer is not deleted here.
    ASSERT_TRUE(command->finalize());
  }
};

TEST_F(StrokeLifecycleTest, PressOnEmptySpaceFailsAndChangesOnlyTheControlFlag) {
  MDagPath shape = cachedPlane("ground");
  const size_t snapshots = recordOf(shape).history.entries.size();
  dirtyStrokeState();
  // The point (2, 2) misses the plane, and control is held so that the one field a failed press
  // still writes has something to show.
  KPInputEvent press = at(2, 2, true);
  EXPECT_FALSE(ops.initProcess(press));
  EXPECT_TRUE(ctx.controlHeld);
  EXPECT_TRUE(ctx.strokeAnchored && ctx.committingStroke && ctx.grabDistanceSet);
  EXPECT_EQ(ctx.strokeTime, 4.0);
  EXPECT_EQ(recordOf(shape).history.entries.size(), snapshots);
}

TEST_F(StrokeLifecycleTest, PressResetsTheStrokeAndSnapshotsEveryCachedMeshOncePerPress) {
  MDagPath ground = cachedPlane("ground");
  MDagPath other = cachedPlane("other", 40.0, 0.0);  // cached, not under the pointer
  // The counts are taken as a baseline because caching a mesh may already have left entries in its
  // history.
  const size_t groundBefore = recordOf(ground).history.entries.size();
  const size_t otherBefore = recordOf(other).history.entries.size();

  // The second press shows that each one adds exactly one snapshot, also to the mesh that is not
  // under the pointer, and resets state that was dirtied again in between.
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    dirtyStrokeState();
    recordOf(ground).prevHitPoint = MPoint(1, 2, 3);
    KPInputEvent e = at(kCentreX, kCentreY);
    ASSERT_TRUE(ops.initProcess(e));
    EXPECT_FALSE(ctx.committingStroke || ctx.showSweep || ctx.showScaleSquare);
    EXPECT_FALSE(ctx.sweepTracking || ctx.scaleTracking || ctx.grabSelectionDone);
    EXPECT_FALSE(ctx.strokeAnchored || ctx.firstNormalStored || ctx.travelStarted);
    EXPECT_FALSE(ctx.grabDistanceSet);
    EXPECT_EQ(ctx.radiusEnvelopeTravel, 0.0);
    EXPECT_EQ(ctx.valueEnvelopeTravel, 0.0);
    EXPECT_EQ(ctx.strokeTime, 0.0);
    EXPECT_EQ(recordOf(ground).prevHitPoint, MPoint(0, 0, 0, 1));
    EXPECT_EQ(recordOf(ground).history.entries.size(), groundBefore + size_t(press));
    EXPECT_EQ(recordOf(other).history.entries.size(), otherBefore + size_t(press));
    // Closes the stroke before the loop presses again.
    ops.finalizeProcessMesh();
  }
}

TEST_F(StrokeLifecycleTest, ReleaseRestoresTheSettingsAndWritesTheStrokeToTheMesh) {
  MDagPath shape = cachedPlane("ground");
  KelpraManipNode* manip = makeManip();
  ASSERT_NE(manip, nullptr);
  KPMeshOps::manipPtr = manip;
  // The stored options are what the release restores from. The four numbers are exact in binary,
  // so they can be compared without a tolerance after being stored and read back.
  run("optionVar -fv KPOption_value 0.75 -fv KPOption_radius 3.5 -fv KPOption_spacing 2.5 "
      "-fv KPOption_maskScale 0.5 -iv KPOption_mode 5 -iv KPOption_vectorType 4");
  MString file, node;
  bool useStencil = false;
  ctx.getSettings(file, node, useStencil);

  ctx.strokeActive = true;
  KPInputEvent press = at(kCentreX, kCentreY, true);
  ASSERT_TRUE(ops.initProcess(press));
  // What a stroke under tablet pressure leaves in the working fields.
  ctx.value = 0.1, ctx.radius = 0.2, ctx.spacing = 0.3, ctx.maskScale = 0.4;
  // Every working field gets a value different from its stored option, so a field that the release
  // failed to restore would be noticed.
  ctx.mode = 1, ctx.vectorType = 0, ctx.shiftHeld = true;
  // Set to the opposite of what the release leaves: the sweep and square displays have to go off,
  // while the centre normal and the feedback have to come back on.
  ctx.showSweep = ctx.showScaleSquare = true, ctx.showCenterNormal = false;
  ctx.drawFeedback = false;
  manip->tabletActive = true;
  MPoint raised = recordOf(shape).worldPoints[4];
  raised.y = 2.0;
  // Until the release, the new height exists only in the record, so the last check below can pass
  // only if the release writes to the host mesh.
  recordOf(shape).moveVertex(4, raised);

  ops.finalizeProcessMesh();
  EXPECT_EQ(ctx.value, 0.75);
  EXPECT_EQ(ctx.radius, 3.5);
  EXPECT_EQ(ctx.spacing, 2.5);
  EXPECT_EQ(ctx.maskScale, 0.5);
  EXPECT_EQ(ctx.mode, 5);
  EXPECT_EQ(ctx.vectorType, 4);
  EXPECT_FALSE(ctx.controlHeld || ctx.shiftHeld || ctx.showSweep || ctx.showScaleSquare);
  EXPECT_TRUE(ctx.showCenterNormal && ctx.drawFeedback);
  EXPECT_FALSE(ctx.strokeActive);
  EXPECT_FALSE(manip->tabletActive);
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 2.0) << "the record's positions reach the host mesh";
}

TEST_F(StrokeLifecycleTest, ToolCommandUndoesAndRedoesStrokesButNotWhileOneIsDrawn) {
  MDagPath shape = cachedPlane("ground");
  stroke(shape, 1.0);
  stroke(shape, 1.0);
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 2.0) << "the committing redo leaves the meshes";

  // Each undo steps back one stroke, from 2.0 to 1.0 and then to 0.0, and the redos climb the same
  // steps.
  run("undo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 1.0);
  run("undo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 0.0);
  run("redo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 1.0);
  run("redo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 2.0);

  // With the pointer still down, the queue moves but no mesh does.
  ctx.strokeActive = true;
  run("undo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 2.0);
  // The ignored undo still moved the queue back one step, which is why there is something to redo,
  // and that redo is ignored as well.
  run("redo");
  EXPECT_DOUBLE_EQ(vertexY(shape, 4), 2.0);
}

TEST_F(StrokeLifecycleTest, ToolCommandReportsFailureOnlyForAnEmptyCache) {
  // Used directly, without a stroke or finalize, so the results depend only on whether any mesh is
  // cached.
  STVazaDudereToolCmd command;
  EXPECT_FALSE(command.undoIt());
  EXPECT_FALSE(command.redoIt());
  cachedPlane("ground");
  EXPECT_TRUE(command.undoIt()) << "nothing to step back to is not a failure of the cache";
  EXPECT_EQ(command.commandString(), "KelpraToolCmd");
}

}  // namespace
