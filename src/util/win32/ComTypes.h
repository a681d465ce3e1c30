#pragma once

#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include <string>
#include <utility>

#include "util/SecureZero.h"

// Owners of what COM hands out: interface references, BSTRs and VARIANTs, each released on
// every path. Out-parameters are taken through Put(), which releases what was held first.
namespace kw {

template <class T>
class TComPtr {
 public:
  TComPtr() noexcept = default;
  // Takes over a reference the caller owns.
  static TComPtr Attach(T* APointer) noexcept {
    TComPtr owner;
    owner.FPointer = APointer;
    return owner;
  }
  // Adds a reference of its own.
  static TComPtr AddRef(T* APointer) noexcept {
    if (APointer) APointer->AddRef();
    return Attach(APointer);
  }
  TComPtr(const TComPtr& AOther) noexcept : FPointer(AOther.FPointer) {
    if (FPointer) FPointer->AddRef();
  }
  TComPtr(TComPtr&& AOther) noexcept : FPointer(std::exchange(AOther.FPointer, nullptr)) {}
  TComPtr& operator=(TComPtr AOther) noexcept {
    std::swap(FPointer, AOther.FPointer);
    return *this;
  }
  ~TComPtr() { Reset(); }

  T* Get() const noexcept { return FPointer; }
  T* operator->() const noexcept { return FPointer; }
  explicit operator bool() const noexcept { return FPointer != nullptr; }
  void Reset() noexcept {
    if (T* old = std::exchange(FPointer, nullptr)) old->Release();
  }
  T** Put() noexcept {
    Reset();
    return &FPointer;
  }
  // For IID_PPV_ARGS-style out-parameters.
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }
  T* Detach() noexcept { return std::exchange(FPointer, nullptr); }

  template <class TOther>
  TComPtr<TOther> Query() const noexcept {
    TComPtr<TOther> other;
    if (FPointer && FPointer->QueryInterface(__uuidof(TOther), other.PutVoid()) != S_OK) other.Reset();
    return other;
  }

 private:
  T* FPointer = nullptr;
};

class TBstr {
 public:
  TBstr() noexcept = default;
  explicit TBstr(std::u16string_view AText)
      : FText(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(AText.data()),
                                  static_cast<UINT>(AText.size()))) {}
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  ~TBstr() { Reset(); }

  BSTR Get() const noexcept { return FText; }
  BSTR* Put() noexcept {
    Reset();
    return &FText;
  }
  void Reset() noexcept {
    if (BSTR old = std::exchange(FText, nullptr)) ::SysFreeString(old);
  }
  // A null BSTR is the empty text.
  std::u16string Text() const {
    return FText ? std::u16string(reinterpret_cast<const char16_t*>(FText), ::SysStringLen(FText))
                 : std::u16string();
  }
  // Overwrites the text before it goes: it may have been a password on its way out.
  void Wipe() noexcept {
    if (FText) SecureZero(FText, ::SysStringLen(FText) * sizeof(OLECHAR));
    Reset();
  }

 private:
  BSTR FText = nullptr;
};

class TVariant {
 public:
  TVariant() noexcept { ::VariantInit(&FValue); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { ::VariantClear(&FValue); }

  const VARIANT& Get() const noexcept { return FValue; }
  VARIANT& Get() noexcept { return FValue; }
  VARIANT* Put() noexcept {
    ::VariantClear(&FValue);
    return &FValue;
  }

 private:
  VARIANT FValue;
};

// The VARIANT that names an accessible object itself rather than one of its children.
inline VARIANT SelfChild() noexcept {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

}  // namespace kw
