// MArgList: typed access to a command's arguments.
#include <maya/MArgList.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "app/api/FlagName.h"
#include "mel/Value.h"

using host::detail::stripDash;

// Stores a command's arguments as tagged values and converts them when they are read, not when
// they are added. The get() overloads do the work: each fetches an argument, converts it with a
// helper, and writes the output only on success, otherwise returning a status that names the
// argument. The as* getters wrap get() and give a zero value on failure. Array, vector and point
// readers take the index by reference and move it past what they consumed, so successive calls can
// walk the list.
const unsigned int MArgList::kInvalidArgIndex = 0xffffffffu;

namespace {

// Serves both error messages and get() for strings, so a change to this text also changes what
// commands read: a stored true reads back as "true" and the integer 5 as "5".
MString describe(const MArgList::Arg& a) {
  switch (a.kind) {
    case MArgList::Kind::Bool: return a.b ? "true" : "false";
    case MArgList::Kind::Int: return MString(std::to_string(a.i));
    case MArgList::Kind::Double: return MString(host::mel::formatFloat(a.d));
    case MArgList::Kind::String: return a.s;
  }
  return {};
}

// `index` counts from 0 but the message counts from 1: index 0 holding "abc" gives "argument 1:
// expected an integer, got 'abc'". A null `a` means there is no such argument.
MStatus badArg(unsigned int index, const char* expected, const MArgList::Arg* a) {
  MString msg = "argument ";
  msg += static_cast<int>(index + 1);
  if (!a) {
    msg += " is missing (expected ";
    msg += expected;
    msg += ")";
  } else {
    msg += ": expected ";
    msg += expected;
    msg += ", got '";
    msg += describe(*a);
    msg += "'";
  }
  return MStatus(MS::kInvalidParameter, msg);
}

void setStatus(MStatus* out, const MStatus& s) {
  if (out) *out = s;
}

// Returns whether the word could be read at all; the boolean itself goes to `out`, which is
// untouched on failure.
bool wordToBool(const std::string& w, bool& out) {
  std::string l;
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast to unsigned char.
  for (char c : w) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (l == "true" || l == "on" || l == "yes" || l == "1") {
    out = true;
    return true;
  }
  if (l == "false" || l == "off" || l == "no" || l == "0") {
    out = false;
    return true;
  }
  // Other numeric text counts as true unless it is zero: "0.5" gives true and "0.0" gives false,
  // while "maybe" is refused.
  MString m(w);
  if (m.isDouble()) {
    out = m.asDouble() != 0.0;
    return true;
  }
  return false;
}

bool toInt(const MArgList::Arg& a, int& out) {
  switch (a.kind) {
    case MArgList::Kind::Bool: out = a.b ? 1 : 0; return true;
    case MArgList::Kind::Int: out = a.i; return true;
    case MArgList::Kind::Double:
      // Only whole numbers in int range pass: 3.0 becomes 3, while 3.5, 1e10 and NaN are refused
      // rather than rounded. The range test must precede the cast, which is undefined for values
      // that do not fit.
      if (std::isfinite(a.d) && a.d == std::trunc(a.d) && a.d >= INT_MIN && a.d <= INT_MAX) {
        out = static_cast<int>(a.d);
        return true;
      }
      return false;
    case MArgList::Kind::String:
      if (!a.s.isInt()) return false;
      out = a.s.asInt();
      return true;
  }
  return false;
}

bool toDouble(const MArgList::Arg& a, double& out) {
  switch (a.kind) {
    case MArgList::Kind::Bool: out = a.b ? 1.0 : 0.0; return true;
    case MArgList::Kind::Int: out = a.i; return true;
    case MArgList::Kind::Double: out = a.d; return true;
    case MArgList::Kind::String:
      if (!a.s.isDouble()) return false;
      out = a.s.asDouble();
      return true;
  }
  return false;
}

bool toBool(const MArgList::Arg& a, bool& out) {
  switch (a.kind) {
    case MArgList::Kind::Bool: out = a.b; return true;
    case MArgList::Kind::Int: out = a.i != 0; return true;
    case MArgList::Kind::Double: out = a.d != 0.0; return true;
    case MArgList::Kind::String: return wordToBool(a.s.asStdString(), out);
  }
  return false;
}

// What the as* getters return: argument `index` as a T, or T's zero value when it is not one.
template <class T>
T argOrZero(const MArgList& list, unsigned int index, MStatus* ReturnStatus) {
  // get() writes only on success, so on failure `v` keeps its zero value. A caller that passes no
  // status cannot tell that from a real zero.
  T v{};
  setStatus(ReturnStatus, list.get(index, v));
  return v;
}

}  // namespace

