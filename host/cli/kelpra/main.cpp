// kelpra: runs MEL in the host application without a window: script files, -c commands, or an
// interactive prompt. Loads the Kelpra plug-in at start unless --no-plugin is given.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "InterruptListener.h"
#include "Statements.h"
#include "app/Application.h"
#include "app/ResultText.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"

namespace {

constexpr const char* kUsage =
    "usage: kelpra [--no-plugin] [-c MEL]... [FILE.mel [ARGS...]]\n"
    "\n"
    "Runs MEL in the Kelpra 3D host without a window.\n"
    "  -c MEL        run the MEL text (may be given several times; run in order, before FILE)\n"
    "  FILE.mel      run the script; ARGS are in the global string array $gKelpraArgs\n"
    "  --no-plugin   do not load the Kelpra plug-in at start\n"
    "  -h, --help    show this text\n"
    "Without -c or FILE, reads MEL from standard input and runs each complete statement.\n"
    "\n"
    "print writes to standard output; warnings and errors go to standard error as\n"
    "'// Warning: ...' and '// Error: ...'. The exit status is 1 when a command of the run\n"
    "failed (the run stops there, except at the prompt), 2 for a bad command line, else 0\n"
    "(or the code given to quit -exitCode), 130 when interrupted (SIGINT stops the run at the\n"
    "next statement, and cancels an OBJ or height-map import or export or a picture conversion\n"
    "under way, leaving the scene and the files as they were; the option variables are saved\n"
    "as they stood). A run whose option variables cannot be saved ends with status 1.\n"
    "The Kelpra plug-in is looked up in KELPRA_PLUGIN_PATH,\n"
    "then in the build's plug-in folder; when it is missing nothing is loaded, and when it fails\n"
    "to load the error is shown and the run goes on (the exit status is still decided by the\n"
    "commands of the run).\n"
    "\n"
    "Environment: KELPRA_PREFS (option variables folder, default $HOME/.kelpra/prefs),\n"
    "KELPRA_PLUGIN_PATH (plug-in folders, ':' separated), KELPRA_SCRIPT_PATH (folders for\n"
    "source), KELPRA_INSTALL_PATH (the plug-in's install folder; set to the build's when unset).\n";

// What parse found. When error is set the other fields may be only partly filled, and main tests
// error before help, so `-h -x` ends with status 2 rather than showing the help alone.
struct CommandLine {
  bool help = false;
  bool loadPlugin = true;
  std::vector<std::string> commands;
  std::string script;
  std::vector<std::string> scriptArgs;
  std::string error;
};

// Options end at the first word that is not one; all words after it belong to the script, even
// those that look like options. `-c "a;" f.mel -h 3` gives commands {"a;"}, script f.mel,
// scriptArgs {"-h", "3"}, and help stays false.
CommandLine parse(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a == "--no-plugin") {
      cl.loadPlugin = false;
    } else if (a == "-c") {
      if (i + 1 >= argc) {
        cl.error = "-c needs MEL text";
        return cl;
      }
      // Takes the next word whatever it looks like, so `-c -h` queues the text "-h" and does not
      // ask for help.
      cl.commands.push_back(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      cl.error = "unknown option " + a;
      return cl;
    } else {
      cl.script = a;
      for (int k = i + 1; k < argc; ++k) cl.scriptArgs.push_back(argv[k]);
      break;
    }
  }
  return cl;
}

// Set by SIGINT; the interpreter stops at its next statement when it is set.
volatile std::sig_atomic_t gInterrupted = 0;

void onInterrupt(int) { gInterrupted = 1; }

constexpr int kInterruptedStatus = 128 + SIGINT;

// SIGINT asks the run to stop (a second one ends the process at once, as by default). A file-size
// limit makes writes fail with EFBIG, reported as write errors, instead of killing the process.
// A SIGINT ignored by whoever started the program (a background job of a shell) stays ignored.
void installSignalHandlers() {
  struct sigaction action {
  }, before{};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the prompt's input returns at once, so the run can end.
  action.sa_flags = SA_RESETHAND;
  ::sigaction(SIGINT, &action, &before);
  if (before.sa_handler == SIG_IGN) ::sigaction(SIGINT, &before, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Bounds on the prompt's input: a statement larger than this (or input that is no text at all)
// ends the run with an error instead of being gathered without end.
constexpr std::size_t kMaxStatementBytes = std::size_t(64) << 20;

// Reads standard input a line at a time, without a bound of its own on the line.
class InputLines {
 public:
  // The next line with its '\n' (the last one may lack it); false at the end of the input, on a
  // read error or when interrupted.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      const std::size_t nl = pending_.find('\n', start_);
      if (nl != std::string::npos) {
        line.assign(pending_, start_, nl + 1 - start_);
        start_ = nl + 1;
        return true;
      }
      if (start_ > 0) {
        pending_.erase(0, start_);
        start_ = 0;
      }
      if (ended_ || pending_.size() > kMaxStatementBytes) {
        line.swap(pending_);
        return !line.empty();
      }
      char chunk[65536];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR && !gInterrupted) continue;
      if (n <= 0) {
        if (n < 0 && !gInterrupted) error_ = std::strerror(errno);
        ended_ = true;
        continue;
      }
      // A NUL byte is no MEL text: nothing after it is read, and its line is the last.
      const void* nul = std::memchr(chunk, 0, std::size_t(n));
      pending_.append(
          chunk, nul ? std::size_t(static_cast<const char*>(nul) - chunk + 1) : std::size_t(n));
      if (nul) ended_ = true;
    }
  }
  const std::string& error() const { return error_; }

 private:
  std::string pending_;
  std::size_t start_ = 0;
  bool ended_ = false;
  std::string error_;
};

