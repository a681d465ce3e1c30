#pragma once

#include <windows.h>

#include <objbase.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "util/win32/Win32Error.h"

namespace kw {

// An owned Win32 resource: TTraits names its type, its invalid value and how it is closed.
// Move-only; closed when the owner goes, on every path.
template <typename TTraits>
class TUniqueResource {
 public:
  using TValue = typename TTraits::TValue;

  TUniqueResource() noexcept = default;
  explicit TUniqueResource(TValue AValue) noexcept : FValue(AValue) {}
  TUniqueResource(TUniqueResource&& AOther) noexcept : FValue(AOther.Release()) {}
  TUniqueResource& operator=(TUniqueResource&& AOther) noexcept {
    if (this != &AOther) Reset(AOther.Release());
    return *this;
  }
  TUniqueResource(const TUniqueResource&) = delete;
  TUniqueResource& operator=(const TUniqueResource&) = delete;
  ~TUniqueResource() { Reset(); }

  TValue Get() const noexcept { return FValue; }
  explicit operator bool() const noexcept { return FValue != TTraits::Invalid(); }

  // Gives the value up without closing it.
  TValue Release() noexcept { return std::exchange(FValue, TTraits::Invalid()); }
  // Closes the current value and holds AValue instead.
  void Reset(TValue AValue = TTraits::Invalid()) noexcept {
    const TValue old = std::exchange(FValue, AValue);
    if (old != TTraits::Invalid()) TTraits::Close(old);
  }
  // For out-parameters of Win32 calls: closes the current value first.
  TValue* Put() noexcept {
    Reset();
    return &FValue;
  }

 private:
  TValue FValue = TTraits::Invalid();
};

namespace handle_traits {

struct Handle {
  using TValue = HANDLE;
  static TValue Invalid() noexcept { return nullptr; }
  static void Close(TValue AHandle) noexcept { ::CloseHandle(AHandle); }
};

struct File {
  using TValue = HANDLE;
  static TValue Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(TValue AHandle) noexcept { ::CloseHandle(AHandle); }
};

struct View {
  using TValue = void*;
  static TValue Invalid() noexcept { return nullptr; }
  static void Close(TValue AView) noexcept { ::UnmapViewOfFile(AView); }
};

struct Window {
  using TValue = HWND;
  static TValue Invalid() noexcept { return nullptr; }
  static void Close(TValue AWindow) noexcept { ::DestroyWindow(AWindow); }
};

struct Local {
  using TValue = HLOCAL;
  static TValue Invalid() noexcept { return nullptr; }
  static void Close(TValue AMemory) noexcept { ::LocalFree(AMemory); }
};

// A GDI object of type T (a font, brush or pen) that this code created.
template <class T>
struct GdiObject {
  using TValue = T;
  static TValue Invalid() noexcept { return nullptr; }
  static void Close(TValue AObject) noexcept { ::DeleteObject(AObject); }
};

}  // namespace handle_traits

// Kernel objects whose invalid value is NULL (sections, processes, threads, mutexes).
using unique_handle = TUniqueResource<handle_traits::Handle>;
// Kernel objects whose invalid value is INVALID_HANDLE_VALUE (files).
using unique_file = TUniqueResource<handle_traits::File>;
// A mapped view of a section.
using unique_view = TUniqueResource<handle_traits::View>;
// A window this code created and destroys.
using unique_hwnd = TUniqueResource<handle_traits::Window>;
// Memory the system allocated for the caller with LocalAlloc (security descriptors).
using unique_hlocal = TUniqueResource<handle_traits::Local>;
// GDI objects this code created (programs that use them link gdi32).
using unique_hfont = TUniqueResource<handle_traits::GdiObject<HFONT>>;
using unique_hbrush = TUniqueResource<handle_traits::GdiObject<HBRUSH>>;
using unique_hpen = TUniqueResource<handle_traits::GdiObject<HPEN>>;

enum class TEventReset : uint8_t {
  // Stays signalled until reset; every waiter is released.
  Manual,
  // A wait that is satisfied resets it; one waiter is released.
  Auto,
};

// An event object: its handle plus what is done with an event. Creating, opening, setting,
// resetting and a failed wait raise EOSError.
class unique_event : public TUniqueResource<handle_traits::Handle> {
 public:
  using TUniqueResource::TUniqueResource;

  // A new unsignalled event; with a name, the event of that name when one exists already
  // (its reset kind is then the creator's).
  static unique_event Create(TEventReset AReset, std::u16string_view AName = {}) {
    const std::u16string name(AName);
    const wchar_t* wideName = name.empty() ? nullptr : reinterpret_cast<const wchar_t*>(name.c_str());
    return Win32Check(unique_event(::CreateEventW(nullptr, AReset == TEventReset::Manual, FALSE, wideName)),
                      u"CreateEventW");
  }

  // The existing event of that name, with rights to wait on it and to set and reset it.
  static unique_event Open(std::u16string_view AName, DWORD AAccess = SYNCHRONIZE | EVENT_MODIFY_STATE) {
    const std::u16string name(AName);
    return Win32Check(
        unique_event(::OpenEventW(AAccess, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()))),
        u"OpenEventW");
  }

  void SetEvent() const { Win32Check(::SetEvent(Get()), u"SetEvent"); }
  void ResetEvent() const { Win32Check(::ResetEvent(Get()), u"ResetEvent"); }

  // True when the event was signalled within ATimeoutMs (INFINITE waits for ever), false
  // when the time ran out.
  bool Wait(uint32_t ATimeoutMs = INFINITE) const {
    const DWORD result = ::WaitForSingleObject(Get(), ATimeoutMs);
    if (result == WAIT_FAILED) RaiseLastOSError(u"WaitForSingleObject");
    return result == WAIT_OBJECT_0;
  }
};

// COM initialised on the current thread for as long as the token lives; a failed
// initialisation is not balanced by CoUninitialize.
class TComInitialization {
 public:
  explicit TComInitialization(DWORD ACoInit) noexcept : FResult(::CoInitializeEx(nullptr, ACoInit)) {}
  ~TComInitialization() {
    if (SUCCEEDED(FResult)) ::CoUninitialize();
  }
  TComInitialization(const TComInitialization&) = delete;
  TComInitialization& operator=(const TComInitialization&) = delete;

  HRESULT Result() const noexcept { return FResult; }

 private:
  HRESULT FResult;
};

}  // namespace kw
