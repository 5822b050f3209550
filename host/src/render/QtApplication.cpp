// Making the Qt application and the main window.
#include "render/QtApplication.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <string>

#include "core/Messages.h"

namespace host::render {
namespace {

// Qt's own diagnostics go to the host's message sink like every other host message. Batch runs
// often have no per-user runtime folder; Qt's note about it says nothing the user can act on.
void forwardQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && text.startsWith("QStandardPaths:")) return;
  emitMessage(type == QtWarningMsg ? MessageKind::Warning : MessageKind::Error,
              "Qt: " + text.toStdString());
}

}  // namespace

void forwardQtMessages() {
  static const bool installed = [] {
    qInstallMessageHandler(forwardQtMessage);
    return true;
  }();
  (void)installed;
}

namespace {

QApplication* application() {
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QApplication*>(existing);
  // Batch: no display is needed or used, whatever the environment says.
  static int argc = 3;
  static char name[] = "kelpra", platformFlag[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, platformFlag, platform, nullptr};
  forwardQtMessages();
  return new QApplication(argc, argv);  // lives as long as the process
}

}  // namespace

namespace {
QWidget* window = nullptr;
}  // namespace

QWidget* mainWindow() {
  if (!window && application()) {
    window = new QWidget;  // lives as long as the process
    window->setWindowTitle("Kelpra 3D");
    // Hover moves reach the window (and its event filters) as a 3-D view's do.
    window->setMouseTracking(true);
  }
  return window;
}

bool hasMainWindow() { return window != nullptr; }

}  // namespace host::render
