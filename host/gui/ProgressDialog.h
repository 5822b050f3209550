// The window's progress dialog for long work: it appears only once the work has run for half a
// second, shows how far it got, and, for work that can be cancelled, takes a click on Cancel
// while the work goes on, by running the window's events between the work's reports.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>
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

  // Milliseconds on a clock that never goes back; the dialog's delays are measured on it.
  using Clock = std::function<std::int64_t()>;
  // The clock the delays are measured on (tests give one of their own); the default is the
  // system's steady clock.
  void setClock(Clock clock);

 private:
  void show();
  void pumpEvents();

  QWidget& parent_;
  std::unique_ptr<QProgressDialog> dialog_;
  Clock clock_;
  std::int64_t startedAt_ = 0;   // when the outermost task began
  std::int64_t lastPumpAt_ = 0;  // when events last ran
  int depth_ = 0;                // tasks begun and not ended
  bool cancellable_ = false;     // the outermost task's
  bool cancelRequested_ = false;
  QString title_;
};

}  // namespace host::gui
