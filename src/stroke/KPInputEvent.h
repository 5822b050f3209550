// KPInputEvent: one pointer sample handed from the sculpt context to the stroke engine: the
// viewport position and the control and shift modifiers.
#pragma once

#include "data/STPos.h"

struct KPInputEvent {
  STPos<short> position;  // viewport pixels, origin at the bottom left
  bool controlDown = false;
  bool shiftDown = false;
};

static_assert(sizeof(KPInputEvent) == 6, "a pointer sample is two shorts and two flags");
