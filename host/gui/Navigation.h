// Camera navigation as artists know it from 3-D applications: tumble around the aim, track in
// the view plane, dolly towards the aim, frame a box, and the front / side / top / perspective views.
// Pure functions on the view's camera, so they are tested without a window.
#pragma once

#include "view/Camera.h"

namespace host::gui {

enum class ViewPreset { Front, Side, Top, Perspective };

// Turns the camera around its aim: dx pixels about the world's up axis, dy about the camera's
// right axis (0.5 degrees a pixel). Stops short of looking straight up or down.
view::Camera tumble(const view::Camera& camera, double dxPixels, double dyPixels);

// Moves camera and aim together in the view plane so the aim point follows the pointer by
// (dx, dy) pixels of a port `portHeight` pixels high.
view::Camera track(const view::Camera& camera, double dxPixels, double dyPixels, int portHeight);

// Moves towards the aim (steps > 0) or away (steps < 0), 10 % of the distance a step; an
// orthographic camera narrows or widens its view instead. Never reaches or passes the aim.
view::Camera dolly(const view::Camera& camera, double steps);

// Aims at the box's centre from the current direction, at a distance that shows the whole box.
// An empty box (min above max) leaves the camera as it is.
view::Camera frame(const view::Camera& camera, const view::Vec3& boxMin, const view::Vec3& boxMax);

// The camera looking at the same aim from the front (+Z), side (+X), top (+Y, orthographic), or
// from the default perspective direction, at the same distance.
view::Camera preset(const view::Camera& camera, ViewPreset which);

}  // namespace host::gui
