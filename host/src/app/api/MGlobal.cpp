// MGlobal: running MEL, messages, option variables, masks and state, on the current application.
#include <maya/MGlobal.h>

#include "app/Application.h"
#include "app/ResultText.h"
#include "core/Messages.h"

using host::Application;
using host::mel::Value;

namespace {

// Connects static calls to the running application: its command execution, option variables,
// screen picker, selection masks and selection mode. The executeCommand overloads meet in run(),
// and runScalar() and runArray() turn the value it gives into the caller's type. Nothing is kept
// here between calls. The application is looked up whenever it is needed, and when there is none
// the caller gets this failure, or false, a fallback or a default value, depending on what the
// method can return.
MStatus noApplication() { return MStatus(MS::kFailure, "no application is running"); }

// Runs MEL for the executeCommand overloads; `out` receives the last statement's value.
MStatus run(const MString& command, bool display, bool undo, Value* out) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  // The command is echoed before it runs, so its text comes ahead of the messages it causes and is
  // shown even when it fails.
  if (display) host::emitMessage(host::MessageKind::Info, command.asStdString());
  // With undo on, the whole command text becomes one undo step, however many statements it holds.
  auto r = app->execute(command.asStdString(), {},
                        undo ? Application::UndoMode::OneStep : Application::UndoMode::Off);
  if (!r.ok) return MStatus(MS::kFailure, MString(r.error));
  // The result line is built before the value is moved into `out`, since the moved-from value
  // could no longer be printed. A command without a value prints no result line.
  if (display && !r.value.isNone())
    host::emitMessage(host::MessageKind::Info, "// Result: " + host::resultText(r.value));
  if (out) *out = std::move(r.value);
  return MStatus();
}

MStatus notAScalar() {
  return MStatus(MS::kInvalidParameter,
                 "the command returned an array where one value was expected");
}

// Runs a command whose value is one scalar and stores it with `convert`; nothing is stored when
// the command gives no value.
template <class T, class Convert>
MStatus runScalar(const MString& command, bool display, bool undo, T& result, Convert convert) {
  // The command has already run when its value is examined, so an array result gives an error
  // status although the command's effects remain.
  Value v;
  MStatus s = run(command, display, undo, &v);
  // No value counts as success and leaves `result` untouched, so a caller that needs to notice
  // this should set it beforehand.
  if (!s || v.isNone()) return s;
  if (v.isArray()) return notAScalar();
  result = convert(v);
  return s;
}

// Runs a command and stores its value as an array (a scalar as one element) in `result`; nothing
// is stored when the command gives no value.
template <class Array, class T>
MStatus runArray(const MString& command, bool display, bool undo, Array& result,
                 std::vector<T> (Value::*convert)() const) {
  // `convert` is a pointer to a member of Value, which lets one template serve the int, double and
  // string arrays.
  Value v;
  MStatus s = run(command, display, undo, &v);
  if (!s || v.isNone()) return s;
  // Cleared only once there is a value to store. After a failure, or a command without a value,
  // the array keeps its old elements.
  result.clear();
  for (const T& x : (v.*convert)()) result.append(x);
  return s;
}

}  // namespace

MString MGlobal::mayaVersion() { return "2014"; }

int MGlobal::apiVersion() { return 201414; }

MGlobal::MMayaState MGlobal::mayaState(MStatus* ReturnStatus) {
  // The status is success even without an application, because kLibraryApp is then the answer and
  // not an error.
  if (ReturnStatus) *ReturnStatus = MStatus();
  Application* app = Application::currentOrNull();
  return app ? app->state() : kLibraryApp;
}

MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled) {
  // The null pointer tells run() to drop the value, though it is still printed when display is on.
  return run(command, displayEnabled, undoEnabled, nullptr);
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool display, bool undo) {
  return runScalar(command, display, undo, result, [](const Value& v) { return v.asInt(); });
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool display, bool undo) {
  return runScalar(command, display, undo, result, [](const Value& v) { return v.asFloat(); });
}

MStatus MGlobal::executeCommand(const MString& command, MString& result, bool display, bool undo) {
  return runScalar(command, display, undo, result,
                   [](const Value& v) { return MString(v.asString()); });
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool display,
                                bool undo) {
  return runArray(command, display, undo, result, &Value::asIntArray);
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool display,
                                bool undo) {
  return runArray(command, display, undo, result, &Value::asFloatArray);
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool display,
                                bool undo) {
  return runArray(command, display, undo, result, &Value::asStringArray);
}

MStatus MGlobal::executeCommandOnIdle(const MString& command, bool displayEnabled) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  // Success means only that the command was queued. Its value and errors do not come back through
  // this status.
  app->queueIdleCommand(command.asStdString(), displayEnabled);
  return MStatus();
}

