// STHeightMap: the MEL command that moves heights between pictures and grid meshes: import a
// picture onto a mesh, export a mesh to a picture, convert a picture, query a picture's header.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

class STHeightMap : public MPxCommand {
 public:
  STHeightMap() = default;
  ~STHeightMap() override = default;

  MStatus doIt(const MArgList& args) override;
  bool isUndoable() const override { return false; }

  static void* creator();
};
