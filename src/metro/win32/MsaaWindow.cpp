#include "metro/win32/MsaaWindow.h"

#include <vector>

#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::metro {

namespace {

// A window the application does not answer within this long counts as one that failed.
constexpr UINT MessageTimeoutMs = 2000;

// Control types the window class tells better than Wine's roles do (it gives its buttons
// and static texts the plain client role).
std::optional<int32_t> ControlTypeOfClass(const std::u16string& AClass, LONG AStyle) {
  if (SameText(AClass, u"Edit")) return TControlTypeId::Edit;
  if (SameText(AClass, u"Static")) return TControlTypeId::Text;
  if (SameText(AClass, u"Button")) {
    switch (AStyle & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return TControlTypeId::CheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return TControlTypeId::RadioButton;
      case BS_GROUPBOX:
        return TControlTypeId::Group;
      default:
        return TControlTypeId::Button;
    }
  }
  return std::nullopt;
}

std::optional<int32_t> ControlTypeOfRole(LONG ARole) {
  switch (ARole) {
    case ROLE_SYSTEM_TEXT:
      return TControlTypeId::Edit;
    case ROLE_SYSTEM_PUSHBUTTON:
      return TControlTypeId::Button;
    case ROLE_SYSTEM_CHECKBUTTON:
      return TControlTypeId::CheckBox;
    case ROLE_SYSTEM_RADIOBUTTON:
      return TControlTypeId::RadioButton;
    case ROLE_SYSTEM_LINK:
      return TControlTypeId::Hyperlink;
    case ROLE_SYSTEM_STATICTEXT:
      return TControlTypeId::Text;
    case ROLE_SYSTEM_DOCUMENT:
      return TControlTypeId::Document;
    case ROLE_SYSTEM_LIST:
      return TControlTypeId::List;
    case ROLE_SYSTEM_LISTITEM:
      return TControlTypeId::ListItem;
    case ROLE_SYSTEM_COMBOBOX:
      return TControlTypeId::ComboBox;
    case ROLE_SYSTEM_GROUPING:
      return TControlTypeId::Group;
    default:
      return std::nullopt;
  }
}

}  // namespace

uint32_t WindowProcessId(HWND AWindow) {
  DWORD processId = 0;
  if (!::GetWindowThreadProcessId(AWindow, &processId)) return 0;
  return processId;
}

bool TMsaaWindow::IsTopLevel() const {
  return !IsDesktop() && ::GetAncestor(FWindow, GA_PARENT) == ::GetDesktopWindow();
}

const std::u16string& TMsaaWindow::ClassName() {
  if (!FClassName) {
    wchar_t name[256] = {};
    const int length = ::GetClassNameW(FWindow, name, static_cast<int>(std::size(name)));
    FClassName.emplace(reinterpret_cast<const char16_t*>(name), length > 0 ? length : 0);
  }
  return *FClassName;
}

IAccessible* TMsaaWindow::Accessible() {
  if (!FAccessibleAsked) {
    FAccessibleAsked = true;
    ++FCalls;
    // __uuidof, not IID_IAccessible: the static import library's symbol is the import thunk.
    if (::AccessibleObjectFromWindow(FWindow, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                     FAccessible.PutVoid()) != S_OK) {
      FAccessible.Reset();
    }
  }
  return FAccessible.Get();
}

std::optional<LONG> TMsaaWindow::Role() {
  if (!FRole) {
    FRole.emplace();
    if (IAccessible* accessible = Accessible()) {
      TVariant role;
      ++FCalls;
      if (accessible->get_accRole(SelfChild(), role.Put()) == S_OK && role.Get().vt == VT_I4)
        *FRole = role.Get().lVal;
    }
  }
  return *FRole;
}

std::optional<LONG> TMsaaWindow::State() {
  if (!FState) {
    FState.emplace();
    if (IAccessible* accessible = Accessible()) {
      TVariant state;
      ++FCalls;
      if (accessible->get_accState(SelfChild(), state.Put()) == S_OK && state.Get().vt == VT_I4)
        *FState = state.Get().lVal;
    }
  }
  return *FState;
}

std::optional<std::u16string> TMsaaWindow::AccName() {
  IAccessible* accessible = Accessible();
  if (!accessible) return std::nullopt;
  TBstr name;
  ++FCalls;
  // S_FALSE: the object has no name, which reads as the empty text.
  const HRESULT result = accessible->get_accName(SelfChild(), name.Put());
  if (result != S_OK && result != S_FALSE) return std::nullopt;
  return name.Text();
}

std::optional<std::u16string> TMsaaWindow::AccValue() {
  IAccessible* accessible = Accessible();
  if (!accessible) return std::nullopt;
  TBstr value;
  ++FCalls;
  if (accessible->get_accValue(SelfChild(), value.Put()) != S_OK) return std::nullopt;
  std::u16string text = value.Text();
  value.Wipe();
  return text;
}

