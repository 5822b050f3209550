// MHWRender::MFrameContext: what a Viewport 2.0 draw or event handler may ask about the frame
// being drawn: the matrices of the object, the camera and the projection, and the viewport. The
// view hands one to the context with every pointer event; a default-made one describes the
// active view with the world matrix at identity.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MStatus.h>

namespace MHWRender {

class MFrameContext {
 public:
  enum MatrixType {
    kWorldMtx,
    kWorldTransposeMtx,
    kWorldInverseMtx,
    kWorldTranspInverseMtx,
    kViewMtx,
    kViewTransposeMtx,
    kViewInverseMtx,
    kViewTranspInverseMtx,
    kProjectionMtx,
    kProjectionTranposeMtx,
    kProjectionInverseMtx,
    kProjectionTranspInverseMtx,
    kViewProjMtx,
    kViewProjTransposeMtx,
    kViewProjInverseMtx,
    kViewProjTranspInverseMtx,
    kWorldViewMtx,
    kWorldViewTransposeMtx,
    kWorldViewInverseMtx,
    kWorldViewTranspInverseMtx,
    kWorldViewProjMtx,
    kWorldViewProjTransposeMtx,
    kWorldViewProjInverseMtx,
    kWorldViewProjTranspInverseMtx,
  };

  MFrameContext();
  MFrameContext(const MFrameContext&) = delete;
  MFrameContext& operator=(const MFrameContext&) = delete;
  virtual ~MFrameContext();

  // Row-vector matrices (a point p maps to p × M), ready for glLoadMatrixd. Fails with
  // kInvalidParameter (and returns identity) for an unknown type.
  MMatrix getMatrix(MatrixType mtype, MStatus* ReturnStatus = nullptr) const;
  // The viewport in pixels of the target drawn into, origin at the bottom left.
  MStatus getViewportDimensions(int& originX, int& originY, int& width, int& height) const;

  // Host side: a frame of the given matrices and viewport size.
  MFrameContext(const MMatrix& world, const MMatrix& view, const MMatrix& projection, int width,
                int height);

 private:
  MMatrix world_, view_, projection_;
  int width_ = 0, height_ = 0;
};

}  // namespace MHWRender
