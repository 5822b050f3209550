// MHWRender::MUIDrawManager: collects the simple shapes a tool, manipulator or draw override
// draws over the Viewport 2.0 scene: points and lines in world space or in port pixels (2d), in
// the colour, point size and line width set before them. Shapes go between beginDrawable and
// endDrawable; the host draws them after the call that collected them. The view hands one to
// the context with every pointer event.
#pragma once

#include <maya/MColor.h>
#include <maya/MPoint.h>

#include <vector>

namespace MHWRender {

class MUIDrawManager {
 public:
  MUIDrawManager() = default;
  MUIDrawManager(const MUIDrawManager&) = delete;
  MUIDrawManager& operator=(const MUIDrawManager&) = delete;
  virtual ~MUIDrawManager() = default;

  void beginDrawable();
  void endDrawable();

  void setColor(const MColor& color);
  void setPointSize(float value);
  void setLineWidth(float value);

  // World-space shapes.
  void point(const MPoint& position);
  void line(const MPoint& startPoint, const MPoint& endPoint);
  // Shapes in port pixels (origin at the bottom left); z is ignored.
  void point2d(const MPoint& position);
  void line2d(const MPoint& startPoint, const MPoint& endPoint);

  // Host side: what was collected, in order. Shapes outside begin / end are dropped.
  struct Shape {
    enum Kind { kPoint, kLine } kind = kPoint;
    bool screen = false;
    MPoint a, b;
    MColor color;
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
  };
  const std::vector<Shape>& shapes() const { return shapes_; }

 private:
  void add(Shape::Kind kind, bool screen, const MPoint& a, const MPoint& b);

  std::vector<Shape> shapes_;
  bool open_ = false;
  MColor color_{1.0f, 1.0f, 1.0f};
  float pointSize_ = 1.0f;
  float lineWidth_ = 1.0f;
};

}  // namespace MHWRender
