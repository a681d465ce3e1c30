// The spy is written against the C binding, as the rest of the fake is.
#define CINTERFACE
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <mutex>
#include <set>

#include "metro/win32/FakeUiaAllocations.h"

namespace kw::metro::test {

namespace {

// Sees every task-allocator block the system allocates and frees, and remembers those the
// fake allocated while it was making a BSTR or an array to hand out.
class TAllocationSpy final : public IMallocSpy {
 public:
  TAllocationSpy() {
    static IMallocSpyVtbl vtable = {
        .QueryInterface = [](IMallocSpy* AThis, REFIID AId, void** AObject) -> HRESULT {
          if (IsEqualIID(AId, IID_IUnknown) || IsEqualIID(AId, IID_IMallocSpy)) {
            *AObject = AThis;
            return S_OK;
          }
          *AObject = nullptr;
          return E_NOINTERFACE;
        },
        .AddRef = [](IMallocSpy*) -> ULONG { return 2; },
        .Release = [](IMallocSpy*) -> ULONG { return 1; },
        .PreAlloc = [](IMallocSpy*, SIZE_T ASize) -> SIZE_T { return ASize; },
        .PostAlloc = [](IMallocSpy* AThis, void* ABlock) -> void* {
          Of(AThis).Allocated(ABlock);
          return ABlock;
        },
        .PreFree = [](IMallocSpy* AThis, void* ABlock, BOOL) -> void* {
          Of(AThis).Freed(ABlock);
          return ABlock;
        },
        .PostFree = [](IMallocSpy*, BOOL) {},
        .PreRealloc = [](IMallocSpy* AThis, void* ABlock, SIZE_T ASize, void** ANew, BOOL) -> SIZE_T {
          Of(AThis).Freed(ABlock);
          *ANew = ABlock;
          return ASize;
        },
        .PostRealloc = [](IMallocSpy* AThis, void* ABlock, BOOL) -> void* {
          Of(AThis).Allocated(ABlock);
          return ABlock;
        },
        .PreGetSize = [](IMallocSpy*, void* ABlock, BOOL) -> void* { return ABlock; },
        .PostGetSize = [](IMallocSpy*, SIZE_T ASize, BOOL) -> SIZE_T { return ASize; },
        .PreDidAlloc = [](IMallocSpy*, void* ABlock, BOOL) -> void* { return ABlock; },
        .PostDidAlloc = [](IMallocSpy*, void*, BOOL, int AResult) -> int { return AResult; },
        .PreHeapMinimize = [](IMallocSpy*) {},
        .PostHeapMinimize = [](IMallocSpy*) {},
    };
    lpVtbl = &vtable;
  }

  static void Track(bool ATracking) { Tracking = ATracking; }
  int64_t Live() {
    std::lock_guard lock(FLock);
    return static_cast<int64_t>(FBlocks.size());
  }
  bool Counting() const { return FRegistered && FCounting; }

  static TAllocationSpy& Instance() {
    // Registered once for the process and never revoked: a spy cannot go while blocks it
    // saw are alive.
    static TAllocationSpy* spy = [] {
      auto* made = new TAllocationSpy;
      made->FRegistered = ::CoRegisterMallocSpy(made) == S_OK;
      if (made->FRegistered) {
        // A BSTR freed at once shows the system reports frees (no BSTR cache).
        const BSTR probe = TFakeAllocations::Tracked([] { return ::SysAllocString(L"probe"); });
        ::SysFreeString(probe);
        made->FCounting = made->Live() == 0;
      }
      return made;
    }();
    return *spy;
  }

 private:
  static TAllocationSpy& Of(IMallocSpy* AThis) { return *static_cast<TAllocationSpy*>(AThis); }
  void Allocated(void* ABlock) {
    if (!Tracking || !ABlock) return;
    std::lock_guard lock(FLock);
    FBlocks.insert(ABlock);
  }
  void Freed(void* ABlock) {
    std::lock_guard lock(FLock);
    FBlocks.erase(ABlock);
  }

  static thread_local bool Tracking;
  std::mutex FLock;
  std::set<void*> FBlocks;
  bool FRegistered = false;
  bool FCounting = false;
};

thread_local bool TAllocationSpy::Tracking = false;

}  // namespace

void TFakeAllocations::Begin() { TAllocationSpy::Track(true); }

void TFakeAllocations::End() { TAllocationSpy::Track(false); }

int64_t TFakeAllocations::Live() { return TAllocationSpy::Instance().Live(); }

bool TFakeAllocations::Counting() { return TAllocationSpy::Instance().Counting(); }

}  // namespace kw::metro::test
