#include "transport/win32/MappingClones.h"

#include <utility>

#include "transport/win32/WindowMessages.h"
#include "util/Clock.h"
#include "util/win32/HandleValue.h"

namespace kw::transport {

TtsMappingClone::TtsMappingClone(unique_handle AHandle)
    : FHandle(std::move(AHandle)), FTickCount(kw::TickCount()) {}

bool TtsMappingClone::IsLifeEnded() const {
  return static_cast<uint32_t>(kw::TickCount() - FTickCount) > LifeTime;
}

int TtsMappingCloneList::IndexOfHandle(HANDLE AHandle) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Handle() == AHandle) return static_cast<int>(i);
  }
  return -1;
}

TtsMappingCloneManager::~TtsMappingCloneManager() {
  TLockGuard guard(*this);
  FList.Clear();
}

void TtsMappingCloneManager::Add(unique_handle AHandle) {
  TLockGuard guard(*this);
  for (int i = FList.Count() - 1; i >= 0; --i) {
    if (FList.GetMapping(i).IsLifeEnded()) FList.Delete(i);
  }
  if (!AHandle) return;
  if (FList.IndexOfHandle(AHandle.Get()) >= 0) {
    // The same handle is already held: one owner is enough.
    AHandle.Release();
    return;
  }
  FList.Add(std::make_unique<TtsMappingClone>(std::move(AHandle)));
}

void TtsMappingCloneManager::Remove(HANDLE AHandle) {
  if (!AHandle) return;
  TLockGuard guard(*this);
  if (const int index = FList.IndexOfHandle(AHandle); index >= 0) FList.Delete(index);
}

void TtsMappingCloneManager::ehWindowMessage(TMessage& AMessage, bool& AHandled) {
  if (AMessage.Msg != WindowMessages().DestroyMappingClone) return;
  // The value travels as 32 bits, as every handle in the transport's records.
  Remove(HandleFromUInt32(static_cast<uint32_t>(AMessage.WParam)));
  AHandled = true;
}

int TtsMappingCloneManager::Count() {
  TLockGuard guard(*this);
  return FList.Count();
}

}  // namespace kw::transport
