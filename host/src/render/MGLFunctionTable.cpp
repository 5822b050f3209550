// MGLFunctionTable and MHardwareRenderer: each table member is the OpenGL call of its name.
#include <maya/MGLFunctionTable.h>
#include <maya/MHardwareRenderer.h>

#include <GL/gl.h>

// The table's constants are OpenGL's.
static_assert(MGL_FALSE == GL_FALSE);
// The methods below hand their enum and mask arguments to OpenGL unchanged, so a constant that
// differed from its GL twin would silently select another mode or capability. These checks turn
// such a mismatch into a build failure.
static_assert(MGL_TRUE == GL_TRUE);
static_assert(MGL_POINTS == GL_POINTS);
static_assert(MGL_LINES == GL_LINES);
static_assert(MGL_LINE_LOOP == GL_LINE_LOOP);
static_assert(MGL_LINE_STRIP == GL_LINE_STRIP);
static_assert(MGL_TRIANGLES == GL_TRIANGLES);
static_assert(MGL_TRIANGLE_STRIP == GL_TRIANGLE_STRIP);
static_assert(MGL_TRIANGLE_FAN == GL_TRIANGLE_FAN);
static_assert(MGL_QUADS == GL_QUADS);
static_assert(MGL_POLYGON == GL_POLYGON);
static_assert(MGL_MODELVIEW == GL_MODELVIEW);
static_assert(MGL_PROJECTION == GL_PROJECTION);
static_assert(MGL_MATRIX_MODE == GL_MATRIX_MODE);
static_assert(MGL_MODELVIEW_MATRIX == GL_MODELVIEW_MATRIX);
static_assert(MGL_PROJECTION_MATRIX == GL_PROJECTION_MATRIX);
static_assert(MGL_POINT_SMOOTH == GL_POINT_SMOOTH);
static_assert(MGL_LINE_SMOOTH == GL_LINE_SMOOTH);
static_assert(MGL_LINE_STIPPLE == GL_LINE_STIPPLE);
static_assert(MGL_LIGHTING == GL_LIGHTING);
static_assert(MGL_DEPTH_TEST == GL_DEPTH_TEST);
static_assert(MGL_BLEND == GL_BLEND);
static_assert(MGL_CULL_FACE == GL_CULL_FACE);
static_assert(MGL_POINT_SIZE == GL_POINT_SIZE);
static_assert(MGL_LINE_WIDTH == GL_LINE_WIDTH);
static_assert(MGL_CURRENT_COLOR == GL_CURRENT_COLOR);
static_assert(MGL_VIEWPORT == GL_VIEWPORT);
static_assert(MGL_DEPTH_WRITEMASK == GL_DEPTH_WRITEMASK);
// Buffer and attribute masks are combined with bitwise or, so each bit must match on its own: a
// wrong one would clear or save a different group.
static_assert(MGL_DEPTH_BUFFER_BIT == GL_DEPTH_BUFFER_BIT);
static_assert(MGL_COLOR_BUFFER_BIT == GL_COLOR_BUFFER_BIT);
static_assert(MGL_CURRENT_BIT == GL_CURRENT_BIT);
static_assert(MGL_POINT_BIT == GL_POINT_BIT);
static_assert(MGL_LINE_BIT == GL_LINE_BIT);
static_assert(MGL_ENABLE_BIT == GL_ENABLE_BIT);
static_assert(MGL_ALL_ATTRIB_BITS == GL_ALL_ATTRIB_BITS);
static_assert(MGL_SRC_ALPHA == GL_SRC_ALPHA);
static_assert(MGL_ONE_MINUS_SRC_ALPHA == GL_ONE_MINUS_SRC_ALPHA);
static_assert(MGL_NO_ERROR == GL_NO_ERROR);

