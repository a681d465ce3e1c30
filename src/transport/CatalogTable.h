#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transport/TransportSystem.h"

// The shared message catalog as one table: every process of the product can rebuild any of
// these messages from its class name. Each row is a class with its parent, the properties
// its constructor adds after its parent's (wire name, kind, and for a DWORD the type its
// accessor converts to) and its transport settings. Groups come first, in the order they
// are registered; then the messages in the order they are registered, each after its parent.
namespace kw::transport {

enum class TCatalogKind : uint8_t { String, DWORD, Boolean, Rect, Stream, Group };

struct TCatalogProperty {
  std::u16string_view Name;
  TCatalogKind Kind = TCatalogKind::String;
  // For a DWORD, the accessor's type where it is not a plain unsigned number ("HWND",
  // "signed", "Integer" or an enumeration or set); for a group, its class.
  std::u16string_view Type;
};

struct TCatalogTransport {
  TtsDispatchMethod DispatchMethod = TtsDispatchMethod::tdmSend;
  bool SendNonBlocking = false;
  uint32_t SendTimeout = 13000;
};

struct TCatalogRow {
  static constexpr size_t MaxProperties = 13;

  std::u16string_view ClassName;
  // "TkwmCustomMessage" (the catalog's base message), "TtsProperties" (a group) or a row
  // above this one.
  std::u16string_view Parent;
  // In the constructor's order; the first unnamed entry ends the list.
  std::array<TCatalogProperty, MaxProperties> Properties;
  // Unused for a group.
  TCatalogTransport Transport = {};

