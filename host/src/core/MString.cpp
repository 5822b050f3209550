// MString: UTF-8 text with the host API's byte- and character-indexed operations.
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Implements a string that stores UTF-8 bytes and can be indexed in two ways: plain methods count
// bytes, while those ending in W count characters by skipping continuation bytes. Searches run on
// bytes and convert the result afterwards. Number reading goes through two helpers that parse a
// leading number and report where it stopped. The as... methods accept trailing text and give 0 on
// failure, while the is... methods also require that only spaces follow.
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the character with the given index; the text's size when past the end.
std::size_t byteOfChar(const std::string& s, std::size_t charIndex) {
  // For "aéb", whose é takes bytes 1 and 2, character 2 is found at byte 3, and character 3 gives
  // the size, 4.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isContinuationByte(static_cast<unsigned char>(s[i]))) continue;
    if (chars == charIndex) return i;
    ++chars;
  }
  return s.size();
}

// Character index of the character that holds the given byte.
int charOfByte(const std::string& s, std::size_t byte) {
  // Starts at -1 so that the first lead byte brings the index to 0. In "aéb", bytes 1 and 2 both
  // give 1.
  int chars = -1;
  for (std::size_t i = 0; i <= byte && i < s.size(); ++i)
    if (!isContinuationByte(static_cast<unsigned char>(s[i]))) ++chars;
  // Still negative if the text is empty or no lead byte came up to that point.
  return chars < 0 ? 0 : chars;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skipSpaces(const char* p) {
  while (*p && isSpace(*p)) ++p;
  return p;
}

bool onlySpacesFrom(const char* p) { return *skipSpaces(p) == '\0'; }

// Parses the leading integer. Returns false when there is none or it does not fit a long long.
bool leadingInteger(const std::string& s, long long& value, const char** end) {
  const char* start = skipSpaces(s.c_str());
  char* stop = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would look
  // like a failure.
  errno = 0;
  value = std::strtoll(start, &stop, 10);
  // Set even on failure. For "12abc" the value is 12 and the end points at "abc".
  if (end) *end = stop;
  return stop != start && errno != ERANGE;
}

// Parses the leading decimal number (no hexadecimal, infinities or NaNs: the host reads numbers
// as people write them).
bool leadingNumber(const std::string& s, double& value, const char** end) {
  // The number is scanned by hand first because strtod alone would also take "0x10" or "inf". Here
  // "0x10" reads as 0 and stops at the x.
  const char* start = skipSpaces(s.c_str());
  const char* p = start;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    ++p;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      digits = true;
    }
  }
  // Covers empty text, a lone sign and a lone point; "5." and ".5" both pass.
  if (!digits) {
    if (end) *end = start;
    return false;
  }
  // The exponent is taken only if a digit follows, so "2e" reads as 2 with the end at the e.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // Copies just the scanned part, so strtod cannot read beyond it.
  const std::string number(start, p);
  errno = 0;
  value = std::strtod(number.c_str(), nullptr);
  if (end) *end = p;
  // "1e999" overflows to infinity and is refused.
  return errno != ERANGE || std::fabs(value) < 1.0;  // underflow to a tiny value is still a number
}

template <class Int>
bool integerFits(long long v) {
  return v >= static_cast<long long>(std::numeric_limits<Int>::min()) &&
         v <= static_cast<long long>(std::numeric_limits<Int>::max());
}

}  // namespace

// The text needs no terminator, since the count decides; null or a count of zero or less gives an
// empty string.
MString::MString(const char* text, int byteCount) {
  if (text && byteCount > 0) s_.assign(text, static_cast<std::size_t>(byteCount));
}

const char* MString::asChar(int& byteLength) const {
  byteLength = static_cast<int>(s_.size());
  return s_.c_str();
}

unsigned int MString::numChars() const {
  unsigned int n = 0;
  for (char c : s_)
    if (!isContinuationByte(static_cast<unsigned char>(c))) ++n;
  return n;
}

MString& MString::set(const char* text) {
  s_ = text ? text : "";
  return *this;
}

MString& MString::set(const char* text, int byteCount) {
  s_.clear();
  if (text && byteCount > 0) s_.assign(text, static_cast<std::size_t>(byteCount));
  return *this;
}

