// The ramp editor's parts and how they follow each other.
#include "CurveEditor.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "CurveView.h"
#include "RampText.h"

namespace host::gui {
namespace {

// Keyboard tracking is off, so typing 0.25 reports one change when the entry is finished, not one
// for each digit. The box is made without a parent and gets one when the row of fields joins the
// editor's layout.
QDoubleSpinBox* unitBox(const char* tip) {
  auto* box = new QDoubleSpinBox;
  box->setRange(0, 1);
  box->setDecimals(3);
  box->setSingleStep(0.05);
  box->setKeyboardTracking(false);
  box->setToolTip(tip);
  return box;
}

// Shapes to start from, as ramp entry text: left is the brush centre or the stroke's start.
struct Shape {
  const char* label;
  const char* text;
};
// The numbers go in threes: value, position, interpolation code. "Sharp rim" holds 1 from position
// 0 to 0.8, then falls smoothly (code 2) to 0 at position 1.
constexpr Shape kShapes[] = {
    {"Soft", "1,0,2,0,1,2"},     {"Linear", "1,0,1,0,1,1"},
    {"Constant", "1,0,1,1,1,1"}, {"Sharp rim", "1,0,1,1,0.8,2,0,1,2"},
    {"Rising", "0,0,2,1,1,2"},
};

}  // namespace

CurveEditor::CurveEditor(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new CurveView(this);
  view_->setToolTip(
      "Drag a point to move it, double-click to add one, right-click or Delete to remove one.");
  column->addWidget(view_);
  auto* fields = new QHBoxLayout;
  interpolation_ = new QComboBox(this);
  // In the host's interpolation code order.
  interpolation_->addItems({"Step", "Linear", "Smooth", "Spline"});
  // Linear, code 1, matches the code CurveView starts with for new points. It is set before the
  // signal is connected, so the two starting values must be kept equal by hand.
  interpolation_->setCurrentIndex(1);
  interpolation_->setToolTip("How the curve runs from the selected point to the next one.");
  position_ = unitBox("The selected point's position: 0 at the left, 1 at the right.");
  value_ = unitBox("The selected point's value.");
  fields->addWidget(interpolation_);
  fields->addWidget(new QLabel("at", this));
  fields->addWidget(position_);
  fields->addWidget(new QLabel("value", this));
  fields->addWidget(value_);
  shapes_ = new QToolButton(this);
  shapes_->setObjectName("shapes");
  shapes_->setText("Shapes");
  shapes_->setToolTip("Replace the curve with a shape to start from.");
  shapes_->setPopupMode(QToolButton::InstantPopup);
  addShapes();
  fields->addWidget(shapes_);
  column->addLayout(fields);

  view_->onSelection([this] { showSelection(); });
  view_->onEdited([this] {
    showSelection();
    if (edited_) edited_(text());
  });
  QObject::connect(interpolation_, qOverload<int>(&QComboBox::currentIndexChanged), this,
                   [this](int code) {
                     // This runs even while showSelection() fills the fields, so a point added
                     // after selecting a Smooth one is Smooth too. With no point selected, the
                     // choice only affects points added later.
                     view_->setNewPointInterpolation(code);
                     if (!showing_) view_->setSelectedInterpolation(code);
                   });
  // Each field changes only its own half of the point, so the other keeps its full precision.
  QObject::connect(position_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                   [this](double position) {
                     // Without the check on the selection, an index of -1 would become a huge
                     // size_t and read far outside the entries.
                     if (showing_ || view_->selected() < 0) return;
                     const RampEntry& e = view_->entries()[size_t(view_->selected())];
                     view_->setSelectedPoint(float(position), e.value);
                   });
  QObject::connect(value_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                   [this](double value) {
                     if (showing_ || view_->selected() < 0) return;
                     const RampEntry& e = view_->entries()[size_t(view_->selected())];
                     view_->setSelectedPoint(e.position, float(value));
                   });
  // No point is selected yet, so this disables the position and value fields from the start.
  showSelection();
}

void CurveEditor::addShapes() {
  auto* menu = new QMenu(shapes_);
  for (const Shape& shape : kShapes) {
    const std::string text = shape.text;
    // The action keeps its own copy of the shape's text. That copy hides the method of the same
    // name, hence this->text() below.
    menu->addAction(shape.label, this, [this, text] {
      view_->setEntries(parseRampText(text));
      // setEntries() reports no edit, so a picked shape has to be reported here.
      if (edited_) edited_(this->text());
    });
  }
  shapes_->setMenu(menu);
}

// Replacing the entries clears the selection, and the view's selection callback then disables the
// position and value fields.
void CurveEditor::setText(const std::string& text) { view_->setEntries(parseRampText(text)); }

// The text is built anew from the entries on each call; the string given to setText() is not kept.
std::string CurveEditor::text() const { return formatRampText(view_->entries()); }

void CurveEditor::showSelection() {
  const int index = view_->selected();
  // The boxes round to three decimals, so without this flag selecting a point at 0.33333 would
  // write 0.333 back and report an edit nobody made.
  showing_ = true;
  position_->setEnabled(index >= 0);
  value_->setEnabled(index >= 0);
  if (index >= 0) {
    const RampEntry& e = view_->entries()[size_t(index)];
    interpolation_->setCurrentIndex(e.interpolation);
    position_->setValue(e.position);
    value_->setValue(e.value);
  }
  showing_ = false;
}

}  // namespace host::gui
