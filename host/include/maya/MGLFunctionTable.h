// MGLFunctionTable: OpenGL calls made through the host, for plug-ins that draw in the legacy
// viewport without linking OpenGL themselves. Each member calls the OpenGL function of the
// same name in the view's current context (see M3dView::beginGL). Fixed-function drawing only.
#pragma once

#include <maya/MGLdefinitions.h>

class MGLFunctionTable {
 public:
  void glBegin(MGLenum mode);
  void glEnd();
  void glVertex2f(MGLfloat x, MGLfloat y);
  void glVertex2d(MGLdouble x, MGLdouble y);
  void glVertex3f(MGLfloat x, MGLfloat y, MGLfloat z);
  void glVertex3d(MGLdouble x, MGLdouble y, MGLdouble z);
  void glVertex3fv(const MGLfloat* v);
  void glColor3f(MGLfloat r, MGLfloat g, MGLfloat b);
  void glColor4f(MGLfloat r, MGLfloat g, MGLfloat b, MGLfloat a);
  void glColor3fv(const MGLfloat* v);
  void glColor4fv(const MGLfloat* v);
  void glNormal3f(MGLfloat x, MGLfloat y, MGLfloat z);

  void glPointSize(MGLfloat size);
  void glLineWidth(MGLfloat width);
  void glLineStipple(MGLint factor, MGLushort pattern);
  void glEnable(MGLenum cap);
  void glDisable(MGLenum cap);
  MGLboolean glIsEnabled(MGLenum cap);
  void glBlendFunc(MGLenum sfactor, MGLenum dfactor);
  void glDepthMask(MGLboolean flag);
  void glClear(MGLbitfield mask);
  void glClearDepth(MGLclampd depth);

  void glGetFloatv(MGLenum pname, MGLfloat* params);
  void glGetDoublev(MGLenum pname, MGLdouble* params);
  void glGetIntegerv(MGLenum pname, MGLint* params);
  void glGetBooleanv(MGLenum pname, MGLboolean* params);
  MGLenum glGetError();

  void glMatrixMode(MGLenum mode);
  void glPushMatrix();
  void glPopMatrix();
  void glLoadIdentity();
  void glLoadMatrixf(const MGLfloat* m);
  void glLoadMatrixd(const MGLdouble* m);
  void glMultMatrixf(const MGLfloat* m);
  void glMultMatrixd(const MGLdouble* m);
  void glOrtho(MGLdouble left, MGLdouble right, MGLdouble bottom, MGLdouble top, MGLdouble zNear,
               MGLdouble zFar);
  void glTranslatef(MGLfloat x, MGLfloat y, MGLfloat z);
  void glScalef(MGLfloat x, MGLfloat y, MGLfloat z);

  void glPushAttrib(MGLbitfield mask);
  void glPopAttrib();
  void glViewport(MGLint x, MGLint y, MGLsizei width, MGLsizei height);
  void glFlush();
  void glFinish();
};
