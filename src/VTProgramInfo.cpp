// Program information strings and the install directory lookup.
#include "VTProgramInfo.h"

#include <cstdlib>
#include <string>

namespace {
// Finds the install directory, from the environment if set and otherwise from this default.
constexpr const char* kStandardInstallPath = "/Users/Shared/Vantrel/Kelpra3dv1/";
}

MString VTProgramInfo::resolveInstallPath() {
    const char* env = std::getenv("KELPRA_INSTALL_PATH");
    if (env == nullptr || *env == '\0') return MString(kStandardInstallPath);
    std::string dir(env);
    // "/opt/kelpra" becomes "/opt/kelpra/"; back() needs the empty value ruled out above.
    if (dir.back() != '/') dir += '/';
    return MString(dir);
}