// Goes straight to the message channel without looking up the application, as do the warning and
// error versions.
void MGlobal::displayInfo(const MString& text) {
  host::emitMessage(host::MessageKind::Info, text.asStdString());
}

void MGlobal::displayWarning(const MString& text) {
  host::emitMessage(host::MessageKind::Warning, text.asStdString());
}

void MGlobal::displayError(const MString& text) {
  host::emitMessage(host::MessageKind::Error, text.asStdString());
}

namespace {

// `get` selects the typed reader of OptionVars. An empty optional stands both for a missing
// application and for a reader that found no value; either way `exists` becomes false and the
// fallback is returned.
template <class T>
T optionValue(const MString& name, bool* exists,
              std::optional<T> (host::OptionVars::*get)(const std::string&) const, T fallback) {
  Application* app = Application::currentOrNull();
  std::optional<T> v;
  if (app) v = (app->optionVars().*get)(name.asStdString());
  if (exists) *exists = v.has_value();
  return v ? *v : fallback;
}

bool setOption(const MString& name, host::OptionValue value) {
  Application* app = Application::currentOrNull();
  // An empty name is refused before the store is touched, and false covers this as well as a
  // missing application.
  if (!app || name.isEmpty()) return false;
  app->optionVars().set(name.asStdString(), std::move(value));
  return true;
}

}  // namespace

// Returns 0 when there is no value, so `exists` is what separates that from a stored 0.
int MGlobal::optionVarIntValue(const MString& name, bool* exists) {
  return optionValue<int>(name, exists, &host::OptionVars::intValue, 0);
}

double MGlobal::optionVarDoubleValue(const MString& name, bool* exists) {
  return optionValue<double>(name, exists, &host::OptionVars::doubleValue, 0.0);
}

MString MGlobal::optionVarStringValue(const MString& name, bool* exists) {
  return MString(optionValue<std::string>(name, exists, &host::OptionVars::stringValue, {}));
}

bool MGlobal::setOptionVarValue(const MString& name, int value) { return setOption(name, value); }

bool MGlobal::setOptionVarValue(const MString& name, double value) {
  return setOption(name, value);
}

bool MGlobal::setOptionVarValue(const MString& name, const MString& value) {
  return setOption(name, value.asStdString());
}

bool MGlobal::optionVarExists(const MString& name) {
  Application* app = Application::currentOrNull();
  // The && stops at a null application, so the answer is false when none is running.
  return app && app->optionVars().exists(name.asStdString());
}

void MGlobal::removeOptionVar(const MString& name) {
  // Without an application this does nothing, and the void return gives the caller no sign of it.
  if (Application* app = Application::currentOrNull()) app->optionVars().remove(name.asStdString());
}

MStatus MGlobal::selectFromScreen(short x, short y, ListAdjustment mode, SelectionMethod method) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  // Picking needs the viewport layer, which installs the picker.
  if (!app->screenPicker())
    return MStatus(MS::kNotImplemented, "selectFromScreen: no viewport to pick in");
  // The picker is a callable kept by the application; its status is returned unchanged.
  return app->screenPicker()(x, y, mode, method);
}

// Replaces the application's whole object mask and does not merge with the one before. Component
// masks are kept separately, through setComponentSelectionMask().
MStatus MGlobal::setObjectSelectionMask(const MSelectionMask& mask) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  app->setObjectSelectionMask(mask);
  return MStatus();
}

MSelectionMask MGlobal::objectSelectionMask(MStatus* ReturnStatus) {
  Application* app = Application::currentOrNull();
  // Without an application the caller gets a default-built mask, and only the status tells it
  // apart from a real one. componentSelectionMask() works the same way.
  if (ReturnStatus) *ReturnStatus = app ? MStatus() : noApplication();
  return app ? app->objectSelectionMask() : MSelectionMask();
}

MStatus MGlobal::setComponentSelectionMask(const MSelectionMask& mask) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  app->setComponentSelectionMask(mask);
  return MStatus();
}

MSelectionMask MGlobal::componentSelectionMask(MStatus* ReturnStatus) {
  Application* app = Application::currentOrNull();
  if (ReturnStatus) *ReturnStatus = app ? MStatus() : noApplication();
  return app ? app->componentSelectionMask() : MSelectionMask();
}

MGlobal::MSelectionMode MGlobal::selectionMode(MStatus* ReturnStatus) {
  Application* app = Application::currentOrNull();
  if (ReturnStatus) *ReturnStatus = app ? MStatus() : noApplication();
  // Object mode is the answer when no application is running, together with a failure in the
  // status if one was asked for.
  return app ? app->selectionMode() : kSelectObjectMode;
}

MStatus MGlobal::setSelectionMode(MSelectionMode mode) {
  Application* app = Application::currentOrNull();
  if (!app) return noApplication();
  app->setSelectionMode(mode);
  return MStatus();
}
