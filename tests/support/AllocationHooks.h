#pragma once

#include <cstddef>
#include <cstdint>

// A test program that links kw_test_allocation_hooks runs with global allocation functions of
// its own: they count the allocations of each thread and can show each block to an observer
// as it is released, to find secrets that were not wiped.
namespace kw::test {

// Allocations the calling thread made through the global operator new so far.
long ThreadAllocations();

// Called with every block the calling thread releases while it is set, before the block
// goes back to the heap. nullptr stops it.
using TReleaseObserver = void (*)(const uint8_t* ABlock, size_t ASize);
void SetReleaseObserver(TReleaseObserver AObserver);

}  // namespace kw::test
