// STBrushReadings: what the stroke engine reads from the live manipulator before a dab: the
// three brush ramps, their entries read once, and the latest tablet sample.
#pragma once

#include "data/KPManipReadings.h"
#include "stroke/STRampCurve.h"

struct STBrushReadings {
  STRampCurve valueEnvelope;
  STRampCurve radiusEnvelope;
  STRampCurve fallOff;
  KPTabletSample tablet;

  // The node's ramps and tablet sample now; a null node gives ramps that do not answer and
  // the default sample.
  static STBrushReadings of(KelpraManipNode* node);
};