  constexpr bool IsGroup() const { return Parent == u"TtsProperties"; }
  constexpr size_t PropertyCount() const {
    return static_cast<size_t>(
        std::find_if(Properties.begin(), Properties.end(),
                     [](const TCatalogProperty& AProperty) { return AProperty.Name.empty(); }) -
        Properties.begin());
  }
};

inline constexpr auto CatalogTable = [] {
  constexpr auto String = [](std::u16string_view AName) {
    return TCatalogProperty{AName, TCatalogKind::String, {}};
  };
  constexpr auto DWord = [](std::u16string_view AName, std::u16string_view AType = {}) {
    return TCatalogProperty{AName, TCatalogKind::DWORD, AType};
  };
  constexpr auto Boolean = [](std::u16string_view AName) {
    return TCatalogProperty{AName, TCatalogKind::Boolean, {}};
  };
  constexpr auto Rect = [](std::u16string_view AName) {
    return TCatalogProperty{AName, TCatalogKind::Rect, {}};
  };
  constexpr auto Stream = [](std::u16string_view AName) {
    return TCatalogProperty{AName, TCatalogKind::Stream, {}};
  };
  constexpr auto Group = [](std::u16string_view AName, std::u16string_view AClassName) {
    return TCatalogProperty{AName, TCatalogKind::Group, AClassName};
  };
  constexpr TCatalogTransport Send{};
  constexpr TCatalogTransport Post{.DispatchMethod = TtsDispatchMethod::tdmPost};
  constexpr TCatalogTransport SendNonBlocking{.SendNonBlocking = true};
  constexpr TCatalogTransport Send8000{.SendTimeout = 8000};
  constexpr TCatalogTransport Post8000{.DispatchMethod = TtsDispatchMethod::tdmPost, .SendTimeout = 8000};
  constexpr std::u16string_view Custom = u"TkwmCustomMessage";
  constexpr std::u16string_view Properties = u"TtsProperties";

  return std::to_array<TCatalogRow>({
      // Property groups.
      {u"TkwpWebBrowserAutofillInfo",
       Properties,
       {DWord(u"AutofillReason", u"TkwAutofillReason"), Boolean(u"IdentityAutofilling"),
        DWord(u"IdentityFormIndex"), String(u"AccountID"), String(u"AccountName"), String(u"Login"),
        String(u"RealLogin"), String(u"Password"), Boolean(u"UrlIsAccountLink"), Boolean(u"AllowSetFocus"),
        Boolean(u"AutoSubmit"), String(u"AdditionalFieldsXml"), Boolean(u"AllowSearchElements")}},
      {u"TkwpItemImageProperty", Properties, {DWord(u"ImageID", u"Integer"), Stream(u"PngStream")}},
      // Any number of TkwpItemImageProperty groups, each named "ItemImage" and its image.
      {u"TkwpItemImagesProperty", Properties, {}},

      // Bases.
      {u"TkwmSenderWnd", Custom, {DWord(u"SenderWnd", u"HWND")}, Send},
      {u"TkwmWindow", Custom, {DWord(u"Window", u"HWND")}, Send},

      // Main-window commands.
      {u"TkwmExecuteUrl", u"TkwmSenderWnd", {String(u"ItemID"), String(u"Url")}, Post},
      {u"TkwmUseItem", Custom, {String(u"ItemID")}, Post},
      {u"TkwmAutofillIdentity",
       u"TkwmSenderWnd",
       {String(u"IdentityID"), String(u"CreditCardID"), String(u"BankAccountID")},
       Post},
      {u"TkwmAutofillLogin",
       u"TkwmSenderWnd",
       {DWord(u"LoginIndex"), DWord(u"Initiator", u"TkwmAutofillLoginInitiator"),
        DWord(u"Method", u"TkwmAutofillElementsMethod")},
       Post},
      {u"TkwmAddAccount",
       u"TkwmSenderWnd",
       {DWord(u"AddAccountMethod", u"TkwmAddAccountMethod"), DWord(u"AccountType", u"TAccountPresenterType")},
       Post},
      {u"TkwmAddSecureMemo", u"TkwmSenderWnd", {}, Post},
      {u"TkwmAddBookmark", u"TkwmSenderWnd", {String(u"BookmarkName"), String(u"BookmarkLink")}, Post},
      {u"TkwmAddIdentity", u"TkwmSenderWnd", {}, Post},
      {u"TkwmAddLogin", u"TkwmSenderWnd", {Boolean(u"Linked")}, Post},
      {u"TkwmEditAccount", u"TkwmSenderWnd", {}, Post},
      {u"TkwmShowGeneratePassword", u"TkwmSenderWnd", {}, Post},
      {u"TkwmShowPortableVersionWizard", u"TkwmSenderWnd", {}, Post},
      {u"TkwmShowManageDatabase",
       u"TkwmSenderWnd",
       {DWord(u"ManageDatabasePage", u"TkwManageDatabasePage")},
       Post},
      {u"TkwmShowSettings", u"TkwmSenderWnd", {}, Post},
      {u"TkwmShowHelp", Custom, {}, Post},
      {u"TkwmAutofillPluginTrouble", u"TkwmSenderWnd", {}, Post},
      {u"TkwmQuickRun", Custom, {}, Post},
      {u"TkwmOpenImportFile", Custom, {String(u"Filename")}, Post},
      {u"TkwmShowMainWindowAfterUnlock", Custom, {Boolean(u"ShowMainWindow")}, Post},
      {u"TkwmLockUnlock", u"TkwmWindow", {Boolean(u"Lock")}, Post},
      {u"TkwmLanguageSwitched", Custom, {DWord(u"LanguageLocale")}, Post},

      // Virtual keyboard.
      {u"TkwmShowVirtualKeyboard", Custom, {}, Post},
      {u"TkwmSaveVirtualKeyboardSettings", Custom, {}, Send},
      {u"TkwmSetUseVirtualKeyboardAntiSpy", Custom, {Boolean(u"UseAntiSpy")}, Send},
      {u"TkwmObtainVirtualKeyboardInputType",
       u"TkwmWindow",
       {DWord(u"VirtualKeyboardInputType", u"TkwVirtualKeyboardInputType")},
       SendNonBlocking},

      // Account queries.
      {u"TkwmIsAccountExists", u"TkwmSenderWnd", {Boolean(u"AccountExists")}, Send},
      {u"TkwmGetAccountInfo",
       u"TkwmSenderWnd",
       {Boolean(u"FromCaptionButtonPopupMenu"), DWord(u"WebAccountsCount"), DWord(u"IdentitiesCount"),
        Boolean(u"IsWebBrowser"), Boolean(u"IsAutofillPluginTrouble"),
        DWord(u"AddAccountAllowOptions", u"TkwmAddAccountOptions"), String(u"WindowRootUrl"),
        String(u"AccountID"), String(u"AccountName"), String(u"Logins"), DWord(u"DefaultLoginIndex"),
        Boolean(u"AccountAllowed"), Group(u"ItemImage", u"TkwpItemImageProperty")},
       SendNonBlocking},
      {u"TkwmGetAccountName", u"TkwmSenderWnd", {String(u"AccountName")}, Send},
      {u"TkwmGetAccountLogins",
       u"TkwmSenderWnd",
       {String(u"AccountID"), String(u"Logins"), DWord(u"DefaultLoginIndex")},
       Send},
      {u"TkwmGetDBObjectsXml",
       Custom,
       {DWord(u"XmlType", u"TkwmDBObjectXmlType"), String(u"Xml"),
        Group(u"ItemImages", u"TkwpItemImagesProperty")},
       Send},
      {u"TkwmGetMenuPng",
       Custom,
       {DWord(u"PngType", u"TkwmMenuPngType"), DWord(u"PngImageIndex"), Stream(u"Png")},
       Send},
      {u"TkwmPromptMailPassword", Custom, {String(u"Url"), String(u"Login"), String(u"Password")}, Send},

      // Caption button and balloons.
      {u"TkwmAddCaptionButton", u"TkwmWindow", {Boolean(u"LoadIEBho")}, Send},
      {u"TkwmDeleteCaptionButton", u"TkwmWindow", {}, Send},
      {u"TkwmDeleteCaptionButtonAsync", u"TkwmDeleteCaptionButton", {Boolean(u"ReAddButton")}, Post},
      {u"TkwmShowCaptionButtonMenu", u"TkwmSenderWnd", {}, Post},
      {u"TkwmShowContextBalloon", u"TkwmSenderWnd", {Rect(u"ActiveElementRect")}, Post},
      {u"TkwmShowPasswordHistoryBalloon", u"TkwmSenderWnd", {Rect(u"PasswordControlRect")}, Post},
      {u"TkwmGetWndExplorerInfo", u"TkwmWindow", {String(u"ModuleFilename")}, Send},
      {u"TkwmGetEditPassword", u"TkwmWindow", {String(u"Password")}, Send},
      {u"TkwmIsWindowsXPEditPasswordWnd",
       u"TkwmWindow",
       {DWord(u"DialogWindow", u"HWND"), Boolean(u"Result")},
       Send},

      // Web-browser autofill.
      {u"TkwmWebBrowserCustomAction",
       Custom,
       {DWord(u"BrowserWnd", u"HWND"), String(u"Url"), String(u"LocationName"), String(u"DOMXml")},
       SendNonBlocking},
      {u"TkwmWebBrowserDocumentComplete",
       u"TkwmWebBrowserCustomAction",
       {Boolean(u"IsActiveTab"), Boolean(u"PasswordControlExists"), Rect(u"PasswordControlRect"),
        String(u"PasswordControlFormAction"), DWord(u"PasswordControlFormMethod"),
        Group(u"AutofillInfo", u"TkwpWebBrowserAutofillInfo")},
       SendNonBlocking},
      {u"TkwmWebBrowserBeforeSubmit",
       u"TkwmWebBrowserCustomAction",
       {String(u"Login"), String(u"Password"), String(u"PasswordControlFormAction"),
        DWord(u"PasswordControlFormMethod"), DWord(u"Action", u"TkwmBeforeSubmitAction")},
       SendNonBlocking},
      {u"TkwmGetBeforeSubmitManagerXml", Custom, {String(u"Xml")}, Send},
      {u"TkwmWebBrowserManualAutofill",
       u"TkwmWindow",
       {Group(u"AutofillInfo", u"TkwpWebBrowserAutofillInfo")},
       Send},
      {u"TkwmWebBrowserAutofillCallback",
       u"TkwmWindow",
       {Boolean(u"LoginAutofilled"), Boolean(u"PasswordAutofilled"), Boolean(u"IdentityAutofilling"),
        String(u"AccountID"), String(u"AccountName"), String(u"Login")},
       Post},
      {u"TkwmIsMultipageAuthorizationLogin",
       Custom,
       {String(u"DocumentUrl"), String(u"FormUrl"), String(u"ElementID"), String(u"ElementName"),
        Boolean(u"Result")},
       Send},
      {u"TkwmStoreMultipageAuthorizationInfo", Custom, {String(u"Url"), String(u"Login")}, Send},
      {u"TkwmAutofillMultiloginAccount",
       Custom,
       {DWord(u"AutofillAction", u"TkwmAutofillMultiloginAccountAction"), String(u"AccountID"),
        String(u"AccountName"), Rect(u"PasswordControlRect"), DWord(u"TabID")},
       Send},
      {u"TkwmWebBrowserGetLocation", u"TkwmWindow", {String(u"LocationName"), String(u"LocationUrl")}, Send},

      // Password generator.
      {u"TkwmAllowShowPasswordGeneratorBalloon",
       Custom,
       {String(u"Url"), String(u"DOMXml"), Boolean(u"AllowShow"), Boolean(u"AllowUseHistory")},
       SendNonBlocking},
      {u"TkwmShowPasswordGeneratorBalloon",
       Custom,
       {DWord(u"BrowserWnd", u"HWND"), Rect(u"PasswordControlRect"), Boolean(u"AllowUseHistory")},
       Post},
      {u"TkwmShowPasswordGenerator",
       Custom,
       {DWord(u"BrowserWnd", u"HWND"), Rect(u"PasswordControlRect"),
        DWord(u"PasswordGeneratorAction", u"TkwPasswordGeneratorAction")},
       Post},
      {u"TkwmDisablePasswordGeneratorBalloon",
       Custom,
       {DWord(u"BalloonMode", u"TkwPasswordGeneratorBalloonMode")},
       Post},

      // Internet Explorer helper.
      {u"TkwmAllowIEBhoUse", u"TkwmSenderWnd", {DWord(u"UseIEBhoResult", u"TkwmUseIEBhoResult")}, Send},
      {u"TkwmBeforeSubmitIEPromptWindow",
       u"TkwmSenderWnd",
       {Boolean(u"PasswordAssistantShowed")},
       SendNonBlocking},
      {u"TkwmIEBhoExtractDOMXml", u"TkwmWindow", {Boolean(u"OnlyFocusedInputElement"), String(u"Xml")}, Send},
      {u"TkwmIEBhoGetLocation", u"TkwmWebBrowserGetLocation", {}, Send},
      {u"TkwmIEBhoIsActiveDocumentComplete", u"TkwmWindow", {Boolean(u"Result")}, Send},
      {u"TkwmIEBhoSetActiveElementSelectedText", u"TkwmWindow", {String(u"Text")}, Send},

      // Gecko helper.
      {u"TkwmGeckoSetActiveElementSelectedText", Custom, {String(u"SelectedText")}, SendNonBlocking},
      {u"TkwmGeckoGetActiveElementScreenRect", Custom, {Rect(u"ElementRect")}, Send},
      {u"TkwmGeckoGetDOMXml", Custom, {String(u"Xml")}, SendNonBlocking},
      {u"TkwmGeckoExecuteUrl",
       u"TkwmWindow",
       {String(u"Url"), Boolean(u"InActiveTab"), Boolean(u"Result")},
       Send},
      {u"TkwmGeckoIsActiveDocumentComplete", Custom, {Boolean(u"Result")}, Send},

      // Java controls.
      {u"TkwmJCMessage", u"TkwmWindow", {}, Send8000},
      {u"TkwmJCIsJVMLoaded", u"TkwmJCMessage", {Boolean(u"Result")}, Send8000},
      {u"TkwmJCGetControlsStream",
       u"TkwmJCMessage",
       {Boolean(u"Result"), Stream(u"ControlsStream")},
       Send8000},
      {u"TkwmJCDeleteControls", u"TkwmJCMessage", {}, Post8000},
      {u"TkwmJCControlAction",
       u"TkwmJCMessage",
       {String(u"ParentControlsMask"), String(u"ControlClassName"), DWord(u"ControlLeft", u"signed"),
        DWord(u"ControlTop", u"signed")},
       Send8000},
      {u"TkwmJCControlBooleanAction", u"TkwmJCControlAction", {Boolean(u"Action")}, Send8000},
      {u"TkwmJCSetText", u"TkwmJCControlAction", {String(u"Text")}, Send8000},
      {u"TkwmJCSetEnabled", u"TkwmJCControlBooleanAction", {}, Send8000},
      {u"TkwmJCSetChecked", u"TkwmJCControlBooleanAction", {}, Send8000},
      {u"TkwmJCSetFocus", u"TkwmJCControlAction", {}, Send8000},
      {u"TkwmJCClick", u"TkwmJCControlAction", {}, Send8000},

      // Clipboard protection.
      {u"TkwmClipboardEncryptionSettings", u"TkwmSenderWnd", {Boolean(u"AlwaysAllow")}, Post},
      {u"TkwmProtectedText", u"TkwmClipboardEncryptionSettings", {String(u"Text")}, SendNonBlocking},
      {u"TkwmPastProtectedTextNotify", Custom, {}, Post},
  });
}();

// Bases of message families: never sent as such, so not registered.
inline constexpr std::array<std::u16string_view, 7> CatalogFamilyBases = {
    u"TkwmSenderWnd", u"TkwmWindow",          u"TkwmWebBrowserCustomAction", u"TkwmWebBrowserGetLocation",
    u"TkwmJCMessage", u"TkwmJCControlAction", u"TkwmJCControlBooleanAction",
};

inline constexpr size_t CatalogNotFound = CatalogTable.size();

// The row of that class name, exactly as written; CatalogNotFound when there is none.
constexpr size_t CatalogIndexOf(std::u16string_view AClassName) {
  for (size_t i = 0; i < CatalogTable.size(); ++i) {
    if (CatalogTable[i].ClassName == AClassName) return i;
  }
  return CatalogNotFound;
}

// The row of a class the code names; a name the table does not hold does not compile.
consteval size_t CatalogIndex(std::u16string_view AClassName) {
  const size_t index = CatalogIndexOf(AClassName);
  if (index == CatalogNotFound) throw "no catalog class of that name";
  return index;
}

constexpr bool IsCatalogFamilyBase(std::u16string_view AClassName) {
  return std::find(CatalogFamilyBases.begin(), CatalogFamilyBases.end(), AClassName) !=
         CatalogFamilyBases.end();
}

// Names of members compare ignoring letter case, as a group looks them up; the table's
// names are ASCII.
constexpr bool SameCatalogName(std::u16string_view A, std::u16string_view B) {
  const auto lower = [](char16_t AChar) {
    return AChar >= u'A' && AChar <= u'Z' ? AChar + (u'a' - u'A') : AChar;
  };
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(),
                    [&](char16_t AChar, char16_t BChar) { return lower(AChar) == lower(BChar); });
}

