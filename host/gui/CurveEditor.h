// A ramp editor: the curve to drag points on, for the selected point its interpolation to the
// next point, its position and its value, and a few shapes to start from. It edits the ramp
// entry text a setting holds.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QToolButton;

namespace host::gui {

class CurveView;

class CurveEditor : public QWidget {
 public:
  explicit CurveEditor(QWidget* parent = nullptr);

  // Shows the ramp of a ramp entry text; nothing is reported as edited.
  void setText(const std::string& text);
  // The ramp entry text of the curve shown.
  std::string text() const;

  CurveView& view() { return *view_; }
  QComboBox& interpolation() { return *interpolation_; }
  QDoubleSpinBox& position() { return *position_; }
  QDoubleSpinBox& value() { return *value_; }
  // The shapes menu: each action replaces the curve with its shape.
  QToolButton& shapes() { return *shapes_; }

  // Called with the new text after every finished edit.
  void onEdited(std::function<void(const std::string&)> edited) { edited_ = std::move(edited); }

 private:
  void showSelection();
  void addShapes();

  CurveView* view_ = nullptr;
  QComboBox* interpolation_ = nullptr;
  QDoubleSpinBox* position_ = nullptr;
  QDoubleSpinBox* value_ = nullptr;
  QToolButton* shapes_ = nullptr;
  bool showing_ = false;  // fields being set from the curve write nothing back
  std::function<void(const std::string&)> edited_;
};

}  // namespace host::gui
