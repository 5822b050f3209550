// The script editor and the window's message display.
#include "ScriptEditor.h"

#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace host::gui {

// Shows host messages as escaped, coloured lines and runs typed text through the callback given to
// the constructor. The constructor puts the editor into the message handler chain, and the
// destructor puts the earlier handler back. Messages raised on another thread are queued to the
// widget's own thread before they reach the output. Submitted text goes into the history, which
// recall() walks with an index.
MessageLine messageLine(MessageKind kind, std::string_view text) {
  switch (kind) {
    case MessageKind::Warning: return {"// Warning: " + std::string(text), "#c08000"};
    case MessageKind::Error: return {"// Error: " + std::string(text), "#d02020"};
    case MessageKind::Info:
    case MessageKind::Output: break;
  }
  return {std::string(text), ""};
}

ScriptEditor::ScriptEditor(std::function<bool(const std::string&)> run, QWidget* parent)
    : QWidget(parent), run_(std::move(run)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  output_ = new QTextEdit(this);
  output_->setReadOnly(true);
  output_->setObjectName("scriptOutput");
  input_ = new QPlainTextEdit(this);
  input_->setObjectName("scriptInput");
  input_->setPlaceholderText("MEL; Ctrl+Return runs it, Up and Down recall earlier input");
  input_->setMaximumHeight(80);
  // The filter sees key presses before the text field does, so it can take Ctrl+Return and the
  // recall keys away from it.
  input_->installEventFilter(this);
  auto* runButton = new QPushButton("Run", this);
  QObject::connect(runButton, &QPushButton::clicked, this, [this] { runInput(); });
  layout->addWidget(output_, 1);
  layout->addWidget(input_);
  layout->addWidget(runButton);
  // Messages go on to the previous handler too, so a terminal or a log still sees them.
  previous_ = setMessageHandler([this](MessageKind kind, std::string_view text) {
    if (previous_)
      previous_(kind, text);
    else
      defaultMessageHandler(kind, text);
    // Widgets may be touched only from their own thread. The queued call runs later, when the
    // caller's text may be gone, so it carries a copy instead of the view.
    if (QThread::currentThread() == thread()) return show(kind, text);
    // Work on other threads reports through the window's own thread.
    QMetaObject::invokeMethod(
        this, [this, kind, line = std::string(text)] { show(kind, line); }, Qt::QueuedConnection);
  });
}

// The installed handler captures this, so it must be replaced before the editor goes away.
ScriptEditor::~ScriptEditor() { setMessageHandler(previous_); }

void ScriptEditor::show(MessageKind kind, std::string_view text) {
  const MessageLine line = messageLine(kind, text);
  // Escaping comes first; done after the br and span tags were added, it would show them as text.
  QString shown = QString::fromStdString(line.text).toHtmlEscaped();
  // append() starts a new paragraph itself, so a final newline would leave a blank line.
  if (shown.endsWith('\n')) shown.chop(1);
  shown.replace('\n', "<br>");
  if (*line.colour) shown = QString("<span style=\"color:%1\">%2</span>").arg(line.colour, shown);
  output_->append(shown);
}

void ScriptEditor::runInput() {
  const std::string text = input_->toPlainText().toStdString();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
  history_.push_back(text);
  // One past the newest entry, so the next Up shows the input just run.
  recalled_ = history_.size();
  input_->clear();
  output_->append(QString::fromStdString(text).toHtmlEscaped().replace('\n', "<br>"));
  // Runs after the echo, so messages from the script appear below its text.
  run_(text);
}

void ScriptEditor::recall(int step) {
  if (history_.empty()) return;
  const long next = long(recalled_) + step;
  // With three entries the index runs from 0 to 3, where 3 is the blank new line. Up from 3 shows
  // entry 2; Up at 0 and Down at 3 change nothing.
  if (next < 0 || next > long(history_.size())) return;
  recalled_ = size_t(next);
  input_->setPlainText(recalled_ < history_.size() ? QString::fromStdString(history_[recalled_])
                                                   : QString());
}

bool ScriptEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != input_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool control = key->modifiers() & Qt::ControlModifier;
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && control) {
    runInput();
    return true;
  }
  // Up and Down recall only from the first or last line, so multi-line input stays editable.
  const bool onlyLine = input_->document()->blockCount() <= 1;
  if (key->key() == Qt::Key_Up && onlyLine) return recall(-1), true;
  if (key->key() == Qt::Key_Down && onlyLine) return recall(1), true;
  return false;
}

}  // namespace host::gui
