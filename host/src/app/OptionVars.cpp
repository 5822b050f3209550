// Option variables store and its file format.
//
// The file is line based: a header line "kelpra-option-variables 1", then one variable per line:
//   KIND "NAME" VALUE...
// with KIND one of int, float, string, intArray, floatArray, stringArray. Strings are quoted with
// \" \\ \n \r \t \xHH escapes; floats are written in their shortest exact form. Lines starting with '#'
// and blank lines are ignored.
#include "app/OptionVars.h"

#include "core/InputFile.h"
#include "core/NumberFit.h"
#include "core/SafeFileWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <kelpra/Limits.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace host {

namespace {

// Keeps typed variables in a sorted map and moves them to and from a text file. Reading goes from
// readFile through parse, which splits each line with tokenize and converts its values by kind;
// serialize writes the same form back. Setters change the map and report the name through
// changed(), and save uses the names in changed_ to lay only this process's edits over a fresh
// read of the file. That read, the merge and the write happen under one lock, so processes saving
// different variables at once keep each other's edits.
constexpr std::string_view kHeader = "kelpra-option-variables 1";
constexpr std::uintmax_t kMaxFileSize = kelpra::limits::kOptionVarFileBytes;

// Writes only escapes that tokenize accepts, so a string survives the round trip. A newline must
// not be written raw, since parse cuts the text at newlines before it looks at quotes.
void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
        // compare below 0x20 and be escaped. With it they pass unchanged, while a zero byte
        // becomes \x00.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Other control characters as \xHH, so every line stays one line of text.
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
          out += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// to_chars ignores the locale and writes the shortest digits that read back as the same double:
// 0.1 gives 0.1 and 2.0 gives 2. The kind word, not a decimal point, therefore marks a value as
// float.
void appendDouble(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A line of the file that cannot be read, and why.
MStatus bad(std::string why) { return MStatus(MS::kFailure, why); }

// Splits one line into words and quoted strings; fails with the reason.
MStatus tokenize(std::string_view line, std::vector<std::string>& tokens,
                 std::vector<bool>& quoted) {
  // tokens and quoted grow together, one entry each per token, because later steps must tell the
  // string "5" from the number 5. A quote also ends a bare word, so int"a"3 yields three tokens.
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          s += d;
          continue;
        }
        if (i >= line.size()) return bad("unfinished escape");
        char e = line[i++];
        switch (e) {
          case '"': s += '"'; break;
          case '\\': s += '\\'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case 'x': {
            auto digit = [](char h) -> int {
              if (h >= '0' && h <= '9') return h - '0';
              if (h >= 'a' && h <= 'f') return h - 'a' + 10;
              if (h >= 'A' && h <= 'F') return h - 'A' + 10;
              return -1;
            };
            // Both digits must be on the line: with the x at index 5, i is 6 and the line needs at
            // least 8 characters. The digits 1b then give 1 * 16 + 11 = 27.
            if (i + 1 >= line.size() || digit(line[i]) < 0 || digit(line[i + 1]) < 0)
              return bad("bad \\x escape");
            s += static_cast<char>(digit(line[i]) * 16 + digit(line[i + 1]));
            i += 2;
            break;
          }
          default: return bad(std::string("unknown escape \\") + e);
        }
      }
      if (!closed) return bad("unterminated string");
      tokens.push_back(std::move(s));
      quoted.push_back(true);
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           line[i] != '"')
      ++i;
    tokens.emplace_back(line.substr(start, i - start));
    quoted.push_back(false);
  }
  return MS::kSuccess;
}

