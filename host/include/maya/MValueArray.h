// The common body of the host's array classes (MIntArray, MPointArray …): a growable array of
// values with the host API's calls. Out-of-range reads and writes through operator[] stop the
// program; set, insert and remove return a failure instead.
#pragma once

#include <maya/MStatus.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace host::detail {

// Reports the bad index through the message sink and aborts.
[[noreturn]] void arrayIndexOutOfRange(std::size_t index, std::size_t length);

template <class T>
class ValueArray {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  ValueArray() = default;
  ValueArray(const T src[], unsigned int count) : v_(src, src + count) {}
  explicit ValueArray(unsigned int initialSize, const T& initialValue = T())
      : v_(initialSize, initialValue) {}
  ValueArray(std::initializer_list<T> values) : v_(values) {}

  unsigned int length() const { return static_cast<unsigned int>(v_.size()); }

  T& operator[](unsigned int i) {
    if (i >= v_.size()) [[unlikely]]
      arrayIndexOutOfRange(i, v_.size());
    return v_[i];
  }
  const T& operator[](unsigned int i) const {
    if (i >= v_.size()) [[unlikely]]
      arrayIndexOutOfRange(i, v_.size());
    return v_[i];
  }

  MStatus set(const T& element, unsigned int index) {
    if (index >= v_.size()) return MStatus(MS::kInvalidParameter, "array index out of range");
    v_[index] = element;
    return MStatus();
  }
  // New elements are value-initialised (zero for numbers, the default for value types). A length
  // the memory cannot hold fails with kInsufficientMemory and leaves the array as it was.
  MStatus setLength(unsigned int length) {
    try {
      v_.resize(length);
    } catch (const std::bad_alloc&) {
      return MStatus(MS::kInsufficientMemory, "not enough memory for the array length");
    } catch (const std::length_error&) {
      return MStatus(MS::kInsufficientMemory, "not enough memory for the array length");
    }
    return MStatus();
  }
  // Replaces the elements with make(0) … make(count - 1), built in place in one allocation: no
  // default fill first and no growth check per element, for arrays filled whole from a source.
  // A count the memory cannot hold fails with kInsufficientMemory and leaves the array as it was.
  template <class Make>
  MStatus assignGenerated(unsigned int count, Make make) {
    try {
      v_.assign(Generator<Make>{0, &make}, Generator<Make>{count, &make});
    } catch (const std::bad_alloc&) {
      return MStatus(MS::kInsufficientMemory, "not enough memory for the array length");
    } catch (const std::length_error&) {
      return MStatus(MS::kInsufficientMemory, "not enough memory for the array length");
    }
    return MStatus();
  }
  MStatus remove(unsigned int index) {
    if (index >= v_.size()) return MStatus(MS::kInvalidParameter, "array index out of range");
    v_.erase(v_.begin() + index);
    return MStatus();
  }
  // index may equal length(), which appends.
  MStatus insert(const T& element, unsigned int index) {
    if (index > v_.size()) return MStatus(MS::kInvalidParameter, "array index out of range");
    v_.insert(v_.begin() + index, element);
    return MStatus();
  }
  MStatus append(const T& element) {
    v_.push_back(element);
    return MStatus();
  }
  MStatus copy(const ValueArray& source) {
    if (&source != this) v_ = source.v_;
    return MStatus();
  }
  MStatus clear() {
    v_.clear();
    return MStatus();
  }
  // Copies the elements into dest, which must hold length() of them.
  MStatus get(T dest[]) const {
    for (std::size_t i = 0; i < v_.size(); ++i) dest[i] = v_[i];
    return MStatus();
  }
  MStatus setSizeIncrement(unsigned int increment) {
    if (increment > 0 && v_.capacity() < v_.size() + increment) v_.reserve(v_.size() + increment);
    return MStatus();
  }
  unsigned int sizeIncrement() const { return 1; }

  // Host-side access.
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& values() { return v_; }
  const std::vector<T>& values() const { return v_; }
  void reserve(unsigned int n) { v_.reserve(n); }
  iterator begin() { return v_.begin(); }
  iterator end() { return v_.end(); }
  const_iterator begin() const { return v_.begin(); }
  const_iterator end() const { return v_.end(); }

  bool operator==(const ValueArray& other) const { return v_ == other.v_; }
  bool operator!=(const ValueArray& other) const { return v_ != other.v_; }

 protected:
  std::vector<T> v_;

 private:
  // The values make(i) as a forward range, so the vector sizes itself once and builds each
  // element in place.
  template <class Make>
  struct Generator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    unsigned int index;
    Make* make;
    T operator*() const { return (*make)(index); }
    Generator& operator++() {
      ++index;
      return *this;
    }
    Generator operator++(int) {
      Generator old = *this;
      ++index;
      return old;
    }
    bool operator==(const Generator& other) const { return index == other.index; }
    bool operator!=(const Generator& other) const { return index != other.index; }
  };
};

// Writes "[a, b, c]".
template <class T>
std::ostream& operator<<(std::ostream& os, const ValueArray<T>& array) {
  os << '[';
  for (unsigned int i = 0; i < array.length(); ++i) {
    if (i) os << ", ";
    os << array[i];
  }
  return os << ']';
}

}  // namespace host::detail