MString& MString::set(double value, int precision) {
  if (precision < 0) precision = 0;
  if (precision > 17) precision = 17;
  char buf[512];
  // 512 bytes are enough for the widest case: a sign, 309 digits, the point and 17 decimals.
  std::snprintf(buf, sizeof buf, "%.*f", precision, value);
  s_ = buf;
  return *this;
}

MString& MString::operator+=(double value) {
  char buf[64];
  // 17 significant digits identify any finite double, so this is the fallback when nothing shorter
  // reads back equal. NaN also ends up here, as it never compares equal.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  // Shortest text that reads back as the same number.
  for (int precision = 1; precision < 17; ++precision) {
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
    if (std::strtod(shorter, nullptr) == value) {
      s_ += shorter;
      return *this;
    }
  }
  s_ += buf;
  return *this;
}

MString& MString::operator+=(int value) {
  s_ += std::to_string(value);
  return *this;
}

MString& MString::operator+=(unsigned int value) {
  s_ += std::to_string(value);
  return *this;
}

MString& MString::operator+=(long value) {
  s_ += std::to_string(value);
  return *this;
}

MString& MString::operator+=(unsigned long value) {
  s_ += std::to_string(value);
  return *this;
}

int MString::index(char c) const {
  const std::size_t at = s_.find(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int MString::rindex(char c) const {
  const std::size_t at = s_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Finds the byte first and then converts it: in "é/" the slash is at byte 2, which is character 1.
int MString::indexW(char c) const {
  const std::size_t at = s_.find(c);
  return at == std::string::npos ? -1 : charOfByte(s_, at);
}

int MString::indexW(const MString& text) const {
  const std::size_t at = s_.find(text.s_);
  return at == std::string::npos ? -1 : charOfByte(s_, at);
}

int MString::rindexW(char c) const {
  const std::size_t at = s_.rfind(c);
  return at == std::string::npos ? -1 : charOfByte(s_, at);
}

int MString::rindexW(const MString& text) const {
  const std::size_t at = s_.rfind(text.s_);
  return at == std::string::npos ? -1 : charOfByte(s_, at);
}

// Both ends are inclusive byte positions, clamped to the text: "hello" from 1 to 3 gives "ell".
// Empty text has a last index of -1 and so gives an empty result.
MString MString::substring(int start, int end) const {
  if (start < 0) start = 0;
  const int last = static_cast<int>(s_.size()) - 1;
  if (end > last) end = last;
  if (start > end) return MString();
  return MString(
      s_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start + 1)));
}

MString MString::substringW(int start, int end) const {
  if (start < 0) start = 0;
  const int last = static_cast<int>(numChars()) - 1;
  if (end > last) end = last;
  if (start > end) return MString();
  const std::size_t from = byteOfChar(s_, static_cast<std::size_t>(start));
  // The start of the character after `end`, so all bytes of a multi-byte last character are
  // included.
  const std::size_t to = byteOfChar(s_, static_cast<std::size_t>(end) + 1);
  return MString(s_.substr(from, to - from));
}

MStatus MString::split(char separator, MStringArray& parts) const {
  parts.clear();
  std::size_t from = 0;
  while (from <= s_.size()) {
    std::size_t at = s_.find(separator, from);
    if (at == std::string::npos) at = s_.size();
    // Empty pieces are dropped: "/a//b" split at '/' gives "a" and "b".
    if (at > from) parts.append(MString(s_.substr(from, at - from)));
    // After the last piece this is size + 1, which ends the loop.
    from = at + 1;
  }
  return MStatus();
}

MStatus MString::substitute(const MString& pattern, const MString& replacement) {
  // An empty pattern matches without advancing, so the loop below would never end.
  if (pattern.s_.empty()) return MStatus();
  std::string out;
  std::size_t from = 0;
  // Works left to right and does not search inserted text again: "aaa" with "aa" replaced by "a"
  // gives "aa".
  for (std::size_t at; (at = s_.find(pattern.s_, from)) != std::string::npos;
       from = at + pattern.s_.size())
    out.append(s_, from, at - from).append(replacement.s_);
  out.append(s_, from, std::string::npos);
  s_ = std::move(out);
  return MStatus();
}

MStatus MString::substituteFirst(const MString& pattern, const MString& replacement) {
  if (pattern.s_.empty()) return MStatus();
  const std::size_t at = s_.find(pattern.s_);
  if (at != std::string::npos) s_.replace(at, pattern.s_.size(), replacement.s_);
  return MStatus();
}

// Changes ASCII letters only; the bytes of multi-byte characters fall outside the range and stay
// as they are.
MString MString::toLowerCase() const {
  std::string out = s_;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return MString(std::move(out));
}

MString MString::toUpperCase() const {
  std::string out = s_;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return MString(std::move(out));
}

// "12abc" gives 12 and "4.7" gives 4. A value outside int, such as 3000000000, gives 0 and is not
// clamped.
int MString::asInt() const {
  long long v = 0;
  return leadingInteger(s_, v, nullptr) && integerFits<int>(v) ? static_cast<int>(v) : 0;
}

short MString::asShort() const {
  long long v = 0;
  return leadingInteger(s_, v, nullptr) && integerFits<short>(v) ? static_cast<short>(v) : 0;
}

unsigned int MString::asUnsigned() const {
  long long v = 0;
  // Parsed as signed, so "-1" is seen as negative and gives 0 instead of wrapping.
  return leadingInteger(s_, v, nullptr) && integerFits<unsigned int>(v)
             ? static_cast<unsigned int>(v)
             : 0u;
}

double MString::asDouble() const {
  double v = 0;
  return leadingNumber(s_, v, nullptr) ? v : 0.0;
}

float MString::asFloat() const {
  double v = 0;
  // The range is checked before the cast, because converting a double that float cannot represent
  // is undefined.
  if (!leadingNumber(s_, v, nullptr) || std::fabs(v) > std::numeric_limits<float>::max())
    return 0.0f;
  return static_cast<float>(v);
}

bool MString::isInt() const {
  long long v = 0;
  const char* end = nullptr;
  // `end` is looked at only after a successful parse. "12 " passes, while "12abc" and "4.0" do
  // not.
  return leadingInteger(s_, v, &end) && onlySpacesFrom(end) && integerFits<int>(v);
}

bool MString::isShort() const {
  long long v = 0;
  const char* end = nullptr;
  return leadingInteger(s_, v, &end) && onlySpacesFrom(end) && integerFits<short>(v);
}

bool MString::isUnsigned() const {
  long long v = 0;
  const char* end = nullptr;
  return leadingInteger(s_, v, &end) && onlySpacesFrom(end) && integerFits<unsigned int>(v);
}

bool MString::isDouble() const {
  double v = 0;
  const char* end = nullptr;
  return leadingNumber(s_, v, &end) && onlySpacesFrom(end);
}

bool MString::isFloat() const {
  double v = 0;
  const char* end = nullptr;
  return leadingNumber(s_, v, &end) && onlySpacesFrom(end) &&
         std::fabs(v) <= std::numeric_limits<float>::max();
}

MStatus MString::format(const MString& fmt, const MString& arg1, const MString& arg2,
                        const MString& arg3, const MString& arg4, const MString& arg5,
                        const MString& arg6, const MString& arg7, const MString& arg8,
                        const MString& arg9) {
  const MString* args[] = {&arg1, &arg2, &arg3, &arg4, &arg5, &arg6, &arg7, &arg8, &arg9};
  const std::string& f = fmt.s_;
  std::string out;
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Placeholders run from ^1s to ^9s: "^1s of ^2s" with "3" and "8" gives "3 of 8". Anything
    // else, including a caret near the end, is copied as it stands.
    if (f[i] == '^' && i + 2 < f.size() && f[i + 1] >= '1' && f[i + 1] <= '9' && f[i + 2] == 's') {
      out += args[f[i + 1] - '1']->s_;
      i += 2;
    } else {
      out += f[i];
    }
  }
  // Assigned last, so the format or an argument may be this same string.
  s_ = std::move(out);
  return MStatus();
}

std::ostream& operator<<(std::ostream& os, const MString& s) { return os << s.asStdString(); }
