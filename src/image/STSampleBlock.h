// STSampleBlock: one large block of memory for a whole picture's encoded samples (a TIFF strip, a
// PNM body). It is mapped on its own and asked to be backed by huge pages, so filling it costs a
// few page faults instead of one per 4 KiB page: on virtual machines fresh memory is expensive,
// and for a 4096 x 4096 picture those faults took longer than encoding the samples.
#pragma once

#include <cstddef>

class STSampleBlock {
 public:
  STSampleBlock() = default;
  ~STSampleBlock();
  STSampleBlock(const STSampleBlock&) = delete;
  STSampleBlock& operator=(const STSampleBlock&) = delete;

  // Replaces the block with one of bytes bytes (contents undefined); false, leaving no block,
  // when the memory cannot be had.
  bool allocate(std::size_t bytes);
  // The block, or null before a successful allocate.
  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release();

  void* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};
