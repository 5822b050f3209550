// The viewport widget: drawing through the host's render layer, navigation, pointer samples.
#include "ViewportWidget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QOpenGLContext>
#include <QtGui/QTabletEvent>
#include <QtGui/QWheelEvent>

#include "Navigation.h"
#include "SceneBounds.h"
#include "app/Application.h"
#include "render/MeshBufferCache.h"
#include "render/ViewRender.h"
#include "scene/Scene.h"
#include "view/CameraNode.h"
#include "view/PointerDispatch.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace host::gui {
namespace {

constexpr int kHoldIntervalMs = 100;

view::Viewport& viewportOf(Application& app) { return *view::ViewState::of(app).activeViewport(); }

// The camera node is synced just when the viewport's setCamera reports true.
void setCamera(Application& app, const view::Camera& camera) {
  view::Viewport& port = viewportOf(app);
  if (port.setCamera(camera)) view::syncCameraNode(port);
}

}  // namespace

ViewportWidget::ViewportWidget(Application& app, QWidget* parent)
    : QOpenGLWidget(parent), app_(app) {
  // Without tracking, Qt delivers mouse moves only while a button is down, and a hovering mouse
  // would send the tool no Move samples.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
  holdTimer_.setInterval(kHoldIntervalMs);
  QObject::connect(&holdTimer_, &QTimer::timeout, this, [this] { sendHold(); });
  // Every refresh the tool or a command asks for becomes one coalesced repaint.
  viewportOf(app_).setRefreshListener([this](bool, bool) { update(); });
}

ViewportWidget::~ViewportWidget() {
  // The listener captures this widget, so it must be gone before the widget is.
  viewportOf(app_).setRefreshListener(nullptr);
  // Releasing the buffers needs their context current; there is none if the widget was never
  // initialised for drawing.
  if (buffers_ && context()) {
    makeCurrent();
    buffers_.reset();
    doneCurrent();
  }
}

// Scales to device pixels, the unit resizeGL gives the port, and flips y because Qt counts from
// the top. In a widget 240 high at ratio 2, y 239 becomes 0 and y 0 becomes 478 before toPixel.
// The action and pen data are left for send to fill in.
view::PointerInput ViewportWidget::pointerAt(QPoint position,
                                             Qt::KeyboardModifiers modifiers) const {
  view::PointerInput input;
  const double ratio = devicePixelRatioF();
  input.x = view::toPixel(position.x() * ratio);
  input.y = view::toPixel((height() - 1 - position.y()) * ratio);
  input.shift = modifiers & Qt::ShiftModifier;
  input.control = modifiers & Qt::ControlModifier;
  return input;
}

void ViewportWidget::frameAll() {
  const Bounds box = sceneBounds(app_.scene());
  setCamera(app_, frame(viewportOf(app_).camera(), box.min, box.max));
  update();
}

void ViewportWidget::setViewport2(bool on) {
  frameOptions_.viewport2 = on;
  update();
}

void ViewportWidget::setWireframe(bool on) {
  frameOptions_.wireframe = on;
  update();
}

void ViewportWidget::initializeGL() {
  // A new context (the first, or after the widget moved to another window) starts with no
  // buffers; the old context's go with it, released while it is still current.
  buffers_ = std::make_unique<render::MeshBufferCache>();
  QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    if (!buffers_) return;
    makeCurrent();
    buffers_.reset();
    doneCurrent();
  });
}

void ViewportWidget::resizeGL(int width, int height) {
  const double ratio = devicePixelRatioF();
  // Qt passes device-independent sizes: 320 by 240 at ratio 1.5 makes a port of 480 by 360. The
  // floor of 1 keeps a collapsed widget from giving the port a zero side.
  viewportOf(app_).setSize(std::max(1, int(width * ratio)), std::max(1, int(height * ratio)));
}

void ViewportWidget::paintGL() {
  // Qt calls initializeGL before the first paintGL, so buffers_ is set by now. The callback comes
  // last so that it can read this frame's report and count.
  lastFrame_ = render::drawActiveView(frameOptions_, *buffers_);
  ++framesDrawn_;
  if (afterFrame_) afterFrame_();
}

// True means the press began an Alt-drag, and the press handlers then keep it from the tool. The
// position is stored so that the first move is measured from the press.
bool ViewportWidget::startNavigation(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                     QPoint at) {
  if (!(modifiers & Qt::AltModifier)) return false;
  navigation_ = button == Qt::LeftButton     ? Navigation::Tumble
                : button == Qt::MiddleButton ? Navigation::Track
                : button == Qt::RightButton  ? Navigation::Dolly
                                             : Navigation::None;
  lastNavigation_ = at;
  return navigation_ != Navigation::None;
}

