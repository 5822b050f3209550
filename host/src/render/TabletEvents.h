// Pointer samples sent to the main window (made on first use) as Qt events: a tablet reading as
// a QTabletEvent, every sample as a QMouseEvent.
#pragma once

namespace host::view {
class Viewport;
struct PointerInput;
struct TabletSample;
}  // namespace host::view

namespace host::render {

void sendTabletEvent(const view::Viewport& view, const view::PointerInput& input,
                     const view::TabletSample& sample);
void sendMouseEvent(const view::Viewport& view, const view::PointerInput& input);

}  // namespace host::render