// The whole token has to be consumed, so 12abc fails, as do an empty token and a leading plus
// sign. from_chars also reports values out of range, so 3000000000 is refused for a 32-bit int
// instead of wrapping.
template <class T>
bool parseNumber(const std::string& s, T& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One value token as a T: numbers unquoted, strings quoted; fails with the reason.
MStatus parseToken(const std::string& s, bool quoted, int& v) {
  if (quoted || !parseNumber(s, v)) return bad("bad integer '" + s + "'");
  return MS::kSuccess;
}

MStatus parseToken(const std::string& s, bool quoted, double& v) {
  if (quoted || !parseNumber(s, v)) return bad("bad number '" + s + "'");
  return MS::kSuccess;
}

MStatus parseToken(const std::string& s, bool quoted, std::string& v) {
  if (!quoted) return bad("string value must be quoted");
  v = s;
  return MS::kSuccess;
}

// The value tokens t[first..] (q: which were quoted) as one T, or as an array of them.
template <class T>
MStatus parseValues(const std::string& kind, const std::vector<std::string>& t,
                    const std::vector<bool>& q, bool array, OptionValue& out) {
  // Values follow the kind and the name. The caller must pass at least those two tokens, or the
  // unsigned subtraction below would wrap.
  const size_t first = 2;
  if (!array) {
    if (t.size() - first != 1) return bad(kind + " needs exactly one value");
    T v;
    if (MStatus e = parseToken(t[first], q[first], v); !e) return e;
    out = std::move(v);
    return MS::kSuccess;
  }
  // No values at all is a valid empty array, which is also how serialize writes one. out is
  // assigned only once every element has parsed.
  std::vector<T> a;
  for (size_t i = first; i < t.size(); ++i) {
    T v;
    if (MStatus e = parseToken(t[i], q[i], v); !e) return e;
    a.push_back(std::move(v));
  }
  out = std::move(a);
  return MS::kSuccess;
}

// Parses the values of one line (tokens after kind and name) into a value of the given kind.
MStatus parseValue(const std::string& kind, const std::vector<std::string>& t,
                   const std::vector<bool>& q, OptionValue& out) {
  if (kind == "int") return parseValues<int>(kind, t, q, false, out);
  if (kind == "float") return parseValues<double>(kind, t, q, false, out);
  if (kind == "string") return parseValues<std::string>(kind, t, q, false, out);
  if (kind == "intArray") return parseValues<int>(kind, t, q, true, out);
  if (kind == "floatArray") return parseValues<double>(kind, t, q, true, out);
  if (kind == "stringArray") return parseValues<std::string>(kind, t, q, true, out);
  return bad("unknown kind '" + kind + "'");
}

template <class T>
std::vector<T>* arrayOf(std::map<std::string, OptionValue>& values, const std::string& name) {
  auto it = values.find(name);
  if (it == values.end()) return nullptr;
  return std::get_if<std::vector<T>>(&it->second);
}

// Appending to something that is not already an array of T replaces it: an int variable holding 3
// becomes the int array {5} after appending 5.
template <class T>
void appendTo(std::map<std::string, OptionValue>& values, const std::string& name, T value) {
  if (auto* a = arrayOf<T>(values, name)) {
    a->push_back(std::move(value));
    return;
  }
  values[name] = std::vector<T>{std::move(value)};
}

}  // namespace

const OptionValue* OptionVars::find(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

void OptionVars::set(const std::string& name, OptionValue value) {
  // A variable set to the value (and type) it has leaves nothing to save: a run that only sets
  // what a plug-in sets at every load does not rewrite the file.
  auto it = values_.find(name);
  if (it != values_.end() && it->second == value) return;
  values_[name] = std::move(value);
  changed(name);
}

void OptionVars::appendInt(const std::string& name, int value) {
  appendTo(values_, name, value);
  changed(name);
}

void OptionVars::appendFloat(const std::string& name, double value) {
  appendTo(values_, name, value);
  changed(name);
}

void OptionVars::appendString(const std::string& name, std::string value) {
  appendTo(values_, name, std::move(value));
  changed(name);
}

// Only arrays are emptied; they stay defined with their type and no elements. A scalar or a
// missing name returns false and is not reported as changed.
bool OptionVars::clearArray(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  bool cleared = std::visit(
      [](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::vector<int>> ||
                      std::is_same_v<T, std::vector<double>> ||
                      std::is_same_v<T, std::vector<std::string>>) {
          v.clear();
          return true;
        } else {
          return false;
        }
      },
      it->second);
  if (cleared) changed(name);
  return cleared;
}

// The name is reported although it is gone from the map: save takes a changed name without a value
// as a deletion and erases it from what the file held.
bool OptionVars::remove(const std::string& name) {
  if (values_.erase(name) == 0) return false;
  changed(name);
  return true;
}

std::vector<std::string> OptionVars::names() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [name, value] : values_) out.push_back(name);
  return out;
}

namespace {

// The leading integer of a text, as atoi reads it, kept within the int range.
int leadingInt(const std::string& text) {
  // strtoll stops at the first character that is not part of the number and saturates on huge
  // ones, so 12abc gives 12 and abc gives 0; fitNumber then narrows the result.
  return fitNumber<int>(double(std::strtoll(text.c_str(), nullptr, 10)));
}

}  // namespace

// Values of other types are converted, arrays through their first element, and an empty array
// gives 0. Only a missing variable gives nullopt, so callers can tell it from a stored 0.
std::optional<int> OptionVars::intValue(const std::string& name) const {
  const OptionValue* v = find(name);
  if (!v) return std::nullopt;
  return std::visit(
      [](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int>)
          return x;
        else if constexpr (std::is_same_v<T, double>)
          return fitNumber<int>(x);
        else if constexpr (std::is_same_v<T, std::string>)
          return leadingInt(x);
        else if constexpr (std::is_same_v<T, std::vector<int>>)
          return x.empty() ? 0 : x[0];
        else if constexpr (std::is_same_v<T, std::vector<double>>)
          return x.empty() ? 0 : fitNumber<int>(x[0]);
        else
          return x.empty() ? 0 : leadingInt(x[0]);
      },
      *v);
}

