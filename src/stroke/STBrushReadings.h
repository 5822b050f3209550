// STBrushReadings: what the stroke engine reads from the live manipulator before a dab: the
// three brush ramps and the latest tablet sample. The manipulator node fills it; the engine
// never reaches into the node itself.
#pragma once

#include <cstdint>

#include "stroke/STRampCurve.h"

struct STTabletSample {
  double pressure = 1.0;     // 0 … 1
  int32_t xTilt = 0;         // degrees, -60 … 60
  int32_t yTilt = 0;         // degrees, -60 … 60
  bool active = false;       // the pen is in contact
  int32_t pointerType = -1;  // 3 is the eraser end
};

struct STBrushReadings {
  STRampCurve valueEnvelope;
  STRampCurve radiusEnvelope;
  STRampCurve fallOff;
  STTabletSample tablet;
};
