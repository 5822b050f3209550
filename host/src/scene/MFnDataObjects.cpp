// The data function sets: integer arrays, double arrays and strings.
#include "scene/MeshData.h"

#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnStringData.h>

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus noData() { return MStatus(MS::kInvalidParameter, "No data object attached"); }

}  // namespace

// Puts the values into a new data object and attaches this set to it. An object the set held
// before is not changed, only let go.
MObject MFnIntArrayData::create(const MIntArray& values, MStatus* status) {
  auto d = std::make_shared<host::IntArrayDataObject>();
  d->values = values.values();
  object_ = MObject(d);
  setStatus(status, MStatus());
  return object_;
}

// A detached set gives an empty array, the same as data with no values, so the status is what
// tells the two apart.
MIntArray MFnIntArrayData::array(MStatus* status) const {
  MIntArray out;
  copyTo(out);
  setStatus(status, host::objectAs<host::IntArrayDataObject>(object_) ? MStatus() : noData());
  return out;
}

MStatus MFnIntArrayData::copyTo(MIntArray& values) const {
  auto* d = host::objectAs<host::IntArrayDataObject>(object_);
  // Cleared before the check, so that a failed call leaves an empty array and not the caller's old
  // values.
  values.clear();
  if (!d) return noData();
  values.values() = d->values;
  return MS::kSuccess;
}

// Replaces the values inside the attached object, so other handles to that object see them too.
// Use create() for a separate object.
MStatus MFnIntArrayData::set(const MIntArray& values) {
  auto* d = host::objectAs<host::IntArrayDataObject>(object_);
  if (!d) return noData();
  d->values = values.values();
  return MS::kSuccess;
}

unsigned int MFnIntArrayData::length(MStatus* status) const {
  auto* d = host::objectAs<host::IntArrayDataObject>(object_);
  setStatus(status, d ? MStatus() : noData());
  return d ? static_cast<unsigned int>(d->values.size()) : 0u;
}

MObject MFnDoubleArrayData::create(const MDoubleArray& values, MStatus* status) {
  auto d = std::make_shared<host::DoubleArrayDataObject>();
  d->values = values.values();
  object_ = MObject(d);
  setStatus(status, MStatus());
  return object_;
}

// Works like the integer version: empty output stands for both no data and no values, and the
// status separates them.
MDoubleArray MFnDoubleArrayData::array(MStatus* status) const {
  MDoubleArray out;
  copyTo(out);
  setStatus(status, host::objectAs<host::DoubleArrayDataObject>(object_) ? MStatus() : noData());
  return out;
}

MStatus MFnDoubleArrayData::copyTo(MDoubleArray& values) const {
  auto* d = host::objectAs<host::DoubleArrayDataObject>(object_);
  // The output is emptied even when the attached object holds another kind of data, which the cast
  // above treats as no data.
  values.clear();
  if (!d) return noData();
  values.values() = d->values;
  return MS::kSuccess;
}

// Needs an attached double array and does not create one; a detached set returns an error.
MStatus MFnDoubleArrayData::set(const MDoubleArray& values) {
  auto* d = host::objectAs<host::DoubleArrayDataObject>(object_);
  if (!d) return noData();
  d->values = values.values();
  return MS::kSuccess;
}

unsigned int MFnDoubleArrayData::length(MStatus* status) const {
  auto* d = host::objectAs<host::DoubleArrayDataObject>(object_);
  setStatus(status, d ? MStatus() : noData());
  return d ? static_cast<unsigned int>(d->values.size()) : 0u;
}

// Each call makes a fresh string object, so text in an object attached earlier stays as it was.
MObject MFnStringData::create(const MString& text, MStatus* status) {
  auto d = std::make_shared<host::StringDataObject>();
  d->text = text.asStdString();
  object_ = MObject(d);
  setStatus(status, MStatus());
  return object_;
}

// An empty string may be the real text or the sign of a detached set; check the status where that
// matters.
MString MFnStringData::string(MStatus* status) const {
  auto* d = host::objectAs<host::StringDataObject>(object_);
  setStatus(status, d ? MStatus() : noData());
  return d ? MString(d->text) : MString();
}

MStatus MFnStringData::set(const MString& text) {
  auto* d = host::objectAs<host::StringDataObject>(object_);
  if (!d) return noData();
  d->text = text.asStdString();
  return MS::kSuccess;
}
