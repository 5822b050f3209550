// KPQtEvent: the event filter on the host's main window that copies the pen's pressure, tilt
// and pointer type of every tablet press, move and release into a manipulator node. It never
// consumes an event.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class KelpraManipNode;
class QEvent;

class KPQtEvent : public QObject {
 public:
  // Installs the filter on the host's main window.
  KPQtEvent();
  // Removes it again.
  ~KPQtEvent() override;
  KPQtEvent(const KPQtEvent&) = delete;
  KPQtEvent& operator=(const KPQtEvent&) = delete;

  // Records tablet presses, moves and releases (and mouse presses) into `node`; returns false
  // for every event, so each one still reaches its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override;

  KelpraManipNode* node = nullptr;  // set by the node's postConstructor
  QPointer<QObject> mainWindow;     // where the filter is installed
  bool tabletDown = false;          // set by a press, cleared by a release
};
