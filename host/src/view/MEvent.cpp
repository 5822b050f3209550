// MEvent: the pointer event record handed to tool contexts.
#include <maya/MEvent.h>

namespace {

// Stores one pointer sample as a position, a set of button bits and a set of modifier bits, and
// answers queries by testing those bits. The queries report success through ok(), which accepts a
// null pointer. This mask limits setModifiers, modifiers and isModifierNone to shift, control and
// alt, so no other bit can make an event look modified.
constexpr unsigned int kModifierMask = MEvent::shiftKey | MEvent::controlKey | MEvent::altKey;

void ok(MStatus* status) {
  if (status) *status = MS::kSuccess;
}

}  // namespace

MStatus MEvent::getPosition(short& x, short& y) const {
  x = x_;
  y = y_;
  return MS::kSuccess;
}

MStatus MEvent::setPosition(short& x, short& y) {
  x_ = x;
  y_ = y;
  return MS::kSuccess;
}

MStatus MEvent::getWindowPosition(short& x, short& y) const { return getPosition(x, y); }

MEvent::MouseButtonType MEvent::mouseButton(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  // Middle wins over right when both bits are set, and left is the fallback. With no bits set this
  // still returns kLeftMouse, whereas isModifierLeftMouseButton returns false.
  if (button_ & kMiddleMouse) return kMiddleMouse;
  if (button_ & kRightMouse) return kRightMouse;
  return kLeftMouse;
}

bool MEvent::isModifierLeftMouseButton(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return (button_ & kLeftMouse) != 0;
}

bool MEvent::isModifierMiddleMouseButton(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return (button_ & kMiddleMouse) != 0;
}

bool MEvent::isModifierShift(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return (modifiers_ & shiftKey) != 0;
}

bool MEvent::isModifierControl(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return (modifiers_ & controlKey) != 0;
}

bool MEvent::isModifierNone(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return (modifiers_ & kModifierMask) == 0;
}

bool MEvent::isModifierKeyRelease(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return false;
}

MEvent::ModifierType MEvent::modifiers(MStatus* ReturnStatus) const {
  ok(ReturnStatus);
  return static_cast<ModifierType>(modifiers_ & kModifierMask);
}

MStatus MEvent::setModifiers(ModifierType& modType) {
  modifiers_ = static_cast<unsigned int>(modType) & kModifierMask;
  return MS::kSuccess;
}