unsigned int MArgList::length(MStatus* ReturnStatus) const {
  setStatus(ReturnStatus, MStatus());
  return static_cast<unsigned int>(args_.size());
}

bool MArgList::asBool(unsigned int index, MStatus* ReturnStatus) const {
  return argOrZero<bool>(*this, index, ReturnStatus);
}

int MArgList::asInt(unsigned int index, MStatus* ReturnStatus) const {
  return argOrZero<int>(*this, index, ReturnStatus);
}

unsigned int MArgList::asUnsigned(unsigned int index, MStatus* ReturnStatus) const {
  return argOrZero<unsigned int>(*this, index, ReturnStatus);
}

double MArgList::asDouble(unsigned int index, MStatus* ReturnStatus) const {
  return argOrZero<double>(*this, index, ReturnStatus);
}

MString MArgList::asString(unsigned int index, MStatus* ReturnStatus) const {
  return argOrZero<MString>(*this, index, ReturnStatus);
}

MStatus MArgList::get(unsigned int index, bool& value) const {
  const Arg* a = at(index);
  // Converting into a local keeps the caller's `value`, perhaps a preset default, unchanged when
  // the conversion fails.
  bool v;
  if (!a || !toBool(*a, v)) return badArg(index, "a boolean", a);
  value = v;
  return MStatus();
}

MStatus MArgList::get(unsigned int index, int& value) const {
  const Arg* a = at(index);
  int v;
  if (!a || !toInt(*a, v)) return badArg(index, "an integer", a);
  value = v;
  return MStatus();
}

MStatus MArgList::get(unsigned int index, unsigned int& value) const {
  const Arg* a = at(index);
  int v;
  // Goes through int, so the accepted range is 0 to INT_MAX: -1 is refused, and so is 3000000000
  // even though an unsigned int could hold it.
  if (!a || !toInt(*a, v) || v < 0) return badArg(index, "an unsigned integer", a);
  value = static_cast<unsigned int>(v);
  return MStatus();
}

MStatus MArgList::get(unsigned int index, double& value) const {
  const Arg* a = at(index);
  double v;
  if (!a || !toDouble(*a, v)) return badArg(index, "a number", a);
  value = v;
  return MStatus();
}

MStatus MArgList::get(unsigned int index, MString& value) const {
  const Arg* a = at(index);
  // Any argument that exists has a text form, so a missing one is the only failure.
  if (!a) return badArg(index, "a string", a);
  value = describe(*a);
  return MStatus();
}

namespace {

// Reads the count that precedes an array; checks the values are there before anything is read.
MStatus arrayCount(const MArgList& list, unsigned int index, unsigned int& count) {
  // Reading the count as unsigned turns a negative count into an error here.
  MStatus s = list.get(index, count);
  if (!s) return s;
  // The sum is done in 64 bits so that a huge count cannot wrap around and pass. With index 2 and
  // count 3, the arguments must number at least 2 + 1 + 3 = 6.
  if (static_cast<unsigned long long>(index) + 1 + count > list.length())
    return MStatus(MS::kInvalidParameter, "array argument runs past the end of the arguments");
  return MStatus();
}

template <class Array, class T>
Array readArray(const MArgList& list, unsigned int& index, MStatus* ReturnStatus) {
  Array out;
  unsigned int count = 0;
  MStatus s = arrayCount(list, index, count);
  // The status is part of the condition, so a failed count skips the loop and a bad element ends
  // it.
  for (unsigned int k = 0; s && k < count; ++k) {
    T v{};
    s = list.get(index + 1 + k, v);
    out.append(v);
  }
  // On success the index moves past the count and the elements: for the arguments 3, 10, 20, 30
  // read from index 0 it becomes 4. On failure it stays put and elements already read are dropped,
  // so no partial array gets out.
  if (s)
    index += 1 + count;
  else
    out.clear();
  setStatus(ReturnStatus, s);
  return out;
}

}  // namespace

