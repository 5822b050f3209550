// STHeightExport: the height-map command's export: a grid mesh's object-space Y normalised into
// 0..1, resampled to a picture of the output's size and written a row at a time, so a picture of
// any size is written in bounded memory.
#pragma once

#include "image/STImage.h"

#include <maya/MSelectionList.h>
#include <maya/MStatus.h>

class STHeightExport {
 public:
  // Writes the picture of the first mesh of meshes to out's file, out's width, height,
  // bitDepth, channels and asciiPnm describing it; heights rangeMin .. rangeMax map to 0 .. 1
  // (with rangeMin not below 0, heights are divided by rangeMax). Shows every error itself.
  static MStatus run(STImage& out, const MSelectionList& meshes, double rangeMin, double rangeMax);
};
