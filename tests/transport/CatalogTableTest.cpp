#include "transport/CatalogClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"
#include "util/Streams.h"

namespace kw::transport {
namespace {

// The catalog as the product defines it, written out class by class with every member a
// class has, its parents' first, as "wire name:property class". It does not come from the
// table the code builds the classes from, so the two are checked against each other.
struct TExpectedGroup {
  std::u16string_view ClassName;
  std::u16string_view Members;
};

struct TExpectedMessage {
  std::u16string_view ClassName;
  std::u16string_view Members;
  TtsDispatchMethod DispatchMethod;
  bool SendNonBlocking;
  uint32_t SendTimeout;
  // False for the family bases, which are never sent as such.
  bool Registered;
};

// In the order they are registered.
const TExpectedGroup ExpectedGroups[] = {
    {u"TkwpWebBrowserAutofillInfo",
     u"AutofillReason:TtsDWORDProperty, IdentityAutofilling:TtsBooleanProperty, "
     u"IdentityFormIndex:TtsDWORDProperty, AccountID:TtsStringProperty, AccountName:TtsStringProperty, "
     u"Login:TtsStringProperty, RealLogin:TtsStringProperty, Password:TtsStringProperty, "
     u"UrlIsAccountLink:TtsBooleanProperty, AllowSetFocus:TtsBooleanProperty, AutoSubmit:TtsBooleanProperty, "
     u"AdditionalFieldsXml:TtsStringProperty, AllowSearchElements:TtsBooleanProperty"},
    {u"TkwpItemImageProperty", u"ImageID:TtsDWORDProperty, PngStream:TtsStreamProperty"},
    {u"TkwpItemImagesProperty", u""},
};

// In the order they are registered, the family bases among them.
const TExpectedMessage ExpectedMessages[] = {
    {u"TkwmSenderWnd", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmSend, false, 13000, false},
    {u"TkwmWindow", u"Window:TtsDWORDProperty", TtsDispatchMethod::tdmSend, false, 13000, false},
    {u"TkwmExecuteUrl", u"SenderWnd:TtsDWORDProperty, ItemID:TtsStringProperty, Url:TtsStringProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmUseItem", u"ItemID:TtsStringProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAutofillIdentity",
     u"SenderWnd:TtsDWORDProperty, IdentityID:TtsStringProperty, CreditCardID:TtsStringProperty, "
     u"BankAccountID:TtsStringProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAutofillLogin",
     u"SenderWnd:TtsDWORDProperty, LoginIndex:TtsDWORDProperty, Initiator:TtsDWORDProperty, "
     u"Method:TtsDWORDProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAddAccount",
     u"SenderWnd:TtsDWORDProperty, AddAccountMethod:TtsDWORDProperty, AccountType:TtsDWORDProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAddSecureMemo", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAddBookmark",
     u"SenderWnd:TtsDWORDProperty, BookmarkName:TtsStringProperty, BookmarkLink:TtsStringProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAddIdentity", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAddLogin", u"SenderWnd:TtsDWORDProperty, Linked:TtsBooleanProperty", TtsDispatchMethod::tdmPost,
     false, 13000, true},
    {u"TkwmEditAccount", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowGeneratePassword", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000,
     true},
    {u"TkwmShowPortableVersionWizard", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false,
     13000, true},
    {u"TkwmShowManageDatabase", u"SenderWnd:TtsDWORDProperty, ManageDatabasePage:TtsDWORDProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowSettings", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowHelp", u"", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmAutofillPluginTrouble", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000,
     true},
    {u"TkwmQuickRun", u"", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmOpenImportFile", u"Filename:TtsStringProperty", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowMainWindowAfterUnlock", u"ShowMainWindow:TtsBooleanProperty", TtsDispatchMethod::tdmPost,
     false, 13000, true},
    {u"TkwmLockUnlock", u"Window:TtsDWORDProperty, Lock:TtsBooleanProperty", TtsDispatchMethod::tdmPost,
     false, 13000, true},
    {u"TkwmLanguageSwitched", u"LanguageLocale:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000,
     true},
    {u"TkwmShowVirtualKeyboard", u"", TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmSaveVirtualKeyboardSettings", u"", TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmSetUseVirtualKeyboardAntiSpy", u"UseAntiSpy:TtsBooleanProperty", TtsDispatchMethod::tdmSend, false,
     13000, true},
    {u"TkwmObtainVirtualKeyboardInputType",
     u"Window:TtsDWORDProperty, VirtualKeyboardInputType:TtsDWORDProperty", TtsDispatchMethod::tdmSend, true,
     13000, true},
    {u"TkwmIsAccountExists", u"SenderWnd:TtsDWORDProperty, AccountExists:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGetAccountInfo",
     u"SenderWnd:TtsDWORDProperty, FromCaptionButtonPopupMenu:TtsBooleanProperty, "
     u"WebAccountsCount:TtsDWORDProperty, IdentitiesCount:TtsDWORDProperty, IsWebBrowser:TtsBooleanProperty, "
     u"IsAutofillPluginTrouble:TtsBooleanProperty, AddAccountAllowOptions:TtsDWORDProperty, "
     u"WindowRootUrl:TtsStringProperty, AccountID:TtsStringProperty, AccountName:TtsStringProperty, "
     u"Logins:TtsStringProperty, DefaultLoginIndex:TtsDWORDProperty, AccountAllowed:TtsBooleanProperty, "
     u"ItemImage:TkwpItemImageProperty",
     TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmGetAccountName", u"SenderWnd:TtsDWORDProperty, AccountName:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGetAccountLogins",
     u"SenderWnd:TtsDWORDProperty, AccountID:TtsStringProperty, Logins:TtsStringProperty, "
     u"DefaultLoginIndex:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGetDBObjectsXml",
     u"XmlType:TtsDWORDProperty, Xml:TtsStringProperty, ItemImages:TkwpItemImagesProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGetMenuPng", u"PngType:TtsDWORDProperty, PngImageIndex:TtsDWORDProperty, Png:TtsStreamProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmPromptMailPassword", u"Url:TtsStringProperty, Login:TtsStringProperty, Password:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmAddCaptionButton", u"Window:TtsDWORDProperty, LoadIEBho:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmDeleteCaptionButton", u"Window:TtsDWORDProperty", TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmDeleteCaptionButtonAsync", u"Window:TtsDWORDProperty, ReAddButton:TtsBooleanProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowCaptionButtonMenu", u"SenderWnd:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 13000,
     true},
    {u"TkwmShowContextBalloon", u"SenderWnd:TtsDWORDProperty, ActiveElementRect:TtsRectProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowPasswordHistoryBalloon", u"SenderWnd:TtsDWORDProperty, PasswordControlRect:TtsRectProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmGetWndExplorerInfo", u"Window:TtsDWORDProperty, ModuleFilename:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGetEditPassword", u"Window:TtsDWORDProperty, Password:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmIsWindowsXPEditPasswordWnd",
     u"Window:TtsDWORDProperty, DialogWindow:TtsDWORDProperty, Result:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmWebBrowserCustomAction",
     u"BrowserWnd:TtsDWORDProperty, Url:TtsStringProperty, LocationName:TtsStringProperty, "
     u"DOMXml:TtsStringProperty",
     TtsDispatchMethod::tdmSend, true, 13000, false},
    {u"TkwmWebBrowserDocumentComplete",
     u"BrowserWnd:TtsDWORDProperty, Url:TtsStringProperty, LocationName:TtsStringProperty, "
     u"DOMXml:TtsStringProperty, IsActiveTab:TtsBooleanProperty, PasswordControlExists:TtsBooleanProperty, "
     u"PasswordControlRect:TtsRectProperty, PasswordControlFormAction:TtsStringProperty, "
     u"PasswordControlFormMethod:TtsDWORDProperty, AutofillInfo:TkwpWebBrowserAutofillInfo",
     TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmWebBrowserBeforeSubmit",
     u"BrowserWnd:TtsDWORDProperty, Url:TtsStringProperty, LocationName:TtsStringProperty, "
     u"DOMXml:TtsStringProperty, Login:TtsStringProperty, Password:TtsStringProperty, "
     u"PasswordControlFormAction:TtsStringProperty, PasswordControlFormMethod:TtsDWORDProperty, "
     u"Action:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmGetBeforeSubmitManagerXml", u"Xml:TtsStringProperty", TtsDispatchMethod::tdmSend, false, 13000,
     true},
    {u"TkwmWebBrowserManualAutofill", u"Window:TtsDWORDProperty, AutofillInfo:TkwpWebBrowserAutofillInfo",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmWebBrowserAutofillCallback",
     u"Window:TtsDWORDProperty, LoginAutofilled:TtsBooleanProperty, PasswordAutofilled:TtsBooleanProperty, "
     u"IdentityAutofilling:TtsBooleanProperty, AccountID:TtsStringProperty, AccountName:TtsStringProperty, "
     u"Login:TtsStringProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmIsMultipageAuthorizationLogin",
     u"DocumentUrl:TtsStringProperty, FormUrl:TtsStringProperty, ElementID:TtsStringProperty, "
     u"ElementName:TtsStringProperty, Result:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmStoreMultipageAuthorizationInfo", u"Url:TtsStringProperty, Login:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmAutofillMultiloginAccount",
     u"AutofillAction:TtsDWORDProperty, AccountID:TtsStringProperty, AccountName:TtsStringProperty, "
     u"PasswordControlRect:TtsRectProperty, TabID:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmWebBrowserGetLocation",
     u"Window:TtsDWORDProperty, LocationName:TtsStringProperty, LocationUrl:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, false},
    {u"TkwmAllowShowPasswordGeneratorBalloon",
     u"Url:TtsStringProperty, DOMXml:TtsStringProperty, AllowShow:TtsBooleanProperty, "
     u"AllowUseHistory:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmShowPasswordGeneratorBalloon",
     u"BrowserWnd:TtsDWORDProperty, PasswordControlRect:TtsRectProperty, AllowUseHistory:TtsBooleanProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmShowPasswordGenerator",
     u"BrowserWnd:TtsDWORDProperty, PasswordControlRect:TtsRectProperty, "
     u"PasswordGeneratorAction:TtsDWORDProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmDisablePasswordGeneratorBalloon", u"BalloonMode:TtsDWORDProperty", TtsDispatchMethod::tdmPost,
     false, 13000, true},
    {u"TkwmAllowIEBhoUse", u"SenderWnd:TtsDWORDProperty, UseIEBhoResult:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmBeforeSubmitIEPromptWindow",
     u"SenderWnd:TtsDWORDProperty, PasswordAssistantShowed:TtsBooleanProperty", TtsDispatchMethod::tdmSend,
     true, 13000, true},
    {u"TkwmIEBhoExtractDOMXml",
     u"Window:TtsDWORDProperty, OnlyFocusedInputElement:TtsBooleanProperty, Xml:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmIEBhoGetLocation",
     u"Window:TtsDWORDProperty, LocationName:TtsStringProperty, LocationUrl:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmIEBhoIsActiveDocumentComplete", u"Window:TtsDWORDProperty, Result:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmIEBhoSetActiveElementSelectedText", u"Window:TtsDWORDProperty, Text:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGeckoSetActiveElementSelectedText", u"SelectedText:TtsStringProperty", TtsDispatchMethod::tdmSend,
     true, 13000, true},
    {u"TkwmGeckoGetActiveElementScreenRect", u"ElementRect:TtsRectProperty", TtsDispatchMethod::tdmSend,
     false, 13000, true},
    {u"TkwmGeckoGetDOMXml", u"Xml:TtsStringProperty", TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmGeckoExecuteUrl",
     u"Window:TtsDWORDProperty, Url:TtsStringProperty, InActiveTab:TtsBooleanProperty, "
     u"Result:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 13000, true},
    {u"TkwmGeckoIsActiveDocumentComplete", u"Result:TtsBooleanProperty", TtsDispatchMethod::tdmSend, false,
     13000, true},
    {u"TkwmJCMessage", u"Window:TtsDWORDProperty", TtsDispatchMethod::tdmSend, false, 8000, false},
    {u"TkwmJCIsJVMLoaded", u"Window:TtsDWORDProperty, Result:TtsBooleanProperty", TtsDispatchMethod::tdmSend,
     false, 8000, true},
    {u"TkwmJCGetControlsStream",
     u"Window:TtsDWORDProperty, Result:TtsBooleanProperty, ControlsStream:TtsStreamProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmJCDeleteControls", u"Window:TtsDWORDProperty", TtsDispatchMethod::tdmPost, false, 8000, true},
    {u"TkwmJCControlAction",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 8000, false},
    {u"TkwmJCControlBooleanAction",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty, Action:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 8000, false},
    {u"TkwmJCSetText",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty, Text:TtsStringProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmJCSetEnabled",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty, Action:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmJCSetChecked",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty, Action:TtsBooleanProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmJCSetFocus",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmJCClick",
     u"Window:TtsDWORDProperty, ParentControlsMask:TtsStringProperty, ControlClassName:TtsStringProperty, "
     u"ControlLeft:TtsDWORDProperty, ControlTop:TtsDWORDProperty",
     TtsDispatchMethod::tdmSend, false, 8000, true},
    {u"TkwmClipboardEncryptionSettings", u"SenderWnd:TtsDWORDProperty, AlwaysAllow:TtsBooleanProperty",
     TtsDispatchMethod::tdmPost, false, 13000, true},
    {u"TkwmProtectedText",
     u"SenderWnd:TtsDWORDProperty, AlwaysAllow:TtsBooleanProperty, Text:TtsStringProperty",
     TtsDispatchMethod::tdmSend, true, 13000, true},
    {u"TkwmPastProtectedTextNotify", u"", TtsDispatchMethod::tdmPost, false, 13000, true},
};

std::u16string MembersOf(const TtsProperties& AGroup) {
  std::u16string members;
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    const TtsProperty* member = AGroup.GetPropertyByIndex(i);
    if (i > 0) members += u", ";
    members += member->Name() + u":" + std::u16string(member->GetClassName());
  }
  return members;
}

// The block of every member, modified or not.
void SaveAll(TtsProperties& AGroup, TMemoryStream& AStream) {
  AStream.Clear();
  AGroup.SaveToStream(&AStream, false);
  AStream.SetPosition(0);
}

class CatalogTable : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCatalogClasses(); }
};

TEST_F(CatalogTable, EveryGroupIsRebuiltFromItsClassNameWithItsMembers) {
  for (const auto& expected : ExpectedGroups) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(expected.ClassName)));
    const TtsPropertyClass* entry = PropertyClasses()->GetClassByName(expected.ClassName);
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<TtsProperty> group = entry->Create(u"Nested");
    EXPECT_EQ(group->GetClassName(), expected.ClassName);
    EXPECT_EQ(group->Name(), u"Nested");
    auto* properties = dynamic_cast<TtsProperties*>(group.get());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(MembersOf(*properties), expected.Members);
  }
}

