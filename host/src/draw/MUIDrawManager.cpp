// MHWRender::MUIDrawManager: shape collection.
#include <maya/MUIDrawManager.h>

namespace MHWRender {

// Only opens the collection: shapes already gathered stay, and color and sizes carry over from
// before.
void MUIDrawManager::beginDrawable() { open_ = true; }
void MUIDrawManager::endDrawable() { open_ = false; }

// The style setters work whether or not a drawable is open, and affect only shapes added
// afterwards.
void MUIDrawManager::setColor(const MColor& color) { color_ = color; }
void MUIDrawManager::setPointSize(float value) { pointSize_ = value; }
void MUIDrawManager::setLineWidth(float value) { lineWidth_ = value; }

// A point is stored with its position at both ends.
void MUIDrawManager::point(const MPoint& position) {
  add(Shape::kPoint, false, position, position);
}
void MUIDrawManager::line(const MPoint& startPoint, const MPoint& endPoint) {
  add(Shape::kLine, false, startPoint, endPoint);
}
void MUIDrawManager::point2d(const MPoint& position) {
  add(Shape::kPoint, true, position, position);
}
void MUIDrawManager::line2d(const MPoint& startPoint, const MPoint& endPoint) {
  add(Shape::kLine, true, startPoint, endPoint);
}

void MUIDrawManager::add(Shape::Kind kind, bool screen, const MPoint& a, const MPoint& b) {
  // Shapes added outside beginDrawable and endDrawable are dropped silently.
  if (!open_) return;
  Shape shape;
  shape.kind = kind;
  shape.screen = screen;
  shape.a = a;
  shape.b = b;
  // The style is copied into each shape, so a later setter call can't alter shapes already
  // collected.
  shape.color = color_;
  shape.pointSize = pointSize_;
  shape.lineWidth = lineWidth_;
  shapes_.push_back(shape);
}

}  // namespace MHWRender
