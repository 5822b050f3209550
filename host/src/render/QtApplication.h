// The host's Qt application and main window. In batch the application runs on Qt's offscreen
// platform; the window program may make its own QApplication first, which is then used.
#pragma once

class QWidget;

namespace host::render {

// The main window (made with the application on first use; lives as long as the process). Null
// only when a Qt application without widgets exists already.
QWidget* mainWindow();
// Whether mainWindow has made the window.
bool hasMainWindow();

}  // namespace host::render
