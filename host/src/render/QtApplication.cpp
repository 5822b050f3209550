// Making the Qt application and the main window.
#include "render/QtApplication.h"

#include <maya/MQtUtil.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <string>

#include "core/Messages.h"

namespace host::render {
namespace {

std::vector<QEvent::Type> gTabletReceived;

// The main window notes the tablet events that reach it; every event then gets Qt's usual
// handling.
class MainWindow : public QWidget {
 public:
  MainWindow() { setWindowTitle("Kelpra 3D"); }

 protected:
  bool event(QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type == QEvent::TabletPress || type == QEvent::TabletMove || type == QEvent::TabletRelease)
      gTabletReceived.push_back(type);
    return QWidget::event(e);
  }
};

// Qt's own diagnostics go to the host's message sink like every other host message. Batch runs
// often have no per-user runtime folder; Qt's note about it says nothing the user can act on.
void forwardQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && text.startsWith("QStandardPaths:")) return;
  emitMessage(type == QtWarningMsg ? MessageKind::Warning : MessageKind::Error,
              "Qt: " + text.toStdString());
}

QApplication* application() {
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QApplication*>(existing);
  // Batch: no display is needed or used, whatever the environment says.
  static int argc = 3;
  static char name[] = "kelpra", platformFlag[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, platformFlag, platform, nullptr};
  qInstallMessageHandler(forwardQtMessage);
  return new QApplication(argc, argv);  // lives as long as the process
}

}  // namespace

QWidget* mainWindow() {
  static QWidget* window = nullptr;
  if (!window && application()) window = new MainWindow;  // lives as long as the process
  return window;
}

const std::vector<QEvent::Type>& tabletEventsReceived() { return gTabletReceived; }
void clearTabletEventsReceived() { gTabletReceived.clear(); }

}  // namespace host::render

QWidget* MQtUtil::mainWindow() { return host::render::mainWindow(); }
