// The window's progress dialog for long work: it appears only once the work has run for half a
// second, shows how far it got, and, for work that can be cancelled, takes a click on Cancel
// while the work goes on, by running the window's events between the work's reports.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <memory>

#include "core/Progress.h"

class QProgressDialog;
class QWidget;

namespace host::gui {

class ProgressDialog final : public ProgressListener {
 public:
  // The dialog is a child of `parent`; while shown, the rest of the window takes no input.
  explicit ProgressDialog(QWidget& parent);
  ~ProgressDialog() override;

  void begin(std::string_view title, bool cancellable) override;
  bool update(double fraction, std::string_view status) override;
  void end() override;

  // The dialog while it is shown, else null.
  QProgressDialog* shown() const;

  // Work shorter than this shows nothing.
  static constexpr int kShowAfterMs = 500;

 private:
  void show();
  void pumpEvents();

  QWidget& parent_;
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer started_;     // since the outermost begin
  QElapsedTimer lastPump_;    // since events last ran
  int depth_ = 0;             // tasks begun and not ended
  bool cancellable_ = false;  // the outermost task's
  bool cancelRequested_ = false;
  QString title_;
};

}  // namespace host::gui
