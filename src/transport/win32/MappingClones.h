#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "transport/win32/WinWindow.h"
#include "util/LockableObjects.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {

// A second handle of a section that keeps it alive while the peer opens it.
class TtsMappingClone {
 public:
  // How long a clone is kept at most when the peer never reports that it opened the section.
  static constexpr uint32_t LifeTime = 30000;

  // Takes over AHandle; the time is the clock's tick count now.
  explicit TtsMappingClone(unique_handle AHandle);

  HANDLE Handle() const { return FHandle.Get(); }
  uint32_t TickCount() const { return FTickCount; }
  // More than LifeTime milliseconds since creation, in wrapping 32-bit arithmetic.
  bool IsLifeEnded() const;

 private:
  unique_handle FHandle;
  uint32_t FTickCount;
};

// Owns its clones.
class TtsMappingCloneList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TtsMappingClone& GetMapping(int AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
  // The first clone holding that handle value, or -1.
  int IndexOfHandle(HANDLE AHandle) const;

  void Add(std::unique_ptr<TtsMappingClone> AClone) { FItems.push_back(std::move(AClone)); }
  // Removes the clone and so closes its handle.
  void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TtsMappingClone>> FItems;
};

// The clones of this process's sections that peers have not yet reported as opened.
// Clones are added on the threads that send posts or return results and removed on the
// thread of the transport window; the lock guards the list. An expired clone is closed by
// the next Add and nothing else, so no timer is needed.
class TtsMappingCloneManager : public TInvisibleLockableObject {
 public:
  // AWindow is the process's transport window object, to which peers report opened
  // sections; without one, clones only expire.
  explicit TtsMappingCloneManager(const TtsWinWindow* AWindow = nullptr) : FWindow(AWindow) {}
  // Closes every clone still held.
  ~TtsMappingCloneManager() override;

  // The window that accepts the destroy-clone message: the transport window as it is now,
  // null while there is none. Reading it makes no window and takes no lock, so it is safe
  // under any listener's lock and on any thread.
  HWND DestroyWnd() const { return FWindow ? FWindow->ExistingWindow() : nullptr; }
  // Subscribed to the transport window: the destroy-clone message removes the clone its
  // wParam names and is taken.
  void ehWindowMessage(TMessage& AMessage, bool& AHandled);

  // Closes the expired clones; then takes AHandle over unless it is empty (a handle value
  // it already holds is kept once). Taking the owner, as CloneMappingHandle gives it, leaves
  // no second owner behind to close the handle again.
  void Add(unique_handle AHandle);
  // Closes the clone holding that value. A value the manager does not hold (a peer may
  // send anything) closes nothing.
  void Remove(HANDLE AHandle);

  int Count();

 private:
  const TtsWinWindow* FWindow;
  TtsMappingCloneList FList;
};

}  // namespace kw::transport
