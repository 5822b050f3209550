// Program information strings and the install directory lookup.
#include "net/VTProgramInfo.h"

#include <cstdlib>
#include <string>

#include "net/VTNetUtils.h"

namespace {
constexpr const char* kStandardInstallPath = "/Users/Shared/Vantrel/Kelpra3dv1/";
constexpr const char* kUpdateServerVersionUrl =
    "http://updates.kelpra3d.invalid/versioninfo/kp3dv1cv_mac.txt";
}  // namespace

MString VTProgramInfo::resolveInstallPath() {
  const char* env = std::getenv("KELPRA_INSTALL_PATH");
  if (env == nullptr || *env == '\0') return MString(kStandardInstallPath);
  std::string dir(env);
  // The test above rules out an empty string, which back() requires. "/opt/kp" becomes "/opt/kp/"
  // and "/opt/kp/" stays as it is.
  if (dir.back() != '/') dir += '/';
  return MString(dir);
}

MString VTProgramInfo::versionUrl() {
  const char* env = std::getenv("KELPRA_VERSION_URL");
  // The environment is read again on each call, so a changed variable applies to the next fetch.
  return MString(env != nullptr && *env != '\0' ? env : kUpdateServerVersionUrl);
}

int VTProgramInfo::checkLatestVersion() {
  const MString chUrl = versionUrl();
  std::string text;
  // The result can be ignored because a failed fetch leaves text empty, which asInt() reads as 0.
  VTNetUtils::getTextFromFileURL(chUrl.asChar(), text, nullptr);
  return MString(text).asInt();
}
