// MArgList: the arguments of a command invocation, in the order they were written, each a bool,
// an integer, a number or a text. Reads convert between them where the conversion is exact.
#pragma once

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MVector.h>

#include <vector>

class MArgList {
 public:
  static const unsigned int kInvalidArgIndex;

  MArgList() = default;

  unsigned int length(MStatus* ReturnStatus = nullptr) const;

  // Reads of one argument. A missing index or a value that does not convert returns 0 / false /
  // "" with kInvalidParameter (and a message saying what was found).
  //  bool:   true/false/on/off/yes/no (any case) or a number (non-zero is true)
  //  int:    an integer, a number without fraction, or a text that is one
  //  double: a number or a text that is one
  //  string: any argument, numbers in their text form
  bool asBool(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  int asInt(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  unsigned int asUnsigned(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  double asDouble(unsigned int index, MStatus* ReturnStatus = nullptr) const;
  MString asString(unsigned int index, MStatus* ReturnStatus = nullptr) const;

  // Arrays written as a count followed by that many values; index moves past them.
  MIntArray asIntArray(unsigned int& index, MStatus* ReturnStatus = nullptr) const;
  MDoubleArray asDoubleArray(unsigned int& index, MStatus* ReturnStatus = nullptr) const;
  MStringArray asStringArray(unsigned int& index, MStatus* ReturnStatus = nullptr) const;

  // numElements (1 to 3; the rest are 0) numbers from index on; index moves past them.
  MVector asVector(unsigned int& index, unsigned int numElements = 3,
                   MStatus* ReturnStatus = nullptr) const;
  MPoint asPoint(unsigned int& index, unsigned int numElements = 3,
                 MStatus* ReturnStatus = nullptr) const;

  MStatus get(unsigned int index, bool& value) const;
  MStatus get(unsigned int index, int& value) const;
  MStatus get(unsigned int index, unsigned int& value) const;
  MStatus get(unsigned int index, double& value) const;
  MStatus get(unsigned int index, MString& value) const;

  // The index of the first argument that is the text "-shortFlag" or "-longFlag" (the names may
  // be given with or without the dash), or kInvalidArgIndex.
  unsigned int flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;

  MStatus addArg(bool value);
  MStatus addArg(int value);
  MStatus addArg(unsigned int value) { return addArg(static_cast<int>(value)); }
  MStatus addArg(double value);
  MStatus addArg(const MString& value);
  MStatus addArg(const char* value) { return addArg(MString(value)); }
  // Three numbers (a point's Cartesian position).
  MStatus addArg(const MVector& value);
  MStatus addArg(const MPoint& value);

  // Host side: what one argument holds.
  enum class Kind { Bool, Int, Double, String };
  struct Arg {
    Kind kind = Kind::String;
    bool b = false;
    int i = 0;
    double d = 0.0;
    MString s;
  };
  const Arg* at(unsigned int index) const { return index < args_.size() ? &args_[index] : nullptr; }
  void append(const Arg& arg) { args_.push_back(arg); }

 private:
  std::vector<Arg> args_;
};
