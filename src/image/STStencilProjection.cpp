// STStencilProjection: per-pixel rays onto the stencil mesh, cast on first use and kept.
#include "image/STStencilProjection.h"

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnMesh.h>
#include <maya/MMeshIsectAccelParams.h>
#include <maya/MVector.h>

#include <algorithm>
#include <limits>

#include "image/STStencil.h"

// Answers stencil lookups from UVs kept per view pixel. refresh captures the view and mesh as a
// Scene and compares it with the kept one through this operator; a difference in any field drops
// all tiles. valueAt then projects a point to its pixel, casts that pixel's ray on first use and
// reads the picture at the kept UV. When no scene can be captured, or a pixel lies outside the
// port, the work goes to STStencil::getValue instead. Anything new that a ray's result depends on
// must be added to Scene, to capture and to this comparison.
bool STStencilProjection::Scene::operator==(const Scene& o) const {
  return width == o.width && height == o.height && modelView == o.modelView &&
         projection == o.projection && meshInverse == o.meshInverse && path == o.path &&
         points == o.points && counts == o.counts && connects == o.connects && uvIds == o.uvIds &&
         us == o.us && vs == o.vs;
}

bool STStencilProjection::capture(const STStencil& stencil, const M3dView& view, Scene& s) {
  s.width = view.portWidth();
  s.height = view.portHeight();
  if (!view.modelViewMatrix(s.modelView) || !view.projectionMatrix(s.projection)) return false;
  s.path = stencil.polyPath;
  s.meshInverse = s.path.inclusiveMatrixInverse();
  MStatus status;
  MFnMesh mesh(s.path, &status);
  if (!status || !mesh.getPoints(s.points) || !mesh.getVertices(s.counts, s.connects) ||
      !mesh.getUVs(s.us, s.vs))
    return false;
  // The ids are gathered face by face, corner by corner, so reassigning UVs is noticed even when
  // the UV coordinates stay the same. A corner whose lookup yields no id is recorded as -1.
  s.uvIds.clear();
  for (unsigned f = 0; f < s.counts.length(); ++f)
    for (int k = 0; k < s.counts[f]; ++k) {
      int id = -1;
      mesh.getPolygonUVid(int(f), k, id);
      s.uvIds.append(id);
    }
  return true;
}

void STStencilProjection::refresh(const STStencil& stencil) {
  // Direct mode is set first and lifted only at the end, so each early return leaves valueAt on
  // the uncached path rather than on outdated rays.
  direct_ = true;
  if (!stencil.isSetupAndValid()) return;
  const M3dView view = M3dView::active3dView();
  Scene now;
  if (!capture(stencil, view, now) || now.width <= 0 || now.height <= 0) return;
  if (view != view_ || !(now == scene_)) {
    view_ = view;
    scene_ = std::move(now);
    // Rounded up so that a partly filled last tile counts: a port 1000 pixels wide needs (1000 +
    // 63) / 64 = 16 tiles.
    tilesAcross_ = (scene_.width + kTileSize - 1) / kTileSize;
    const int tilesUp = (scene_.height + kTileSize - 1) / kTileSize;
    tiles_.clear();
    tiles_.resize(std::size_t(tilesAcross_) * std::size_t(tilesUp));
  }
  direct_ = false;
}

STStencilProjection::Pixel& STStencilProjection::pixelAt(short x, short y) {
  std::unique_ptr<Tile>& tile =
      tiles_[std::size_t(y / kTileSize) * std::size_t(tilesAcross_) + std::size_t(x / kTileSize)];
  // Expects x and y inside the port. Pixel (130, 70) lies in tile column 2 of tile row 1, at entry
  // 6 × 64 + 2 = 386.
  if (!tile) tile = std::make_unique<Tile>(std::size_t(kTileSize) * kTileSize);
  return (*tile)[std::size_t(y % kTileSize) * kTileSize + std::size_t(x % kTileSize)];
}

// The picture-independent part of STStencil::getValue(point) for the pixel (x, y).
void STStencilProjection::castRay(const STStencil& stencil, short x, short y, Pixel& pixel) const {
  // Set before anything can fail, so each early return leaves "no UV", which getValue turns into
  // 0.
  pixel.u = std::numeric_limits<float>::quiet_NaN();
  MPoint source;
  MVector direction;
  if (!view_.viewToObjectSpace(x, y, scene_.meshInverse, source, direction)) return;
  MFnMesh mesh(stencil.polyPath);
  MFloatPoint hit;
  float param = 0.0f, bary1 = 0.0f, bary2 = 0.0f;
  int face = -1, triangle = -1;
  if (!mesh.anyIntersection(MFloatPoint(source), MFloatVector(direction), nullptr, nullptr, false,
                            MSpace::kObject, 999.0f, true, &STStencil::polyIntersectAccel(), hit,
                            &param, &face, &triangle, &bary1, &bary2, 0.01f))
    return;
  float2 uv = {0.0f, 0.0f};
  const MPoint hitPoint(double(hit.x), double(hit.y), double(hit.z));
  if (!mesh.getUVAtPoint(hitPoint, uv, MSpace::kObject)) return;
  pixel.u = uv[0];
  pixel.v = uv[1];
}

double STStencilProjection::valueAt(const STStencil& stencil, const MPoint& worldPoint) {
  if (direct_) return stencil.getValue(worldPoint);
  short x = 0, y = 0;
  if (!view_.worldToView(worldPoint, x, y)) return 0.0;
  if (x < 0 || y < 0 || x >= scene_.width || y >= scene_.height)
    return stencil.getValue(worldPoint);
  Pixel& pixel = pixelAt(x, y);
  if (!pixel.cast) {
    castRay(stencil, x, y, pixel);
    // Set for misses too, so a pixel whose ray hits nothing is not cast again.
    pixel.cast = true;
  }
  // Only the UV is kept and the height is read anew, so a changed picture needs no new rays.
  return stencil.getValue(double(pixel.u), double(pixel.v));
}