// Loads KelpraPlugin if it can be found; a missing plug-in is not an error.
void loadKelpraPlugin(host::Application& app) {
  if (app.plugins().resolve("KelpraPlugin").empty()) return;
  MStatus s = app.plugins().load("KelpraPlugin");
  // The failure is shown but not returned, which keeps it out of the exit status.
  if (!s) host::emitMessage(host::MessageKind::Error, s.errorString().asStdString());
}

// The prompt: runs each complete statement of standard input. Input that cannot be MEL (an error
// reading it, binary data, or a statement beyond the size bound) fails the run where it is met.
void runPrompt(host::Application& app, bool& failed) {
  const bool tty = ::isatty(STDIN_FILENO);
  std::string buffer, line;
  kelpra::StatementScanner scanner;
  auto prompt = [&] {
    if (!tty) return;
    std::cout << (buffer.empty() ? "mel> " : "...> ") << std::flush;
  };
  auto runBuffer = [&] {
    host::mel::ExecuteOptions opts;
    auto r = app.execute(buffer, opts);
    if (!r.ok)
      failed = true;
    else if (tty && !r.value.isNone())
      std::cout << "// Result: " << host::resultText(r.value) << "\n";
    buffer.clear();
    scanner.reset();
    app.runIdleCommands();
    if (!app.savePreferences()) failed = true;
    host::autosaveWhenDue(app);
  };
  auto inputError = [&](const std::string& why) {
    host::emitMessage(host::MessageKind::Error, "standard input: " + why);
    failed = true;
  };
  InputLines input;
  prompt();
  while (!gInterrupted && input.next(line)) {
    if (line.find('\0') != std::string::npos) return inputError("not MEL text (a NUL byte)");
    buffer += line;
    if (buffer.size() > kMaxStatementBytes)
      return inputError("a statement longer than " + std::to_string(kMaxStatementBytes >> 20) +
                        " MiB");
    if (scanner.complete(buffer)) runBuffer();
    if (gInterrupted) return;
    prompt();
  }
  if (gInterrupted) return;
  if (!input.error().empty()) return inputError(input.error());
  if (buffer.find_first_not_of(" \t\r\n") != std::string::npos) runBuffer();
  if (tty) std::cout << "\n";
}

// The end of a run: the exit status given, or 130 when interrupted, or 1 when the option
// variables could not be saved. The interrupt has done its work by then: the shutdown (the
// plug-in's unloading scripts among it) runs whole.
int finishRun(host::Application& app, int status) {
  if (gInterrupted) {
    host::emitMessage(host::MessageKind::Error, "kelpra: interrupted");
    status = kInterruptedStatus;
    app.interpreter().setInterruptFlag(nullptr);
    host::setProgressListener(nullptr);
  }
  if (!app.shutdown() && status == 0) status = 1;
  std::cout.flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl = parse(argc, argv);
  if (!cl.error.empty()) {
    std::cerr << "kelpra: " << cl.error << "\n" << kUsage;
    return 2;
  }
  if (cl.help) {
    std::cout << kUsage;
    return 0;
  }
  // The plug-in finds its shelf scripts and icons here.
  ::setenv("KELPRA_INSTALL_PATH", KELPRA_DEFAULT_INSTALL_DIR, 0);

  installSignalHandlers();
  // Long work asks this listener whether to go on: after SIGINT it stops part of the way. It
  // outlives the application, whose unloading may still run such work.
  kelpra::InterruptListener interruptListener(gInterrupted);
  host::setProgressListener(&interruptListener);
  host::Application::Options options;
  options.state = MGlobal::kBatch;
  options.pluginFolders = {KELPRA_DEFAULT_PLUGIN_DIR};
  host::Application app(options);

  bool failed = false;
  app.setQuitHandler(
      [&](int code) { std::exit(finishRun(app, code != 0 ? code : (failed ? 1 : 0))); });
  app.interpreter().setInterruptFlag(&gInterrupted);
  app.interpreter().setGlobal("$gKelpraArgs", host::mel::Value(cl.scriptArgs));
  if (cl.loadPlugin) loadKelpraPlugin(app);
  host::offerAutosaveRecovery(app);

  // Option variables are saved after each piece of input, so a later crash does not lose them.
  for (const std::string& text : cl.commands) {
    auto r = app.execute(text);
    if (gInterrupted) return finishRun(app, 1);
    app.runIdleCommands();
    if (!app.savePreferences()) r.ok = false;
    host::autosaveWhenDue(app);
    if (!r.ok) return finishRun(app, 1);
  }
  if (!cl.script.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(cl.script, ec)) {
      host::emitMessage(host::MessageKind::Error, "Cannot open script " + cl.script);
      return finishRun(app, 1);
    }
    // The absolute path, so the file named on the command line is the one that runs.
    const std::filesystem::path script = std::filesystem::absolute(cl.script, ec);
    host::mel::ExecuteOptions opts;
    opts.sourceName = cl.script;
    opts.scriptFolder = script.parent_path();
    auto r = app.sourceFile(script.string(), opts);
    if (!gInterrupted) app.runIdleCommands();
    if (!r.ok) return finishRun(app, 1);
  }
  if (cl.commands.empty() && cl.script.empty()) runPrompt(app, failed);
  return finishRun(app, failed ? 1 : 0);
}
