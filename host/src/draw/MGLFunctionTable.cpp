// MGLFunctionTable and MHardwareRenderer: each table member is the OpenGL call of its name,
// found through the render library on the member's first call. OpenGL's header gives the calls'
// types; the host library itself does not link OpenGL.
#include <maya/MGLFunctionTable.h>
#include <maya/MHardwareRenderer.h>

#include <GL/gl.h>

#include "draw/RenderModule.h"

// The table's constants are OpenGL's.
static_assert(MGL_FALSE == GL_FALSE);
// Constants are handed to OpenGL untranslated, so a value that differs from the header's has to
// stop the build here. A constant added to the table needs its own line.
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

namespace {

// The OpenGL function `name` as a pointer of type F; null without a render library, and then
// the call is skipped (there is no OpenGL context to draw in either).
template <class F>
F procedure(const char* name) {
  // This may load the render library, so the first table call in a batch run can bring in Qt and
  // OpenGL.
  const host::render::RenderModule* module = host::render::renderModule();
  // The cast is unchecked: F and name have to denote the same function, or the call goes out with
  // the wrong signature. That is why each member below spells its function twice. A null from
  // glProcedure passes through as null too.
  return module ? reinterpret_cast<F>(module->glProcedure(name)) : nullptr;
}

}  // namespace

// The pattern of the members below: the function-local static looks the function up once, on the
// first call, and keeps the result, null included, for the life of the process. Its initialization
// is thread-safe. decltype only names the type of ::glBegin without using the function, so no link
// dependency on OpenGL arises.
void MGLFunctionTable::glBegin(MGLenum mode) {
  static const auto f = procedure<decltype(&::glBegin)>("glBegin");
  if (f) f(mode);
}

// Closes the batch opened by glBegin. Each member holds its own pointer, so this one is looked up
// separately from glBegin's.
void MGLFunctionTable::glEnd() {
  static const auto f = procedure<decltype(&::glEnd)>("glEnd");
  if (f) f();
}

// OpenGL fills in z as 0 for the two-coordinate forms.
void MGLFunctionTable::glVertex2f(MGLfloat x, MGLfloat y) {
  static const auto f = procedure<decltype(&::glVertex2f)>("glVertex2f");
  if (f) f(x, y);
}

void MGLFunctionTable::glVertex2d(MGLdouble x, MGLdouble y) {
  static const auto f = procedure<decltype(&::glVertex2d)>("glVertex2d");
  if (f) f(x, y);
}

void MGLFunctionTable::glVertex3f(MGLfloat x, MGLfloat y, MGLfloat z) {
  static const auto f = procedure<decltype(&::glVertex3f)>("glVertex3f");
  if (f) f(x, y, z);
}

void MGLFunctionTable::glVertex3d(MGLdouble x, MGLdouble y, MGLdouble z) {
  static const auto f = procedure<decltype(&::glVertex3d)>("glVertex3d");
  if (f) f(x, y, z);
}

// v must point to three floats; the pointer goes straight through with no check for null.
void MGLFunctionTable::glVertex3fv(const MGLfloat* v) {
  static const auto f = procedure<decltype(&::glVertex3fv)>("glVertex3fv");
  if (f) f(v);
}

// The three-component color calls also set the current alpha to 1, undoing the alpha of an earlier
// glColor4f.
void MGLFunctionTable::glColor3f(MGLfloat r, MGLfloat g, MGLfloat b) {
  static const auto f = procedure<decltype(&::glColor3f)>("glColor3f");
  if (f) f(r, g, b);
}

// Alpha shows as transparency only while MGL_BLEND is enabled with a suitable glBlendFunc.
void MGLFunctionTable::glColor4f(MGLfloat r, MGLfloat g, MGLfloat b, MGLfloat a) {
  static const auto f = procedure<decltype(&::glColor4f)>("glColor4f");
  if (f) f(r, g, b, a);
}

void MGLFunctionTable::glColor3fv(const MGLfloat* v) {
  static const auto f = procedure<decltype(&::glColor3fv)>("glColor3fv");
  if (f) f(v);
}

// Reads four floats, one more than glColor3fv.
void MGLFunctionTable::glColor4fv(const MGLfloat* v) {
  static const auto f = procedure<decltype(&::glColor4fv)>("glColor4fv");
  if (f) f(v);
}

