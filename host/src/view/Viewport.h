// The host's 3-D view: a camera looking through a port of some pixels, the redraw requests made
// of it, and the scene node that shows its camera. M3dView is a handle to one of these.
#pragma once

#include <maya/MStatus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "view/Camera.h"

namespace host {
class CameraShape;
}

namespace host::view {

// What has been asked of the view since it was made (or since resetRefreshCounts).
struct RefreshCounts {
  std::uint64_t requests = 0;  // every refresh call
  std::uint64_t all = 0;       // calls with all = true
  std::uint64_t forced = 0;    // calls with force = true
  bool lastAll = false;
  bool lastForce = false;
};

class Viewport {
 public:
  // The largest port side accepted; pixel positions are 16-bit.
  static constexpr int kMaxPortSize = 16384;

  const Port& port() const { return port_; }
  const Camera& camera() const { return port_.camera; }
  int width() const { return port_.width; }
  int height() const { return port_.height; }

  // Replaces the camera; fails with the reason and keeps the old one when it cannot be looked
  // through (see validateCamera).
  MStatus setCamera(const Camera& camera);
  // Resizes the port; fails with the reason and keeps the old size unless
  // 1 <= side <= kMaxPortSize.
  MStatus setSize(int width, int height);

  // Records a redraw request and tells the listener (the window, when there is one).
  void refresh(bool all, bool force);
  const RefreshCounts& refreshCounts() const { return refreshCounts_; }
  void resetRefreshCounts() { refreshCounts_ = {}; }
  // Called on every refresh request; returns the previous listener.
  using RefreshListener = std::function<void(bool all, bool force)>;
  RefreshListener setRefreshListener(RefreshListener listener);

  // Nesting of beginGL / endGL; false from endGL without a matching beginGL.
  void beginGL() { ++glDepth_; }
  bool endGL();
  int glDepth() const { return glDepth_; }

  // The camera node made for this view (see view/CameraNode.h); empty until one is made.
  std::weak_ptr<CameraShape>& cameraNode() { return cameraNode_; }
  const std::weak_ptr<CameraShape>& cameraNode() const { return cameraNode_; }

 private:
  Port port_;
  RefreshCounts refreshCounts_;
  RefreshListener refreshListener_;
  int glDepth_ = 0;
  std::weak_ptr<CameraShape> cameraNode_;
};

}  // namespace host::view
