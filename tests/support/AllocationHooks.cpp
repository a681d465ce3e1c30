#include "support/AllocationHooks.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block carries its size in front of it, so that unsized deletes can be shown too.
constexpr size_t HeaderSize = alignof(std::max_align_t);

thread_local long Allocations = 0;
thread_local kw::test::TReleaseObserver Observer = nullptr;

void* Allocate(size_t ASize) {
  ++Allocations;
  auto* block = static_cast<uint8_t*>(std::malloc(ASize + HeaderSize));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &ASize, sizeof(ASize));
  return block + HeaderSize;
}

void Release(void* APointer) noexcept {
  if (!APointer) return;
  uint8_t* block = static_cast<uint8_t*>(APointer) - HeaderSize;
  if (Observer) {
    size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    Observer(static_cast<const uint8_t*>(APointer), size);
  }
  std::free(block);
}

}  // namespace

namespace kw::test {

long ThreadAllocations() { return Allocations; }

void SetReleaseObserver(TReleaseObserver AObserver) { Observer = AObserver; }

}  // namespace kw::test

void* operator new(std::size_t ASize) { return Allocate(ASize); }
void* operator new[](std::size_t ASize) { return Allocate(ASize); }
void operator delete(void* APointer) noexcept { Release(APointer); }
void operator delete[](void* APointer) noexcept { Release(APointer); }
void operator delete(void* APointer, std::size_t) noexcept { Release(APointer); }
void operator delete[](void* APointer, std::size_t) noexcept { Release(APointer); }
