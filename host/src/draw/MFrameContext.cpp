// MHWRender::MFrameContext: the matrices and viewport of one frame.
#include <maya/M3dView.h>
#include <maya/MFrameContext.h>

namespace MHWRender {

// Takes the matrices and port size from the active 3D view once, at construction. Later changes to
// that view don't reach this object. world_ isn't assigned here and keeps its default.
MFrameContext::MFrameContext() {
  M3dView view = M3dView::active3dView();
  view.modelViewMatrix(view_);
  view.projectionMatrix(projection_);
  width_ = view.portWidth();
  height_ = view.portHeight();
}

// Uses the caller's matrices and size as given, so no active view is consulted.
MFrameContext::MFrameContext(const MMatrix& world, const MMatrix& view, const MMatrix& projection,
                             int width, int height)
    : world_(world), view_(view), projection_(projection), width_(width), height_(height) {}

MFrameContext::~MFrameContext() = default;

// Status starts as success, and only the default case replaces it, so a null ReturnStatus merely
// loses the error detail.
MMatrix MFrameContext::getMatrix(MatrixType mtype, MStatus* ReturnStatus) const {
  if (ReturnStatus) *ReturnStatus = MS::kSuccess;
  // Each type is a product (world, view, projection, or a chain of them) and a variant.
  MMatrix base;
  int variant = 0;  // 0 plain, 1 transpose, 2 inverse, 3 transposed inverse
  // Each group of four enumerators must stay consecutive, in the order plain, transpose, inverse,
  // transposed inverse, because variant is the distance from the group's first. kViewInverseMtx,
  // for example, picks view_ with variant 2 and returns view_.inverse().
  switch (mtype) {
    case kWorldMtx:
    case kWorldTransposeMtx:
    case kWorldInverseMtx:
    case kWorldTranspInverseMtx:
      base = world_;
      variant = mtype - kWorldMtx;
      break;
    case kViewMtx:
    case kViewTransposeMtx:
    case kViewInverseMtx:
    case kViewTranspInverseMtx:
      base = view_;
      variant = mtype - kViewMtx;
      break;
    case kProjectionMtx:
    case kProjectionTranposeMtx:
    case kProjectionInverseMtx:
    case kProjectionTranspInverseMtx:
      base = projection_;
      variant = mtype - kProjectionMtx;
      break;
    case kViewProjMtx:
    case kViewProjTransposeMtx:
    case kViewProjInverseMtx:
    case kViewProjTranspInverseMtx:
      base = view_ * projection_;
      variant = mtype - kViewProjMtx;
      break;
    case kWorldViewMtx:
    case kWorldViewTransposeMtx:
    case kWorldViewInverseMtx:
    case kWorldViewTranspInverseMtx:
      base = world_ * view_;
      variant = mtype - kWorldViewMtx;
      break;
    case kWorldViewProjMtx:
    case kWorldViewProjTransposeMtx:
    case kWorldViewProjInverseMtx:
    case kWorldViewProjTranspInverseMtx:
      // MMatrix works on row vectors, so the transform applied first stands leftmost. The variant
      // is applied to the finished product, not to each factor.
      base = world_ * view_ * projection_;
      variant = mtype - kWorldViewProjMtx;
      break;
    default:
      // The identity matrix returned here looks like a valid answer, so only the status tells a
      // caller that the type was unknown.
      if (ReturnStatus) *ReturnStatus = MStatus(MS::kInvalidParameter, "unknown matrix type");
      return MMatrix();
  }
  switch (variant) {
    case 1: return base.transpose();
    case 2: return base.inverse();
    case 3: return base.inverse().transpose();
    default: return base;
  }
}

// The origin is reported as 0, 0; the size is the one stored at construction.
MStatus MFrameContext::getViewportDimensions(int& originX, int& originY, int& width,
                                             int& height) const {
  originX = 0;
  originY = 0;
  width = width_;
  height = height_;
  return MS::kSuccess;
}

}  // namespace MHWRender
