// The look of the host's views: background, surface material and light, and wireframe colour.
#pragma once

namespace host::render {

struct Rgb {
  float r, g, b;
};

// Cleared behind the scene.
inline constexpr Rgb kBackground{0.36f, 0.38f, 0.42f};
// Meshes: a grey diffuse surface lit by a light at the camera (a head light) plus ambient light.
// A surface facing the camera shows kSurface × (kAmbient + 1), capped at 1.
inline constexpr Rgb kSurface{0.55f, 0.55f, 0.55f};
inline constexpr float kAmbient = 0.2f;
// Wireframe drawn over shaded meshes.
inline constexpr Rgb kWireframe{0.0f, 0.0f, 0.15f};

}  // namespace host::render