// Whether a message of that row carries a password in clear, in a member of its own, of a
// parent or of a nested group: such a message goes only to the main process, and the
// sections it travelled in are wiped.
constexpr bool CatalogCarriesCredentials(size_t AIndex) {
  for (size_t owner = AIndex; owner != CatalogNotFound; owner = CatalogIndexOf(CatalogTable[owner].Parent)) {
    const TCatalogRow& row = CatalogTable[owner];
    for (size_t p = 0; p < row.PropertyCount(); ++p) {
      const TCatalogProperty& property = row.Properties[p];
      if (property.Kind == TCatalogKind::String && SameCatalogName(property.Name, u"Password")) return true;
      if (property.Kind == TCatalogKind::Group && CatalogCarriesCredentials(CatalogIndexOf(property.Type)))
        return true;
    }
  }
  return false;
}

// What the classes built from the table rely on: unique class names, each parent a root or
// a message row above, each group member a group row, member names unique within a class
// and its parents (a group refuses a second member of the same name), and every family
// base a message row.
consteval bool CatalogTableIsConsistent() {
  for (size_t i = 0; i < CatalogTable.size(); ++i) {
    const TCatalogRow& row = CatalogTable[i];
    if (CatalogIndexOf(row.ClassName) != i) return false;
    const size_t parent = CatalogIndexOf(row.Parent);
    if (parent == CatalogNotFound ? row.Parent != u"TkwmCustomMessage" && !row.IsGroup()
                                  : parent >= i || CatalogTable[parent].IsGroup()) {
      return false;
    }
    for (size_t p = row.PropertyCount(); p < TCatalogRow::MaxProperties; ++p) {
      if (!row.Properties[p].Name.empty()) return false;
    }
    for (size_t p = 0; p < row.PropertyCount(); ++p) {
      const TCatalogProperty& property = row.Properties[p];
      if (property.Kind == TCatalogKind::Group) {
        const size_t group = CatalogIndexOf(property.Type);
        if (group == CatalogNotFound || !CatalogTable[group].IsGroup()) return false;
      }
      for (size_t owner = i; owner != CatalogNotFound; owner = CatalogIndexOf(CatalogTable[owner].Parent)) {
        const TCatalogRow& other = CatalogTable[owner];
        const size_t end = owner == i ? p : other.PropertyCount();
        for (size_t q = 0; q < end; ++q) {
          if (SameCatalogName(other.Properties[q].Name, property.Name)) return false;
        }
      }
    }
  }
  for (const std::u16string_view base : CatalogFamilyBases) {
    const size_t index = CatalogIndexOf(base);
    if (index == CatalogNotFound || CatalogTable[index].IsGroup()) return false;
  }
  return true;
}

static_assert(CatalogTableIsConsistent());

}  // namespace kw::transport
