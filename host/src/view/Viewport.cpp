// The host's 3-D view state.
#include "view/Viewport.h"

#include <utility>

namespace host::view {

MStatus Viewport::setCamera(const Camera& camera) {
  const MStatus status = validateCamera(camera);
  if (!status) return status;
  // Reached only after validation, so a refused camera leaves the old one in place.
  port_.camera = camera;
  return MS::kSuccess;
}

MStatus Viewport::setSize(int width, int height) {
  // Both sides are checked before either is stored, so a failure never leaves a half-changed size.
  if (width < 1 || height < 1 || width > kMaxPortSize || height > kMaxPortSize)
    return MStatus(MS::kInvalidParameter, "the view size must be between 1 and " +
                                              std::to_string(kMaxPortSize) + " pixels");
  port_.width = width;
  port_.height = height;
  return MS::kSuccess;
}

void Viewport::refresh(bool all, bool force) {
  ++refreshCounts_.requests;
  if (all) ++refreshCounts_.all;
  if (force) ++refreshCounts_.forced;
  refreshCounts_.lastAll = all;
  refreshCounts_.lastForce = force;
  // Called after the counts are updated, so a listener that reads them finds this request
  // included.
  if (refreshListener_) refreshListener_(all, force);
}

Viewport::RefreshListener Viewport::setRefreshListener(RefreshListener listener) {
  // Handing back the old listener lets a caller restore it later; an empty one turns notification
  // off.
  return std::exchange(refreshListener_, std::move(listener));
}

bool Viewport::endGL() {
  if (glDepth_ == 0) return false;
  --glDepth_;
  return true;
}

}  // namespace host::view
