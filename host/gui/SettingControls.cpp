// The settings panel's controls, one builder per kind of row.
#include "SettingControls.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <memory>

#include "CurveEditor.h"
#include "app/Application.h"

namespace host::gui {
namespace {

// What every builder shares: the store, the row, the follow-up after a write, and the flag that
// keeps a control being loaded from writing back.
struct Builder {
  Application& app;
  // A reference that each copy of the Builder carries into its slots, so the row must outlive the
  // control.
  const SettingRow& row;
  std::function<void(const SettingRow&)> written;
  // Slots and loaders each hold their own copy of the Builder. The shared pointer lets them all
  // see one flag; a plain bool would change in one copy only.
  std::shared_ptr<bool> loading = std::make_shared<bool>(false);

  OptionVars& vars() const { return app.optionVars(); }
  QString name() const { return QString::fromStdString(variableName(row)); }
  // Runs a write unless the control is being loaded, then reports it.
  template <class Write>
  void write(Write&& w) const {
    // Qt delivers a widget's change signal during the setter call, so the flag is still up when a
    // loader's own change arrives here.
    if (*loading) return;
    w();
    if (written) written(row);
  }
  // Wraps a loader so that what it sets on the control writes nothing.
  std::function<void()> loader(std::function<void()> show) const {
    return [flag = loading, show = std::move(show)] {
      *flag = true;
      show();
      *flag = false;
    };
  }
  template <class W>
  W* named(W* widget) const {
    // The variable's name doubles as the object name, by which the widget can be found. The tip is
    // dereferenced next, so it must point to a string, if only an empty one.
    widget->setObjectName(name());
    if (*row.tip) widget->setToolTip(row.tip);
    return widget;
  }
};

SettingControl floatControl(const Builder& b) {
  auto* box = b.named(new QDoubleSpinBox);
  box->setRange(b.row.minimum, b.row.maximum);
  box->setDecimals(b.row.decimals);
  // A range of 0 to 500 steps by 1, a range of 0 to 1 by 0.1; a span of exactly 100 still steps by
  // 0.1.
  box->setSingleStep(b.row.maximum - b.row.minimum > 100 ? 1.0 : 0.1);
  QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), box,
                   [b](double v) { b.write([&] { writeNumber(b.vars(), b.row, v); }); });
  // The box rounds and clamps what it shows, but loading writes nothing: a stored 0.12345 at three
  // decimals shows as 0.123 and stays 0.12345 until edited.
  return {box, b.loader([b, box] { box->setValue(readNumber(b.vars(), b.row)); })};
}

SettingControl intControl(const Builder& b) {
  auto* box = b.named(new QSpinBox);
  box->setRange(int(b.row.minimum), int(b.row.maximum));
  QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), box,
                   [b](int v) { b.write([&] { writeNumber(b.vars(), b.row, v); }); });
  // The cast drops the fraction, so a stored 2.7 shows as 2.
  return {box, b.loader([b, box] { box->setValue(int(readNumber(b.vars(), b.row))); })};
}

SettingControl boolControl(const Builder& b) {
  auto* box = b.named(new QCheckBox);
  QObject::connect(box, &QCheckBox::toggled, box,
                   [b](bool on) { b.write([&] { writeNumber(b.vars(), b.row, on ? 1 : 0); }); });
  // Any value other than 0 shows as ticked, while a click stores exactly 1 or 0.
  return {box, b.loader([b, box] { box->setChecked(readNumber(b.vars(), b.row) != 0); })};
}

SettingControl choiceControl(const Builder& b) {
  auto* box = b.named(new QComboBox);
  for (const SettingChoice& choice : b.row.choices) box->addItem(choice.label, choice.code);
  // Connected after the items are added: the first item moves the current index from -1 to 0, and
  // that signal would otherwise write a choice nobody made.
  QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), box,
                   [b](int i) { b.write([&] { writeChoiceIndex(b.vars(), b.row, i); }); });
  return {box, b.loader([b, box] { box->setCurrentIndex(readChoiceIndex(b.vars(), b.row)); })};
}

SettingControl colourControl(const Builder& b) {
  auto* button = b.named(new ColourButton);
  button->onPicked([b](const QColor& c) {
    b.write([&] { writeColour(b.vars(), b.row, {c.redF(), c.greenF(), c.blueF()}); });
  });
  return {button, b.loader([b, button] {
            const SettingRgb c = readColour(b.vars(), b.row);
            // fromRgbF expects parts from 0 to 1, so a stored 1.5 is shown as 1 without changing
            // the setting. The false keeps setColour from reporting the load as a pick.
            button->setColour(QColor::fromRgbF(std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0),
                                               std::clamp(c.b, 0.0, 1.0)),
                              false);
          })};
}

SettingControl rampControl(const Builder& b) {
  auto* editor = b.named(new CurveEditor);
  editor->onEdited(
      [b](const std::string& text) { b.write([&] { writeText(b.vars(), b.row, text); }); });
  return {editor, b.loader([b, editor] { editor->setText(readText(b.vars(), b.row)); })};
}

