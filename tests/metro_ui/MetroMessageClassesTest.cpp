#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metro_ui/MessageWire.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/WireBytes.h"
#include "transport/CatalogMessage.h"

namespace kw::metro_ui {
namespace {

using test::Bytes;
using test::Entry;
using test::Le32;
using test::Str;
using transport::TtsCustomMessage;
using transport::TtsDispatchMethod;

// The classes that are never sent as such, made concrete for the tests.
class TCustomMessageProbe final : public TkwmCustomMessage {
 public:
  std::u16string_view GetClassName() const override { return u"TCustomMessageProbe"; }
};
class TNotifyEventProbe final : public TkwmMetroNotifyEvent {
 public:
  std::u16string_view GetClassName() const override { return u"TNotifyEventProbe"; }
};
class TNotifyEventWithRectProbe final : public TkwmMetroNotifyEventWithRect {
 public:
  std::u16string_view GetClassName() const override { return u"TNotifyEventWithRectProbe"; }
};
// The catalog's base of the same name, for contrast.
class TCatalogMessageProbe final : public transport::TkwmCustomMessage {
 public:
  std::u16string_view GetClassName() const override { return u"TCatalogMessageProbe"; }
};

using TMake = std::function<std::unique_ptr<TtsCustomMessage>()>;

template <class TMessage>
TMake Make() {
  return [] { return std::make_unique<TMessage>(); };
}

// One property as a block of all properties writes it on a new message: kind, wire name and
// the default value.
struct Property {
  const char* kind;
  const char* name;
  Bytes value;
};

Property String(const char* AName) { return {"TtsStringProperty", AName, Str("")}; }
Property DWORD(const char* AName) { return {"TtsDWORDProperty", AName, Le32(0)}; }
Property Boolean(const char* AName, uint8_t AValue = 0) { return {"TtsBooleanProperty", AName, {AValue}}; }
Property Rect(const char* AName) { return {"TtsRectProperty", AName, Bytes(16, 0)}; }
Property Stream(const char* AName) { return {"TtsStreamProperty", AName, Le32(0)}; }

Bytes BlockOf(const std::vector<Property>& AProperties) {
  Bytes block = Le32(static_cast<int32_t>(AProperties.size()));
  for (const auto& p : AProperties) {
    for (uint8_t b : Entry(p.kind, p.name, p.value)) block.push_back(b);
  }
  return block;
}

struct ClassCase {
  const char* name;
  TMake make;
  std::vector<Property> properties;
};

std::vector<ClassCase> ClassCases() {
  const std::vector<Property> notify = {String("ID"), String("Link"), String("Name")};
  std::vector<Property> withRect = notify;
  withRect.push_back(Rect("Rect"));
  std::vector<Property> invoked = notify;
  invoked.insert(invoked.end(), {String("Login"), String("Password")});
  auto plus = [](std::vector<Property> ABase, std::vector<Property> AMore) {
    ABase.insert(ABase.end(), AMore.begin(), AMore.end());
    return ABase;
  };
  return {
      {"TkwmCustomMessage", Make<TCustomMessageProbe>(), {}},
      {"TkwmMetroUnlockRequestMessage", Make<TkwmMetroUnlockRequestMessage>(), {Boolean("ShowDialog", 1)}},
      {"TkwmMetroUnlockMessage",
       Make<TkwmMetroUnlockMessage>(),
       {String("Password"), DWORD("ApplyPasswordResult"), String("UnlockErrorString")}},
      {"TkwmMetroFormLostFocusNotifyEvent",
       Make<TkwmMetroFormLostFocusNotifyEvent>(),
       {String("OldAuthFormID"), String("NewAuthFormID")}},
      {"TkwmMetroNotifyEvent", Make<TNotifyEventProbe>(), notify},
      {"TkwmMetroNotifyEventWithRect", Make<TNotifyEventWithRectProbe>(), withRect},
      {"TkwmTryToFillAccountInfo", Make<TkwmTryToFillAccountInfo>(),
       plus(withRect, {Boolean("ShowChooseLoginDialogOnly")})},
      {"TkwmChooseLogin", Make<TkwmChooseLogin>(), plus(withRect, {Stream("Account"), String("LoginID")})},
      {"TkwmMetroInvokedEvent", Make<TkwmMetroInvokedEvent>(), invoked},
      {"TkwmAddMetroAccount", Make<TkwmAddMetroAccount>(),
       plus(invoked, {DWORD("AddMetroAccountMode"), DWORD("AddMetroAccountResult"),
                      String("AddMetroAccounterrorString")})},
      {"TkwmFill", Make<TkwmFill>(), plus(invoked, {Boolean("AutoSubmit")})},
  };
}

TEST(MetroMessageClasses, EachClassHasItsPropertiesInOrderWithTheirKindsAndDefaults) {
  for (const auto& c : ClassCases()) {
    SCOPED_TRACE(c.name);
    const auto message = c.make();
    EXPECT_EQ(test::AllProperties(*message), BlockOf(c.properties));
  }
}

TEST(MetroMessageClasses, ANewMessageSendsOnlyWhatItsConstructorSet) {
  for (const auto& c : ClassCases()) {
    SCOPED_TRACE(c.name);
    const auto message = c.make();
    std::vector<Property> set;
    if (std::u16string_view(message->GetClassName()) == TkwmMetroUnlockRequestMessage::ClassName) {
      set.push_back(Boolean("ShowDialog", 1));
    }
    EXPECT_EQ(test::Sent(*message), BlockOf(set));
  }
  EXPECT_TRUE(TkwmMetroUnlockRequestMessage().ShowDialog());
}

// One-way unless a request; requests wait 13 s without blocking. The classes with
// credentials in clear, an account's logins or the master password carry secrets: the
// transport wipes their bytes, and the dispatcher to the main process sends them to no
// window but the main process's.
TEST(MetroMessageClasses, TransportSettingsOfEveryClass) {
  struct Case {
    const char* name;
    TMake make;
    TtsDispatchMethod method;
    bool nonBlocking;
    uint32_t timeout;
    bool secrets;
  };
  const auto post = TtsDispatchMethod::tdmPost, send = TtsDispatchMethod::tdmSend;
  const Case cases[] = {
      {"TkwmCustomMessage", Make<TCustomMessageProbe>(), post, true, 13000, false},
      {"TkwmMetroUnlockRequestMessage", Make<TkwmMetroUnlockRequestMessage>(), post, true, 13000, false},
      {"TkwmMetroUnlockMessage", Make<TkwmMetroUnlockMessage>(), send, true, 13000, true},
      {"TkwmMetroFormLostFocusNotifyEvent", Make<TkwmMetroFormLostFocusNotifyEvent>(), post, true, 13000,
       false},
      {"TkwmMetroNotifyEvent", Make<TNotifyEventProbe>(), post, true, 13000, false},
      {"TkwmMetroNotifyEventWithRect", Make<TNotifyEventWithRectProbe>(), post, true, 13000, false},
      {"TkwmTryToFillAccountInfo", Make<TkwmTryToFillAccountInfo>(), post, true, 13000, false},
      {"TkwmChooseLogin", Make<TkwmChooseLogin>(), post, true, 13000, true},
      {"TkwmMetroInvokedEvent", Make<TkwmMetroInvokedEvent>(), post, true, 13000, true},
      {"TkwmAddMetroAccount", Make<TkwmAddMetroAccount>(), send, true, 13000, true},
      {"TkwmFill", Make<TkwmFill>(), post, true, 13000, true},
      {"the catalog's TkwmCustomMessage, a class of its own", Make<TCatalogMessageProbe>(), send, false,
       13000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto message = c.make();
    EXPECT_EQ(message->DispatchMethod(), c.method);
    EXPECT_EQ(message->SendNonBlocking(), c.nonBlocking);
    EXPECT_EQ(message->SendTimeout(), c.timeout);
    EXPECT_EQ(message->CarriesSecrets(), c.secrets);
  }
}

TEST(MetroMessageClasses, RegistersTheEightClassesThatTravelInOrderOnce) {
  const std::vector<std::u16string> expected = {u"TkwmTryToFillAccountInfo",
                                                u"TkwmMetroInvokedEvent",
                                                u"TkwmChooseLogin",
                                                u"TkwmMetroFormLostFocusNotifyEvent",
                                                u"TkwmFill",
                                                u"TkwmAddMetroAccount",
                                                u"TkwmMetroUnlockRequestMessage",
                                                u"TkwmMetroUnlockMessage"};
  RegisterMetroMessages();
  RegisterMetroMessages();
  const auto* classes = transport::MessageClasses();
  ASSERT_NE(classes, nullptr);
  std::vector<std::u16string> names;
  for (const auto& entry : classes->Entries()) {
    names.emplace_back(entry.ClassName);
    SCOPED_TRACE(testing::PrintToString(names.back()));
    // Each entry makes an object of the class it names.
    EXPECT_EQ(entry.Create()->GetClassName(), entry.ClassName);
  }
  EXPECT_EQ(names, expected);
  const auto* fill = classes->GetClassByName(u"tkwmFILL");
  ASSERT_NE(fill, nullptr);
  EXPECT_NE(dynamic_cast<TkwmFill*>(fill->Create().get()), nullptr);
  for (const char16_t* unregistered :
       {u"TkwmCustomMessage", u"TkwmMetroNotifyEvent", u"TkwmMetroNotifyEventWithRect"}) {
    EXPECT_EQ(classes->GetClassByName(unregistered), nullptr);
  }
}

}  // namespace
}  // namespace kw::metro_ui
