// What the window opens with: the model named on the command line, or a sphere, with the Kelpra
// tool picked and the mesh in its cache, ready to sculpt.
#pragma once

#include <maya/MStatus.h>

#include <string>

namespace host {
class Application;
}

namespace host::gui {

// Imports `modelPath` (an OBJ file), or makes a sphere when it is empty, selects it, makes the
// Kelpra tool the active one with the mesh added. None of it enters the undo queue. Fails with
// the reason when the model cannot be read; without the plug-in the mesh is opened and the
// selection tool stays active.
MStatus openStartScene(Application& app, const std::string& modelPath);

}  // namespace host::gui