void ViewportWidget::navigate(QPoint at) {
  const QPoint d = at - lastNavigation_;
  lastNavigation_ = at;
  const view::Camera& camera = viewportOf(app_).camera();
  switch (navigation_) {
    case Navigation::Tumble: setCamera(app_, tumble(camera, d.x(), d.y())); break;
    case Navigation::Track:
      // Widget y grows downward, so it is negated to make an upward drag positive.
      setCamera(app_, track(camera, d.x(), -d.y(), viewportOf(app_).height()));
      break;
    // Right and up both count as positive, 20 pixels to a step: 30 right and 10 up gives (30 + 10)
    // / 20 = 2.
    case Navigation::Dolly: setCamera(app_, dolly(camera, (d.x() - d.y()) / 20.0)); break;
    case Navigation::None: return;
  }
  update();
}

void ViewportWidget::send(view::PointerAction action, QPoint at, Qt::KeyboardModifiers modifiers,
                          std::optional<view::TabletSample> tablet) {
  view::PointerInput input = pointerAt(at, modifiers);
  input.action = action;
  input.tablet = tablet;
  lastSample_ = input;
  view::dispatchPointer(view::ViewState::of(app_), input);
  // Starting a running timer restarts it, so holds begin after 100 ms without a press or drag and
  // then repeat at that interval.
  if (action == view::PointerAction::Press || action == view::PointerAction::Drag)
    holdTimer_.start();
  if (action == view::PointerAction::Release) holdTimer_.stop();
  if (afterSample_) afterSample_();
}

// Repeats the last sample, with its position, modifiers and pen data, under the Hold action. It
// works on a copy and bypasses send, so lastSample_ stays as it was and afterSample_ is not
// called.
void ViewportWidget::sendHold() {
  if (!stroking_) return holdTimer_.stop();
  view::PointerInput input = lastSample_;
  input.action = view::PointerAction::Hold;
  view::dispatchPointer(view::ViewState::of(app_), input);
}

void ViewportWidget::mousePressEvent(QMouseEvent* event) {
  if (navigation_ != Navigation::None || stroking_) return;
  // Tried before the left-button test, since Alt with the middle or right button must still track
  // or dolly.
  if (startNavigation(event->button(), event->modifiers(), event->pos())) return;
  if (event->button() != Qt::LeftButton) return;
  stroking_ = true;
  send(view::PointerAction::Press, event->pos(), event->modifiers());
}

void ViewportWidget::mouseMoveEvent(QMouseEvent* event) {
  if (navigation_ != Navigation::None) return navigate(event->pos());
  send(stroking_ ? view::PointerAction::Drag : view::PointerAction::Move, event->pos(),
       event->modifiers());
}

void ViewportWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (navigation_ != Navigation::None) {
    // Any button's release ends navigation, whereas a mouse stroke ends only with the left button.
    navigation_ = Navigation::None;
    return;
  }
  if (!stroking_ || event->button() != Qt::LeftButton) return;
  // Cleared before sending, so a hold timeout that fires while the release is being dispatched
  // sends nothing.
  stroking_ = false;
  send(view::PointerAction::Release, event->pos(), event->modifiers());
}

void ViewportWidget::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for one notch of a common wheel, so a notch is one dolly step, as much as
  // a 20 pixel drag.
  setCamera(app_, dolly(viewportOf(app_).camera(), event->angleDelta().y() / 120.0));
  update();
  event->accept();
}

void ViewportWidget::tabletEvent(QTabletEvent* event) {
  event->accept();  // the pen's samples are handled here, not again as mouse events
  const QPoint at = event->pos();
  const view::TabletSample sample{event->pressure(), event->xTilt(), event->yTilt(),
                                  int(event->pointerType())};
  switch (event->type()) {
    case QEvent::TabletPress:
      if (navigation_ != Navigation::None || stroking_) return;
      // A pen press counts as the left button here, so Alt with the pen tumbles.
      if (startNavigation(Qt::LeftButton, event->modifiers(), at)) return;
      stroking_ = true;
      return send(view::PointerAction::Press, at, event->modifiers(), sample);
    case QEvent::TabletMove:
      if (navigation_ != Navigation::None) return navigate(at);
      return send(stroking_ ? view::PointerAction::Drag : view::PointerAction::Move, at,
                  event->modifiers(), sample);
    case QEvent::TabletRelease:
      if (navigation_ != Navigation::None) {
        navigation_ = Navigation::None;
        return;
      }
      if (!stroking_) return;
      stroking_ = false;
      return send(view::PointerAction::Release, at, event->modifiers(), sample);
    default: return;
  }
}

void ViewportWidget::keyPressEvent(QKeyEvent* event) {
  // Only a plain F frames the scene; with a modifier it goes to the base class like other keys.
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier) return frameAll();
  QOpenGLWidget::keyPressEvent(event);
}

}  // namespace host::gui
