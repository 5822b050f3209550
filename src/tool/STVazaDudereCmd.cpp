// STVazaDudereCmd: the context command's flags.
#include "tool/STVazaDudereCmd.h"

#include <maya/M3dView.h>
#include <maya/MArgParser.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MSyntax.h>

#include "data/KPSculptData.h"
#include "net/VTProgramInfo.h"
#include "tool/STVazaDudere.h"

namespace {

// Carries out the create, edit and query forms of the command behind the sculpt context. makeObj
// remembers the context it made, and doEditFlags needs it: it renews the manipulator and settings,
// then handles the flags in a fixed order of stencil, meshes, mask, cache and links. The mask,
// cache and link steps work on the mesh stack shared with the tool, while adding meshes goes
// through the context. Apart from the missing-context error, an edit reports only what the link
// flags return.
STPSCtxData& ctx() { return KPSculptData::Context; }
STPSMeshStack& meshes() { return KPSculptData::Meshes; }

struct FlagRow {
  const char* shortName;
  const char* longName;
  // Flags without arguments keep both types at kNoArg, so one addFlag call serves every row.
  MSyntax::MArgType first = MSyntax::kNoArg;
  MSyntax::MArgType second = MSyntax::kNoArg;
};

const FlagRow kFlags[] = {
    {"-m", "-mask"},
    {"-cl", "-clear"},
    {"-inv", "-invert"},
    {"-sg", "-sculptGeometry"},
    {"-cu", "-checkUpdate"},
    {"-st", "-stencil"},
    {"-upd", "-update"},
    {"-set", "-setup"},
    {"-as", "-addSelected"},
    {"-a", "-add", MSyntax::kString},
    {"-rnc", "-renameCache", MSyntax::kString, MSyntax::kString},
    {"-rmc", "-removeCache", MSyntax::kString},
    {"-rfc", "-refreshCache"},
    {"-rma", "-removeAllCache"},
    {"-ls", "-linkSurface", MSyntax::kString, MSyntax::kString},
    {"-uls", "-unlinkSurface", MSyntax::kString, MSyntax::kString},
};

constexpr const char* kSculptGeometryText =
    "Retrieve sculpt geo in global string array $gKPSculptMeshes[]{ ... }";

// Nothing left to draw from the cache once it is empty.
void markCacheEmpty() {
  ctx().meshesAvailable = false;
  ctx().drawFeedback = false;
  ctx().selectionDrawable = false;
}

// Reads both arguments of a two-argument flag; the parser's status when either is missing.
MStatus readPair(const MArgParser& args, const char* flag, MString& first, MString& second) {
  MStatus status;
  first = args.flagArgumentString(flag, 0, &status);
  if (!status) return status;
  second = args.flagArgumentString(flag, 1, &status);
  return status;
}

}  // namespace

void* STVazaDudereCmd::creator() { return new STVazaDudereCmd; }

MPxContext* STVazaDudereCmd::makeObj() {
  context = new STVazaDudere;
  return context;
}

MStatus STVazaDudereCmd::appendSyntax() {
  MSyntax& s = syntax();
  for (const FlagRow& f : kFlags) s.addFlag(f.shortName, f.longName, f.first, f.second);
  return MS::kSuccess;
}

MStatus STVazaDudereCmd::doEditFlags() {
  if (!context) {
    MGlobal::displayError("VazaDudere Context must be initialized first.");
    return MS::kFailure;
  }
  // Every edit replaces the manipulator and re-reads the settings.
  context->setupManipulator();
  context->getSettings();
  context->setupEnvelopes();

  editStencil();
  // One argument status runs through the add, rename and remove flags: an unreadable argument
  // of one makes the later ones skip.
  MStatus argStatus;
  editMeshes(argStatus);
  editMask();
  editCache(argStatus);
  return editLinks();
}

void STVazaDudereCmd::editStencil() {
  const MArgParser args = parser();
  if (!args.isFlagSet("-stencil")) return;
  // The settings were read above; the results are not reported.
  STStencil& stencil = KPSculptData::Stencil;
  // This and -setup act only beside -stencil. When both are given, the picture is refreshed before
  // the stencil is set up.
  if (args.isFlagSet("-update") && stencil.stencilImageFile.length() > 0) stencil.refreshImage();
  if (args.isFlagSet("-setup") && stencil.stencilImageFile.length() > 0 &&
      stencil.stencilPolyNode.length() > 0)
    stencil.setup();
}

