// The window's 3-D view: draws the active view as viewSnapshot does (legacy or Viewport 2.0
// feedback, mesh buffers kept across frames), turns Alt-drags and the wheel into navigation and
// every other pointer or pen event into a sample for the active tool.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QTimer>
#include <QtWidgets/QOpenGLWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "render/ViewRender.h"
#include "view/PointerState.h"

namespace host {
class Application;
}

namespace host::render {
class MeshBufferCache;
}

namespace host::gui {

class ViewportWidget : public QOpenGLWidget {
 public:
  explicit ViewportWidget(Application& app, QWidget* parent = nullptr);
  ~ViewportWidget() override;

  // The port pixel of a widget position: origin at the bottom left, as the view counts pixels.
  view::PointerInput pointerAt(QPoint position, Qt::KeyboardModifiers modifiers) const;

  // Frames the scene's meshes.
  void frameAll();
  // Called after each sample the tool received (the window updates its status line).
  void setAfterSample(std::function<void()> fn) { afterSample_ = std::move(fn); }
  // Called after each frame drawn (the window shows its time).
  void setAfterFrame(std::function<void()> fn) { afterFrame_ = std::move(fn); }

  // How frames are drawn: tool feedback through draw overrides (Viewport 2.0) or legacy draws,
  // and polygon outlines. A change repaints.
  const render::FrameOptions& frameOptions() const { return frameOptions_; }
  void setViewport2(bool on);
  void setWireframe(bool on);

  // The last frame drawn and how many frames were drawn so far. Samples only ask for a repaint,
  // which Qt coalesces: many samples between two frames make one frame.
  const render::FrameReport& lastFrame() const { return lastFrame_; }
  std::uint64_t framesDrawn() const { return framesDrawn_; }

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Navigation { None, Tumble, Track, Dolly };

  bool startNavigation(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void navigate(QPoint at);
  void send(view::PointerAction action, QPoint at, Qt::KeyboardModifiers modifiers,
            std::optional<view::TabletSample> tablet = std::nullopt);
  void sendHold();

  Application& app_;
  Navigation navigation_ = Navigation::None;
  QPoint lastNavigation_;
  bool stroking_ = false;  // a press went to the tool and its release has not
  view::PointerInput lastSample_;
  QTimer holdTimer_;  // a pressed pointer that stays still holds
  std::function<void()> afterSample_;
  std::function<void()> afterFrame_;

  render::FrameOptions frameOptions_;
  std::unique_ptr<render::MeshBufferCache> buffers_;  // of this widget's context
  render::FrameReport lastFrame_;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace host::gui