// The normal stays current for the vertices that follow, so it has to be set before the glVertex
// call it belongs to.
void MGLFunctionTable::glNormal3f(MGLfloat x, MGLfloat y, MGLfloat z) {
  static const auto f = procedure<decltype(&::glNormal3f)>("glNormal3f");
  if (f) f(x, y, z);
}

// Has to be called outside a glBegin/glEnd pair; inside one OpenGL records an error and keeps the
// old size. The same holds for glLineWidth.
void MGLFunctionTable::glPointSize(MGLfloat size) {
  static const auto f = procedure<decltype(&::glPointSize)>("glPointSize");
  if (f) f(size);
}

void MGLFunctionTable::glLineWidth(MGLfloat width) {
  static const auto f = procedure<decltype(&::glLineWidth)>("glLineWidth");
  if (f) f(width);
}

// The pattern has an effect only while MGL_LINE_STIPPLE is enabled. Factor repeats each pattern
// bit: with 2, each bit covers two pixels.
void MGLFunctionTable::glLineStipple(MGLint factor, MGLushort pattern) {
  static const auto f = procedure<decltype(&::glLineStipple)>("glLineStipple");
  if (f) f(factor, pattern);
}

void MGLFunctionTable::glEnable(MGLenum cap) {
  static const auto f = procedure<decltype(&::glEnable)>("glEnable");
  if (f) f(cap);
}

void MGLFunctionTable::glDisable(MGLenum cap) {
  static const auto f = procedure<decltype(&::glDisable)>("glDisable");
  if (f) f(cap);
}

// Without the OpenGL function each capability reads as disabled. Code that saves a state and
// restores it later then calls glDisable, which is skipped as well.
MGLboolean MGLFunctionTable::glIsEnabled(MGLenum cap) {
  static const auto f = procedure<decltype(&::glIsEnabled)>("glIsEnabled");
  return f ? f(cap) : MGLboolean(0);
}

void MGLFunctionTable::glBlendFunc(MGLenum sfactor, MGLenum dfactor) {
  static const auto f = procedure<decltype(&::glBlendFunc)>("glBlendFunc");
  if (f) f(sfactor, dfactor);
}

// A false flag also keeps glClear from clearing the depth buffer, so depth writes must be on
// before such a clear.
void MGLFunctionTable::glDepthMask(MGLboolean flag) {
  static const auto f = procedure<decltype(&::glDepthMask)>("glDepthMask");
  if (f) f(flag);
}

void MGLFunctionTable::glClear(MGLbitfield mask) {
  static const auto f = procedure<decltype(&::glClear)>("glClear");
  if (f) f(mask);
}

// Only stores the value; the depth buffer changes at the next glClear with MGL_DEPTH_BUFFER_BIT.
void MGLFunctionTable::glClearDepth(MGLclampd depth) {
  static const auto f = procedure<decltype(&::glClearDepth)>("glClearDepth");
  if (f) f(depth);
}

// When the function is missing, params is left unwritten, so callers that read it afterwards
// should initialize it first. The room needed depends on pname: 16 values for
// MGL_MODELVIEW_MATRIX, 4 for MGL_CURRENT_COLOR, 1 for MGL_LINE_WIDTH.
void MGLFunctionTable::glGetFloatv(MGLenum pname, MGLfloat* params) {
  static const auto f = procedure<decltype(&::glGetFloatv)>("glGetFloatv");
  if (f) f(pname, params);
}

void MGLFunctionTable::glGetDoublev(MGLenum pname, MGLdouble* params) {
  static const auto f = procedure<decltype(&::glGetDoublev)>("glGetDoublev");
  if (f) f(pname, params);
}

// MGL_VIEWPORT writes four integers: x, y, width and height. As with the other getters, nothing is
// written when the function is missing.
void MGLFunctionTable::glGetIntegerv(MGLenum pname, MGLint* params) {
  static const auto f = procedure<decltype(&::glGetIntegerv)>("glGetIntegerv");
  if (f) f(pname, params);
}

void MGLFunctionTable::glGetBooleanv(MGLenum pname, MGLboolean* params) {
  static const auto f = procedure<decltype(&::glGetBooleanv)>("glGetBooleanv");
  if (f) f(pname, params);
}

// The fallback equals MGL_NO_ERROR, so a loop that reads errors until none is left ends at once
// without OpenGL.
MGLenum MGLFunctionTable::glGetError() {
  static const auto f = procedure<decltype(&::glGetError)>("glGetError");
  return f ? f() : MGLenum(0);
}

