// The conversions of the point, vector and colour arrays to and from plain C arrays.
#include <maya/MColorArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

namespace {

// Copies plain C rows of three or four numbers into the typed arrays and back out again. The
// constructors share one fill helper and most of the getters one copy helper, which leave the
// conversion between row and element to the element type. Neither direction can check the caller's
// memory: a source must hold count rows, and a destination needs room for as many rows as the
// array has elements.
template <class Array, class Value, class Src>
void fillFrom(Array& array, const Src* src, unsigned int count) {
  array.reserve(count);
  // Elements are appended, so the result has exactly count of them only because the constructors
  // call this on a new, empty array. A count of zero never reads src.
  for (unsigned int i = 0; i < count; ++i) array.values().push_back(Value(src[i]));
}

// N is given explicitly at the call and fixes the row width, while the element's get overload is
// chosen by the type of dest. An empty array writes nothing.
template <int N, class Array, class Dest>
MStatus copyOut(const Array& array, Dest dest[][N]) {
  for (unsigned int i = 0; i < array.length(); ++i) array.values()[i].get(dest[i]);
  return MStatus();
}

}  // namespace

MPointArray::MPointArray(const double src[][4], unsigned int count) {
  fillFrom<MPointArray, MPoint>(*this, src, count);
}
MPointArray::MPointArray(const float src[][4], unsigned int count) {
  fillFrom<MPointArray, MPoint>(*this, src, count);
}
MStatus MPointArray::get(double dest[][4]) const { return copyOut<4>(*this, dest); }
MStatus MPointArray::get(float dest[][4]) const { return copyOut<4>(*this, dest); }

MFloatPointArray::MFloatPointArray(const float src[][4], unsigned int count) {
  fillFrom<MFloatPointArray, MFloatPoint>(*this, src, count);
}
MFloatPointArray::MFloatPointArray(const double src[][4], unsigned int count) {
  fillFrom<MFloatPointArray, MFloatPoint>(*this, src, count);
}
MStatus MFloatPointArray::get(float dest[][4]) const { return copyOut<4>(*this, dest); }
MStatus MFloatPointArray::get(double dest[][4]) const { return copyOut<4>(*this, dest); }

MVectorArray::MVectorArray(const double src[][3], unsigned int count) {
  fillFrom<MVectorArray, MVector>(*this, src, count);
}
MVectorArray::MVectorArray(const float src[][3], unsigned int count) {
  fillFrom<MVectorArray, MVector>(*this, src, count);
}
MStatus MVectorArray::get(double dest[][3]) const { return copyOut<3>(*this, dest); }
MStatus MVectorArray::get(float dest[][3]) const { return copyOut<3>(*this, dest); }

MFloatVectorArray::MFloatVectorArray(const float src[][3], unsigned int count) {
  fillFrom<MFloatVectorArray, MFloatVector>(*this, src, count);
}
MFloatVectorArray::MFloatVectorArray(const double src[][3], unsigned int count) {
  fillFrom<MFloatVectorArray, MFloatVector>(*this, src, count);
}
MStatus MFloatVectorArray::get(float dest[][3]) const { return copyOut<3>(*this, dest); }
// Widens each component to double on its own instead of going through copyOut.
MStatus MFloatVectorArray::get(double dest[][3]) const {
  for (unsigned int i = 0; i < length(); ++i) {
    const MFloatVector& v = v_[i];
    dest[i][0] = v.x;
    dest[i][1] = v.y;
    dest[i][2] = v.z;
  }
  return MStatus();
}

MColorArray::MColorArray(const float src[][4], unsigned int count) {
  reserve(count);
  // The four numbers of a row go to the element's constructor in their stored order, with the
  // fourth last.
  for (unsigned int i = 0; i < count; ++i)
    v_.emplace_back(src[i][0], src[i][1], src[i][2], src[i][3]);
}
MStatus MColorArray::get(float dest[][4]) const { return copyOut<4>(*this, dest); }
