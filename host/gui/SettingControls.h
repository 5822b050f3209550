// One control for each kind of setting row, named after its option variable ("KPOption_radius"),
// showing the variable's value and writing it back when the artist changes it.
#pragma once

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <functional>

#include "SettingRows.h"

namespace host {
class Application;
}

namespace host::gui {

struct SettingControl {
  QWidget* widget = nullptr;   // what goes in the panel's layout
  std::function<void()> load;  // shows the variable's current value, writing nothing
};

// Builds the control of `row`. After each write it calls `written` with the row.
SettingControl makeSettingControl(Application& app, const SettingRow& row,
                                  std::function<void(const SettingRow&)> written);

// A swatch that opens a colour picker; setColour is what a pick does.
class ColourButton : public QPushButton {
 public:
  explicit ColourButton(QWidget* parent = nullptr);
  QColor colour() const { return colour_; }
  // Shows the colour; when `report` is set, calls the picked callback as a pick does.
  void setColour(const QColor& colour, bool report = true);
  void onPicked(std::function<void(const QColor&)> picked) { picked_ = std::move(picked); }

 private:
  QColor colour_;
  std::function<void(const QColor&)> picked_;
};

// An editable list of the scene's meshes (their transforms), listed afresh each time it opens.
class MeshNameBox : public QComboBox {
 public:
  MeshNameBox(Application& app, QWidget* parent = nullptr);
  // Lists the scene's meshes, keeping the text shown.
  void listMeshes();
  void showPopup() override;

 private:
  Application& app_;
};

}  // namespace host::gui