// Selects the stack that the matrix calls below work on. It stays selected, so code that switches
// to MGL_PROJECTION should switch back.
void MGLFunctionTable::glMatrixMode(MGLenum mode) {
  static const auto f = procedure<decltype(&::glMatrixMode)>("glMatrixMode");
  if (f) f(mode);
}

void MGLFunctionTable::glPushMatrix() {
  static const auto f = procedure<decltype(&::glPushMatrix)>("glPushMatrix");
  if (f) f();
}

// Each pop needs an earlier glPushMatrix on the same stack, with the same matrix mode selected.
void MGLFunctionTable::glPopMatrix() {
  static const auto f = procedure<decltype(&::glPopMatrix)>("glPopMatrix");
  if (f) f();
}

void MGLFunctionTable::glLoadIdentity() {
  static const auto f = procedure<decltype(&::glLoadIdentity)>("glLoadIdentity");
  if (f) f();
}

void MGLFunctionTable::glLoadMatrixf(const MGLfloat* m) {
  static const auto f = procedure<decltype(&::glLoadMatrixf)>("glLoadMatrixf");
  if (f) f(m);
}

// Expects sixteen doubles in column-major order, translation in elements 12 to 14. An MMatrix
// keeps its translation in the last row, so its values fit without transposing.
void MGLFunctionTable::glLoadMatrixd(const MGLdouble* m) {
  static const auto f = procedure<decltype(&::glLoadMatrixd)>("glLoadMatrixd");
  if (f) f(m);
}

// Multiplies on the right of the current matrix, so m acts on vertices before the transforms
// already there.
void MGLFunctionTable::glMultMatrixf(const MGLfloat* m) {
  static const auto f = procedure<decltype(&::glMultMatrixf)>("glMultMatrixf");
  if (f) f(m);
}

void MGLFunctionTable::glMultMatrixd(const MGLdouble* m) {
  static const auto f = procedure<decltype(&::glMultMatrixd)>("glMultMatrixd");
  if (f) f(m);
}

// Multiplies the current matrix instead of replacing it, so a fresh projection needs
// glLoadIdentity first.
void MGLFunctionTable::glOrtho(MGLdouble left, MGLdouble right, MGLdouble bottom, MGLdouble top,
                               MGLdouble zNear, MGLdouble zFar) {
  static const auto f = procedure<decltype(&::glOrtho)>("glOrtho");
  if (f) f(left, right, bottom, top, zNear, zFar);
}

void MGLFunctionTable::glTranslatef(MGLfloat x, MGLfloat y, MGLfloat z) {
  static const auto f = procedure<decltype(&::glTranslatef)>("glTranslatef");
  if (f) f(x, y, z);
}

void MGLFunctionTable::glScalef(MGLfloat x, MGLfloat y, MGLfloat z) {
  static const auto f = procedure<decltype(&::glScalef)>("glScalef");
  if (f) f(x, y, z);
}

// Saves the state groups named in mask until the matching glPopAttrib; an unmatched push leaves
// its entry on OpenGL's limited stack.
void MGLFunctionTable::glPushAttrib(MGLbitfield mask) {
  static const auto f = procedure<decltype(&::glPushAttrib)>("glPushAttrib");
  if (f) f(mask);
}

void MGLFunctionTable::glPopAttrib() {
  static const auto f = procedure<decltype(&::glPopAttrib)>("glPopAttrib");
  if (f) f();
}

void MGLFunctionTable::glViewport(MGLint x, MGLint y, MGLsizei width, MGLsizei height) {
  static const auto f = procedure<decltype(&::glViewport)>("glViewport");
  if (f) f(x, y, width, height);
}

void MGLFunctionTable::glFlush() {
  static const auto f = procedure<decltype(&::glFlush)>("glFlush");
  if (f) f();
}

// Waits until the earlier OpenGL commands are complete, whereas glFlush only sends them on their
// way.
void MGLFunctionTable::glFinish() {
  static const auto f = procedure<decltype(&::glFinish)>("glFinish");
  if (f) f();
}

// One shared object, built on the first call and never null; callers must not delete it.
MHardwareRenderer* MHardwareRenderer::theRenderer() {
  static MHardwareRenderer renderer;
  return &renderer;
}

// Callers share a single table. Getting it loads nothing; the render library is first needed when
// a member is called.
MGLFunctionTable* MHardwareRenderer::glFunctionTable() const {
  static MGLFunctionTable table;
  return &table;
}