TEST_F(CatalogTable, EveryMessageIsRebuiltFromItsClassNameWithItsMembersAndSettings) {
  for (const auto& expected : ExpectedMessages) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(expected.ClassName)));
    const auto* entry = MessageClasses()->GetClassByName(expected.ClassName);
    if (!expected.Registered) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<TtsCustomMessage> message = entry->Create();
    EXPECT_EQ(message->GetClassName(), expected.ClassName);
    EXPECT_EQ(MembersOf(message->Properties()), expected.Members);
    EXPECT_EQ(message->DispatchMethod(), expected.DispatchMethod);
    EXPECT_EQ(message->SendNonBlocking(), expected.SendNonBlocking);
    EXPECT_EQ(message->SendTimeout(), expected.SendTimeout);
    EXPECT_FALSE(message->Properties().Modified());

    // What travels rebuilds the same message in a class of its own.
    TMemoryStream block;
    SaveAll(message->Properties(), block);
    std::unique_ptr<TtsCustomMessage> again =
        MessageClasses()->GetClassByName(message->GetClassName())->Create();
    again->LoadFromStream(&block);
    EXPECT_EQ(MembersOf(again->Properties()), expected.Members);
    EXPECT_EQ(MessageClassOf(*again), MessageClassOf(*message));
  }
}