// A string is read up to where it stops being a number: 2mm gives 2 and plain words give 0. Arrays
// use their first element, as in intValue.
std::optional<double> OptionVars::doubleValue(const std::string& name) const {
  const OptionValue* v = find(name);
  if (!v) return std::nullopt;
  return std::visit(
      [](const auto& x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
          return x;
        else if constexpr (std::is_same_v<T, std::string>)
          return std::atof(x.c_str());
        else if constexpr (std::is_same_v<T, std::vector<std::string>>)
          return x.empty() ? 0.0 : std::atof(x[0].c_str());
        else
          return x.empty() ? 0.0 : static_cast<double>(x[0]);
      },
      *v);
}

// Doubles go through appendDouble, so the text has the same form as in the file rather than the
// six decimals of std::to_string: 0.5 gives 0.5, not 0.500000.
std::optional<std::string> OptionVars::stringValue(const std::string& name) const {
  const OptionValue* v = find(name);
  if (!v) return std::nullopt;
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        std::string s;
        if constexpr (std::is_same_v<T, int>)
          s = std::to_string(x);
        else if constexpr (std::is_same_v<T, double>)
          appendDouble(s, x);
        else if constexpr (std::is_same_v<T, std::string>)
          s = x;
        else if constexpr (std::is_same_v<T, std::vector<std::string>>)
          s = x.empty() ? "" : x[0];
        else if constexpr (std::is_same_v<T, std::vector<int>>)
          s = x.empty() ? "" : std::to_string(x[0]);
        else if (!x.empty())
          appendDouble(s, x[0]);
        return s;
      },
      *v);
}

// Lines come out in name order because the map is sorted. An int array named sizes with 3 and 5
// becomes intArray "sizes" 3 5.
std::string OptionVars::serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& entry : values_) {
    // A named reference, not a structured binding: lambdas may not capture bindings in C++20.
    const std::string& name = entry.first;
    // The final else branches take whatever type is left, so a new alternative in OptionValue
    // needs its own kind word here and in parseValue.
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, int>)
            out += "int ";
          else if constexpr (std::is_same_v<T, double>)
            out += "float ";
          else if constexpr (std::is_same_v<T, std::string>)
            out += "string ";
          else if constexpr (std::is_same_v<T, std::vector<int>>)
            out += "intArray ";
          else if constexpr (std::is_same_v<T, std::vector<double>>)
            out += "floatArray ";
          else
            out += "stringArray ";
          appendQuoted(out, name);
          auto one = [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            out += ' ';
            if constexpr (std::is_same_v<E, int>)
              out += std::to_string(e);
            else if constexpr (std::is_same_v<E, double>)
              appendDouble(out, e);
            else
              appendQuoted(out, e);
          };
          if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double> ||
                        std::is_same_v<T, std::string>)
            one(x);
          else
            for (const auto& e : x) one(e);
        },
        entry.second);
    out += '\n';
  }
  return out;
}

// Stops at the first problem and leaves out empty, so no half-read set is used. Empty text is a
// valid empty set, but any other text without a header line is refused.
MStatus OptionVars::parse(std::string_view text, std::map<std::string, OptionValue>& out) {
  out.clear();
  size_t lineNo = 0;
  bool sawHeader = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    auto fail = [&](const std::string& why) {
      out.clear();
      return MStatus(MS::kFailure, "line " + std::to_string(lineNo) + ": " + why);
    };
    if (line.find('\0') != std::string_view::npos) return fail("binary data");
    std::vector<std::string> tokens;
    std::vector<bool> quoted;
    if (MStatus e = tokenize(line, tokens, quoted); !e) return fail(e.errorString().asStdString());
    if (tokens.empty() || (!quoted[0] && tokens[0].starts_with('#'))) continue;
    if (!sawHeader) {
      if (tokens.size() != 2 || tokens[0] + " " + tokens[1] != kHeader)
        return fail("not an option variables file (expected '" + std::string(kHeader) + "')");
      sawHeader = true;
      continue;
    }
    if (tokens.size() < 2 || quoted[0] || !quoted[1])
      return fail("expected KIND \"NAME\" VALUE...");
    OptionValue value;
    if (MStatus e = parseValue(tokens[0], tokens, quoted, value); !e)
      return fail(e.errorString().asStdString());
    // A name that appears twice keeps its last value.
    out[tokens[1]] = std::move(value);
    if (end == text.size()) break;
  }
  if (!sawHeader && !text.empty()) return MStatus(MS::kFailure, "missing header line");
  return MS::kSuccess;
}

