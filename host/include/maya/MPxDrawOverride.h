// MHWRender::MPxDrawOverride: the base of plug-in draw overrides. Registered for a draw
// classification (MDrawRegistry), an override draws each node of that classification in
// Viewport 2.0 through its draw callback, in place of the node's legacy draw. The host makes the
// override for the node, asks prepareForDraw for the callback's data, then calls the callback
// with the OpenGL context current and nothing loaded on the matrix stacks.
#pragma once

#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDrawContext.h>
#include <maya/MFrameContext.h>
#include <maya/MObject.h>
#include <maya/MUIDrawManager.h>
#include <maya/MUserData.h>
#include <maya/MViewport2Renderer.h>

namespace MHWRender {

class MPxDrawOverride {
 public:
  typedef void (*GeometryDrawOverrideCb)(const MDrawContext& context, const MUserData* data);

  MPxDrawOverride(const MObject& obj, GeometryDrawOverrideCb callback);
  virtual ~MPxDrawOverride();
  MPxDrawOverride(const MPxDrawOverride&) = delete;
  MPxDrawOverride& operator=(const MPxDrawOverride&) = delete;

  // The drawing APIs the callback can draw with; the base answers kOpenGL.
  virtual DrawAPI supportedDrawAPIs() const;
  virtual bool isBounded(const MDagPath& objPath, const MDagPath& cameraPath) const;
  virtual MBoundingBox boundingBox(const MDagPath& objPath, const MDagPath& cameraPath) const;
  virtual bool disableInternalBoundingBoxDraw() const;
  // The data the callback receives; `oldData` is what the previous call returned (or null).
  virtual MUserData* prepareForDraw(const MDagPath& objPath, const MDagPath& cameraPath,
                                    const MFrameContext& frameContext, MUserData* oldData) = 0;
  // Overrides answering true get addUIDrawables after prepareForDraw.
  virtual bool hasUIDrawables() const;
  virtual void addUIDrawables(const MDagPath& objPath, MUIDrawManager& drawManager,
                              const MFrameContext& frameContext, const MUserData* data);

  // Host side: the callback given at construction and the node drawn.
  GeometryDrawOverrideCb drawCallback() const { return callback_; }
  const MObject& drawnObject() const { return object_; }

 private:
  MObject object_;
  GeometryDrawOverrideCb callback_;
};

}  // namespace MHWRender
