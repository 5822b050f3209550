// The host's 3-D view state.
#include "view/Viewport.h"

#include <utility>

namespace host::view {

std::optional<std::string> Viewport::setCamera(const Camera& camera) {
  if (auto problem = validateCamera(camera)) return problem;
  port_.camera = camera;
  return std::nullopt;
}

std::optional<std::string> Viewport::setSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxPortSize || height > kMaxPortSize)
    return "the view size must be between 1 and " + std::to_string(kMaxPortSize) + " pixels";
  port_.width = width;
  port_.height = height;
  return std::nullopt;
}

void Viewport::refresh(bool all, bool force) {
  ++refreshCounts_.requests;
  if (all) ++refreshCounts_.all;
  if (force) ++refreshCounts_.forced;
  refreshCounts_.lastAll = all;
  refreshCounts_.lastForce = force;
  if (refreshListener_) refreshListener_(all, force);
}

Viewport::RefreshListener Viewport::setRefreshListener(RefreshListener listener) {
  return std::exchange(refreshListener_, std::move(listener));
}

bool Viewport::endGL() {
  if (glDepth_ == 0) return false;
  --glDepth_;
  return true;
}

}  // namespace host::view
