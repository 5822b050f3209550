// MPxCommand: the base of plug-in commands, and the static result and message calls.
#include <maya/MPxCommand.h>

#include "app/CommandRuntime.h"
#include "core/Messages.h"

using host::detail::currentResultSlot;
using host::mel::Type;
using host::mel::Value;

// Implements the plug-in command base: default answers a command inherits, plus static calls that
// work on the slot returned by currentResultSlot() rather than on a command object. The setResult
// overloads convert their argument to a Value and replace the slot's value, while the
// appendToResult overloads go through append, which grows or rebuilds an array there. The
// current-result getters read the same slot and convert on the way out, so they see whatever was
// set or appended last. Only the syntax, command string and history flag belong to the individual
// object.
MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;

MStatus MPxCommand::undoIt() { return MStatus(); }
MStatus MPxCommand::redoIt() { return MStatus(); }
// MPxToolCommand::doFinalize asks this to choose between recording and discarding its step, so a
// tool command that keeps this default is discarded when finalized.
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return true; }
MSyntax MPxCommand::syntax() const { return syntax_; }

// MPxToolCommand::finalize passes this text on as its single argument, and doFinalize falls back
// on it when the arguments hold no words.
MString MPxCommand::commandString() const { return commandString_; }

MStatus MPxCommand::setCommandString(const MString& text) {
  commandString_ = text;
  return MStatus();
}

bool MPxCommand::isHistoryOn() const { return historyOn_; }

MStatus MPxCommand::setHistoryOn(bool state) {
  historyOn_ = state;
  return MStatus();
}

void MPxCommand::displayInfo(const MString& text) {
  host::emitMessage(host::MessageKind::Info, text.asStdString());
}

// The unnamed bool is accepted but has no effect on the message.
void MPxCommand::displayWarning(const MString& text, bool) {
  host::emitMessage(host::MessageKind::Warning, text.asStdString());
}

void MPxCommand::displayError(const MString& text, bool) {
  // The flag sits beside the result value in the slot and is raised before the message goes out.
  // The value itself is left alone, so showing an error does not clear a result.
  currentResultSlot().errorShown = true;
  host::emitMessage(host::MessageKind::Error, text.asStdString());
}

