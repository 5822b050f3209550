// Tells regular input files from folders, FIFOs and devices without opening them.
#include "util/VTInputFile.h"

#include <sys/stat.h>

bool VTIsReadableInput(const char* name) {
  struct stat st {};
  if (!name || ::stat(name, &st) != 0) return true;
  return S_ISREG(st.st_mode);
}
