// Sculpt identifiers through libuuid.
#include "data/VTGuid.h"

#include <uuid/uuid.h>

void VTGuidGenerate(VTGuid& guid) { uuid_generate_random(guid); }

MString VTGuidToText(const VTGuid& guid) {
  char text[37];
  uuid_unparse(guid, text);
  return MString(text);
}

MStatus VTGuidFromText(const MString& text, VTGuid& guid) {
  // uuid_parse reads exactly 36 characters; a longer text must not pass on its prefix.
  if (text.length() != 36) return MStatus(MS::kFailure, "not a sculpt identifier: " + text);
  uuid_t parsed;
  if (uuid_parse(text.asChar(), parsed) != 0)
    return MStatus(MS::kFailure, "not a sculpt identifier: " + text);
  uuid_copy(guid, parsed);
  return MStatus::kSuccess;
}

bool VTGuidEqual(const VTGuid& a, const VTGuid& b) { return uuid_compare(a, b) == 0; }

void VTGuidCopy(VTGuid& dest, const VTGuid& src) { uuid_copy(dest, src); }
