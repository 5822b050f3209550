// The curve drawing and its point editing.
#include "CurveView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace host::gui {
namespace {

constexpr double kMargin = 6;      // pixels around the plot, so points on its edges can be grabbed
constexpr double kPointSize = 7;   // side of a drawn point
// A drawn point's corner is about 4.95 pixels from its centre, so the radius covers the whole
// square. It is no larger than kMargin, so the grab circle of a point on the plot's edge still
// lies inside the widget.
constexpr double kGrabRadius = 6;  // how near a press must be to take a point

float unit(double v) { return float(std::clamp(v, 0.0, 1.0)); }

}  // namespace

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 110);
  // Key presses arrive only with the focus, so a click on the curve must take it before Delete can
  // work.
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The old selection is dropped before the listener is called, because the listener uses selected()
// to index the new entries.
void CurveView::setEntries(std::vector<RampEntry> entries) {
  entries_ = std::move(entries);
  selected_ = -1;
  dragging_ = false;
  selectionChanged();
  update();
}

// An index out of range clears the selection. The listener is called even when the index stays the
// same.
void CurveView::select(int index) {
  selected_ = index >= 0 && index < int(entries_.size()) ? index : -1;
  selectionChanged();
  update();
}

// The entries are not sorted again, so a point moved past its neighbour keeps its index and stays
// selected. Only edited() is called, so a listener that shows the point's numbers must refresh on
// that callback too.
void CurveView::setSelectedPoint(float position, float value) {
  if (selected_ < 0) return;
  entries_[size_t(selected_)].position = unit(position);
  entries_[size_t(selected_)].value = unit(value);
  update();
  edited();
}

void CurveView::setSelectedInterpolation(int interpolation) {
  // The four codes are 0 to 3; another code, or no selection, changes and reports nothing.
  if (selected_ < 0 || interpolation < 0 || interpolation > 3) return;
  entries_[size_t(selected_)].interpolation = interpolation;
  update();
  edited();
}

// The lower bound of 1 keeps toCurve() from dividing by zero in a tiny widget. At the minimum size
// of 160 by 110 the plot is 148 by 98.
QRectF CurveView::plotArea() const {
  return QRectF(kMargin, kMargin, std::max(1.0, width() - 2 * kMargin),
                std::max(1.0, height() - 2 * kMargin));
}

// Widget y grows downwards, so values are measured up from the bottom. In a 160 by 110 widget,
// position 0.5 and value 1 land at (80, 6).
QPointF CurveView::toWidget(float position, float value) const {
  const QRectF area = plotArea();
  return {area.left() + position * area.width(), area.bottom() - value * area.height()};
}

// The inverse of toWidget() inside the plot. Beyond it the result sticks to the nearest edge, so a
// point dragged out of the widget stops at 0 or 1.
QPointF CurveView::toCurve(QPointF at) const {
  const QRectF area = plotArea();
  return {unit((at.x() - area.left()) / area.width()),
          unit((area.bottom() - at.y()) / area.height())};
}

int CurveView::pointAt(QPointF at) const {
  int best = -1;
  double bestDistance = kGrabRadius;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const QPointF d = toWidget(entries_[i].position, entries_[i].value) - at;
    const double distance = std::hypot(d.x(), d.y());
    // The nearest point wins. At equal distance the later one does, which is also the one
    // paintEvent() draws on top.
    if (distance <= bestDistance) {
      best = int(i);
      bestDistance = distance;
    }
  }
  return best;
}

void CurveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = plotArea();
  painter.fillRect(rect(), palette().base());
  painter.setPen(QPen(palette().mid().color(), 1, Qt::DotLine));
  for (int i = 1; i < 4; ++i) {
    const double x = area.left() + area.width() * i / 4, y = area.top() + area.height() * i / 4;
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
  painter.setPen(QPen(palette().mid().color(), 1));
  painter.drawRect(area);
  if (entries_.empty()) {
    painter.setPen(palette().text().color());
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                     "No curve: the tool sees 0.\nDouble-click to add a point, or pick a shape.");
    return;
  }
  // The curve as the host evaluates it, one sample a pixel.
  QPainterPath curve;
  // The loop below takes one sample more than this count, so both ends, 0 and 1, are drawn.
  const int samples = std::max(2, int(area.width()));
  for (int i = 0; i <= samples; ++i) {
    const float position = float(i) / float(samples);
    // The limits lie a little outside 0 to 1, so a curve that overshoots is seen leaving the plot
    // instead of being flattened along its edge.
    const QPointF at =
        toWidget(position, std::clamp(evaluateRamp(entries_, position), -0.1f, 1.1f));
    if (i == 0)
      curve.moveTo(at);
    else
      curve.lineTo(at);
  }
  painter.setPen(QPen(palette().highlight().color(), 2));
  painter.drawPath(curve);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const QPointF at = toWidget(entries_[i].position, unit(entries_[i].value));
    const QRectF box(at.x() - kPointSize / 2, at.y() - kPointSize / 2, kPointSize, kPointSize);
    painter.setPen(QPen(palette().text().color(), 1));
    painter.setBrush(int(i) == selected_ ? palette().highlight() : palette().base());
    painter.drawRect(box);
  }
}

void CurveView::mousePressEvent(QMouseEvent* event) {
  const int hit = pointAt(event->localPos());
  if (event->button() == Qt::RightButton) {
    if (hit >= 0) removePoint(hit);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A press on free space gives -1 here, which clears the selection.
  select(hit);
  dragging_ = hit >= 0;
}

void CurveView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || selected_ < 0) return;
  const QPointF at = toCurve(event->localPos());
  // The fields are written directly because setSelectedPoint() would report an edit for every
  // mouse move. selectionChanged() still keeps listeners up to date during the drag.
  entries_[size_t(selected_)].position = float(at.x());
  entries_[size_t(selected_)].value = float(at.y());
  selectionChanged();
  update();
}

void CurveView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  mouseMoveEvent(event);
  edited();
}

// A double-click on an existing point adds nothing, so points are not stacked by accident.
void CurveView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pointAt(event->localPos()) >= 0) return;
  const QPointF at = toCurve(event->localPos());
  RampEntry e;
  e.position = float(at.x());
  e.value = float(at.y());
  e.interpolation = newInterpolation_;
  // The new point goes at the end whatever its position, and takes the next number after the
  // existing entries.
  e.index = int(entries_.size());
  entries_.push_back(e);
  select(int(entries_.size()) - 1);
  // With no drag under way, the button release that follows does not report a second edit.
  dragging_ = false;
  edited();
}

void CurveView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && selected_ >= 0)
    removePoint(selected_);
  else
    QWidget::keyPressEvent(event);
}

// The index must be valid; the callers pass a hit from pointAt() or the current selection.
void CurveView::removePoint(int index) {
  // A ramp keeps at least one point; the tool would otherwise see nothing at all.
  if (entries_.size() <= 1) return;
  entries_.erase(entries_.begin() + index);
  // Without renumbering, removing the middle of 0, 1, 2 would leave 0 and 2, and the next added
  // point, numbered by the entry count, would be a second 2.
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].index = int(i);
  // Later points have moved down by one, so the old selected index could now name another point.
  selected_ = -1;
  dragging_ = false;
  selectionChanged();
  update();
  edited();
}

void CurveView::edited() {
  if (edited_) edited_();
}

void CurveView::selectionChanged() {
  if (selection_) selection_();
}

}  // namespace host::gui
