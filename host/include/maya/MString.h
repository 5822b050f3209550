// MString: the host's text type. UTF-8 inside; byte-indexed calls (length, index, substring) and
// character-indexed calls (numChars, indexW, substringW) as the host API has them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

class MStringArray;
class MStatus;

class MString {
 public:
  MString() = default;
  MString(const char* text) : s_(text ? text : "") {}
  // The first byteCount bytes of text (text need not be terminated).
  MString(const char* text, int byteCount);
  MString(const std::string& text) : s_(text) {}
  MString(std::string&& text) : s_(std::move(text)) {}
  explicit MString(std::string_view text) : s_(text) {}
  MString(const MString&) = default;
  MString(MString&&) noexcept = default;
  MString& operator=(const MString&) = default;
  MString& operator=(MString&&) noexcept = default;
  MString& operator=(const char* text) {
    s_ = text ? text : "";
    return *this;
  }

  // Contents.
  const char* asChar() const { return s_.c_str(); }
  const char* asUTF8() const { return s_.c_str(); }
  const char* asChar(int& byteLength) const;
  // Host-side access to the underlying UTF-8 text.
  const std::string& asStdString() const { return s_; }
  // Length in bytes of the UTF-8 text.
  unsigned int length() const { return static_cast<unsigned int>(s_.size()); }
  // Length in characters (code points).
  unsigned int numChars() const;
  bool isEmpty() const { return s_.empty(); }

  MString& set(const char* text);
  MString& set(const char* text, int byteCount);
  // The number in fixed notation with the given count of decimals.
  MString& set(double value, int precision = 6);
  void clear() { s_.clear(); }

  // Appending; numbers append their text.
  MString& operator+=(const MString& other) {
    s_ += other.s_;
    return *this;
  }
  MString& operator+=(const char* other) {
    if (other) s_ += other;
    return *this;
  }
  MString& operator+=(char c) {
    s_ += c;
    return *this;
  }
  MString& operator+=(double value);
  MString& operator+=(float value) { return *this += static_cast<double>(value); }
  MString& operator+=(int value);
  MString& operator+=(unsigned int value);
  MString& operator+=(short value) { return *this += static_cast<int>(value); }
  MString& operator+=(long value);
  MString& operator+=(unsigned long value);
  MString operator+(const MString& other) const { return MString(s_ + other.s_); }
  MString operator+(const char* other) const { return MString(s_ + (other ? other : "")); }

  bool operator==(const MString& other) const { return s_ == other.s_; }
  bool operator==(const char* other) const { return s_ == (other ? other : ""); }
  bool operator!=(const MString& other) const { return s_ != other.s_; }
  bool operator!=(const char* other) const { return s_ != (other ? other : ""); }
  bool operator<(const MString& other) const { return s_ < other.s_; }

  // Byte position of the first / last occurrence, or -1.
  int index(char c) const;
  int rindex(char c) const;
  // Character position of the first / last occurrence, or -1.
  int indexW(char c) const;
  int indexW(const MString& text) const;
  int rindexW(char c) const;
  int rindexW(const MString& text) const;

  // Bytes start..end inclusive; the range is clipped to the text, empty when start > end.
  MString substring(int start, int end) const;
  // Characters start..end inclusive, clipped likewise.
  MString substringW(int start, int end) const;

  // The pieces between separators; empty pieces are left out, so "a,,b" gives "a" and "b".
  MStatus split(char separator, MStringArray& parts) const;

  // Replaces every occurrence (left to right, not overlapping) / the first occurrence of a text;
  // an empty pattern changes nothing.
  MStatus substitute(const MString& pattern, const MString& replacement);
  MStatus substituteFirst(const MString& pattern, const MString& replacement);

  // ASCII letters changed; other characters kept as they are.
  MString toLowerCase() const;
  MString toUpperCase() const;

  // Numbers. as*() read the leading number (after spaces), 0 when there is none or it does not
  // fit; is*() are true only when the whole text (spaces aside) is one such number.
  int asInt() const;
  short asShort() const;
  unsigned int asUnsigned() const;
  double asDouble() const;
  float asFloat() const;
  bool isInt() const;
  bool isShort() const;
  bool isUnsigned() const;
  bool isDouble() const;
  bool isFloat() const;

  // Replaces ^1s .. ^9s in the format with the arguments.
  MStatus format(const MString& fmt, const MString& arg1 = MString(),
                 const MString& arg2 = MString(), const MString& arg3 = MString(),
                 const MString& arg4 = MString(), const MString& arg5 = MString(),
                 const MString& arg6 = MString(), const MString& arg7 = MString(),
                 const MString& arg8 = MString(), const MString& arg9 = MString());

 private:
  std::string s_;
};

inline MString operator+(const char* a, const MString& b) { return MString(a) + b; }
inline bool operator==(const char* a, const MString& b) { return b == a; }
inline bool operator!=(const char* a, const MString& b) { return b != a; }

std::ostream& operator<<(std::ostream& os, const MString& s);