MIntArray MArgList::asIntArray(unsigned int& index, MStatus* ReturnStatus) const {
  return readArray<MIntArray, int>(*this, index, ReturnStatus);
}

MDoubleArray MArgList::asDoubleArray(unsigned int& index, MStatus* ReturnStatus) const {
  return readArray<MDoubleArray, double>(*this, index, ReturnStatus);
}

MStringArray MArgList::asStringArray(unsigned int& index, MStatus* ReturnStatus) const {
  return readArray<MStringArray, MString>(*this, index, ReturnStatus);
}

namespace {

// Reads `count` numbers that have no count argument in front of them. Elements not asked for stay
// 0, so a count of 2 with 5 and 6 gives (5, 6, 0). The index advances only once every number has
// been read.
MStatus readNumbers(const MArgList& list, unsigned int& index, unsigned int count, double out[3]) {
  if (count < 1 || count > 3) return MStatus(MS::kInvalidParameter, "a vector has 1 to 3 elements");
  out[0] = out[1] = out[2] = 0.0;
  for (unsigned int k = 0; k < count; ++k) {
    MStatus s = list.get(index + k, out[k]);
    if (!s) return s;
  }
  index += count;
  return MStatus();
}

}  // namespace

MVector MArgList::asVector(unsigned int& index, unsigned int numElements,
                           MStatus* ReturnStatus) const {
  double v[3];
  MStatus s = readNumbers(*this, index, numElements, v);
  setStatus(ReturnStatus, s);
  // `v` may be partly filled, or not set at all when the element count was refused, so a failure
  // returns a default vector instead.
  return s ? MVector(v[0], v[1], v[2]) : MVector();
}

MPoint MArgList::asPoint(unsigned int& index, unsigned int numElements,
                         MStatus* ReturnStatus) const {
  double v[3];
  MStatus s = readNumbers(*this, index, numElements, v);
  setStatus(ReturnStatus, s);
  return s ? MPoint(v[0], v[1], v[2]) : MPoint();
}

// Stored as three separate doubles with no count in front, the layout that asVector() reads back
// with three elements.
MStatus MArgList::addArg(const MVector& value) {
  addArg(value.x);
  addArg(value.y);
  return addArg(value.z);
}

MStatus MArgList::addArg(const MPoint& value) {
  // Divides out the homogeneous weight, as only three numbers are stored: (2, 4, 6) with w = 2 is
  // added as 1, 2, 3. A zero w is taken as 1 to avoid dividing by zero.
  const double w = value.w != 0.0 ? value.w : 1.0;
  addArg(value.x / w);
  addArg(value.y / w);
  return addArg(value.z / w);
}

// Finds the first argument that spells either name, matching the whole name and its case. The
// names may be passed with or without the dash, but the stored argument must have it.
unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
  const std::string s = stripDash(shortFlag), l = stripDash(longFlag);
  for (unsigned int k = 0; k < args_.size(); ++k) {
    const Arg& a = args_[k];
    // Only strings can be flags, so a negative number stored as a number is passed over, as is a
    // lone "-".
    if (a.kind != Kind::String || a.s.length() < 2 || a.s.asChar()[0] != '-') continue;
    const char* name = a.s.asChar() + 1;
    // An empty name, which is what a null pointer becomes, is left out of the comparison, so a
    // caller can search by one form alone.
    if ((!s.empty() && s == name) || (!l.empty() && l == name)) return k;
  }
  return kInvalidArgIndex;
}

MStatus MArgList::addArg(bool value) {
  Arg a;
  a.kind = Kind::Bool;
  a.b = value;
  args_.push_back(a);
  return MStatus();
}

MStatus MArgList::addArg(int value) {
  Arg a;
  a.kind = Kind::Int;
  a.i = value;
  args_.push_back(a);
  return MStatus();
}

MStatus MArgList::addArg(double value) {
  Arg a;
  a.kind = Kind::Double;
  a.d = value;
  args_.push_back(a);
  return MStatus();
}

// The text is kept as a string even when it looks like a number; "5" becomes an integer only when
// a numeric getter reads it.
MStatus MArgList::addArg(const MString& value) {
  Arg a;
  a.kind = Kind::String;
  a.s = value;
  args_.push_back(a);
  return MStatus();
}
