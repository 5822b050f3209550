// The settings panel's sections and actions.
#include "SettingsPanel.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "SettingControls.h"
#include "SettingRows.h"
#include "app/Application.h"

namespace host::gui {
namespace {

constexpr int kWatchMilliseconds = 250;

// Compares the characters, not the pointers: equal literals written in different source files need
// not share an address.
bool inSection(const SettingRow& row, const char* section) {
  return std::strcmp(row.section, section) == 0;
}

// The panel's pages and the sections on each, in the order they show.
struct Page {
  const char* title;
  std::vector<const char*> sections;
};
// Each section name has to match the section text of its rows exactly. A row whose section is not
// listed here gets no control, and a section listed twice would get two sets of controls.
const std::vector<Page> kPages = {
    {"Brush", {"Brush", "Brush strengths", "Falloff"}},
    {"Stroke", {"Strength over the stroke", "Radius over the stroke"}},
    {"Symmetry", {"Symmetry", "Grab"}},
    {"Mask", {"Mask", "Stencil"}},
    {"Pen", {"Tablet"}},
    {"Display", {"Feedback", "Not used by the brush"}},
};

}  // namespace

SettingsPanel::SettingsPanel(Application& app, QWidget* parent) : QTabWidget(parent), app_(app) {
  // Wide enough for the widest page's rows beside its scroll bar, so no field is cut off.
  int widest = 0;
  for (const Page& page : kPages) {
    // The cast holds because buildPage always returns the QScrollArea it creates.
    auto* scroll = static_cast<QScrollArea*>(buildPage(page.sections));
    widest = std::max(widest, scroll->widget()->minimumSizeHint().width() +
                                  scroll->verticalScrollBar()->sizeHint().width());
    addTab(scroll, page.title);
  }
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
  // Both limits grow with the content, so the maximum never falls below the minimum. A need of 400
  // pixels allows 400 to 440; a need of 500 fixes the width at 500.
  setMinimumWidth(std::max(380, widest + frame));
  setMaximumWidth(std::max(440, widest + frame));
  // Has to follow the page building, which fills shown_, and comes before the timer so that the
  // first tick has values to compare with.
  reload();
  watch_ = new QTimer(this);
  QObject::connect(watch_, &QTimer::timeout, this, [this] { reloadChanged(); });
  watch_->start(kWatchMilliseconds);
}

QWidget* SettingsPanel::buildPage(const std::vector<const char*>& sections) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  for (const char* section : sections) column->addWidget(buildSection(section));
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

QWidget* SettingsPanel::buildSection(const char* section) {
  auto* box = new QGroupBox(section);
  auto* column = new QVBoxLayout(box);
  QGridLayout* grid = nullptr;
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  std::vector<std::string> gridRows, gridColumns;
  // Gives each name a number from 1 in order of first appearance, leaving row 0 and column 0 free
  // for the headings. The tabletAssignAttrRadius row lands at (2, 2): "Radius" is the second
  // quantity and "Input" the second column.
  const auto cell = [](std::vector<std::string>& names, const char* name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i) + 1;
    names.emplace_back(name);
    return int(names.size());
  };
  for (const SettingRow& row : settingRows()) {
    if (!inSection(row, section)) continue;
    SettingControl control =
        makeSettingControl(app_, row, [this](const SettingRow& r) { written(r); });
    // Keeps the address of the table's row, which written later compares. The values stay empty
    // until reload fills them.
    shown_.push_back({&row, control.load, {}});
    if (*row.grid) {
      // Grid rows: one line per quantity, one column per setting of it, headed by the label.
      if (!grid) {
        grid = new QGridLayout;
        column->addLayout(grid);
      }
      const int r = cell(gridRows, row.grid), c = cell(gridColumns, row.label);
      // Column headings come from the first quantity alone, so it needs a row for every column.
      if (r == 1) grid->addWidget(new QLabel(row.label, box), 0, c);
      if (c == 1) grid->addWidget(new QLabel(row.grid, box), r, 0);
      grid->addWidget(control.widget, r, c);
    } else if (row.kind == SettingKind::Ramp) {
      form->addRow(new QLabel(row.label, box));
      form->addRow(control.widget);
    } else {
      form->addRow(row.label, control.widget);
    }
  }
  // Added after the loop, so the form sits below the grid even when its rows come earlier in the
  // table.
  column->addLayout(form);
  if (std::strcmp(section, "Mask") == 0) column->addWidget(maskButtons());
  return box;
}

QWidget* SettingsPanel::maskButtons() {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  for (const char* action : {"clear", "invert"}) {
    auto* button =
        new QPushButton(std::strcmp(action, "clear") == 0 ? "Clear mask" : "Invert mask", line);
    button->setObjectName(QString("mask-") + action);
    button->setToolTip("Acts on the mesh the Kelpra tool sculpts.");
    layout->addWidget(button);
    const std::string mel = std::string("KelpraContext -e -mask -") + action + " $kpTool;";
    QObject::connect(button, &QPushButton::clicked, line, [this, mel] { runOnKelpraTool(mel); });
  }
  return line;
}

// The passed script can use $kpTool and has to end its own statements with semicolons, as it is
// placed inside the braces. Nothing in it runs while another tool is current.
void SettingsPanel::runOnKelpraTool(const std::string& mel) {
  app_.execute(
      "string $kpTool = `currentCtx`;"
      "if (`contextInfo -class $kpTool` == \"KelpraTool\") {" +
      mel + "}");
}

void SettingsPanel::written(const SettingRow& row) {
  // Records the panel's own write, so the next reloadChanged sees no difference and does not
  // reload the control the artist is using.
  for (Shown& s : shown_)
    if (s.row == &row) s.values = valuesOf(row);
  // The stencil's picture and mesh are loaded when the tool sets it up, not at a press.
  if (inSection(row, "Stencil")) runOnKelpraTool("KelpraContext -e -stencil -setup $kpTool;");
}

// An absent variable becomes an empty optional, so creating or deleting one counts as a change,
// even if its value equals the fallback.
std::vector<std::optional<OptionValue>> SettingsPanel::valuesOf(const SettingRow& row) const {
  std::vector<std::optional<OptionValue>> values;
  for (const std::string& name : variableNames(row)) {
    const OptionValue* v = app_.optionVars().find(name);
    values.push_back(v ? std::optional<OptionValue>(*v) : std::nullopt);
  }
  return values;
}

void SettingsPanel::reload() {
  for (Shown& s : shown_) {
    s.load();
    s.values = valuesOf(*s.row);
  }
}

// Reloads only rows whose stored values differ from the last snapshot, which leaves the other
// controls undisturbed. The result tells whether any row was reloaded.
bool SettingsPanel::reloadChanged() {
  bool any = false;
  for (Shown& s : shown_) {
    std::vector<std::optional<OptionValue>> now = valuesOf(*s.row);
    if (now == s.values) continue;
    s.load();
    s.values = std::move(now);
    any = true;
  }
  return any;
}

}  // namespace host::gui
