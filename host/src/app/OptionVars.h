// Option variables: named int, float and string values (and arrays of them) that persist across
// runs in a small text file in the preferences folder.
#pragma once

#include <maya/MStatus.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace host {

using OptionValue = std::variant<int, double, std::string, std::vector<int>, std::vector<double>,
                                 std::vector<std::string>>;

// The store of option variables. It knows nothing of MEL; the optionVar command and MGlobal
// read and write it. Loading and saving report problems through the returned text, never throw.
class OptionVars {
 public:
  bool exists(const std::string& name) const { return values_.count(name) != 0; }
  const OptionValue* find(const std::string& name) const;
  void set(const std::string& name, OptionValue value);
  // Appends to an array variable of the same element type; any other variable (or none) is
  // replaced by a one-element array.
  void appendInt(const std::string& name, int value);
  void appendFloat(const std::string& name, double value);
  void appendString(const std::string& name, std::string value);
  // Empties an array variable (keeping its type); false when the variable is not an array.
  bool clearArray(const std::string& name);
  bool remove(const std::string& name);
  std::vector<std::string> names() const;  // sorted
  void clear() {
    values_.clear();
    changed_.clear();
    clearedAll_ = true;
    dirty_ = true;
  }

  // Scalar views with the conversions the API offers; nullopt when the variable does not exist.
  // Arrays give their first element (or zero / empty).
  std::optional<int> intValue(const std::string& name) const;
  std::optional<double> doubleValue(const std::string& name) const;
  std::optional<std::string> stringValue(const std::string& name) const;

  // True when something changed since the last load or save.
  bool dirty() const { return dirty_; }

  // Replaces the contents with the file's (this store's unsaved changes are dropped). A missing file is an empty store (no error). A file
  // that cannot be parsed leaves the store empty and fails with the reason and its line number.
  MStatus load(const std::filesystem::path& file);
  // Writes the store atomically (a temporary file in the same folder, then a rename), creating the
  // folder when needed. Other processes may have saved the same file since it was loaded: under
  // an exclusive lock (flock on FILE.lock beside it) the file is read again and this store's
  // changes since the load — the names set and the names removed — are applied over what it holds
  // now, the result is written and becomes the store. Fails with the reason (also when the lock is
  // not granted within kLockWait, or the current file cannot be read); the old file is then left
  // as it was.
  // When the current file cannot be read and unreadableAside is given, the file is renamed to it
  // (under the lock, so a file another process has just saved whole is merged instead) and
  // *setAside is set; the store is then written alone.
  MStatus save(const std::filesystem::path& file, const std::filesystem::path& unreadableAside = {},
               bool* setAside = nullptr);
  static constexpr int kLockWaitSeconds = 10;

  // The text form of the store, and its parser (used by load and save, and by tests).
  std::string serialize() const;
  static MStatus parse(std::string_view text, std::map<std::string, OptionValue>& out);

 private:
  void changed(const std::string& name) {
    changed_.insert(name);
    dirty_ = true;
  }
  // Reads and parses the file into out; a missing file is empty.
  static MStatus readFile(const std::filesystem::path& file,
                          std::map<std::string, OptionValue>& out);

  std::map<std::string, OptionValue> values_;
  std::set<std::string> changed_;  // names set or removed since the last load or save
  bool clearedAll_ = false;        // every variable was removed since the last load or save
  bool dirty_ = false;
};

// The preferences folder: $KELPRA_PREFS, else $HOME/.kelpra/prefs; empty when neither is known.
std::filesystem::path defaultPrefsFolder();
// The option variables file inside a preferences folder.
inline std::filesystem::path optionVarsFile(const std::filesystem::path& folder) {
  return folder / "optionVars";
}

}  // namespace host
