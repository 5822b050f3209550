// The view layer's state: the active 3-D view, the tools and the latest pointer input. One
// session serves the process, as the host has one window.
#pragma once

#include <memory>

namespace host::view {

class Viewport;

// The view the API's M3dView::active3dView() refers to. Never null.
std::shared_ptr<Viewport> activeViewport();
// Replaces the active view by a fresh default one (640 x 480, default camera); for tests and
// for a new session.
void resetActiveViewport();

}  // namespace host::view
