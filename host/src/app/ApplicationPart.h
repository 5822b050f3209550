// What a layer above app keeps for each application (the view's state of its window, for
// instance). The application owns its parts and destroys them, newest first, after it has shut
// down (plug-ins unloaded, undo queue flushed) and before its scene and registries.
#pragma once

namespace host {

class ApplicationPart {
 public:
  virtual ~ApplicationPart() = default;
};

}  // namespace host
