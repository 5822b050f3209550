// MHWRender::MDrawRegistry: draw override creators in the application's registry.
#include <maya/MDrawRegistry.h>

#include <algorithm>

#include "app/Application.h"

namespace MHWRender {

// Adds draw override creators to the running application's registry and removes them by
// classification and registrant. A creator added while a plug-in is active gets that plug-in as
// its owner and is also noted in the plug-in's own list, so both records have to change together.
// Each call fails with MS::kFailure when no application is running.
MStatus MDrawRegistry::registerDrawOverrideCreator(const MString& drawClassification,
                                                   const MString& registrantId,
                                                   DrawOverrideCreator creator) {
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application is running");
  const std::string cls = drawClassification.asStdString();
  const std::string reg = registrantId.asStdString();
  if (cls.empty() || !creator)
    return MStatus(MS::kFailure,
                   "registerDrawOverrideCreator needs a classification and a creator");
  // May be null when no plug-in is active; the creator is then added without an owner and noted in
  // no list.
  host::Plugin* owner = app->plugins().active();
  if (!app->drawOverrides().add({cls, reg, creator, owner}))
    return MStatus(MS::kFailure,
                   MString("a draw override for " + cls + " is already registered by " + reg));
  // Noted only after add() succeeded, so a refused duplicate leaves the plug-in's list alone.
  if (owner) owner->drawOverrides.emplace_back(cls, reg);
  return MStatus();
}

MStatus MDrawRegistry::deregisterDrawOverrideCreator(const MString& drawClassification,
                                                     const MString& registrantId) {
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application is running");
  const std::string cls = drawClassification.asStdString();
  const std::string reg = registrantId.asStdString();
  if (!app->drawOverrides().remove(cls, reg))
    return MStatus(MS::kFailure,
                   MString("no draw override for " + cls + " is registered by " + reg));
  for (auto* p : {app->plugins().active()}) {
    if (!p) continue;
    auto& list = p->drawOverrides;
    // The pair must be in the order used at registration, classification first, to compare equal.
    list.erase(std::remove(list.begin(), list.end(), std::make_pair(cls, reg)), list.end());
  }
  return MStatus();
}

}  // namespace MHWRender
