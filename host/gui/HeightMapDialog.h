// The File menu's height-map dialogs: pick the pictures, the mesh and the options, then run
// STHeightMap through a HeightMapRequest.
#pragma once

#include <optional>

#include "HeightMapRequest.h"

class QWidget;

namespace host::gui {

// Asks for a request of `kind`, with the selected mesh proposed; nothing when cancelled.
std::optional<HeightMapRequest> askHeightMap(QWidget* parent, HeightMapRequest::Kind kind,
                                             const std::string& selectedMesh);

}  // namespace host::gui
