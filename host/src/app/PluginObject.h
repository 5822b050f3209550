// The object behind the MObject that a plug-in's entry points receive.
#pragma once

#include "app/PluginManager.h"
#include "scene/Object.h"

namespace host {

class PluginObject : public Object {
 public:
  explicit PluginObject(Plugin* p) : plugin(p) {}
  MFn::Type apiType() const override { return MFn::kPlugin; }
  // Null once the plug-in is unloaded (a plug-in may keep the handle in a static).
  Plugin* plugin;
};

}  // namespace host
