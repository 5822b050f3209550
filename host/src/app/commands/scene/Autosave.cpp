// Autosave: a copy of the scene every few minutes in the recovery folder, one file per running
// program ("autosave-<pid>.mel", with "<file>.source" naming the scene it copies), removed when
// the program ends normally, so what is left there was left by a crash.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fstream>

#include "app/Application.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"
#include "core/SafeFileWrite.h"
#include "scene/SceneWriter.h"

namespace host {

namespace {

// autosaveNow builds the file name from these two and pidOf takes it apart with them, so a change
// here hides autosaves already on disk from recovery.
constexpr const char* kPrefix = "autosave-";
constexpr const char* kSuffix = ".mel";

// The ending is added after ".mel", so pidOf gives 0 for a note and recoverableAutosaves does not
// mistake it for a scene.
std::filesystem::path sourceNoteOf(const std::filesystem::path& autosave) {
  return autosave.string() + ".source";
}

// The process id in "autosave-<pid>.mel", or 0.
pid_t pidOf(const std::string& name) {
  const std::string prefix = kPrefix, suffix = kSuffix;
  // The length test leaves at least one character between prefix and suffix, and keeps the two
  // comparisons from overlapping in a short name.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix))
    return 0;
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Nine digits at most keep the number within 32 bits, and the digit test means stol cannot
  // throw. "autosave-412.mel" gives 412, "autosave-4x.mel" gives 0.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

// Signal 0 is not delivered and only tests for the process. EPERM means it exists but belongs to
// another user. The caller must rule out 0 and negative ids first, as kill takes those for groups
// of processes.
bool processRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Modification time in nanoseconds since the epoch; nothing for a missing file.
std::optional<long long> modified(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Reads at most 4096 bytes of the note. A missing note leaves the count at 0 and gives an empty
// string, the same as for an untitled scene.
std::string sceneOf(const std::filesystem::path& autosave) {
  std::ifstream in(sourceNoteOf(autosave), std::ios::binary);
  std::string text(4096, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return text;
}

// Removes the scene, its note and the mesh data files named after it. Errors are dropped, since a
// file that is already gone is no problem and the destructor has nobody to report to.
void removeAutosaveFiles(const std::filesystem::path& autosave) {
  std::error_code ec;
  std::filesystem::remove(autosave, ec);
  std::filesystem::remove(sourceNoteOf(autosave), ec);
  const std::string name = autosave.filename().string();
  for (const auto& e : std::filesystem::directory_iterator(autosave.parent_path(), ec))
    if (isMeshDataNameOf(e.path().filename().string(), name)) std::filesystem::remove(e.path(), ec);
}

std::string timeText(long long nanoseconds) {
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000LL);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool sceneHasContent(Application& app) {
  const auto& nodes = app.scene().nodes();
  return std::any_of(nodes.begin(), nodes.end(), [](const auto& n) { return isSavedInScenes(*n); });
}

}  // namespace

// Counting starts when the state is created, so the first autosave comes a full interval later and
// not at once.
SceneFileState::SceneFileState() : lastAutosave(std::chrono::steady_clock::now()) {}

SceneFileState::~SceneFileState() {
  // Empty until an autosave has succeeded, so a program that never made one leaves the folder
  // alone.
  if (!ownAutosave.empty()) removeAutosaveFiles(ownAutosave);
}

std::filesystem::path autosaveFolder(Application& app) { return app.prefsFolder() / "autosave"; }

MStatus autosaveNow(Application& app) {
  const std::filesystem::path folder = autosaveFolder(app);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return MStatus(MS::kFailure,
                   MString("Cannot autosave to " + folder.string() + ": " + ec.message()));
  const std::filesystem::path file = folder / (kPrefix + std::to_string(::getpid()) + kSuffix);
  SceneFileState& state = app.sceneFiles();
  // Reset before saving, so after a failure, such as a full disk, the next try waits a whole
  // interval instead of repeating the warning at each call.
  state.lastAutosave = std::chrono::steady_clock::now();
  if (auto s = saveScene(app, file, false); !s) return s;
  const std::string scene = state.sceneFile.string();
  const std::array<std::string_view, 1> note{scene};
  // The note is written after the scene, and for an untitled scene it is an empty file.
  if (auto s = writeFileSafely(sourceNoteOf(file), note); !s) return s;
  state.ownAutosave = file;
  return MS::kSuccess;
}

void autosaveWhenDue(Application& app) {
  const double minutes =
      app.optionVars().doubleValue(kAutosaveIntervalVar).value_or(kDefaultAutosaveMinutes);
  // Written as a negation so that NaN also ends here; 0 or less turns autosave off.
  if (!(minutes > 0)) return;
  SceneFileState& state = app.sceneFiles();
  // The interval may be a fraction: 2.5 minutes become 150 seconds.
  const auto due =
      state.lastAutosave + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(minutes * 60.0));
  if (std::chrono::steady_clock::now() < due) return;
  // An empty scene is not worth a file, unless this program already has an autosave: that one is
  // then overwritten, so it does not keep nodes the user has since deleted.
  if (!sceneHasContent(app) && state.ownAutosave.empty()) {
    state.lastAutosave = std::chrono::steady_clock::now();
    return;
  }
  if (auto s = autosaveNow(app); !s)
    emitMessage(MessageKind::Warning, "Autosave failed: " + s.errorString().asStdString());
}

// Lists the autosaves left by ended programs that hold something newer than their scene, newest
// first. Offer, recovery and discard all use it, so they agree on which files are meant.
std::vector<AutosaveCandidate> recoverableAutosaves(Application& app) {
  std::vector<std::pair<long long, AutosaveCandidate>> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(autosaveFolder(app), ec)) {
    const pid_t pid = pidOf(e.path().filename().string());
    // The id is tested for 0 before processRunning sees it. Files of running programs are skipped
    // because those still write to them.
    if (pid <= 0 || pid == ::getpid() || processRunning(pid)) continue;
    const auto time = modified(e.path());
    if (!time) continue;
    AutosaveCandidate c;
    c.file = e.path();
    c.sceneFile = sceneOf(e.path());
    // A scene saved at the same time or later makes the autosave pointless. If the scene is
    // untitled or its file has gone, the autosave stays in the list.
    if (!c.sceneFile.empty())
      if (auto saved = modified(c.sceneFile); saved && *saved >= *time) continue;
    found.push_back({*time, c});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<AutosaveCandidate> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

void offerAutosaveRecovery(Application& app) {
  const auto candidates = recoverableAutosaves(app);
  if (candidates.empty()) return;
  const AutosaveCandidate& c = candidates.front();
  const std::string what = c.sceneFile.empty() ? "an untitled scene" : c.sceneFile.string();
  emitMessage(
      MessageKind::Info,
      "An autosave of " + what + " from " + timeText(*modified(c.file)) +
          " is newer than the saved scene (" + c.file.string() +
          "). Run \"autosave -recover\" to open it, or \"autosave -discard\" to delete it.");
}

// Opens the newest candidate, the one offerAutosaveRecovery names. If it cannot be opened, the
// autosave stays on disk for another try.
MStatus recoverAutosave(Application& app, std::filesystem::path* recovered) {
  const auto candidates = recoverableAutosaves(app);
  if (candidates.empty()) return MStatus(MS::kNotFound, MString("There is no autosave to recover"));
  const AutosaveCandidate& c = candidates.front();
  if (auto s = openScene(app, c.file); !s) return s;
  // The recovered scene takes back the name of its original, so it is not tied to the file in the
  // recovery folder. It has to be set before autosaveNow, which writes this name into the new
  // note.
  app.sceneFiles().sceneFile = c.sceneFile;
  if (recovered) *recovered = c.file;
  // Once this program holds its own copy, the recovered one is no longer needed.
  if (autosaveNow(app)) removeAutosaveFiles(c.file);
  return MS::kSuccess;
}

// Deletes only what could be recovered; autosaves of running programs, this one included, are left
// in place.
void discardAutosaves(Application& app) {
  for (const auto& c : recoverableAutosaves(app)) removeAutosaveFiles(c.file);
}

}  // namespace host
