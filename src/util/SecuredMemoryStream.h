#pragma once

#include "util/Streams.h"

namespace kw {

// A memory stream for serialised messages and key material: every byte its buffers ever
// held is overwritten with zeros before the buffer goes back to the heap, also the old
// buffer each time the stream grows.
class ThSecuredMemoryStream : public TMemoryStream {
 public:
  explicit ThSecuredMemoryStream(TMemoryBlockAllocator& AAllocator = TMemoryBlockAllocator::Heap())
      : TMemoryStream(AAllocator, true) {}
};

}  // namespace kw
