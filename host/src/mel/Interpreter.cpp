// The interpreter object: parsing, running, script lookup and the state it keeps between runs.
#include "mel/Interpreter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/InputFile.h"
#include "core/Messages.h"
#include "mel/Builtins.h"
#include "mel/Evaluator.h"
#include "mel/Parser.h"
#include "mel/State.h"

namespace host::mel {

namespace {

// Scripts larger than this are refused rather than read into memory.
constexpr std::uintmax_t kMaxScriptBytes = kelpra::limits::kMelScriptFileBytes;

std::string where(const ExecuteOptions& options) {
  return options.sourceName.empty() ? std::string() : "file: " + options.sourceName + " ";
}

// Consults only options.reportErrors, not the state's quiet count; callProc folds that count into
// the flag before it calls here.
ExecuteResult reportFailure(const ExecuteOptions& options, std::string text) {
  if (options.reportErrors) emitMessage(MessageKind::Error, text);
  return {false, {}, std::move(text)};
}

// The error_code overload keeps a failed lookup from throwing; it simply counts as no file.
bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

Interpreter::Interpreter() : state_(std::make_unique<detail::InterpreterState>()) {
  // The state points back at this object, which holds because an Interpreter can be neither copied
  // nor moved.
  state_->self = this;
  detail::registerBuiltins(state_->commands);
}

// Defined here, where InterpreterState is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
Interpreter::~Interpreter() = default;

ExecuteResult Interpreter::execute(std::string_view text, const ExecuteOptions& options) {
  ParseResult parsed = parse(text, options.sourceName);
  if (!parsed.ok()) {
    ExecuteResult result{false, {}, {}};
    // A non-zero quiet count silences syntax errors too, but the result still carries the first
    // one.
    bool report = options.reportErrors && state_->quiet == 0;
    for (const SyntaxError& e : parsed.errors) {
      std::string message =
          where(options) + "line " + std::to_string(e.line) + ": syntax error: " + e.message;
      if (report) emitMessage(MessageKind::Error, message);
      // Must follow the emit, since the message is moved from here.
      if (result.error.empty()) result.error = std::move(message);
    }
    return result;
  }
  return detail::runProgram(*state_, parsed.program, options);
}

// Candidates are tried in order, each as written and then with ".mel". For "tools/a" and folder
// "/s" that is /s/tools/a, /s/tools/a.mel, tools/a, tools/a.mel, then the environment's folders.
std::filesystem::path Interpreter::resolveScript(const std::string& path,
                                                 const std::filesystem::path& scriptFolder) const {
  if (path.empty()) return {};
  std::vector<std::filesystem::path> candidates;
  std::filesystem::path p(path);
  if (p.is_absolute()) {
    candidates.push_back(p);
  } else {
    if (!scriptFolder.empty()) candidates.push_back(scriptFolder / p);
    candidates.push_back(p);
    if (const char* env = std::getenv("KELPRA_SCRIPT_PATH")) {
      std::stringstream folders(env);
      std::string folder;
      // Empty entries are skipped, so "x::y" yields just x and y.
      while (std::getline(folders, folder, ':'))
        if (!folder.empty()) candidates.push_back(std::filesystem::path(folder) / p);
    }
  }
  for (const auto& c : candidates) {
    if (isFile(c)) return c;
    // Any extension blocks the ".mel" attempt: "rig.v2" is looked up only under that exact name.
    if (!c.has_extension()) {
      std::filesystem::path withExt = c;
      withExt += ".mel";
      if (isFile(withExt)) return withExt;
    }
  }
  return {};
}

ExecuteResult Interpreter::sourceFile(const std::string& path, const ExecuteOptions& options) {
  if (!state_->limits.fileAccess)
    return reportFailure(options, where(options) + "source: script files are not allowed here");
  std::filesystem::path file = resolveScript(path, options.scriptFolder);
  ExecuteOptions opts = options;
  if (file.empty()) {
    // A folder, FIFO or device by that name is named as such, not reported as missing.
    if (std::string problem = host::notARegularFile(path); !problem.empty())
      return reportFailure(opts, where(opts) + "cannot source " + problem);
    return reportFailure(opts, where(opts) + "cannot find the script \"" + path + "\"");
  }
  // Replaced only after the lookup, so a "cannot find" error names the calling text, while later
  // errors name the resolved file unless the caller supplied a name.
  opts.sourceName = options.sourceName.empty() ? file.string() : options.sourceName;
  // Nested relative `source` paths now try this script's folder first.
  opts.scriptFolder = file.parent_path();
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  // ec is tested first because file_size returns the largest uintmax_t on failure, which would
  // otherwise read as too large.
  if (ec || size > kMaxScriptBytes)
    return reportFailure(
        opts, where(opts) + (ec ? "cannot read the script" : "the script is too large to run"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Catches a file that failed to open. An empty file sets the fail bit on `text`, not `in`, so it
  // passes and runs as empty text.
  if (!in && !in.eof()) return reportFailure(opts, where(opts) + "cannot read the script");
  return execute(text.str(), opts);
}

CommandTable& Interpreter::commands() { return state_->commands; }
const CommandTable& Interpreter::commands() const { return state_->commands; }

// The pointer refers to the stored value itself, so a later successful setGlobal on that name
// changes what it shows.
const Value* Interpreter::global(std::string_view name) const {
  auto it = state_->globals.find(name);
  return it == state_->globals.end() ? nullptr : &it->second.value;
}

bool Interpreter::setGlobal(std::string_view name, Value value) {
  // Needs '$' plus at least one character, and a value other than None, because the value fixes
  // the variable's type.
  if (name.size() < 2 || name[0] != '$' || value.isNone()) return false;
  auto [it, created] = state_->globals.try_emplace(std::string(name));
  // Only an entry that already existed can clash; it is left untouched.
  if (!created && it->second.type != value.type()) return false;
  it->second.type = value.type();
  it->second.value = std::move(value);
  return true;
}

bool Interpreter::procExists(std::string_view name) const { return state_->procs.count(name) != 0; }

ExecuteResult Interpreter::callProc(std::string_view name, const std::vector<Value>& args) {
  auto it = state_->procs.find(name);
  if (it == state_->procs.end()) {
    ExecuteOptions opts;
    opts.reportErrors = state_->quiet == 0;
    return reportFailure(opts, "cannot find procedure \"" + std::string(name) + "\"");
  }
  // Holds a share of the definition, so it outlives the call even if the running script replaces
  // its entry in procs.
  std::shared_ptr<const ProcDef> proc = it->second;
  return detail::runProc(*state_, *proc, args);
}

void Interpreter::setStepBudget(std::uint64_t steps) { state_->limits.stepBudget = steps; }

void Interpreter::setMaxValueBytes(std::size_t bytes) {
  // Setting the limit also restarts the accounting: nothing stored, full allowance.
  state_->limits.maxValueBytes = bytes;
  state_->valueBytesStored = 0;
  state_->valueBytesAllowance = bytes;
}

void Interpreter::setInterruptFlag(const volatile std::sig_atomic_t* flag) {
  state_->interrupt = flag;
}
void Interpreter::setMaxCallDepth(int depth) {
  // Zero and negative depths become 1.
  state_->limits.maxCallDepth = depth > 0 ? depth : 1;
}
void Interpreter::setFileAccess(bool allowed) { state_->limits.fileAccess = allowed; }
void Interpreter::seed(std::uint32_t value) { state_->rng.seed(value); }

detail::InterpreterState& Interpreter::state() { return *state_; }

}  // namespace host::mel