namespace {

// Replaces only the value; errorShown keeps its state, even when clearResult stores an empty
// Value.
void set(Value v) { currentResultSlot().value = std::move(v); }

template <class T>
std::vector<T> toVector(const host::detail::ValueArray<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// Strings need this separate overload because each MString has to be converted to std::string; the
// numeric arrays can be copied by iterator range.
std::vector<std::string> toVector(const MStringArray& a) {
  std::vector<std::string> out;
  for (unsigned int i = 0; i < a.length(); ++i) out.push_back(a[i].asStdString());
  return out;
}

// A new array: the result's value when it is a scalar of the array's type, then v.
template <class T>
Value arrayStartingWith(const Value& r, Type scalarType, T (Value::*as)() const, const Value& v) {
  // Builds the array apart from r, because append passes the slot's own value as r and then
  // assigns over it. With r = 3 and v = 4 the result is {3, 4}; with r = "a" and v = 4 the types
  // differ and it is {4}.
  std::vector<T> a;
  if (r.type() == scalarType) a.push_back((r.*as)());
  a.push_back((v.*as)());
  return Value(std::move(a));
}

// Appends one scalar to the result, turning it into an array of the scalar's type: an array of
// that type grows, a scalar of that type becomes its first element, anything else is replaced.
void append(const Value& v) {
  Value& r = currentResultSlot().value;
  // The appended value decides the array type, not the existing result. Appending 2.5 to {1, 2}
  // looks for a FloatArray, finds an IntArray, and ends in the second switch with {2.5}.
  const Type arrayType = host::mel::arrayOf(v.type());
  // A matching array is extended in place through the reference into the slot, so repeated appends
  // do not rebuild it.
  if (r.type() == arrayType) {
    switch (arrayType) {
      case Type::IntArray: r.intArray().push_back(v.asInt()); return;
      case Type::FloatArray: r.floatArray().push_back(v.asFloat()); return;
      default: r.stringArray().push_back(v.asString()); return;
    }
  }
  switch (arrayType) {
    case Type::IntArray: r = arrayStartingWith(r, Type::Int, &Value::asInt, v); return;
    case Type::FloatArray: r = arrayStartingWith(r, Type::Float, &Value::asFloat, v); return;
    default: r = arrayStartingWith(r, Type::String, &Value::asString, v); return;
  }
}

}  // namespace

void MPxCommand::clearResult() { set(Value()); }
// Integers are held as int, so values up to 2147483647 keep their meaning.
void MPxCommand::setResult(unsigned int r) { set(Value(static_cast<int>(r))); }
void MPxCommand::setResult(int r) { set(Value(r)); }
void MPxCommand::setResult(double r) { set(Value(r)); }
void MPxCommand::setResult(bool r) { set(Value(r)); }
// A null pointer is swapped for a literal before Value sees it, so null still sets a string
// result.
void MPxCommand::setResult(const char* r) { set(Value(r ? r : "")); }
void MPxCommand::setResult(const MString& r) { set(Value(r.asStdString())); }
void MPxCommand::setResult(const MIntArray& r) { set(Value(toVector(r))); }
void MPxCommand::setResult(const MDoubleArray& r) { set(Value(toVector(r))); }
void MPxCommand::setResult(const MStringArray& r) { set(Value(toVector(r))); }
void MPxCommand::appendToResult(int r) { append(Value(r)); }
void MPxCommand::appendToResult(double r) { append(Value(r)); }
void MPxCommand::appendToResult(bool r) { append(Value(r)); }
void MPxCommand::appendToResult(const char* r) { append(Value(r ? r : "")); }
void MPxCommand::appendToResult(const MString& r) { append(Value(r.asStdString())); }

void MPxCommand::appendToResult(const MStringArray& r) {
  // Elements go in one at a time, so an empty array leaves the result as it was. If the result is
  // 5 and r is {"a", "b"}, the first append replaces 5 with {"a"} and the second gives {"a", "b"}.
  for (unsigned int i = 0; i < r.length(); ++i) append(Value(r[i].asStdString()));
}

bool MPxCommand::isCurrentResultArray() { return currentResultSlot().value.isArray(); }

namespace {

// Rejects both an empty result and an array, even an array with one element.
MStatus scalarStatus(const Value& v) {
  if (v.isNone() || v.isArray())
    return MStatus(MS::kInvalidParameter, "the current result is not a single value");
  return MStatus();
}

// The current result as one scalar; the status says whether it is one.
template <class Convert>
auto currentScalar(MStatus* st, Convert convert) {
  // The conversion runs whatever the status says, so a caller that passes no status pointer cannot
  // tell a real scalar from a converted array or empty result.
  const Value& v = currentResultSlot().value;
  if (st) *st = scalarStatus(v);
  return convert(v);
}

// The current result as an array (a scalar as one element).
template <class Array, class T>
MStatus currentArray(Array& result, std::vector<T> (Value::*as)() const) {
  // Clearing first keeps the caller's old elements out of the answer. The member pointer selects
  // the Value conversion, which lets one template serve the int, double and string overloads.
  result.clear();
  for (const T& x : (currentResultSlot().value.*as)()) result.append(x);
  return MStatus();
}

}  // namespace

int MPxCommand::currentIntResult(MStatus* st) {
  return currentScalar(st, [](const Value& v) { return v.asInt(); });
}

double MPxCommand::currentDoubleResult(MStatus* st) {
  return currentScalar(st, [](const Value& v) { return v.asFloat(); });
}

MString MPxCommand::currentStringResult(MStatus* st) {
  // The lambda's return type becomes that of currentScalar, so the wrapping in MString has to
  // happen here.
  return currentScalar(st, [](const Value& v) { return MString(v.asString()); });
}

MStatus MPxCommand::currentResult(MIntArray& result) {
  return currentArray(result, &Value::asIntArray);
}

MStatus MPxCommand::currentResult(MDoubleArray& result) {
  return currentArray(result, &Value::asFloatArray);
}

MStatus MPxCommand::currentResult(MStringArray& result) {
  return currentArray(result, &Value::asStringArray);
}
