// The one check the plug-in's file readers make before opening an input: only regular files
// are read, so a folder, FIFO or device fails at once instead of blocking or reading forever.
#pragma once

// True when name is a regular file (following symbolic links), or names nothing at all, so
// the reader's own "cannot open" path reports it.
bool VTIsReadableInput(const char* name);
