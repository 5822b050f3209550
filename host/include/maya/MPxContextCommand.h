// MPxContextCommand: the MEL command that creates a tool context and edits or queries it. The host
// handles creation ("KelpraContext;" or "KelpraContext myCtx;"), the context name and the -e / -q
// modes; the command adds its own flags in appendSyntax and handles them in doEditFlags and
// doQueryFlags. Each context keeps the command object that made it: later edits and queries of
// that context run on the same object.
#pragma once

#include <maya/MArgParser.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <memory>

class MPxContext;

namespace host::view {
struct ContextCommandState;
}

class MPxContextCommand {
 public:
  MPxContextCommand();
  virtual ~MPxContextCommand();
  MPxContextCommand(const MPxContextCommand&) = delete;
  MPxContextCommand& operator=(const MPxContextCommand&) = delete;

  // Handles the command's own flags of an edit (-e) or query (-q) invocation, read through
  // parser(). The base versions do nothing and succeed.
  virtual MStatus doEditFlags();
  virtual MStatus doQueryFlags();
  // Makes the context object; the host owns it from then on.
  virtual MPxContext* makeObj();
  // Adds the command's flags to syntax(). Called once for each command object, before it
  // handles anything; the host has already enabled -e and -q and one optional context name.
  virtual MStatus appendSyntax();

  // The command's syntax, to be extended in appendSyntax. It is a reference: add flags through
  // it directly (`MSyntax& s = syntax();`), since a copy would not reach the host.
  MSyntax& syntax();
  // The arguments of the invocation being handled.
  MArgParser parser();

  MStatus setResult(bool result);
  MStatus setResult(int result);
  MStatus setResult(double result);
  MStatus setResult(const MString& result);
  MStatus setResult(const char* result);
  MStatus setResult(const MIntArray& result);
  MStatus setResult(const MDoubleArray& result);
  MStatus setResult(const MStringArray& result);

  // Host side: the syntax, the current parser and the result of the invocation.
  host::view::ContextCommandState& hostState() { return *state_; }

 private:
  std::unique_ptr<host::view::ContextCommandState> state_;
};
