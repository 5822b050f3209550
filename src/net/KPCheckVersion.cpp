// KPCheckVersion: one fetch of the version file, its text read as an int.
#include "net/KPCheckVersion.h"

#include <maya/MArgDatabase.h>
#include <maya/MString.h>

#include <string>

#include "net/VTNetUtils.h"
#include "net/VTProgramInfo.h"

namespace {
// The single flag name is shared by the syntax and by both lookups in doIt, so a rename here keeps
// them in step.
constexpr const char* kUrlFlag = "-url";
}

void* KPCheckVersion::creator() { return new KPCheckVersion; }

MSyntax KPCheckVersion::cmdSyntax() {
  MSyntax syntax;
  syntax.addFlag(kUrlFlag, kUrlFlag, MSyntax::kString);
  syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
  syntax.enableQuery(false);
  syntax.enableEdit(false);
  return syntax;
}

MStatus KPCheckVersion::doIt(const MArgList& args) {
  MStatus status;
  MArgDatabase db(syntax(), args, &status);
  if (!status) return status;

  MString url = VTProgramInfo::versionUrl();
  if (db.isFlagSet(kUrlFlag)) {
    MString given;
    // When the argument can't be read, url keeps the default from versionUrl().
    if (db.getFlagArgument(kUrlFlag, 0, given)) url = given;
  }

  std::string text;
  if (!VTNetUtils::getTextFromFileURL(url.asChar(), text, nullptr)) {
    setResult(0);
    return MS::kFailure;
  }
  // Success means only that a body arrived: "1025" gives 1025, and the page sent with an HTTP
  // error is parsed the same way.
  setResult(MString(text).asInt());
  return MS::kSuccess;
}
