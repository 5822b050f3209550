// STVazaDudereToolCmd: the undo step of a sculpt stroke.
#include "tool/STVazaDudereToolCmd.h"

#include "data/KPSculptData.h"

STVazaDudereToolCmd::STVazaDudereToolCmd() { setCommandString("KelpraToolCmd"); }

void* STVazaDudereToolCmd::creator() { return new STVazaDudereToolCmd; }

MStatus STVazaDudereToolCmd::doIt(const MArgList&) { return MS::kSuccess; }

MStatus STVazaDudereToolCmd::redoIt() {
  const STPSCtxData& ctx = KPSculptData::Context;
  // The stroke being committed is on the meshes already.
  if (ctx.strokeActive || ctx.committingStroke) return MS::kSuccess;
  return KPSculptData::Meshes.applyNextMeshStackHistory();
}

MStatus STVazaDudereToolCmd::undoIt() {
  if (KPSculptData::Context.strokeActive) return MS::kSuccess;
  return KPSculptData::Meshes.applyPrevMeshStackHistory();
}

MStatus STVazaDudereToolCmd::finalize() {
  MArgList command;
  command.addArg(commandString());
  return doFinalize(command);
}
