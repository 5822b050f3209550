// The host's Qt application and main window. In batch the application runs on Qt's offscreen
// platform; the window program may make its own QApplication first, which is then used.
#pragma once

#include <QtCore/QEvent>

#include <vector>

class QWidget;

namespace host::render {

// The main window (made with the application on first use; lives as long as the process). Null
// only when a Qt application without widgets exists already.
QWidget* mainWindow();

// The types of the tablet events that reached the main window itself (after its event filters),
// in order; for tests.
const std::vector<QEvent::Type>& tabletEventsReceived();
void clearTabletEventsReceived();

}  // namespace host::render
