// MPxCommand: the base of plug-in commands. The host creates one object per invocation, calls
// doIt with the arguments, and keeps the object in the undo queue when it is undoable (calling
// undoIt / redoIt later); otherwise it deletes it after doIt.
#pragma once

#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

namespace host::detail {
struct CommandAccess;
}

class MPxCommand {
 public:
  MPxCommand();
  virtual ~MPxCommand();
  MPxCommand(const MPxCommand&) = delete;
  MPxCommand& operator=(const MPxCommand&) = delete;

  virtual MStatus doIt(const MArgList& args) = 0;
  // The base versions do nothing and succeed.
  virtual MStatus undoIt();
  virtual MStatus redoIt();
  // False by default: the object is deleted after doIt.
  virtual bool isUndoable() const;
  // True by default: the host checks the arguments against the syntax registered with the
  // command (if any) before doIt.
  virtual bool hasSyntax() const;

  // The syntax the command was registered with (empty when it has none).
  MSyntax syntax() const;

  // The text that stands for this command in undo messages; the command's name by default.
  MString commandString() const;
  MStatus setCommandString(const MString& text);
  bool isHistoryOn() const;
  MStatus setHistoryOn(bool state);

  // Messages: "TEXT" as an information line, "// Warning: TEXT", "// Error: TEXT" (the text
  // as given; commands name themselves in their texts where they want to).
  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text, bool showLineNumber = false);
  static void displayError(const MString& text, bool showLineNumber = false);

  // The result of the running command, returned to MEL. setResult replaces it; appendToResult
  // makes it an array of that type (keeping what was already in an array of the same type).
  static void clearResult();
  static void setResult(unsigned int result);
  static void setResult(int result);
  static void setResult(double result);
  static void setResult(bool result);
  static void setResult(const char* result);
  static void setResult(const MString& result);
  static void setResult(const MIntArray& result);
  static void setResult(const MDoubleArray& result);
  static void setResult(const MStringArray& result);
  static void appendToResult(int result);
  static void appendToResult(double result);
  static void appendToResult(bool result);
  static void appendToResult(const char* result);
  static void appendToResult(const MString& result);
  static void appendToResult(const MStringArray& result);

  static bool isCurrentResultArray();
  static int currentIntResult(MStatus* ReturnStatus = nullptr);
  static double currentDoubleResult(MStatus* ReturnStatus = nullptr);
  static MString currentStringResult(MStatus* ReturnStatus = nullptr);
  static MStatus currentResult(MIntArray& result);
  static MStatus currentResult(MDoubleArray& result);
  static MStatus currentResult(MStringArray& result);

 private:
  friend struct host::detail::CommandAccess;
  MString commandString_;
  bool historyOn_ = true;
  MSyntax syntax_;
};
