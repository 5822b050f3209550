// The script editor: MEL typed and run (Ctrl+Return or the Run button), earlier inputs recalled
// with Up and Down, and every host message shown, warnings and errors coloured.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Messages.h"

class QPlainTextEdit;
class QTextEdit;

namespace host::gui {

// The colour a message line is shown in ("" for the text colour), and the line as kelpra prints it.
struct MessageLine {
  std::string text;
  const char* colour;
};
MessageLine messageLine(MessageKind kind, std::string_view text);

class ScriptEditor : public QWidget {
 public:
  // `run` executes the input; the editor keeps it in its history.
  ScriptEditor(std::function<bool(const std::string&)> run, QWidget* parent = nullptr);
  ~ScriptEditor() override;

  // Runs what the input holds, then clears it.
  void runInput();
  void show(MessageKind kind, std::string_view text);

  QPlainTextEdit& input() { return *input_; }
  QTextEdit& output() { return *output_; }
  const std::vector<std::string>& history() const { return history_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void recall(int step);

  std::function<bool(const std::string&)> run_;
  QPlainTextEdit* input_;
  QTextEdit* output_;
  std::vector<std::string> history_;
  size_t recalled_ = 0;  // history index shown in the input; history_.size() for a new line
  MessageHandler previous_;
};

}  // namespace host::gui