void STVazaDudereCmd::editMeshes(MStatus& argStatus) {
  const MArgParser args = parser();
  // Runs before -add, and setup goes on with the cached meshes even when the selection is empty.
  if (args.isFlagSet("-addSelected")) context->setup(true);
  if (!args.isFlagSet("-add")) return;
  const MString name = args.flagArgumentString("-add", 0, &argStatus);
  if (!argStatus) return;
  MSelectionList list;
  MDagPath path;
  // An unknown name ends this step quietly; argStatus stays good, so the rename and remove flags
  // still run.
  if (!list.add(name) || !list.getDagPath(0, path)) return;
  // setSculptMesh only caches the mesh; setup then updates the stack and can mark the tool ready.
  if (context->setSculptMesh(path)) context->setup(false);
}

void STVazaDudereCmd::editMask() {
  const MArgParser args = parser();
  if (!args.isFlagSet("-mask") || meshes().meshes.empty()) return;
  STPSMeshData* current = meshes().getCurrentPtr();
  if (!current) return;
  // With both flags the mask is cleared first and the cleared mask is then inverted. Neither does
  // anything without -mask.
  if (args.isFlagSet("-clear")) current->clearMask();
  if (args.isFlagSet("-invert")) current->invertMask();
}

void STVazaDudereCmd::editCache(MStatus& argStatus) {
  const MArgParser args = parser();
  // Skipped when the -add argument could not be read; a failure here in turn stops -removeCache.
  if (argStatus && args.isFlagSet("-renameCache")) {
    MString oldName, newName;
    argStatus = readPair(args, "-renameCache", oldName, newName);
    if (argStatus && !meshes().meshes.empty()) meshes().rename(oldName, newName);
  }
  if (argStatus && args.isFlagSet("-removeCache")) {
    const MString name = args.flagArgumentString("-removeCache", 0, &argStatus);
    if (argStatus) {
      meshes().remove(name);
      // Once the last mesh is gone, doDragCommon sees meshesAvailable down and makes no dab.
      if (meshes().meshes.empty()) markCacheEmpty();
    }
  }
  // Takes no argument, so an earlier argument failure does not hold it back.
  if (args.isFlagSet("-removeAllCache")) {
    meshes().clear();
    markCacheEmpty();
  }
  // Comes after the removals, so the redraw works from what is left in the cache.
  if (args.isFlagSet("-refreshCache")) {
    meshes().updateMeshStack();
    M3dView::active3dView().refresh(false, true);
  }
}

// The link operations' own results are not reported; only unreadable arguments fail.
MStatus STVazaDudereCmd::editLinks() {
  const MArgParser args = parser();
  MString first, second;
  // Linking precedes unlinking, so giving both flags the same pair asks for the link and then for
  // its removal. An unreadable -linkSurface argument returns before -unlinkSurface is looked at.
  if (args.isFlagSet("-linkSurface")) {
    const MStatus read = readPair(args, "-linkSurface", first, second);
    if (!read) return read;
    meshes().createNewSurfaceLink(first, second);
  }
  if (args.isFlagSet("-unlinkSurface")) {
    const MStatus read = readPair(args, "-unlinkSurface", first, second);
    if (!read) return read;
    meshes().removeSurfaceLink(first, second);
  }
  return MS::kSuccess;
}

MStatus STVazaDudereCmd::doQueryFlags() {
  const MArgParser args = parser();
  if (args.isFlagSet("-linkSurface")) {
    MString first, second;
    const MStatus read = readPair(args, "-linkSurface", first, second);
    if (!read) return read;
    setResult(meshes().surfaceLinkExists(first, second));
  }
  if (args.isFlagSet("-checkUpdate")) setResult(VTProgramInfo::checkLatestVersion());
  if (args.isFlagSet("-sculptGeometry")) {
    // The result is only a fixed text that points to a global array, so the list is refreshed
    // before a script goes to read it.
    meshes().refreshGlobalSculptList();
    setResult(kSculptGeometryText);
  }
  return MS::kSuccess;
}
