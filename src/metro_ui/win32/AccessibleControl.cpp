#include "metro_ui/win32/AccessibleControl.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <string>

#include "util/win32/ComTypes.h"

namespace kw::metro_ui {

namespace {

constexpr UINT_PTR SubclassId = 0x4B574143;  // "KWAC"

bool IsSelf(const VARIANT& AChild) { return AChild.vt == VT_I4 && AChild.lVal == CHILDID_SELF; }

// COM interfaces have no virtual destructor: an object goes through its own Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The system's client object of the control, with the role, name and protection of its
// TAccessibility laid over it; everything else is the system's.
class TAccessibleControl final : public IAccessible, public IOleWindow {
 public:
  TAccessibleControl(HWND AWindow, TComPtr<IAccessible> AInner, const TAccessibility& AAccessibility)
      : FWindow(AWindow),
        FInner(std::move(AInner)),
        FRole(AAccessibility.Role),
        FName(AAccessibility.Name),
        FProtected(AAccessibility.Protected) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID AIid, void** AObject) override {
    if (!AObject) return E_POINTER;
    if (AIid == IID_IUnknown || AIid == IID_IDispatch || AIid == __uuidof(IAccessible)) {
      *AObject = static_cast<IAccessible*>(this);
    } else if (AIid == IID_IOleWindow) {
      *AObject = static_cast<IOleWindow*>(this);
    } else {
      *AObject = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG references = --FReferences;
    if (references == 0) delete this;
    return references;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* ACount) override {
    return FInner->GetTypeInfoCount(ACount);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT AIndex, LCID ALocale, ITypeInfo** AInfo) override {
    return FInner->GetTypeInfo(AIndex, ALocale, AInfo);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID AIid, LPOLESTR* ANames, UINT ACount, LCID ALocale,
                                          DISPID* AIds) override {
    return FInner->GetIDsOfNames(AIid, ANames, ACount, ALocale, AIds);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID AId, REFIID AIid, LCID ALocale, WORD AFlags, DISPPARAMS* AParams,
                                   VARIANT* AResult, EXCEPINFO* AException, UINT* AArgError) override {
    return FInner->Invoke(AId, AIid, ALocale, AFlags, AParams, AResult, AException, AArgError);
  }

  // IAccessible: the three laid-over values first.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT AChild, BSTR* AName) override {
    if (!IsSelf(AChild) || FName.empty()) return FInner->get_accName(AChild, AName);
    if (!AName) return E_POINTER;
    *AName =
        ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(FName.data()), static_cast<UINT>(FName.size()));
    return *AName ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT AChild, VARIANT* ARole) override {
    if (!IsSelf(AChild)) return FInner->get_accRole(AChild, ARole);
    if (!ARole) return E_POINTER;
    ARole->vt = VT_I4;
    ARole->lVal = FRole;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT AChild, VARIANT* AState) override {
    const HRESULT result = FInner->get_accState(AChild, AState);
    if (result == S_OK && IsSelf(AChild) && FProtected && AState->vt == VT_I4)
      AState->lVal |= STATE_SYSTEM_PROTECTED;
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT AChild, BSTR* AValue) override {
    if (IsSelf(AChild) && FProtected) {
      if (AValue) *AValue = nullptr;
      return E_ACCESSDENIED;
    }
    return FInner->get_accValue(AChild, AValue);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** AParent) override {
    return FInner->get_accParent(AParent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* ACount) override {
    return FInner->get_accChildCount(ACount);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT AChild, IDispatch** AObject) override {
    return FInner->get_accChild(AChild, AObject);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT AChild, BSTR* AText) override {
    return FInner->get_accDescription(AChild, AText);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT AChild, BSTR* AText) override {
    return FInner->get_accHelp(AChild, AText);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* AFile, VARIANT AChild, long* ATopic) override {
    return FInner->get_accHelpTopic(AFile, AChild, ATopic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT AChild, BSTR* AText) override {
    return FInner->get_accKeyboardShortcut(AChild, AText);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* AChild) override { return FInner->get_accFocus(AChild); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* AChildren) override {
    return FInner->get_accSelection(AChildren);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT AChild, BSTR* AText) override {
    return FInner->get_accDefaultAction(AChild, AText);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long AFlags, VARIANT AChild) override {
    return FInner->accSelect(AFlags, AChild);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* ALeft, long* ATop, long* AWidth, long* AHeight,
                                        VARIANT AChild) override {
    return FInner->accLocation(ALeft, ATop, AWidth, AHeight, AChild);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long ADirection, VARIANT AStart, VARIANT* AEnd) override {
    return FInner->accNavigate(ADirection, AStart, AEnd);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long ALeft, long ATop, VARIANT* AChild) override {
    return FInner->accHitTest(ALeft, ATop, AChild);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT AChild) override {
    return FInner->accDoDefaultAction(AChild);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT AChild, BSTR AName) override {
    return FInner->put_accName(AChild, AName);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT AChild, BSTR AValue) override {
    return FInner->put_accValue(AChild, AValue);
  }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* AWindow) override {
    if (!AWindow) return E_POINTER;
    *AWindow = FWindow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  ~TAccessibleControl() = default;

  std::atomic<ULONG> FReferences{1};
  const HWND FWindow;
  const TComPtr<IAccessible> FInner;
  const LONG FRole;
  const std::u16string FName;
  const bool FProtected;
};

#pragma GCC diagnostic pop

// The values a control's subclass keeps until the control goes.
struct TSubclassData {
  TAccessibility Accessibility;
  std::u16string Name;
};

LRESULT AnswerGetObject(HWND AWindow, WPARAM AWParam, const TSubclassData& AData) {
  TComPtr<IAccessible> inner;
  if (::CreateStdAccessibleObject(AWindow, OBJID_CLIENT, __uuidof(IAccessible), inner.PutVoid()) != S_OK)
    return 0;
  TAccessibility accessibility = AData.Accessibility;
  accessibility.Name = AData.Name;
  auto* object = new TAccessibleControl(AWindow, std::move(inner), accessibility);
  const LRESULT result =
      ::LresultFromObject(__uuidof(IAccessible), AWParam, static_cast<IAccessible*>(object));
  object->Release();
  // A negative result is an error: the system's own object is then made instead.
  return result > 0 ? result : 0;
}

LRESULT CALLBACK SubclassProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR,
                              DWORD_PTR AData) {
  auto* data = reinterpret_cast<TSubclassData*>(AData);
  if (AMessage == WM_GETOBJECT && static_cast<LONG>(ALParam) == static_cast<LONG>(OBJID_CLIENT)) {
    if (const LRESULT result = AnswerGetObject(AWindow, AWParam, *data)) return result;
  } else if (AMessage == WM_NCDESTROY) {
    ::RemoveWindowSubclass(AWindow, SubclassProc, SubclassId);
    delete data;
  }
  return ::DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
}

}  // namespace

void SetAccessibility(HWND AControl, const TAccessibility& AAccessibility) {
  auto* data = new TSubclassData{AAccessibility, std::u16string(AAccessibility.Name)};
  data->Accessibility.Name = {};
  if (!::SetWindowSubclass(AControl, SubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(data)))
    delete data;
}

}  // namespace kw::metro_ui
