// The progress dialog: made when the work has lasted long enough, fed by the work's reports.
#include "ProgressDialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QWidget>

#include <chrono>
#include <utility>

namespace host::gui {
namespace {

constexpr int kSteps = 1000;      // the bar's resolution
constexpr int kPumpEveryMs = 30;  // the dialog stays responsive without slowing the work

std::int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ProgressDialog::ProgressDialog(QWidget& parent) : parent_(parent), clock_(steadyMilliseconds) {}

void ProgressDialog::setClock(Clock clock) {
  clock_ = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::begin(std::string_view title, bool cancellable) {
  if (depth_++ > 0) return;
  title_ = QString::fromUtf8(title.data(), int(title.size()));
  cancellable_ = cancellable;
  cancelRequested_ = false;
  startedAt_ = clock_();
}

bool ProgressDialog::update(double fraction, std::string_view status) {
  if (depth_ == 0) return false;
  if (!dialog_ && clock_() - startedAt_ >= kShowAfterMs) show();
  if (!dialog_) return cancelRequested_;
  const QString text = QString::fromUtf8(status.data(), int(status.size()));
  dialog_->setLabelText(text.isEmpty() ? title_ : title_ + "\n" + text);
  dialog_->setValue(int(fraction * kSteps));
  if (clock_() - lastPumpAt_ >= kPumpEveryMs) pumpEvents();
  return cancelRequested_;
}

void ProgressDialog::end() {
  if (depth_ == 0 || --depth_ > 0) return;
  dialog_.reset();
}

QProgressDialog* ProgressDialog::shown() const {
  return dialog_ && dialog_->isVisible() ? dialog_.get() : nullptr;
}

void ProgressDialog::show() {
  dialog_ = std::make_unique<QProgressDialog>(&parent_);
  dialog_->setObjectName("progressDialog");
  dialog_->setWindowTitle(title_);
  dialog_->setLabelText(title_);
  dialog_->setRange(0, kSteps);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  // Work that can be cancelled takes clicks on Cancel and blocks the rest of the window. Other
  // work keeps the user's input queued for after it, so nothing typed or clicked meanwhile
  // (a button released during a stroke's set-up, say) is lost.
  if (cancellable_)
    dialog_->setWindowModality(Qt::ApplicationModal);
  else
    dialog_->setCancelButton(nullptr);
  QObject::connect(dialog_.get(), &QProgressDialog::canceled,
                   [this] { cancelRequested_ = cancellable_; });
  dialog_->show();
  pumpEvents();
}

void ProgressDialog::pumpEvents() {
  QCoreApplication::processEvents(cancellable_ ? QEventLoop::AllEvents
                                               : QEventLoop::ExcludeUserInputEvents);
  lastPumpAt_ = clock_();
}

}  // namespace host::gui