TEST_F(CatalogTable, TheClassesAreRegisteredInTheCatalogsOrderGroupsFirst) {
  std::vector<std::u16string_view> expected, registered;
  for (const auto& group : ExpectedGroups) expected.push_back(group.ClassName);
  for (const auto& message : ExpectedMessages) {
    if (message.Registered) expected.push_back(message.ClassName);
  }
  const auto isCatalogClass = [](std::u16string_view AName) {
    return CatalogIndexOf(AName) != CatalogNotFound;
  };
  for (const auto& entry : PropertyClasses()->Entries()) {
    if (isCatalogClass(entry.ClassName)) registered.push_back(entry.ClassName);
  }
  for (const auto& entry : MessageClasses()->Entries()) {
    if (isCatalogClass(entry.ClassName)) registered.push_back(entry.ClassName);
  }
  EXPECT_EQ(registered, expected);

  // Again changes nothing.
  const size_t properties = PropertyClasses()->Entries().size();
  const size_t messages = MessageClasses()->Entries().size();
  RegisterCatalogClasses();
  EXPECT_EQ(PropertyClasses()->Entries().size(), properties);
  EXPECT_EQ(MessageClasses()->Entries().size(), messages);
}

TEST_F(CatalogTable, EveryClassIsAClassOfItsOwn) {
  std::vector<TtsCustomMessageClass> seen;
  for (const auto& entry : MessageClasses()->Entries()) {
    if (CatalogIndexOf(entry.ClassName) == CatalogNotFound) continue;
    const TtsCustomMessageClass messageClass = MessageClassOf(*entry.Create());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), messageClass), 0)
        << testing::PrintToString(std::u16string(entry.ClassName));
    seen.push_back(messageClass);
  }
  EXPECT_EQ(seen.size(), 75u);
}

// A password in clear, of its own or in a nested group, keeps a message from any window
// but the main process's and has its sections wiped.
TEST_F(CatalogTable, TheClassesThatCarryAPasswordSaySo) {
  std::vector<std::u16string_view> carrying;
  for (const auto& entry : MessageClasses()->Entries()) {
    if (CatalogIndexOf(entry.ClassName) != CatalogNotFound && entry.Create()->CarriesSecrets())
      carrying.push_back(entry.ClassName);
  }
  EXPECT_EQ(carrying, (std::vector<std::u16string_view>{u"TkwmPromptMailPassword", u"TkwmGetEditPassword",
                                                        u"TkwmWebBrowserDocumentComplete",
                                                        u"TkwmWebBrowserBeforeSubmit",
                                                        u"TkwmWebBrowserManualAutofill"}));
}

}  // namespace
}  // namespace kw::transport
