// The cursor shapes a tool context can show.
#include <maya/MCursor.h>

// Defines shared constants, each built from its matching enumerator, that a tool can hand to
// MPxContext::setCursor, which assigns them into its state.
const MCursor MCursor::defaultCursor(MCursor::kDefaultCursor);
const MCursor MCursor::crossHairCursor(MCursor::kCrossHairCursor);
const MCursor MCursor::doubleCrossHairCursor(MCursor::kDoubleCrossHairCursor);
const MCursor MCursor::editCursor(MCursor::kEditCursor);
const MCursor MCursor::pencilCursor(MCursor::kPencilCursor);
const MCursor MCursor::handCursor(MCursor::kHandCursor);
