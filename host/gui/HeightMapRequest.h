// What the height-map dialogs ask STHeightMap to do: write a mesh's heights to a picture, read a
// picture's heights into a mesh, or convert a picture. Turned into MEL with the file and node
// names in variables, never pasted into the text.
#pragma once

#include <string>

namespace host {
class Application;
}

namespace host::gui {

struct HeightMapRequest {
  enum class Kind { Export, Import, Convert } kind = Kind::Export;
  std::string file;                    // the picture written (export) or read (import, convert)
  std::string outputFile;              // convert: the picture written
  std::string mesh;                    // export / import: the mesh's transform or shape
  int width = 256, height = 256;       // export: picture size in pixels
  int bitDepth = 16;                   // export: 8 or 16
  int channels = 1;                    // export: 1 grey, 3 colour
  double rangeMin = -1, rangeMax = 1;  // export: heights mapped to black and white
  double heightScale = 1;              // import / export
};

// The MEL that runs the request with its names in $gKelpraGuiFile, $gKelpraGuiOutput and
// $gKelpraGuiMesh (see runHeightMap).
std::string heightMapMel(const HeightMapRequest& request);

// Sets the variables and runs the request as one undo step; false when STHeightMap failed (its
// error has been reported).
bool runHeightMap(Application& app, const HeightMapRequest& request);

}  // namespace host::gui
