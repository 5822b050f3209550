// The host's Qt application and main window. In batch the application runs on Qt's offscreen
// platform; the window program may make its own QApplication first, which is then used.
#pragma once

class QWidget;

namespace host::render {

// Sends Qt's diagnostics to the host's message sink from now on, with or without an application
// (a PNG written through Qt in batch has none). Safe to call more than once.
void forwardQtMessages();

// The main window (made with the application on first use; lives as long as the process). Null
// only when a Qt application without widgets exists already.
QWidget* mainWindow();
// Whether mainWindow has made the window.
bool hasMainWindow();

}  // namespace host::render
