// STVazaDudereCmd: the "KelpraContext" context command. It makes the sculpt context and, in edit
// and query mode, lets the interface scripts add, rename, refresh and remove cached meshes,
// clear or invert the mask, set the stencil up, link surfaces and ask for the latest version.
#pragma once

#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MStatus.h>

#include "stroke/KPMeshOps.h"

class STVazaDudere;

class STVazaDudereCmd : public MPxContextCommand {
 public:
  STVazaDudereCmd() = default;
  ~STVazaDudereCmd() override = default;

  // The edit flags, in a fixed order whatever their order on the command line. Fails before
  // the context exists, and with the parser's status for an unreadable link argument (the
  // flags before it stay done).
  MStatus doEditFlags() override;
  // The query flags; the last one handled sets the result.
  MStatus doQueryFlags() override;
  // A new sculpt context, kept in `context`; the host owns it.
  MPxContext* makeObj() override;
  MStatus appendSyntax() override;

  static void* creator();

  STVazaDudere* context = nullptr;

  // The one stroke engine.
  static KPMeshOps gMeshOps;

 private:
  // "-stencil" with "-update" reloads the stencil picture, with "-setup" sets the stencil up.
  void editStencil();
  void editMeshes(MStatus& argStatus);
  void editMask();
  void editCache(MStatus& argStatus);
  MStatus editLinks();
};
