// MEvent: one pointer event of the 3-D view as a tool context receives it: the pixel position
// (origin at the bottom left of the port), the button and the modifier keys held.
#pragma once

#include <maya/MStatus.h>

class MEvent {
 public:
  // Modifier bits, as modifiers() reports them.
  enum ModifierType {
    shiftKey = 1 << 0,
    controlKey = 1 << 2,
    altKey = 1 << 3,
  };
  enum MouseButtonType {
    kLeftMouse = 1 << 6,
    kMiddleMouse = 1 << 7,
    kRightMouse = 1 << 8,
  };

  MEvent() = default;
  // Host side: an event at (x, y) with the given modifier bits and button (0: no button, as in a
  // hover move).
  MEvent(short x, short y, unsigned int modifiers, unsigned int button)
      : x_(x), y_(y), modifiers_(modifiers), button_(button) {}

  MStatus getPosition(short& x, short& y) const;
  MStatus setPosition(short& x, short& y);
  // The position in the window; the host's window is the port itself.
  MStatus getWindowPosition(short& x, short& y) const;

  // The button pressed; kLeftMouse for events without a button.
  MouseButtonType mouseButton(MStatus* ReturnStatus = nullptr) const;
  bool isModifierLeftMouseButton(MStatus* ReturnStatus = nullptr) const;
  bool isModifierMiddleMouseButton(MStatus* ReturnStatus = nullptr) const;

  bool isModifierShift(MStatus* ReturnStatus = nullptr) const;
  bool isModifierControl(MStatus* ReturnStatus = nullptr) const;
  // True when neither shift nor control (nor alt) is held.
  bool isModifierNone(MStatus* ReturnStatus = nullptr) const;
  // Always false: the host reports key releases as ordinary events.
  bool isModifierKeyRelease(MStatus* ReturnStatus = nullptr) const;

  ModifierType modifiers(MStatus* ReturnStatus = nullptr) const;
  MStatus setModifiers(ModifierType& modType);

  // Host side: the button bits as given (0 for a hover).
  unsigned int buttonBits() const { return button_; }

 private:
  short x_ = 0, y_ = 0;
  unsigned int modifiers_ = 0;
  unsigned int button_ = 0;
};
