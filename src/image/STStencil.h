// STStencil: the brush stencil. A picture mapped onto a polygon mesh (the stencil mesh); a
// point under the brush is projected from the active view onto that mesh and the picture's
// height at the hit's UV becomes the point's stencil value (0..1).
#pragma once

#include <maya/MDagPath.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <maya/MMeshIsectAccelParams.h>

#include "image/STImage.h"
#include "image/STStencilProjection.h"

class STStencil {
 public:
  // Resolves `polyNode` (a mesh shape or its transform) as the stencil mesh and, when `file`
  // is given or the picture already names one, reads the picture. An unknown node name
  // returns success and changes nothing; a path that cannot reach its shape clears the
  // set-up and returns that status. A failed read shows only in isSetupAndValid() and in the
  // picture's messages.
  MStatus setup(const MString& polyNode, const char* file);
  // setup(stencilPolyNode, stencilImageFile); an empty file name fails the read.
  MStatus setup();
  // Names a new picture; reads it now when `loadNow` and the stencil is set up.
  MStatus setImage(const MString& file, bool loadNow);
  // Reads stencilImageFile again; fails for an empty name or a failed read. Leaves the set-up
  // state alone.
  MStatus refreshImage();
  bool isSetupAndValid() const { return setupAndValid; }

  // The picture's height at (u, v): u = 0 is the left edge, v = 1 the top edge. 1.0 when not
  // set up. Every lookup stays inside the picture (indices clamp to the edge pixel); NaN or
  // infinite coordinates or heights and a picture without pixels give 0.0.
  double getValue(double u, double v) const;
  // The stencil value of a world-space point: projected through the active view onto the
  // stencil mesh, looked up at the UV of the hit. 1.0 when not set up; 0.0 when the point is
  // off screen, the ray misses the mesh or the hit has no UV.
  double getValue(const MPoint& worldPoint) const;

  // Readies the kept per-pixel rays for a run of sample() calls over points of one state of
  // the view and the stencil mesh (one dab).
  void beginSampling() const { projection_.refresh(*this); }
  // getValue(worldPoint), casting each pixel's ray once; beginSampling() first.
  double sample(const MPoint& worldPoint) const { return projection_.valueAt(*this, worldPoint); }

  // The stencil mesh's intersection parameters, made on first use and kept.
  static MMeshIsectAccelParams& polyIntersectAccel();

  STImage image;  // row 0 is the picture's top row
  MDagPath polyPath;
  MDagPath cameraPath;  // the active camera when the stencil was set up
  bool setupAndValid = false;
  bool useStencil = false;
  MString stencilImageFile;
  MString stencilPolyNode;

 private:
  mutable STStencilProjection projection_;
  // Reads the picture (by `file`, or the picture's own name for null) and turns it top row
  // first.
  MStatus readTopFirst(const char* file);
};
