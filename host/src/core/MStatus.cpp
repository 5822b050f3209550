// MStatus: default texts of the codes and reporting through the message sink.
#include <maya/MStatus.h>

#include "core/Messages.h"

namespace {

// Turns a status into text and reports it. A message stored in the status wins over the fixed text
// for its code, and perror and the stream operator both take their text from errorString, so they
// agree.
const char* defaultText(MS::StatusCode code) {
  switch (code) {
    case MS::kSuccess: return "(kSuccess): No error";
    case MS::kFailure: return "(kFailure): Unexpected internal failure";
    case MS::kInsufficientMemory: return "(kInsufficientMemory): Insufficient memory";
    case MS::kInvalidParameter:
      return "(kInvalidParameter): Object is incompatible with this method";
    case MS::kLicenseFailure: return "(kLicenseFailure): License failure";
    case MS::kUnknownParameter: return "(kUnknownParameter): Unknown parameter";
    case MS::kNotImplemented: return "(kNotImplemented): Method is not implemented";
    case MS::kNotFound: return "(kNotFound): Object not found";
    case MS::kEndOfFile: return "(kEndOfFile): End of file";
  }
  // Reached only by a value outside the listed codes, for example one cast from an integer.
  return "(kFailure): Unknown status code";
}

}  // namespace

MString MStatus::errorString() const {
  return message_.isEmpty() ? MString(defaultText(code_)) : message_;
}

void MStatus::perror(const char* prefix) const { perror(MString(prefix)); }

void MStatus::perror(const MString& prefix) const {
  // With no prefix there is nothing to separate, so the text stands alone.
  const MString text = prefix.isEmpty() ? errorString() : prefix + ": " + errorString();
  host::emitMessage(host::MessageKind::Error, text.asStdString());
}

// Writes to the given stream only: no prefix, no line break, and nothing goes to the message sink.
std::ostream& operator<<(std::ostream& os, const MStatus& status) {
  return os << status.errorString();
}
