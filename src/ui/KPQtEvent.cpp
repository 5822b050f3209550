// KPQtEvent: tablet (and mouse press) readings from the main window into the manipulator node.
#include "ui/KPQtEvent.h"

#include <maya/MQtUtil.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>

#include "ui/KelpraManipNode.h"

namespace {

void recordTablet(KelpraManipNode& node, const QTabletEvent& tablet) {
  node.tabletPressure = tablet.pressure();
  node.tabletXTilt = tablet.xTilt();
  node.tabletYTilt = tablet.yTilt();
  node.tabletPointerType = tablet.pointerType();
  node.tabletPointerTypeSet = true;
}

// A press of the mouse itself describes a mouse stroke: full pressure, no tilt, and an unknown
// pointer type, so neither an earlier pen's pressure nor its eraser end carries over. A press
// Qt made from a tablet press keeps the tablet's reading.
void recordMousePress(KelpraManipNode& node, const QMouseEvent& mouse) {
  if (mouse.source() != Qt::MouseEventNotSynthesized) return;
  node.tabletPressure = 1.0;
  node.tabletXTilt = 0;
  node.tabletYTilt = 0;
  node.tabletPointerType = QTabletEvent::UnknownPointer;
  node.tabletPointerTypeSet = true;
}

}  // namespace

KPQtEvent::KPQtEvent() : mainWindow(MQtUtil::mainWindow()) {
  if (mainWindow) mainWindow->installEventFilter(this);
}

KPQtEvent::~KPQtEvent() {
  if (mainWindow) mainWindow->removeEventFilter(this);
}

bool KPQtEvent::eventFilter(QObject*, QEvent* event) {
  if (!node || !event) return false;
  switch (event->type()) {
    case QEvent::TabletPress:
      recordTablet(*node, *static_cast<QTabletEvent*>(event));
      node->tabletActive = true;
      tabletDown = true;
      break;
    case QEvent::TabletMove:
      recordTablet(*node, *static_cast<QTabletEvent*>(event));
      node->tabletActive = true;
      break;
    case QEvent::TabletRelease:
      recordTablet(*node, *static_cast<QTabletEvent*>(event));
      node->tabletActive = false;
      tabletDown = false;
      break;
    case QEvent::MouseButtonPress:
      recordMousePress(*node, *static_cast<QMouseEvent*>(event));
      node->tabletActive = true;
      tabletDown = true;
      break;
    default: break;
  }
  return false;
}