// The leading :: is required in the forwarding methods: inside the class the plain name finds the
// member itself, which would then call itself without end. The call acts on the OpenGL context
// current on the calling thread.
void MGLFunctionTable::glBegin(MGLenum mode) { ::glBegin(mode); }
void MGLFunctionTable::glEnd() { ::glEnd(); }
void MGLFunctionTable::glVertex2f(MGLfloat x, MGLfloat y) { ::glVertex2f(x, y); }
void MGLFunctionTable::glVertex2d(MGLdouble x, MGLdouble y) { ::glVertex2d(x, y); }
void MGLFunctionTable::glVertex3f(MGLfloat x, MGLfloat y, MGLfloat z) { ::glVertex3f(x, y, z); }
void MGLFunctionTable::glVertex3d(MGLdouble x, MGLdouble y, MGLdouble z) { ::glVertex3d(x, y, z); }
// Reads three floats from v during the call; the pointer is not kept.
void MGLFunctionTable::glVertex3fv(const MGLfloat* v) { ::glVertex3fv(v); }
void MGLFunctionTable::glColor3f(MGLfloat r, MGLfloat g, MGLfloat b) { ::glColor3f(r, g, b); }
void MGLFunctionTable::glColor4f(MGLfloat r, MGLfloat g, MGLfloat b, MGLfloat a) {
  ::glColor4f(r, g, b, a);
}
// Sets alpha to 1 as glColor3f does, so following a four-component colour with this one also drops
// its transparency.
void MGLFunctionTable::glColor3fv(const MGLfloat* v) { ::glColor3fv(v); }
void MGLFunctionTable::glColor4fv(const MGLfloat* v) { ::glColor4fv(v); }
void MGLFunctionTable::glNormal3f(MGLfloat x, MGLfloat y, MGLfloat z) { ::glNormal3f(x, y, z); }
void MGLFunctionTable::glPointSize(MGLfloat size) { ::glPointSize(size); }
void MGLFunctionTable::glLineWidth(MGLfloat width) { ::glLineWidth(width); }
// The pattern's lowest bit is used first and each bit covers factor pixels: with factor 2, 0x00FF
// draws 16 pixels and then skips 16. It takes effect only while MGL_LINE_STIPPLE is enabled.
void MGLFunctionTable::glLineStipple(MGLint factor, MGLushort pattern) {
  ::glLineStipple(factor, pattern);
}
void MGLFunctionTable::glEnable(MGLenum cap) { ::glEnable(cap); }
void MGLFunctionTable::glDisable(MGLenum cap) { ::glDisable(cap); }
MGLboolean MGLFunctionTable::glIsEnabled(MGLenum cap) { return ::glIsEnabled(cap); }
void MGLFunctionTable::glBlendFunc(MGLenum sfactor, MGLenum dfactor) {
  ::glBlendFunc(sfactor, dfactor);
}
// Also governs glClear: with the flag false, clearing MGL_DEPTH_BUFFER_BIT leaves the depth values
// unchanged.
void MGLFunctionTable::glDepthMask(MGLboolean flag) { ::glDepthMask(flag); }
void MGLFunctionTable::glClear(MGLbitfield mask) { ::glClear(mask); }
void MGLFunctionTable::glClearDepth(MGLclampd depth) { ::glClearDepth(depth); }
// No length is passed, so the caller must size params for pname: MGL_VIEWPORT writes 4 values,
// MGL_MODELVIEW_MATRIX 16. The other glGet methods with a params pointer follow the same rule.
void MGLFunctionTable::glGetFloatv(MGLenum pname, MGLfloat* params) {
  ::glGetFloatv(pname, params);
}
void MGLFunctionTable::glGetDoublev(MGLenum pname, MGLdouble* params) {
  ::glGetDoublev(pname, params);
}
void MGLFunctionTable::glGetIntegerv(MGLenum pname, MGLint* params) {
  ::glGetIntegerv(pname, params);
}
void MGLFunctionTable::glGetBooleanv(MGLenum pname, MGLboolean* params) {
  ::glGetBooleanv(pname, params);
}
// Reading an error also clears it, so a caller that checks here hides it from a later check.
MGLenum MGLFunctionTable::glGetError() { return ::glGetError(); }
void MGLFunctionTable::glMatrixMode(MGLenum mode) { ::glMatrixMode(mode); }
// Works on the stack chosen by glMatrixMode, so the matching glPopMatrix needs the same mode in
// force.
void MGLFunctionTable::glPushMatrix() { ::glPushMatrix(); }
void MGLFunctionTable::glPopMatrix() { ::glPopMatrix(); }
void MGLFunctionTable::glLoadIdentity() { ::glLoadIdentity(); }
// OpenGL reads the 16 values column by column for column vectors. That is the same memory layout
// as a row-major matrix for row vectors, with the translation in elements 12 to 14.
void MGLFunctionTable::glLoadMatrixf(const MGLfloat* m) { ::glLoadMatrixf(m); }
void MGLFunctionTable::glLoadMatrixd(const MGLdouble* m) { ::glLoadMatrixd(m); }
// Multiplies on the right of the current matrix, so the transform given last is the first applied
// to a vertex.
void MGLFunctionTable::glMultMatrixf(const MGLfloat* m) { ::glMultMatrixf(m); }
void MGLFunctionTable::glMultMatrixd(const MGLdouble* m) { ::glMultMatrixd(m); }
void MGLFunctionTable::glOrtho(MGLdouble left, MGLdouble right, MGLdouble bottom, MGLdouble top,
                               MGLdouble zNear, MGLdouble zFar) {
  ::glOrtho(left, right, bottom, top, zNear, zFar);
}
void MGLFunctionTable::glTranslatef(MGLfloat x, MGLfloat y, MGLfloat z) { ::glTranslatef(x, y, z); }
void MGLFunctionTable::glScalef(MGLfloat x, MGLfloat y, MGLfloat z) { ::glScalef(x, y, z); }
// Pair each push with glPopAttrib; the stack has a limited depth.
void MGLFunctionTable::glPushAttrib(MGLbitfield mask) { ::glPushAttrib(mask); }
void MGLFunctionTable::glPopAttrib() { ::glPopAttrib(); }
void MGLFunctionTable::glViewport(MGLint x, MGLint y, MGLsizei width, MGLsizei height) {
  ::glViewport(x, y, width, height);
}
void MGLFunctionTable::glFlush() { ::glFlush(); }
void MGLFunctionTable::glFinish() { ::glFinish(); }

// The function-local static is built on first use and shared by later callers, who must not delete
// it.
MHardwareRenderer* MHardwareRenderer::theRenderer() {
  static MHardwareRenderer renderer;
  return &renderer;
}

// One table serves every renderer object. It holds no context of its own, so the same pointer
// works whichever context is current.
MGLFunctionTable* MHardwareRenderer::glFunctionTable() const {
  static MGLFunctionTable table;
  return &table;
}
