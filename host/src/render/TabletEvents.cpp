// Pointer samples reach the main window through Qt's event dispatch before the tool sees them,
// as a window system's would: a tablet reading as a QTabletEvent, then every sample as a
// QMouseEvent (marked as made by Qt from the tablet event when a reading came with it, as Qt
// does for tablet events nobody accepts).
#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>
#include <QtWidgets/QWidget>

#include "render/TabletEvents.h"

#include "render/QtApplication.h"
#include "view/PointerState.h"
#include "view/Viewport.h"

namespace host::render {

using view::PointerAction;

void sendTabletEvent(const view::Viewport& view, const view::PointerInput& input,
                     const view::TabletSample& sample) {
  QWidget* window = mainWindow();
  if (!window) return;
  QEvent::Type type = QEvent::TabletMove;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons = Qt::NoButton;
  switch (input.action) {
    case PointerAction::Press:
      type = QEvent::TabletPress;
      button = Qt::LeftButton;
      buttons = Qt::LeftButton;
      break;
    case PointerAction::Release:
      type = QEvent::TabletRelease;
      button = Qt::LeftButton;
      break;
    case PointerAction::Drag:
    case PointerAction::Hold: buttons = Qt::LeftButton; break;
    case PointerAction::Move:  // the pen in the air
      break;
  }
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (input.shift) modifiers |= Qt::ShiftModifier;
  if (input.control) modifiers |= Qt::ControlModifier;
  // Qt counts widget rows from the top; the port's pixels start at the bottom.
  const QPointF position(input.x, view.height() - input.y);
  const int device =
      sample.pointerType == QTabletEvent::Cursor ? QTabletEvent::Puck : QTabletEvent::Stylus;
  QTabletEvent event(type, position, position, device, sample.pointerType, sample.pressure,
                     sample.xTilt, sample.yTilt, 0.0, 0.0, 0, modifiers, 1, button, buttons);
  QCoreApplication::sendEvent(window, &event);
}

void sendMouseEvent(const view::Viewport& view, const view::PointerInput& input) {
  QWidget* window = mainWindow();
  if (!window) return;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons = Qt::NoButton;
  switch (input.action) {
    case PointerAction::Press:
      type = QEvent::MouseButtonPress;
      button = Qt::LeftButton;
      buttons = Qt::LeftButton;
      break;
    case PointerAction::Release:
      type = QEvent::MouseButtonRelease;
      button = Qt::LeftButton;
      break;
    case PointerAction::Drag:
    case PointerAction::Hold: buttons = Qt::LeftButton; break;
    case PointerAction::Move: break;
  }
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (input.shift) modifiers |= Qt::ShiftModifier;
  if (input.control) modifiers |= Qt::ControlModifier;
  const QPointF position(input.x, view.height() - input.y);
  const Qt::MouseEventSource source =
      input.tablet ? Qt::MouseEventSynthesizedByQt : Qt::MouseEventNotSynthesized;
  QMouseEvent event(type, position, position, position, button, buttons, modifiers, source);
  QCoreApplication::sendEvent(window, &event);
}

}  // namespace host::render
