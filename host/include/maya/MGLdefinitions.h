// The OpenGL types and constants of MGLFunctionTable, with OpenGL's own values.
#pragma once

typedef unsigned int MGLenum;
typedef unsigned char MGLboolean;
typedef unsigned int MGLbitfield;
typedef int MGLint;
typedef int MGLsizei;
typedef unsigned int MGLuint;
typedef unsigned short MGLushort;
typedef float MGLfloat;
typedef double MGLdouble;
// A plain float: the type itself clamps nothing, and OpenGL limits such values to 0..1 when it
// takes them.
typedef float MGLclampf;
typedef double MGLclampd;

#define MGL_FALSE 0
#define MGL_TRUE 1

// Primitives.
#define MGL_POINTS 0x0000
#define MGL_LINES 0x0001
#define MGL_LINE_LOOP 0x0002
#define MGL_LINE_STRIP 0x0003
#define MGL_TRIANGLES 0x0004
#define MGL_TRIANGLE_STRIP 0x0005
#define MGL_TRIANGLE_FAN 0x0006
#define MGL_QUADS 0x0007
// Skips 0x0008, which OpenGL gives to quad strips, so these values can't be renumbered in
// sequence.
#define MGL_POLYGON 0x0009

// Matrix stacks.
#define MGL_MODELVIEW 0x1700
#define MGL_PROJECTION 0x1701
#define MGL_MATRIX_MODE 0x0BA0
// Names the matrix to read back in a state query; MGL_MODELVIEW is what selects the stack.
#define MGL_MODELVIEW_MATRIX 0x0BA6
#define MGL_PROJECTION_MATRIX 0x0BA7

// Capabilities.
#define MGL_POINT_SMOOTH 0x0B10
#define MGL_LINE_SMOOTH 0x0B20
#define MGL_LINE_STIPPLE 0x0B24
#define MGL_LIGHTING 0x0B50
#define MGL_DEPTH_TEST 0x0B71
#define MGL_BLEND 0x0BE2
#define MGL_CULL_FACE 0x0B44

// State queries.
#define MGL_POINT_SIZE 0x0B11
#define MGL_LINE_WIDTH 0x0B21
#define MGL_CURRENT_COLOR 0x0B00
#define MGL_VIEWPORT 0x0BA2
#define MGL_DEPTH_WRITEMASK 0x0B72

// Buffers and attribute groups.
#define MGL_DEPTH_BUFFER_BIT 0x00000100
// Buffer bits combine with OR: colour and depth together give 0x4100.
#define MGL_COLOR_BUFFER_BIT 0x00004000
#define MGL_CURRENT_BIT 0x00000001
#define MGL_POINT_BIT 0x00000002
#define MGL_LINE_BIT 0x00000004
#define MGL_ENABLE_BIT 0x00002000
#define MGL_ALL_ATTRIB_BITS 0xFFFFFFFF

// Blending.
#define MGL_SRC_ALPHA 0x0302
// Paired with MGL_SRC_ALPHA as the destination factor, alpha 0.25 mixes 0.25 of the new colour
// with 0.75 of the old.
#define MGL_ONE_MINUS_SRC_ALPHA 0x0303

#define MGL_NO_ERROR 0
