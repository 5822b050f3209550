// The settings panel's controls.
#include "SettingsPanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <map>
#include <string>

#include "SettingRows.h"
#include "app/Application.h"

namespace host::gui {
namespace {

// Clears or inverts the mask of the active Kelpra tool's current mesh.
constexpr const char* kMaskCommand =
    "string $kpTool = `currentCtx`;"
    "if (`contextInfo -class $kpTool` == \"KelpraTool\") KelpraContext -e -mask -%1 $kpTool;";

}  // namespace

// Builds a form from the setting rows and keeps its controls in step with the option variables.
// For each row controlFor makes a control, connects its change signal to a write and stores a
// reloader that reads the variable back. reload() runs the stored reloaders, so the constructor
// calls it last, once they all exist. The callbacks keep references to the rows, which must
// outlive the panel.
SettingsPanel::SettingsPanel(Application& app, QWidget* parent) : QScrollArea(parent), app_(app) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  std::map<std::string, QFormLayout*> sections;
  for (const SettingRow& row : settingRows()) {
    // A section met for the first time gives a null pointer here, and assigning through the
    // reference stores its form for later rows. The boxes appear in the order of the rows, not in
    // the map's sorted order.
    QFormLayout*& form = sections[row.section];
    if (!form) {
      auto* box = new QGroupBox(row.section, content);
      form = new QFormLayout(box);
      column->addWidget(box);
    }
    form->addRow(row.label, controlFor(row));
    // The fields are char pointers, so they are made strings to compare the text and not the
    // addresses.
    if (std::string(row.section) == "Mask" && std::string(row.name) == "useMask")
      form->addRow(maskButtons());
  }
  column->addStretch(1);
  setWidget(content);
  setWidgetResizable(true);
  setMinimumWidth(300);
  reload();
}

void SettingsPanel::reload() {
  // Setting a control fires its change signal. Without the flag, showing the fallback of a missing
  // variable would create that variable, and a value limited by a spin box would overwrite the one
  // a script had set.
  reloading_ = true;
  for (const auto& reloadOne : reloaders_) reloadOne();
  reloading_ = false;
}

QWidget* SettingsPanel::controlFor(const SettingRow& row) {
  const QString name = QString("KPOption_") + row.name;
  const auto write = [this, &row](double v) {
    if (!reloading_) writeNumber(app_, row, v);
  };
  switch (row.kind) {
    case SettingKind::Float: {
      auto* box = new QDoubleSpinBox;
      box->setRange(row.minimum, row.maximum);
      // The box rounds to three decimals, which still shows the smallest fallback, 0.025. A
      // variable holding 0.0004 shows as 0.000 but keeps its value until the user edits it.
      box->setDecimals(3);
      box->setObjectName(name);
      QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), box, write);
      reloaders_.push_back([this, box, &row] { box->setValue(readNumber(app_, row)); });
      return box;
    }
    case SettingKind::Int: {
      auto* box = new QSpinBox;
      box->setRange(int(row.minimum), int(row.maximum));
      box->setObjectName(name);
      QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), box, write);
      reloaders_.push_back([this, box, &row] { box->setValue(int(readNumber(app_, row))); });
      return box;
    }
    case SettingKind::Bool: {
      auto* box = new QCheckBox;
      box->setObjectName(name);
      QObject::connect(box, &QCheckBox::toggled, box, [write](bool on) { write(on ? 1 : 0); });
      // Any value other than 0 shows as ticked, while a click stores exactly 1 or 0.
      reloaders_.push_back([this, box, &row] { box->setChecked(readNumber(app_, row) != 0); });
      return box;
    }
    case SettingKind::Choice: {
      auto* box = new QComboBox;
      // Items are added in code order, so the combo box index is the stored value: index 3 is
      // Flatten.
      for (const char* choice : row.choices) box->addItem(choice);
      box->setObjectName(name);
      QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), box, write);
      reloaders_.push_back([this, box, &row] { box->setCurrentIndex(int(readNumber(app_, row))); });
      return box;
    }
    case SettingKind::Text: break;
  }
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  // This signal comes on Return or when the field loses focus, so half-typed text is not written
  // at each key.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, &row] {
    if (!reloading_) writeText(app_, row, edit->text().toStdString());
  });
  reloaders_.push_back(
      [this, edit, &row] { edit->setText(QString::fromStdString(readText(app_, row))); });
  if (std::string(row.name) != "stencilImageFile") return edit;
  // The stencil picture also has a file picker.
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  auto* pick = new QPushButton("...", line);
  layout->addWidget(pick);
  QObject::connect(pick, &QPushButton::clicked, line, [this, edit, &row] {
    const QString file = QFileDialog::getOpenFileName(this, "Stencil picture", edit->text(),
                                                      "Pictures (*.png *.tif *.tiff *.jpg *.exr)");
    // A cancelled dialog returns an empty name, which must not erase the current picture.
    if (file.isEmpty()) return;
    edit->setText(file);
    // setText() does not emit editingFinished, so the picked file has to be written here.
    writeText(app_, row, file.toStdString());
  });
  return line;
}

QWidget* SettingsPanel::maskButtons() {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  for (const char* action : {"clear", "invert"}) {
    auto* button =
        new QPushButton(action == std::string("clear") ? "Clear mask" : "Invert mask", line);
    button->setObjectName(QString("mask-") + action);
    layout->addWidget(button);
    // action points to a string literal, so the captured pointer stays valid after the loop ends.
    QObject::connect(button, &QPushButton::clicked, line, [this, action] {
      // Fills the %1 with the action, giving -mask -clear or -mask -invert. Unlike the setting
      // writes, this call leaves the undo mode at its default.
      app_.execute(QString(kMaskCommand).arg(action).toStdString());
    });
  }
  return line;
}

}  // namespace host::gui
