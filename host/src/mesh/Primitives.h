// Primitive meshes with UVs: a plane, a cube and a UV sphere, centred on the origin.
#pragma once

#include "mesh/Mesh.h"

namespace host {

// A plane in XZ with normal +Y. subdivisionsX faces along X and subdivisionsY along Z; vertices
// row by row from (-width/2, 0, +height/2), X increasing along a row, rows towards -Z; faces in
// the same order. UV (0, 0) at the first vertex: u grows with X, v grows towards -Z.
// Subdivision counts below 1 are taken as 1.
Mesh makePlane(double width, double height, int subdivisionsX, int subdivisionsY);

// An axis-aligned box width (X) by height (Y) by depth (Z), each side a grid with the given
// subdivisions; shared edge vertices are single vertices, normals face outwards. Each side has
// its own UV tile in a 3-by-2 layout.
Mesh makeCube(double width, double height, double depth, int subdivisionsX = 1,
              int subdivisionsY = 1, int subdivisionsZ = 1);

// A sphere around Y: subdivisionsAxis vertices around each ring (at least 3), subdivisionsHeight
// bands from pole to pole (at least 2). Vertices ring by ring from the bottom, ring 1 first,
// starting at +X and turning towards -Z, then the bottom
// pole, then the top pole. Quads between rings, triangles at the poles, normals outwards.
Mesh makeSphere(double radius, int subdivisionsAxis, int subdivisionsHeight);

}  // namespace host
