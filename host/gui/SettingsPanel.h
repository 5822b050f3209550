// The tool settings panel: one control for each setting row, grouped by section, writing its
// option variable on every change (the tool reads them at its next press), and the mask buttons.
#pragma once

#include <QtWidgets/QScrollArea>

#include <functional>
#include <vector>

namespace host {
class Application;
}

namespace host::gui {

class SettingsPanel : public QScrollArea {
 public:
  explicit SettingsPanel(Application& app, QWidget* parent = nullptr);

  // Shows the option variables' current values (after scripts changed them).
  void reload();

 private:
  QWidget* controlFor(const struct SettingRow& row);
  QWidget* maskButtons();

  Application& app_;
  std::vector<std::function<void()>> reloaders_;
  bool reloading_ = false;  // controls set by reload() write nothing back
};

}  // namespace host::gui
