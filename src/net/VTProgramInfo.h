// Program information: the product name, the platform and the install directory, set when the
// plug-in loads and read by the version check and the interface scripts.
#pragma once

#include <maya/MString.h>

class VTProgramInfo {
 public:
  static MString name;
  static MString currentOS;
  // The install directory (shelf scripts, icons), with a trailing slash; both hold the same.
  static MString installPath;
  static MString installPathUnix;

  // The install directory the plug-in uses: $KELPRA_INSTALL_PATH when it is set and not empty
  // (a trailing slash is added when missing), else the product's standard directory.
  static MString resolveInstallPath();
  // The sculpt tool's icon in the install directory in use.
  static MString toolIconPath() { return installPath + "scripts/icons/kelpra_ctx_button.png"; }

  // The URL of the text file holding the latest released version number: $KELPRA_VERSION_URL
  // when it is set and not empty, else the maker's update server.
  static MString versionUrl();
  // The latest released version fetched from versionUrl(); 0 when the fetch fails.
  static int checkLatestVersion();
};
