// VTGuid: the 16-byte sculpt identifier (a random UUID) and its 36-character text form.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

using VTGuid = unsigned char[16];

// A fresh random (version 4) identifier.
void VTGuidGenerate(VTGuid& guid);
// The 8-4-4-4-12 hexadecimal text form.
MString VTGuidToText(const VTGuid& guid);
// Parses a text form (either case); failure, and `guid` untouched, when the text is not one.
MStatus VTGuidFromText(const MString& text, VTGuid& guid);
bool VTGuidEqual(const VTGuid& a, const VTGuid& b);
void VTGuidCopy(VTGuid& dest, const VTGuid& src);
