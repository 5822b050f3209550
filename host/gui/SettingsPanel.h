// The tool settings panel: one control for each setting row, grouped by section on a few pages
// (brush, stroke, symmetry, mask, pen, display), writing its
// option variable on every change (the tool reads them at its next press), the mask's clear and
// invert actions, and the stencil applied to the tool when its settings change. Variables that a
// script changes are shown within a quarter of a second.
#pragma once

#include <QtWidgets/QTabWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionVars.h"

class QTimer;

namespace host {
class Application;
}

namespace host::gui {

struct SettingRow;

class SettingsPanel : public QTabWidget {
 public:
  explicit SettingsPanel(Application& app, QWidget* parent = nullptr);

  // Shows every option variable's current value.
  void reload();
  // Shows the variables whose values changed since they were last shown or written; true when
  // there were any. The panel's timer calls it.
  bool reloadChanged();

 private:
  // A row's control as the panel keeps it: how to show it, and the values it last showed.
  struct Shown {
    const SettingRow* row;
    std::function<void()> load;
    std::vector<std::optional<OptionValue>> values;
  };

  QWidget* buildPage(const std::vector<const char*>& sections);
  QWidget* buildSection(const char* section);
  QWidget* maskButtons();
  void written(const SettingRow& row);
  std::vector<std::optional<OptionValue>> valuesOf(const SettingRow& row) const;
  // Runs MEL on the active Kelpra tool, when it is the current tool ($kpTool names it).
  void runOnKelpraTool(const std::string& mel);

  Application& app_;
  std::vector<Shown> shown_;
  QTimer* watch_ = nullptr;
};

}  // namespace host::gui
