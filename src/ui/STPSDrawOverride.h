// STPSDrawOverride: the manipulator's brush feedback in Viewport 2.0, drawn with OpenGL from a
// draw callback in place of the node's legacy draw.
#pragma once

#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDrawContext.h>
#include <maya/MFrameContext.h>
#include <maya/MObject.h>
#include <maya/MPxDrawOverride.h>
#include <maya/MUserData.h>
#include <maya/MViewport2Renderer.h>

class STPSDrawOverride : public MHWRender::MPxDrawOverride {
 public:
  static MHWRender::MPxDrawOverride* Creator(const MObject& object);
  ~STPSDrawOverride() override = default;

  // OpenGL only.
  MHWRender::DrawAPI supportedDrawAPIs() const override;
  bool hasUIDrawables() const override { return false; }
  // Unbounded: an empty box, and false.
  MBoundingBox boundingBox(const MDagPath& objPath, const MDagPath& cameraPath) const override;
  bool isBounded(const MDagPath& objPath, const MDagPath& cameraPath) const override;
  // No per-draw data: returns `oldData` unchanged.
  MHWRender::MUserData* prepareForDraw(const MDagPath& objPath, const MDagPath& cameraPath,
                                       const MHWRender::MFrameContext& frameContext,
                                       MHWRender::MUserData* oldData) override;

  // Draws the feedback of the current mesh with the context's matrices; silently nothing when
  // the tool has nothing to show, the renderer is not OpenGL or a matrix is not to be had.
  static void draw(const MHWRender::MDrawContext& context, const MHWRender::MUserData* data);

 private:
  explicit STPSDrawOverride(const MObject& object);
};
