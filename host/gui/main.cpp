// kelpra-gui: the window an artist sculpts in. Opens MODEL.obj (or a sphere) ready to sculpt
// with the Kelpra tool, then runs -c MEL and FILE.mel like kelpra does, once the window is up.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "Startup.h"
#include "ViewportWidget.h"
#include "WindowCommands.h"
#include "app/Application.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "render/QtApplication.h"

namespace {

// Starts the windowed host and turns the outcome into an exit code. The command line is parsed
// first, so help and bad options end the run before Qt or the host exists. Then come the message
// handler, the Qt application, the host, the plugin and the window, while the scene and scripts
// wait for a zero-delay timer that fires inside the event loop. A failed start scene sets a flag
// that turns a zero exit code into 1; a failed script ends the process at once.
constexpr const char* kUsage =
    "usage: kelpra-gui [--no-plugin] [-c MEL]... [MODEL.obj] [FILE.mel [ARGS...]]\n"
    "\n"
    "Opens the Kelpra 3D window with MODEL.obj, or a sphere, ready to sculpt with the Kelpra "
    "tool.\n"
    "Once the window is up, runs each -c MEL text in order, then FILE.mel (ARGS are in the\n"
    "global string array $gKelpraArgs). `windowSnapshot -file OUT.png` grabs the window;\n"
    "`quit` ends the program with the status of the run: 1 when a command failed (a failing\n"
    "command line script also ends the program with 1), else 0 or the code given to quit.\n"
    "Messages are printed as kelpra prints them. Environment as for kelpra.\n";

struct CommandLine {
  bool help = false;
  bool loadPlugin = true;
  std::vector<std::string> commands;
  std::string model, script;
  std::vector<std::string> scriptArgs;
  std::string error;
};

// The comparison ignores case, so HEAD.OBJ counts as a model; a file named just .obj has no
// extension for std::filesystem and does not.
bool isObj(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".obj";
}

CommandLine parse(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a == "--no-plugin") {
      cl.loadPlugin = false;
    } else if (a == "-c") {
      if (i + 1 >= argc) return cl.error = "-c needs MEL text", cl;
      // Takes the next word whatever it looks like, even one that starts with a dash.
      cl.commands.push_back(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      return cl.error = "unknown option " + a, cl;
    } else if (cl.model.empty() && isObj(a)) {
      // Only the first .obj name becomes the model. With a.obj b.obj x, the second name falls to
      // the last branch: b.obj is the script and x its argument.
      cl.model = a;
    } else {
      cl.script = a;
      // Everything after the script's name belongs to the script, so options such as -c must stand
      // before it.
      cl.scriptArgs.assign(argv + i + 1, argv + argc);
      break;
    }
  }
  return cl;
}

// Qt's diagnostics go to the message sink like the host's; its note about a missing per-user
// runtime folder says nothing the user can act on.
void forwardQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && text.startsWith("QStandardPaths:")) return;
  host::emitMessage(type == QtWarningMsg ? host::MessageKind::Warning : host::MessageKind::Error,
                    "Qt: " + text.toStdString());
}

void loadKelpraPlugin(host::Application& app) {
  // A plugin that does not resolve is passed over silently; one that resolves but fails to load is
  // reported, and the program goes on.
  if (app.plugins().resolve("KelpraPlugin").empty()) return;
  if (MStatus s = app.plugins().load("KelpraPlugin"); !s)
    host::emitMessage(host::MessageKind::Error, s.errorString().asStdString());
}

// The command line's scripts, once the window is up; false when one failed.
bool runScripts(host::Application& app, host::gui::MainWindow& window, const CommandLine& cl) {
  for (const std::string& text : cl.commands) {
    if (!window.run(text) || !app.savePreferences()) return false;
  }
  if (cl.script.empty()) return true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cl.script, ec)) {
    host::emitMessage(host::MessageKind::Error, "Cannot open script " + cl.script);
    return false;
  }
  const std::filesystem::path script = std::filesystem::absolute(cl.script, ec);
  host::mel::ExecuteOptions opts;
  opts.sourceName = cl.script;
  opts.scriptFolder = script.parent_path();
  const bool ok = app.sourceFile(script.string(), opts).ok;
  app.runIdleCommands();
  window.refresh();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine cl = parse(argc, argv);
  if (!cl.error.empty()) {
    std::cerr << "kelpra-gui: " << cl.error << "\n" << kUsage;
    return 2;
  }
  if (cl.help) {
    std::cout << kUsage;
    return 0;
  }
  ::setenv("KELPRA_INSTALL_PATH", KELPRA_DEFAULT_INSTALL_DIR, 0);
  // A file-size limit makes writes fail with EFBIG, reported, instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  qInstallMessageHandler(forwardQtMessage);
  // Every pointer move reaches the tool: merged moves would leave gaps between a stroke's dabs
  // while a frame draws.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication qt(argc, argv);  // made first, so the host uses this one and its display

  host::Application::Options options;
  options.state = MGlobal::kInteractive;
  options.pluginFolders = {KELPRA_DEFAULT_PLUGIN_DIR};
  host::Application app(options);
  bool failed = false;
  // Option variables that cannot be saved fail the run (the error is reported).
  app.setQuitHandler([&](int code) {
    const bool saved = app.shutdown();
    std::cout.flush();
    std::exit(code != 0 ? code : (failed || !saved ? 1 : 0));
  });
  app.interpreter().setGlobal("$gKelpraArgs", host::mel::Value(cl.scriptArgs));
  if (cl.loadPlugin) loadKelpraPlugin(app);

  QWidget* hostWindow = host::render::mainWindow();
  if (!hostWindow) return 1;
  host::gui::MainWindow window(app, *hostWindow);
  host::gui::installWindowCommands(app, *hostWindow);
  hostWindow->show();

  QTimer::singleShot(0, [&] {
    if (MStatus s = host::gui::openStartScene(app, cl.model); !s) {
      host::emitMessage(host::MessageKind::Error, s.errorString().asStdString());
      failed = true;
    }
    window.viewport().frameAll();
    window.refresh();
    host::offerAutosaveRecovery(app);
    window.offerAutosaveRecovery();
    if (!runScripts(app, window, cl)) {
      app.shutdown();
      std::exit(1);
    }
  });
  // The autosave interval is in minutes; looking every few seconds keeps it close to due. Long
  // work runs the window's events to show its progress; the scene is saved after it.
  QTimer autosave;
  QObject::connect(&autosave, &QTimer::timeout, [&] {
    if (!host::progressActive()) host::autosaveWhenDue(app);
  });
  autosave.start(5000);
  const int status = qt.exec();
  const bool saved = app.savePreferences();
  return status != 0 ? status : (failed || !saved ? 1 : 0);
}
