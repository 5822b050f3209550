// STHeightImport: the height-map command's import: a picture read once into its own samples,
// resampled onto a grid mesh's vertices a row at a time, heights written to object-space Y.
#pragma once

#include "image/STImage.h"

#include <maya/MSelectionList.h>
#include <maya/MStatus.h>

struct STHeightImportSettings {
  bool crop = false;
  int cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;
  double heightScale = 1.0;
  int interpMode = 0;    // 0 linear, 1 window peak, 2 window mean, other: flat
  int smoothRadius = 0;  // above 0: each height is smoothed over the grid
  int smoothWeight = 0;  // above 1: spikes and pits stronger than the weight are kept
};

class STHeightImport {
 public:
  // Reads the picture's file and puts its heights on the first mesh of meshes. Shows every
  // error itself; the mesh is left as it was when the import fails.
  static MStatus run(STImage& picture, const MSelectionList& meshes,
                     const STHeightImportSettings& settings);
  // Shows the read error and the picture's messages, then clears them.
  static MStatus showPictureErrors(STImage& picture);
};
