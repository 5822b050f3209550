// MQtUtil: the host's Qt objects. The main window exists in batch too (on Qt's offscreen
// platform): plug-ins install event filters on it to watch the tablet.
#pragma once

#include <QtWidgets/QWidget>

class MQtUtil {
 public:
  // The host's main window; made, with the Qt application, on first use. Null only when a Qt
  // application without widgets was made by someone else first.
  static QWidget* mainWindow();
};
