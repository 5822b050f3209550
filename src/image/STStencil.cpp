// STStencil: setting the stencil up, loading its picture, and sampling it by UV or by
// projecting a world-space point onto the stencil mesh.
#include "image/STStencil.h"

#include <maya/M3dView.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnMesh.h>
#include <maya/MMatrix.h>
#include <maya/MMeshIsectAccelParams.h>
#include <maya/MSelectionList.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>

#include "util/VTApiError.h"

namespace {

// ⌊fraction × count⌋ (truncated toward zero), clamped to 0 .. count - 1. `fraction` is finite.
std::size_t clampedIndex(double fraction, std::size_t count) {
  // Needs count of at least 1, since count - 1 would wrap for 0. The range is tested in double
  // before the conversion, because converting a negative or too large double to an integer is
  // undefined. With count 4, 0.5 gives index 2, while 1.0 scales to 4 and is clamped to 3.
  const double scaled = std::trunc(fraction * double(count));
  if (!(scaled > 0.0)) return 0;
  if (scaled >= double(count - 1)) return count - 1;
  return std::size_t(scaled);
}

}  // namespace

MMeshIsectAccelParams& STStencil::polyIntersectAccel() {
  // Both getValue(worldPoint) and the kept rays of STStencilProjection intersect with these same
  // parameters.
  static MMeshIsectAccelParams params = MFnMesh::autoUniformGridParams();
  return params;
}

MStatus STStencil::readTopFirst(const char* file) {
  // Messages left afterwards belong to this read alone. A failed read returns before the flip.
  image.messages.clear();
  const MStatus read = image.readFile(file);
  if (!read) return read;
  return image.flipVertical();
}

MStatus STStencil::setup(const MString& polyNode, const char* file) {
  MSelectionList list;
  if (!list.add(polyNode)) return MS::kSuccess;
  // The name is stored only once it has resolved, so an unknown node leaves the earlier stencil in
  // place.
  stencilPolyNode = polyNode;
  MDagPath path;
  MStatus status = list.getDagPath(0, path);
  unsigned shapes = 0;
  if (status) status = path.numberOfShapesDirectlyBelow(shapes);
  // A transform is extended to its shape; a path already at a shape has none below it and stays as
  // it is.
  if (status && shapes > 0) status = path.extendToShape();
  if (!status) {
    setupAndValid = false;
    return status;
  }
  polyPath = path;
  M3dView::active3dView().getCamera(cameraPath);

  if (file) image.fileName = file;
  // The name was stored just above, so null makes the read use it. With no name at all,
  // setupAndValid keeps its earlier value.
  if (file || image.fileName.length() > 0) setupAndValid = bool(readTopFirst(nullptr));
  return MS::kSuccess;
}

MStatus STStencil::setup() { return setup(stencilPolyNode, stencilImageFile.asChar()); }

MStatus STStencil::setImage(const MString& file, bool loadNow) {
  stencilImageFile = file;
  if (!loadNow || !setupAndValid) return MS::kSuccess;
  // The result goes to the caller only; setupAndValid does not change when this read fails.
  return readTopFirst(file.asChar());
}

MStatus STStencil::refreshImage() {
  if (stencilImageFile.length() == 0) return MS::kFailure;
  return readTopFirst(stencilImageFile.asChar());
}

double STStencil::getValue(double u, double v) const {
  if (!setupAndValid) return 1.0;
  if (!std::isfinite(u) || !std::isfinite(v)) return 0.0;
  // A failed re-read may leave fewer rows or columns than the size fields say; index what is
  // there.
  const std::size_t rows = std::min<std::size_t>(image.height, image.heights.size());
  if (rows == 0) return 0.0;
  // Row 0 is the top, so v is turned round: with 4 rows, v = 1 gives row 0, v = 0.75 row 1, and v
  // = 0 scales to 4 and clamps to row 3.
  const MDoubleArray& row = image.heights[clampedIndex(1.0 - v, rows)];
  const std::size_t columns = std::min<std::size_t>(image.width, row.length());
  if (columns == 0) return 0.0;
  // A float picture can hold NaN or infinite heights; they would spread into the mesh.
  const double height = row[unsigned(clampedIndex(u, columns))];
  return std::isfinite(height) ? height : 0.0;
}

double STStencil::getValue(const MPoint& worldPoint) const {
  if (!setupAndValid) return 1.0;
  const MMatrix inverse = polyPath.inclusiveMatrixInverse();
  const M3dView view = M3dView::active3dView();
  short x = 0, y = 0;
  // The point is reduced to a whole pixel here, so points sharing a pixel share a ray.
  // STStencilProjection relies on this.
  if (!view.worldToView(worldPoint, x, y)) return 0.0;
  MPoint source;
  MVector direction;
  if (!view.viewToObjectSpace(x, y, inverse, source, direction)) return 0.0;

  MStatus status;
  MFnMesh mesh(polyPath, &status);
  if (!status) VTReportApiError(VTApiErrorAt::kStencilMesh, status);
  MFloatPoint hit;
  float param = 0.0f, bary1 = 0.0f, bary2 = 0.0f;
  int face = -1, triangle = -1;
  // The ray was built with the mesh's inverse matrix, so the intersection and the UV lookup below
  // must both stay in object space.
  if (!mesh.anyIntersection(MFloatPoint(source), MFloatVector(direction), nullptr, nullptr, false,
                            MSpace::kObject, 999.0f, true, &polyIntersectAccel(), hit, &param,
                            &face, &triangle, &bary1, &bary2, 0.01f))
    return 0.0;
  float2 uv = {0.0f, 0.0f};
  const MPoint hitPoint(double(hit.x), double(hit.y), double(hit.z));
  if (!mesh.getUVAtPoint(hitPoint, uv, MSpace::kObject)) return 0.0;
  return getValue(double(uv[0]), double(uv[1]));
}
