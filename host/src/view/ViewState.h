// The view's state for one window of an application: the active 3-D view, the tools, and the
// pointer state. The application owns one, for its main window; two applications share none.
#pragma once

#include <maya/MObject.h>

#include <memory>
#include <vector>

#include "app/ApplicationPart.h"
#include "view/PointerState.h"
#include "view/Tools.h"

namespace host {
class Application;
}

namespace host::view {

class Viewport;

class ViewState : public ApplicationPart {
 public:
  ViewState();
  ~ViewState() override;
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;

  // The view M3dView::active3dView() refers to while the application is current. Never null.
  const std::shared_ptr<Viewport>& activeViewport() const { return viewport_; }
  // Replaces the active view by a fresh default one (640 x 480, default camera).
  void resetActiveViewport();

  Tools& tools() { return *tools_; }
  PointerState& pointer() { return pointer_; }

  // The manipulator nodes of the active tool, in the order they were added (what the view draws).
  std::vector<MObject> activeManipulators();

  // The view state of `app`; asserts the view layer was installed into it.
  static ViewState& of(Application& app);
  // The view state of the current application, or null when no application exists.
  static ViewState* current();

 private:
  std::shared_ptr<Viewport> viewport_;
  PointerState pointer_;
  std::unique_ptr<Tools> tools_;  // after the pointer state: tools read it while they go
};

// The active view of the current application. Asserts that an application exists.
std::shared_ptr<Viewport> activeViewport();

}  // namespace host::view
