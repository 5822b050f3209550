// KPCheckVersion: the MEL command that fetches the latest released version number from the
// maker's server and returns it as an int; the calling script compares it with the installed one.
//   KPCheckVersion;   KPCheckVersion -url "http://host/path/version.txt";
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class KPCheckVersion : public MPxCommand {
 public:
  KPCheckVersion() = default;
  ~KPCheckVersion() override = default;

  // The number in the fetched text, with success; 0 with kFailure when the fetch fails.
  // Nothing is printed either way.
  MStatus doIt(const MArgList& args) override;
  bool hasSyntax() const override { return true; }
  bool isUndoable() const override { return false; }

  static void* creator();
  // -url (one string: the URL to fetch instead of the default); at most one object, unused;
  // no query or edit mode.
  static MSyntax cmdSyntax();
};