// A line edit for the file name and a button that picks it.
SettingControl pictureControl(const Builder& b) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = b.named(new QLineEdit(line));
  edit->setPlaceholderText("No picture");
  layout->addWidget(edit);
  auto* pick = new QPushButton("...", line);
  pick->setObjectName(b.name() + "-pick");
  pick->setToolTip("Pick the picture");
  layout->addWidget(pick);
  // editingFinished also comes when the field merely loses focus, so the text is compared with the
  // stored one to avoid writing an unchanged name.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [b, edit] {
    const std::string text = edit->text().toStdString();
    if (text != readText(b.vars(), b.row)) b.write([&] { writeText(b.vars(), b.row, text); });
  });
  QObject::connect(pick, &QPushButton::clicked, line, [b, edit, line] {
    const QString file = QFileDialog::getOpenFileName(
        line, "Stencil picture", edit->text(),
        "Pictures (*.png *.tif *.tiff *.jpg *.jpeg *.exr *.pgm *.ppm);;All files (*)");
    if (file.isEmpty()) return;
    // setText does not emit editingFinished, so the picked file has to be written explicitly.
    edit->setText(file);
    b.write([&] { writeText(b.vars(), b.row, file.toStdString()); });
  });
  return {line, b.loader([b, edit] {
            edit->setText(QString::fromStdString(readText(b.vars(), b.row)));
          })};
}

SettingControl meshControl(const Builder& b) {
  auto* box = b.named(new MeshNameBox(b.app));
  box->lineEdit()->setPlaceholderText("No mesh");
  // Serves both picking from the list and typing. When one action raises both signals, the second
  // finds the text already stored and writes nothing.
  const auto writeShown = [b, box] {
    const std::string text = box->currentText().toStdString();
    if (text != readText(b.vars(), b.row)) b.write([&] { writeText(b.vars(), b.row, text); });
  };
  QObject::connect(box, qOverload<int>(&QComboBox::activated), box, writeShown);
  QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, writeShown);
  return {box, b.loader([b, box] {
            // Sets the text rather than an index, so a stored name shows even when the list does
            // not hold it.
            box->setEditText(QString::fromStdString(readText(b.vars(), b.row)));
          })};
}

}  // namespace

SettingControl makeSettingControl(Application& app, const SettingRow& row,
                                  std::function<void(const SettingRow&)> written) {
  // The builders' slots copy this local, so it may go out of scope when the function returns.
  const Builder b{app, row, std::move(written)};
  switch (row.kind) {
    case SettingKind::Float: return floatControl(b);
    case SettingKind::Int: return intControl(b);
    case SettingKind::Bool: return boolControl(b);
    case SettingKind::Choice: return choiceControl(b);
    case SettingKind::Colour: return colourControl(b);
    case SettingKind::Ramp: return rampControl(b);
    case SettingKind::PictureFile: return pictureControl(b);
    // Leaves the switch for the final return, which gives the function a result on every path.
    case SettingKind::MeshName: break;
  }
  return meshControl(b);
}

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) {
  setFixedWidth(60);
  QObject::connect(this, &QPushButton::clicked, this, [this] {
    const QColor picked = QColorDialog::getColor(colour_, this, "Colour");
    // A cancelled colour dialog returns an invalid colour, which leaves the button as it was.
    if (picked.isValid()) setColour(picked);
  });
}

void ColourButton::setColour(const QColor& colour, bool report) {
  colour_ = colour;
  setStyleSheet(QString("background-color: %1").arg(colour.name()));
  if (report && picked_) picked_(colour);
}

MeshNameBox::MeshNameBox(Application& app, QWidget* parent) : QComboBox(parent), app_(app) {
  setEditable(true);
  // Keeps typed names out of the list, which is meant to hold meshes found in the scene.
  setInsertPolicy(QComboBox::NoInsert);
}

void MeshNameBox::listMeshes() {
  // Saved because clearing and refilling an editable combo box replaces its text; it is put back
  // at the end. None of this emits activated, so the setting is not written.
  const QString shown = currentText();
  // The size test skips listRelatives when the scene has no mesh shapes, leaving the result empty.
  const auto found = app_.execute(
      "string $kpShapes[] = `ls -type mesh`; string $kpMeshes[];"
      "if (size($kpShapes)) $kpMeshes = `listRelatives -parent $kpShapes`; $kpMeshes",
      {}, Application::UndoMode::Off);
  QStringList names;
  if (found.ok)
    for (const std::string& name : found.value.asStringArray())
      names << QString::fromStdString(name);
  // Two shapes under one transform would otherwise list that transform twice.
  names.removeDuplicates();
  clear();
  addItems(names);
  setEditText(shown);
}

// Refills just before opening, so meshes made or renamed since the last time appear.
void MeshNameBox::showPopup() {
  listMeshes();
  QComboBox::showPopup();
}

}  // namespace host::gui
