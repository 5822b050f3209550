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

  // Pixels the cache covers at most (larger ports project every point directly).
  static constexpr std::size_t kMaxCachedPixels = std::size_t(4096) * 4096;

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
    uint32_t generation = 0;
    float u = 0.0f, v = 0.0f;
  };

  static bool capture(const STStencil& stencil, const M3dView& view, Scene& scene);
  void castRay(const STStencil& stencil, short x, short y, Pixel& pixel) const;

  bool direct_ = true;  // no cache: every point is projected through the host calls
  M3dView view_;
  Scene scene_;
  std::vector<Pixel> pixels_;
  uint32_t generation_ = 1;
};
