// How a new Application gets what every host layer contributes, in layer order: the app layer's
// commands first, then the layers above app. Those layers are named only by the top of the host
// library, which defines installUpperLayers; the app layer includes no header above it.
#pragma once

namespace host {

class Application;

// Installs the state and commands of the layers above app (view, then draw) into `app`.
// Defined in draw/InstallLayers.cpp.
void installUpperLayers(Application& app);

}  // namespace host