// A file that does not exist yet counts as success with no variables, which is what a first run
// sees. File type and size are checked before opening, so an oversized file is not pulled into
// memory.
MStatus OptionVars::readFile(const std::filesystem::path& file,
                             std::map<std::string, OptionValue>& out) {
  out.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return MS::kSuccess;
  if (std::string problem = host::notARegularFile(file); !problem.empty())
    return MStatus(MS::kFailure, "cannot read the option variables: " + problem);
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return MStatus(MS::kFailure, "cannot read " + file.string() + ": " + ec.message());
  if (size > kMaxFileSize)
    return MStatus(MS::kFailure, file.string() + " is too large for an option variables file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return MStatus(MS::kFailure, "cannot open " + file.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return MStatus(MS::kFailure, "cannot read " + file.string());
  if (const MStatus parsedOk = parse(text, out); !parsedOk)
    return MStatus(MS::kFailure, file.string() + ": " + parsedOk.errorString().asStdString());
  return MS::kSuccess;
}

// All state is reset before reading, so after a failure the store is empty with nothing marked for
// saving. The file is read into a local map and adopted only on success.
MStatus OptionVars::load(const std::filesystem::path& file) {
  values_.clear();
  changed_.clear();
  clearedAll_ = false;
  dirty_ = false;
  std::map<std::string, OptionValue> read;
  if (MStatus loaded = readFile(file, read); !loaded) return loaded;
  values_ = std::move(read);
  return MS::kSuccess;
}

namespace {

// An exclusive flock on a lock file, held while the object lives. The lock file is never
// removed: removing it would let two processes lock two different files.
class SaveLock {
 public:
  explicit SaveLock(const std::filesystem::path& path) : path_(path) {}
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Waits up to `seconds` for the lock; fails with the reason.
  MStatus acquire(int seconds) {
    // O_CLOEXEC keeps programs started from this process from inheriting the descriptor, which
    // could hold the lock after it is closed here. O_NOFOLLOW makes the open fail if the lock path
    // is a symbolic link.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
      return MStatus(MS::kFailure, "cannot open " + path_.string() + ": " + std::strerror(errno));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // LOCK_NB makes flock return instead of waiting, so the loop can enforce the deadline by
    // polling about every 2 ms. The time is checked after an attempt, so even 0 seconds gets one
    // try.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR)
        return MStatus(MS::kFailure, "cannot lock " + path_.string() + ": " + std::strerror(errno));
      if (std::chrono::steady_clock::now() >= until)
        return MStatus(MS::kFailure, "another process holds the lock " + path_.string() +
                                         " for more than " + std::to_string(seconds) + " s");
      ::usleep(2000);
    }
    return MS::kSuccess;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace

// Order matters: take the lock, read what the file holds now, lay this process's edits over it,
// write. If memory holds a=1 and b=2 with only a changed, and another process has saved b=7, the
// file and then this store end up with a=1 and b=7. A failure at any step leaves values_ and
// changed_ as they were, so a later save can try again.
MStatus OptionVars::save(const std::filesystem::path& file,
                         const std::filesystem::path& unreadableAside, bool* setAside) {
  if (setAside) *setAside = false;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    return MStatus(MS::kFailure,
                   "cannot create " + file.parent_path().string() + ": " + ec.message());
  // The lock is a separate file because the data file itself may be renamed aside below; a lock on
  // it would not hold back a process that opens its replacement.
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  SaveLock lock(lockFile);
  if (MStatus locked = lock.acquire(kLockWaitSeconds); !locked) return locked;

  std::map<std::string, OptionValue> merged;
  if (MStatus current = readFile(file, merged); !current) {
    if (unreadableAside.empty())
      return MStatus(MS::kFailure, "cannot merge with the saved option variables: " +
                                       current.errorString().asStdString());
    std::filesystem::rename(file, unreadableAside, ec);
    if (ec)
      return MStatus(MS::kFailure,
                     "cannot move the unreadable " + file.string() + " aside: " + ec.message());
    if (setAside) *setAside = true;
    merged.clear();
  }
  if (clearedAll_) merged.clear();
  for (const std::string& name : changed_) {
    auto it = values_.find(name);
    if (it == values_.end())
      merged.erase(name);
    else
      merged[name] = it->second;
  }
  // serialize works on values_, so the merged map is swapped in just for that call and swapped
  // back before the write, which may fail.
  std::swap(values_, merged);
  const std::string text = serialize();
  std::swap(values_, merged);
  const std::string_view pieces[] = {text};
  if (const MStatus written = writeFileSafely(file, pieces); !written) return written;
  values_ = std::move(merged);
  changed_.clear();
  clearedAll_ = false;
  dirty_ = false;
  return MS::kSuccess;
}

// A variable set to empty text counts as unset. With neither variable the result is an empty path,
// on which Application skips loading and saving preferences.
std::filesystem::path defaultPrefsFolder() {
  if (const char* p = std::getenv("KELPRA_PREFS"); p && *p) return p;
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".kelpra" / "prefs";
  return {};
}

}  // namespace host
