// The view's per-window state and how it is reached from an application.
#include "view/ViewState.h"

#include <maya/MPxContext.h>

#include <cassert>

#include "app/Application.h"
#include "view/ContextState.h"
#include "view/Viewport.h"

namespace host::view {

// Tools keeps a reference to pointer_, so pointer_ must stay declared before tools_: it is then
// built first and destroyed last.
ViewState::ViewState()
    : viewport_(std::make_shared<Viewport>()), tools_(std::make_unique<Tools>(pointer_)) {}

ViewState::~ViewState() = default;

// Code still holding the old shared pointer keeps the old view, so it must fetch the active one
// again to see the new.
void ViewState::resetActiveViewport() { viewport_ = std::make_shared<Viewport>(); }

std::vector<MObject> ViewState::activeManipulators() {
  return tools_->current().hostState().manipulators;
}

ViewState& ViewState::of(Application& app) {
  ViewState* state = app.part<ViewState>();
  assert(state && "the view layer is installed into every application");
  return *state;
}

ViewState* ViewState::current() {
  Application* app = Application::currentOrNull();
  return app ? app->part<ViewState>() : nullptr;
}

// Returns a shared pointer by value, so the caller's view survives a later reset.
std::shared_ptr<Viewport> activeViewport() {
  ViewState* state = ViewState::current();
  assert(state && "no host::Application exists");
  return state->activeViewport();
}

}  // namespace host::view
