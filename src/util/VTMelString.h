// Quoting of text that goes into MEL the plug-in builds: names and file names become MEL string
// literals, so no character in them can end the string or change what the script does.
#pragma once

#include <maya/MString.h>

// `text` as a double-quoted MEL string literal: backslash and double quote are escaped, and
// newline, carriage return and tab are written as \n, \r and \t so the literal stays on one line.
MString VTMelQuote(const MString& text);
