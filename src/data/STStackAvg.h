// stu::STStackAvg: a bounded first-in, first-out list whose entries can be averaged, used for
// the recent movement directions of the brush centres.
#pragma once

#include <cstdint>
#include <vector>

namespace stu {

template <class T>
class STStackAvg {
 public:
  int32_t capacity = 0;
  int32_t count = 0;
  std::vector<T> items;  // oldest first

  STStackAvg() = default;
  explicit STStackAvg(int32_t cap) : capacity(cap) {}

  // Appends v; when the list is full the oldest entry is dropped first.
  void add(const T& v) {
    if (count < capacity) {
      items.push_back(v);
      ++count;
    } else if (!items.empty()) {
      items.erase(items.begin());
      items.push_back(v);
    }
  }

  // The component-wise mean of the entries; false (and `mean` untouched) for an empty list.
  bool average(T& mean) const {
    if (count == 0) return false;
    T sum = items.front();
    for (std::size_t i = 1; i < items.size(); ++i) sum = sum + items[i];
    mean = sum / double(count);
    return true;
  }

  void clear() {
    items.clear();
    count = 0;
  }
};

}  // namespace stu
