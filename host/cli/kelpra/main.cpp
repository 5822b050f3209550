// kelpra: runs MEL in the host application without a window: script files, -c commands, or an
// interactive prompt. Loads the Kelpra plug-in at start unless --no-plugin is given.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Statements.h"
#include "app/Application.h"
#include "app/ResultText.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"

namespace {

// Printed to standard output for --help and to standard error after a bad command line. It states
// the exit statuses as well, so a change to the returns in main or to its quit handler has to be
// made here too.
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
    "(or the code given to quit -exitCode). The Kelpra plug-in is looked up in "
    "KELPRA_PLUGIN_PATH,\n"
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

// Loads KelpraPlugin if it can be found; a missing plug-in is not an error.
void loadKelpraPlugin(host::Application& app) {
  if (app.plugins().resolve("KelpraPlugin").empty()) return;
  MStatus s = app.plugins().load("KelpraPlugin");
  // The failure is shown but not returned, which keeps it out of the exit status.
  if (!s) host::emitMessage(host::MessageKind::Error, s.errorString().asStdString());
}

// Gathers lines until they form a complete statement, runs them and starts again. A failure only
// sets `failed` and reading goes on; it is a reference because main's quit handler reads the same
// variable if a statement quits.
int runPrompt(host::Application& app, bool& failed) {
  const bool tty = ::isatty(STDIN_FILENO);
  std::string buffer, line;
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
    // Cleared after a failure as well, otherwise the failed text would run again in front of the
    // next statement.
    buffer.clear();
    app.runIdleCommands();
    app.savePreferences();
    host::autosaveWhenDue(app);
  };
  prompt();
  while (std::getline(std::cin, line)) {
    buffer += line;
    // getline drops the newline. Without it a `//` comment would run on into the next line and
    // hide that line from the completeness scan.
    buffer += '\n';
    if (kelpra::endsCompleteStatement(buffer)) runBuffer();
    prompt();
  }
  // Input may end without a closing ';', as in `print "a"` at the end of a pipe; that text still
  // runs, while leftover blanks do not.
  if (buffer.find_first_not_of(" \t\r\n") != std::string::npos) runBuffer();
  if (tty) std::cout << "\n";
  return 0;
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

  host::Application::Options options;
  options.state = MGlobal::kBatch;
  options.pluginFolders = {KELPRA_DEFAULT_PLUGIN_DIR};
  host::Application app(options);

  bool failed = false;
  // std::exit does not destroy main's locals, so the application has to be shut down here first.
  // `quit -exitCode 3` ends with 3; a code of 0 after a failed prompt statement ends with 1.
  app.setQuitHandler([&](int code) {
    app.shutdown();
    std::cout.flush();
    std::exit(code != 0 ? code : (failed ? 1 : 0));
  });
  // Set before the plug-in loads and before the first -c text runs, so both can read it; without a
  // script the array is empty.
  app.interpreter().setGlobal("$gKelpraArgs", host::mel::Value(cl.scriptArgs));
  if (cl.loadPlugin) loadKelpraPlugin(app);
  host::offerAutosaveRecovery(app);

  // Option variables are saved after each piece of input, so a later crash does not lose them.
  for (const std::string& text : cl.commands) {
    auto r = app.execute(text);
    app.runIdleCommands();
    app.savePreferences();
    host::autosaveWhenDue(app);
    // Checked last, so a failing command still gets its idle work and saved preferences; the later
    // -c texts and the script are then skipped.
    if (!r.ok) return 1;
  }
  if (!cl.script.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(cl.script, ec)) {
      host::emitMessage(host::MessageKind::Error, "Cannot open script " + cl.script);
      return 1;
    }
    // The absolute path, so the file named on the command line is the one that runs.
    const std::filesystem::path script = std::filesystem::absolute(cl.script, ec);
    // For `jobs/a.mel` started in /work, sourceName stays jobs/a.mel, scriptFolder is /work/jobs
    // and the file run is /work/jobs/a.mel.
    host::mel::ExecuteOptions opts;
    opts.sourceName = cl.script;
    opts.scriptFolder = script.parent_path();
    auto r = app.sourceFile(script.string(), opts);
    app.runIdleCommands();
    if (!r.ok) return 1;
  }
  if (cl.commands.empty() && cl.script.empty()) runPrompt(app, failed);
  // `failed` can be true here only after the prompt, because a failing -c text or script has
  // already returned 1.
  return failed ? 1 : 0;
}
