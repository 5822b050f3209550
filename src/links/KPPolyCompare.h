// KPPolyCompare: the MEL command that matches the vertices of one mesh to the nearest vertices of
// another, in each mesh's object space. With the child first and the parent second, the
// whole-mesh match is the id table the KPRorAred deformer takes.
//   KPPolyCompare -mvi 3 child parent;   KPPolyCompare -mv child parent;
#pragma once

#include <maya/MArgList.h>
#include <maya/MPointArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class KPPolyCompare : public MPxCommand {
 public:
  KPPolyCompare() = default;
  ~KPPolyCompare() override = default;

  // -mvi N: the id of the vertex of the second mesh nearest to vertex N of the first (an int).
  // -mv: that id for every vertex of the first mesh, in id order (an int array).
  // Neither: no result. -mvi wins when both are given.
  MStatus doIt(const MArgList& args) override;
  bool hasSyntax() const override { return true; }
  bool isUndoable() const override { return false; }

  static void* creator();
  // Exactly two objects; -mvi/-matchingVertexIndex (unsigned), -mv/-matchingVertices; no
  // query or edit mode.
  static MSyntax cmdSyntax();

  // The id of the point of `candidates` nearest to `p` (Cartesian distance); ties go to the
  // lowest id, and no candidates give 0. One pass over all candidates: the reference that
  // KPVertexIndex answers exactly.
  static unsigned nearestVertex(const MPoint& p, const MPointArray& candidates);
};
