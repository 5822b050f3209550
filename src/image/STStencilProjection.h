// STStencilProjection: the stencil's projection made fast for the many points of a dab. The
// stencil value of a point depends only on the pixel it projects to while the view, the
// stencil mesh and its placement stay the same, so each pixel's ray is cast once and its UV
// kept until one of them changes.
#pragma once

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <cstdint>
#include <memory>
#include <vector>

class STStencil;

class STStencilProjection {
 public:
  // Makes the kept rays agree with the active view and the stencil's mesh; call before a run
  // of valueAt calls (one dab). Costs a look at the stencil mesh, not at the dab's points.
  void refresh(const STStencil& stencil);
  // The stencil value of a world-space point, equal to STStencil::getValue(point) as long as
  // nothing changed since refresh().
  double valueAt(const STStencil& stencil, const MPoint& worldPoint);

  // The kept rays are held in square tiles of the port, made when a point first lands in one,
  // so memory follows the area the brush has covered rather than the port's size.
  static constexpr int kTileSize = 64;

 private:
  // What the kept rays were cast against.
  struct Scene {
    MMatrix modelView, projection, meshInverse;
    int width = 0, height = 0;
    MDagPath path;
    MFloatPointArray points;
    MIntArray counts, connects, uvIds;
    MFloatArray us, vs;
    bool operator==(const Scene& o) const;
  };
  // One pixel's UV; a NaN u stands for "no UV there" (value 0).
  struct Pixel {
    bool cast = false;
    float u = 0.0f, v = 0.0f;
  };
  using Tile = std::vector<Pixel>;  // kTileSize × kTileSize pixels, row by row

  static bool capture(const STStencil& stencil, const M3dView& view, Scene& scene);
  void castRay(const STStencil& stencil, short x, short y, Pixel& pixel) const;

  bool direct_ = true;  // no cache: every point is projected through the host calls
  M3dView view_;
  Scene scene_;
  Pixel& pixelAt(short x, short y);

  std::vector<std::unique_ptr<Tile>> tiles_;  // tilesAcross_ per row of tiles, bottom row first
  int tilesAcross_ = 0;
};
