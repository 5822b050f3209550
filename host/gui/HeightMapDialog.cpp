// The height-map dialogs.
#include "HeightMapDialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace host::gui {
namespace {

using Kind = HeightMapRequest::Kind;

// Shared by the open and save pickers; Qt reads the space-separated patterns inside the
// parentheses as the filter.
constexpr const char* kPictures = "Pictures (*.pgm *.ppm *.png *.tif *.tiff *.jpg *.exr)";

// A file name field with a picker beside it.
QLineEdit* fileField(QFormLayout& form, const char* label, bool save) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(line);
  auto* pick = new QPushButton("...", line);
  layout->addWidget(edit);
  layout->addWidget(pick);
  // Having `edit` as context ends the connection when the field is destroyed. `label` is captured
  // as a bare pointer, so callers must pass text that outlives the dialog, such as a literal.
  QObject::connect(pick, &QPushButton::clicked, edit, [edit, save, label] {
    const QString file = save ? QFileDialog::getSaveFileName(edit, label, edit->text(), kPictures)
                              : QFileDialog::getOpenFileName(edit, label, edit->text(), kPictures);
    // A cancelled picker returns an empty name, and the text already in the field is then kept.
    if (!file.isEmpty()) edit->setText(file);
  });
  form.addRow(label, line);
  return edit;
}

// The range is set before the value because a new spin box only accepts 0 to 99; in the other
// order a start value of 256 would be cut to 99.
QSpinBox* intField(QFormLayout& form, const char* label, int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(value);
  form.addRow(label, box);
  return box;
}

// Range and decimals come before the value: a new box starts at 0 and rounds to two decimals, so
// -1 would become 0 and 0.125 would lose its last digit.
QDoubleSpinBox* numberField(QFormLayout& form, const char* label, double value) {
  auto* box = new QDoubleSpinBox;
  box->setRange(-1e6, 1e6);
  box->setDecimals(4);
  box->setValue(value);
  form.addRow(label, box);
  return box;
}

}  // namespace

// Builds only the rows that `kind` needs and leaves the other field pointers null; after OK those
// pointers decide which members are read back. Members without a row keep the defaults of
// HeightMapRequest.
std::optional<HeightMapRequest> askHeightMap(QWidget* parent, Kind kind,
                                             const std::string& selectedMesh) {
  // The dialog lives on the stack and owns its rows, so every value has to be copied into the
  // request before the function returns.
  QDialog dialog(parent);
  dialog.setWindowTitle(kind == Kind::Export   ? "Export height map"
                        : kind == Kind::Import ? "Import height map"
                                               : "Convert picture");
  auto* form = new QFormLayout(&dialog);
  HeightMapRequest r;
  r.kind = kind;
  QLineEdit* file = fileField(*form, kind == Kind::Export ? "Picture to write" : "Picture to read",
                              kind == Kind::Export);
  QLineEdit* output = kind == Kind::Convert ? fileField(*form, "Picture to write", true) : nullptr;
  QLineEdit* mesh = nullptr;
  if (kind != Kind::Convert) {
    mesh = new QLineEdit(QString::fromStdString(selectedMesh));
    form->addRow("Mesh", mesh);
  }
  QSpinBox *width = nullptr, *height = nullptr, *depth = nullptr, *channels = nullptr;
  QDoubleSpinBox *low = nullptr, *high = nullptr, *scale = nullptr;
  // These six fields are made together, which is why testing `width` alone is enough when they are
  // read back.
  if (kind == Kind::Export) {
    width = intField(*form, "Width (pixels)", 1, 16384, r.width);
    height = intField(*form, "Height (pixels)", 1, 16384, r.height);
    depth = intField(*form, "Bits per channel", 8, 16, r.bitDepth);
    depth->setSingleStep(8);
    channels = intField(*form, "Channels", 1, 3, r.channels);
    low = numberField(*form, "Height shown black", r.rangeMin);
    high = numberField(*form, "Height shown white", r.rangeMax);
  }
  if (kind != Kind::Convert) scale = numberField(*form, "Height scale", r.heightScale);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;

  r.file = file->text().toStdString();
  if (output) r.outputFile = output->text().toStdString();
  if (mesh) r.mesh = mesh->text().toStdString();
  if (width) {
    r.width = width->value();
    r.height = height->value();
    // The arrows step between 8 and 16, but a number in between can be typed; anything above 8
    // counts as 16, so 12 gives 16.
    r.bitDepth = depth->value() > 8 ? 16 : 8;
    r.channels = channels->value();
    r.rangeMin = low->value();
    r.rangeMax = high->value();
  }
  if (scale) r.heightScale = scale->value();
  return r;
}

}  // namespace host::gui
