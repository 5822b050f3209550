// KPPolyCompare: nearest-vertex matching between two meshes. A whole-mesh match searches a k-d
// tree of the second mesh; one vertex is matched by a single pass, which is cheaper than any index.
#include "links/KPPolyCompare.h"

#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>

#include <limits>
#include <vector>

#include "links/KPVertexIndex.h"

namespace {

constexpr const char* kIndexFlag = "-mvi";
constexpr const char* kAllFlag = "-mv";

MPoint cartesian(const MPoint& p) {
  if (p.w == 1.0) return p;
  return MPoint(p.x / p.w, p.y / p.w, p.z / p.w);
}

// The object-space positions of object `index` of `objects`; a transform is replaced by its shape.
MStatus meshPoints(const MSelectionList& objects, unsigned index, MPointArray& points) {
  MDagPath path;
  MStatus status = objects.getDagPath(index, path);
  if (!status) return status;
  unsigned shapes = 0;
  if (path.numberOfShapesDirectlyBelow(shapes) && shapes > 0) path.extendToShape();
  MFnMesh mesh(path, &status);
  if (!status) return status;  // the host's status says which object is not a mesh
  return mesh.getPoints(points, MSpace::kObject);
}

}  // namespace

void* KPPolyCompare::creator() { return new KPPolyCompare; }

MSyntax KPPolyCompare::cmdSyntax() {
  MSyntax syntax;
  syntax.setObjectType(MSyntax::kSelectionList, 2, 2);
  syntax.addFlag(kIndexFlag, "-matchingVertexIndex", MSyntax::kUnsigned);
  syntax.addFlag(kAllFlag, "-matchingVertices");
  syntax.enableQuery(false);
  syntax.enableEdit(false);
  return syntax;
}

unsigned KPPolyCompare::nearestVertex(const MPoint& p, const MPointArray& candidates) {
  const MPoint from = cartesian(p);
  double best = std::numeric_limits<double>::max();
  unsigned bestId = 0;
  for (unsigned j = 0; j < candidates.length(); ++j) {
    const double d = from.distanceTo(cartesian(candidates[j]));
    if (d < best) {
      best = d;
      bestId = j;
    }
  }
  return bestId;
}

MStatus KPPolyCompare::doIt(const MArgList& args) {
  MStatus status;
  MArgDatabase db(syntax(), args, &status);
  if (!status) return status;
  MSelectionList objects;
  status = db.getObjects(objects);
  if (!status) return status;

  const bool single = db.isFlagSet(kIndexFlag);
  if (!single && !db.isFlagSet(kAllFlag)) return MS::kSuccess;

  unsigned vertex = 0;
  if (single) {
    status = db.getFlagArgument(kIndexFlag, 0, vertex);
    if (!status) return status;
  }
  MPointArray a, b;
  status = meshPoints(objects, 0, a);
  if (!status) return status;
  status = meshPoints(objects, 1, b);
  if (!status) return status;

  if (single) {
    // The id must name a vertex of the first mesh; anything else would read past its points.
    // The command has no message of its own, so it fails with the host's status alone.
    if (vertex >= a.length()) return MS::kInvalidParameter;
    setResult(int(nearestVertex(a[vertex], b)));
    return MS::kSuccess;
  }
  const std::vector<int> matches = KPVertexIndex(b).nearestAll(a);
  setResult(MIntArray(matches.data(), unsigned(matches.size())));
  return MS::kSuccess;
}
