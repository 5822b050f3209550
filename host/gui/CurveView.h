// The drawing of a ramp's curve, with its points to drag: a press on a point selects it and a
// drag moves it, a double-click on free space adds a point there, a right click or Delete removes
// the point (the last one stays). Positions run left to right and values bottom to top, 0 to 1.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "scene/Ramp.h"

namespace host::gui {

class CurveView : public QWidget {
 public:
  explicit CurveView(QWidget* parent = nullptr);

  const std::vector<RampEntry>& entries() const { return entries_; }
  // Shows other entries; the selection is cleared. Nothing is reported as edited.
  void setEntries(std::vector<RampEntry> entries);

  // The selected point's index in entries(), or -1.
  int selected() const { return selected_; }
  void select(int index);
  // Changes the selected point (position and value clamped to 0 ... 1) and reports an edit.
  void setSelectedPoint(float position, float value);
  void setSelectedInterpolation(int interpolation);

  // The interpolation a point added by a double-click gets.
  void setNewPointInterpolation(int interpolation) { newInterpolation_ = interpolation; }

  // Where a curve point is drawn, and the curve point (position, value) under a widget point,
  // clamped to 0 ... 1.
  QPointF toWidget(float position, float value) const;
  QPointF toCurve(QPointF at) const;
  // The point drawn under `at` (within a few pixels), or -1.
  int pointAt(QPointF at) const;

  // Called after every finished edit (a drag's release, an added or removed point).
  void onEdited(std::function<void()> edited) { edited_ = std::move(edited); }
  // Called when the selection or the selected point changes.
  void onSelection(std::function<void()> changed) { selection_ = std::move(changed); }

  QSize sizeHint() const override { return {260, 120}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRectF plotArea() const;
  void removePoint(int index);
  void edited();
  void selectionChanged();

  std::vector<RampEntry> entries_;
  int selected_ = -1;
  bool dragging_ = false;
  int newInterpolation_ = 1;
  std::function<void()> edited_, selection_;
};

}  // namespace host::gui