bool TMsaaWindow::SetValue(std::u16string_view AText) {
  if (!HasValuePattern() || (Style() & ES_READONLY)) return false;
  if (IAccessible* accessible = Accessible()) {
    TBstr text(AText);
    ++FCalls;
    const HRESULT result = accessible->put_accValue(SelfChild(), text.Get());
    text.Wipe();
    if (result == S_OK) return true;
  }
  std::u16string copy(AText);
  const auto wipe = ClearOnExit(copy);
  DWORD_PTR answer = 0;
  ++FCalls;
  return ::SendMessageTimeoutW(FWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()),
                               SMTO_ABORTIFHUNG, MessageTimeoutMs, &answer) &&
         answer == TRUE;
}

int32_t TMsaaWindow::ControlType() {
  if (IsDesktop()) return TControlTypeId::Pane;
  if (IsTopLevel()) return TControlTypeId::Window;
  if (auto byClass = ControlTypeOfClass(ClassName(), Style())) return *byClass;
  if (auto role = Role()) {
    if (auto byRole = ControlTypeOfRole(*role)) return *byRole;
  }
  return TControlTypeId::Pane;
}

std::optional<TPropertyValue> TMsaaWindow::Property(TPropertyId AId) {
  switch (AId) {
    case TPropertyId::RuntimeId:
      // What UI Automation gives a window: its prefix for window handles, then the handle.
      return std::vector<int32_t>{42, static_cast<int32_t>(reinterpret_cast<uintptr_t>(FWindow))};
    case TPropertyId::BoundingRectangle: {
      // The window's rectangle, its frame and edges included, as UI Automation gives a Win32
      // control's; the client object's location would leave a sunken box's edges out. The
      // window manager's own, without asking the application.
      RECT rect{};
      if (!::GetWindowRect(FWindow, &rect)) return std::nullopt;
      return TRect{rect.left, rect.top, rect.right, rect.bottom};
    }
    case TPropertyId::ProcessId:
      return static_cast<int32_t>(WindowProcessId(FWindow));
    case TPropertyId::ControlType:
      return ControlType();
    case TPropertyId::Name:
      if (auto name = AccName()) return std::move(*name);
      return std::nullopt;
    case TPropertyId::IsEnabled:
      return ::IsWindowEnabled(FWindow) != FALSE && !(State().value_or(0) & STATE_SYSTEM_UNAVAILABLE);
    case TPropertyId::AutomationId: {
      // A child window's control identifier, as UI Automation names Win32 controls.
      const LONG_PTR id = IsTopLevel() || IsDesktop() ? 0 : ::GetWindowLongPtrW(FWindow, GWLP_ID);
      return id ? IntToStr(static_cast<int64_t>(id)) : std::u16string();
    }
    case TPropertyId::ClassName:
      return ClassName();
    case TPropertyId::IsPassword:
      return (State().value_or(0) & STATE_SYSTEM_PROTECTED) != 0 ||
             (SameText(ClassName(), u"Edit") && (Style() & ES_PASSWORD) != 0);
    case TPropertyId::IsOffscreen:
      return ::IsWindowVisible(FWindow) == FALSE ||
             (State().value_or(0) & (STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE)) != 0;
    case TPropertyId::IsValuePatternAvailable:
      return HasValuePattern();
    case TPropertyId::IsWindowPatternAvailable:
      return HasWindowPattern();
    case TPropertyId::IsLegacyIAccessiblePatternAvailable:
      return Accessible() != nullptr;
    case TPropertyId::ValueValue:
      if (!HasValuePattern()) return std::nullopt;
      [[fallthrough]];
    case TPropertyId::LegacyIAccessibleValue:
      if (auto value = AccValue()) return std::move(*value);
      return std::nullopt;
    case TPropertyId::ValueIsReadOnly:
      if (!HasValuePattern()) return std::nullopt;
      return (Style() & ES_READONLY) != 0 || (State().value_or(0) & STATE_SYSTEM_READONLY) != 0;
    case TPropertyId::WindowCanMaximize:
      if (!HasWindowPattern()) return std::nullopt;
      return (Style() & WS_MAXIMIZEBOX) != 0;
    case TPropertyId::WindowCanMinimize:
      if (!HasWindowPattern()) return std::nullopt;
      return (Style() & WS_MINIMIZEBOX) != 0;
    case TPropertyId::WindowIsTopmost:
      if (!HasWindowPattern()) return std::nullopt;
      return (ExStyle() & WS_EX_TOPMOST) != 0;
  }
  return std::nullopt;
}

}  // namespace kw::metro
