// The list of host command modules.
#include "app/commands/HostCommands.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

// Gathers installers as HostCommandModule objects are constructed, then runs them by name on an
// application. The list is a function-local static, so it exists by the time the first constructor
// needs it, whatever the initialization order.
std::vector<std::pair<std::string, HostCommandInstaller>>& modules() {
  static std::vector<std::pair<std::string, HostCommandInstaller>> list;
  return list;
}

}  // namespace

HostCommandModule::HostCommandModule(const char* name, HostCommandInstaller installer) {
  modules().emplace_back(name, installer);
}

void installHostCommands(Application& app) {
  // Sorts a copy, leaving registration order intact; modules with equal names keep that order.
  auto list = modules();
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, installer] : list) installer(app);
}

}  // namespace host
