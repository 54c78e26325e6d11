/*
 * Counts the bytes in use against an optional limit and records the peak. Alloc stores each
 * block's size in a header so Free can subtract it. SzAlloc and SzFree route the decoder library's
 * calls through the same accounting. ExtractBuffer holds one such block.
 */
#include "installer/extract_allocator.h"

#include <cstdlib>

namespace installer {

namespace {

// Each block carries its size in front, so that Free can account for it;
// 16 bytes keep the alignment malloc gave.
constexpr size_t kHeaderSize = 16;

}  // namespace

ExtractAllocator::ExtractAllocator(size_t limit) : limit_(limit) {
  vtable_.iface.Alloc = &ExtractAllocator::SzAlloc;
  vtable_.iface.Free = &ExtractAllocator::SzFree;
  vtable_.owner = this;
}

void* ExtractAllocator::Alloc(size_t size) {
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  // With limit 100 and 60 bytes in use, a request for 50 is refused because 110 exceeds 100.
  if (limit_ != 0 && current_ + size > limit_) return nullptr;
  void* raw = std::malloc(size + kHeaderSize);
  if (!raw) return nullptr;
  *static_cast<size_t*>(raw) = size;
  current_ += size;
  if (current_ > peak_) peak_ = current_;
  return static_cast<Byte*>(raw) + kHeaderSize;
}

void ExtractAllocator::Free(void* block) {
  if (!block) return;
  Byte* raw = static_cast<Byte*>(block) - kHeaderSize;
  current_ -= *reinterpret_cast<size_t*>(raw);
  std::free(raw);
}

void* ExtractAllocator::SzAlloc(ISzAllocPtr p, size_t size) {
  // This cast works because iface is the first member of Vtable, so the pointer returned by sz()
  // is also the Vtable's address.
  return reinterpret_cast<const Vtable*>(p)->owner->Alloc(size);
}

void ExtractAllocator::SzFree(ISzAllocPtr p, void* address) {
  reinterpret_cast<const Vtable*>(p)->owner->Free(address);
}

bool ExtractBuffer::Allocate(size_t size) {
  // The old block is freed first, so it does not count against the limit together with the new
  // one.
  Reset();
  data_ = static_cast<Byte*>(alloc_->Alloc(size));
  if (!data_) return false;
  size_ = size;
  return true;
}

void ExtractBuffer::Reset() {
  alloc_->Free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace installer
