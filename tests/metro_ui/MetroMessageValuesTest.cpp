#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "metro_ui/MessageWire.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/WireBytes.h"
#include "security/CpxProvider.h"
#include "support/CapturingTraceListener.h"
#include "util/TextFormat.h"

namespace kw::metro_ui {
namespace {

using test::Block;
using test::Bytes;
using test::Entry;
using test::Le32;
using test::Str;
using transport::TtsCustomMessage;

// A string accessor of a class and the property it reads and writes.
struct StringAccessor {
  const char* name;
  std::function<std::unique_ptr<TtsCustomMessage>()> make;
  std::function<void(TtsCustomMessage&, std::u16string_view)> set;
  std::function<std::u16string(TtsCustomMessage&)> get;
  std::u16string_view wireName;
  bool enciphered;
};

template <class TMessage, class TSetter, class TGetter>
StringAccessor Accessor(const char* AName, TSetter ASet, TGetter AGet, std::u16string_view AWireName,
                        bool AEnciphered = false) {
  return {AName,
          [] { return std::make_unique<TMessage>(); },
          [ASet](TtsCustomMessage& AMessage, std::u16string_view AValue) {
            (static_cast<TMessage&>(AMessage).*ASet)(AValue);
          },
          [AGet](TtsCustomMessage& AMessage) {
            return std::u16string((static_cast<TMessage&>(AMessage).*AGet)());
          },
          AWireName,
          AEnciphered};
}

// Every string property of every class that travels.
std::vector<StringAccessor> StringAccessors() {
  using U = TkwmMetroUnlockMessage;
  using L = TkwmMetroFormLostFocusNotifyEvent;
  using T = TkwmTryToFillAccountInfo;
  using C = TkwmChooseLogin;
  using I = TkwmMetroInvokedEvent;
  using A = TkwmAddMetroAccount;
  using F = TkwmFill;
  return {
      Accessor<U>("Unlock.Password", &U::SetPassword, &U::Password, u"Password", true),
      Accessor<U>("Unlock.ErrorString", &U::SetErrorString, &U::ErrorString, u"UnlockErrorString"),
      Accessor<L>("LostFocus.OldAuthFormID", &L::SetOldAuthFormID, &L::OldAuthFormID, u"OldAuthFormID"),
      Accessor<L>("LostFocus.NewAuthFormID", &L::SetNewAuthFormID, &L::NewAuthFormID, u"NewAuthFormID"),
      Accessor<T>("TryToFill.ID", &T::SetID, &T::ID, u"ID"),
      Accessor<T>("TryToFill.Link", &T::SetLink, &T::Link, u"Link"),
      Accessor<T>("TryToFill.Name", &T::SetName, &T::Name, u"Name"),
      Accessor<C>("ChooseLogin.ID", &C::SetID, &C::ID, u"ID"),
      Accessor<C>("ChooseLogin.Link", &C::SetLink, &C::Link, u"Link"),
      Accessor<C>("ChooseLogin.Name", &C::SetName, &C::Name, u"Name"),
      Accessor<C>("ChooseLogin.LoginID", &C::SetLoginID, &C::LoginID, u"LoginID"),
      Accessor<I>("Invoked.ID", &I::SetID, &I::ID, u"ID"),
      Accessor<I>("Invoked.Link", &I::SetLink, &I::Link, u"Link"),
      Accessor<I>("Invoked.Name", &I::SetName, &I::Name, u"Name"),
      Accessor<I>("Invoked.Login", &I::SetLogin, &I::Login, u"Login"),
      Accessor<I>("Invoked.Password", &I::SetPassword, &I::Password, u"Password"),
      Accessor<A>("AddAccount.ID", &A::SetID, &A::ID, u"ID"),
      Accessor<A>("AddAccount.Link", &A::SetLink, &A::Link, u"Link"),
      Accessor<A>("AddAccount.Name", &A::SetName, &A::Name, u"Name"),
      Accessor<A>("AddAccount.Login", &A::SetLogin, &A::Login, u"Login"),
      Accessor<A>("AddAccount.Password", &A::SetPassword, &A::Password, u"Password"),
      Accessor<A>("AddAccount.AddMetroAccountErrorString", &A::SetAddMetroAccountErrorString,
                  &A::AddMetroAccountErrorString, u"AddMetroAccounterrorString"),
      Accessor<F>("Fill.ID", &F::SetID, &F::ID, u"ID"),
      Accessor<F>("Fill.Link", &F::SetLink, &F::Link, u"Link"),
      Accessor<F>("Fill.Name", &F::SetName, &F::Name, u"Name"),
      Accessor<F>("Fill.Login", &F::SetLogin, &F::Login, u"Login"),
      Accessor<F>("Fill.Password", &F::SetPassword, &F::Password, u"Password"),
  };
}

const transport::TtsStringProperty& RawString(TtsCustomMessage& AMessage, std::u16string_view AName) {
  auto* property = dynamic_cast<transport::TtsStringProperty*>(AMessage.Properties().GetProperty(AName));
  if (!property) throw std::logic_error("no such string property");
  return *property;
}

class MetroMessageValues : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterMetroMessages();
    security::RegisterCpxSecurityProvider();
  }
};

TEST_F(MetroMessageValues, EveryStringPropertyCarriesAnyCodeUnitsAcross) {
  const std::u16string texts[] = {
      u"\U0001F600 Mail \U00010437",                   // outside the Basic Multilingual Plane
      u"\xD800 lone \xDC00 units \xDBFF",              // unpaired surrogates of both halves
      u"\xDE00\xD83D",                                 // a pair in the wrong order is two lone units
      std::u16string(300, u'\xD801') + u"\U0001F511",  // long enough for the other path of the wire text
  };
  for (const auto& accessor : StringAccessors()) {
    SCOPED_TRACE(accessor.name);
    for (const auto& text : texts) {
      SCOPED_TRACE(testing::PrintToString(text.substr(0, 8)));
      const auto message = accessor.make();
      accessor.set(*message, text);
      EXPECT_EQ(accessor.get(*message), text);
      const std::u16string& raw = RawString(*message, accessor.wireName).Value();
      if (accessor.enciphered) {
        EXPECT_NE(raw, text);
        EXPECT_EQ(raw.size(), text.size());
      } else {
        EXPECT_EQ(raw, text);
      }
      const auto received = test::Received(*message);
      ASSERT_NE(received, nullptr);
      EXPECT_EQ(accessor.get(*received), text);
      EXPECT_EQ(RawString(*received, accessor.wireName).Value(), raw);
    }
  }
}

TEST_F(MetroMessageValues, UnpairedSurrogatesTravelAsTheirThreeByteForms) {
  TkwmFill fill;
  fill.SetLogin(u"\xD800x\xDFFF");
  EXPECT_EQ(test::Sent(fill), Block({Entry("TtsStringProperty", "Login", Str("\xED\xA0\x80x\xED\xBF\xBF"))}));
}

TEST_F(MetroMessageValues, RectanglesAndFlagsCrossByteForByte) {
  const TRect rect{-10, 20, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const Bytes rectBytes = Entry("TtsRectProperty", "Rect",
                                test::Cat({Le32(-10), Le32(20), {0, 0, 0, 0x80}, {0xFF, 0xFF, 0xFF, 0x7F}}));
  {
    TkwmTryToFillAccountInfo message;
    message.SetControlRect(rect);
    message.SetShowChooseLoginDialogOnly(true);
    EXPECT_EQ(test::Sent(message),
              Block({rectBytes, Entry("TtsBooleanProperty", "ShowChooseLoginDialogOnly", {1})}));
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->ControlRect(), rect);
    EXPECT_TRUE(received->ShowChooseLoginDialogOnly());
  }
  {
    TkwmChooseLogin message;
    message.SetControlRect(rect);
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->ControlRect(), rect);
  }
  {
    TkwmFill message;
    message.SetAutoSubmit(true);
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_TRUE(received->AutoSubmit());
  }
  {
    // Set by the constructor, ShowDialog travels whatever it holds.
    TkwmMetroUnlockRequestMessage message;
    message.SetShowDialog(false);
    EXPECT_EQ(test::Sent(message), Block({Entry("TtsBooleanProperty", "ShowDialog", {0})}));
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_FALSE(received->ShowDialog());
    received->SetShowDialog(true);
    EXPECT_EQ(test::Sent(*received), Block({Entry("TtsBooleanProperty", "ShowDialog", {1})}));
  }
}

TEST_F(MetroMessageValues, EnumerationsTravelAsTheirOrdinals) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TtsCustomMessage>()> write;
    const char* wireName;
    uint32_t ordinal;
  };
  auto mode = [](TAddMetroAccountMode AValue) {
    return [AValue]() -> std::unique_ptr<TtsCustomMessage> {
      auto m = std::make_unique<TkwmAddMetroAccount>();
      m->SetAddMetroAccountMode(AValue);
      return m;
    };
  };
  auto result = [](TAddMetroAccountResult AValue) {
    return [AValue]() -> std::unique_ptr<TtsCustomMessage> {
      auto m = std::make_unique<TkwmAddMetroAccount>();
      m->SetAddMetroAccountResult(AValue);
      return m;
    };
  };
  auto apply = [](TMetroApplyPasswordResult AValue) {
    return [AValue]() -> std::unique_ptr<TtsCustomMessage> {
      auto m = std::make_unique<TkwmMetroUnlockMessage>();
      m->SetApplyPasswordResult(AValue);
      return m;
    };
  };
  const Case cases[] = {
      {"amAddLogin", mode(amAddLogin), "AddMetroAccountMode", 1},
      {"amChangePassword", mode(amChangePassword), "AddMetroAccountMode", 2},
      {"arFail", result(arFail), "AddMetroAccountResult", 1},
      {"arAccessDenied", result(arAccessDenied), "AddMetroAccountResult", 2},
      {"aprError", apply(aprError), "ApplyPasswordResult", 1},
      {"aprFatalError", apply(aprFatalError), "ApplyPasswordResult", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::Sent(*c.write()), Block({Entry("TtsDWORDProperty", c.wireName, Le32(c.ordinal))}));
  }
}

TEST_F(MetroMessageValues, AReaderTakesTheLowByteAndReadsAnUnknownOneAsFailureOrNothing) {
  struct Case {
    uint32_t stored;
    std::optional<TAddMetroAccountMode> mode;
    TAddMetroAccountResult result;
    TMetroApplyPasswordResult apply;
  };
  const Case cases[] = {
      {0, amAddAccount, arOk, aprOk},
      {1, amAddLogin, arFail, aprError},
      {2, amChangePassword, arAccessDenied, aprFatalError},
      {0x100, amAddAccount, arOk, aprOk},
      {0xFFFFFF01, amAddLogin, arFail, aprError},
      {0x12345602, amChangePassword, arAccessDenied, aprFatalError},
      {3, std::nullopt, arFail, aprError},
      {0xFF, std::nullopt, arFail, aprError},
      {0xFFFFFFFF, std::nullopt, arFail, aprError},
      {0x203, std::nullopt, arFail, aprError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const bool known = c.mode.has_value();
    kw::test::TCapturingTraceListener capture(u"Ordinals");
    TkwmAddMetroAccount account;
    test::Load(
        account,
        Block({Entry("TtsDWORDProperty", "AddMetroAccountMode", Le32(static_cast<int32_t>(c.stored))),
               Entry("TtsDWORDProperty", "AddMetroAccountResult", Le32(static_cast<int32_t>(c.stored)))}));
    TkwmMetroUnlockMessage unlock;
    test::Load(
        unlock,
        Block({Entry("TtsDWORDProperty", "ApplyPasswordResult", Le32(static_cast<int32_t>(c.stored)))}));
    EXPECT_EQ(account.AddMetroAccountMode(), c.mode);
    EXPECT_EQ(account.AddMetroAccountResult(), c.result);
    EXPECT_EQ(unlock.ApplyPasswordResult(), c.apply);

    // Each unknown value leaves one line of the Metro agent's, naming where it came from.
    const auto traces = capture.Traces();
    ASSERT_EQ(traces.size(), known ? 0u : 3u);
    const std::pair<std::u16string, std::u16string> sources[] = {
        {u"TkwmAddMetroAccount", u"AddMetroAccountMode"},
        {u"TkwmAddMetroAccount", u"AddMetroAccountResult"},
        {u"TkwmMetroUnlockMessage", u"ApplyPasswordResult"}};
    for (size_t i = 0; i < traces.size(); ++i) {
      EXPECT_EQ(traces[i].EventID, 911);
      EXPECT_EQ(traces[i].EventType, 1);
      EXPECT_EQ(traces[i].SourceName, u"KEYWARD_LOG");
      EXPECT_EQ(traces[i].Args, (std::vector<std::u16string>{u"0=TkwStringProperty:" + sources[i].first,
                                                             u"1=TkwStringProperty:" + sources[i].second,
                                                             u"2=TkwInt64Property:" + IntToStr(c.stored)}));
    }
  }
}

TEST_F(MetroMessageValues, AnAddAccountRequestGetsOnlyTheReceiversChangesBack) {
  TkwmAddMetroAccount request;
  request.SetID(u"form-1");
  request.SetLink(u"app://mail");
  request.SetName(u"Mail \U0001F4E7");
  request.SetLogin(u"alice");
  request.SetPassword(u"typed pw");
  // Built without a mode, the request carries none, and the receiver reads its default.
  EXPECT_EQ(test::Sent(request), Block({Entry("TtsStringProperty", "ID", Str("form-1")),
                                        Entry("TtsStringProperty", "Link", Str("app://mail")),
                                        Entry("TtsStringProperty", "Name", Str("Mail \xF0\x9F\x93\xA7")),
                                        Entry("TtsStringProperty", "Login", Str("alice")),
                                        Entry("TtsStringProperty", "Password", Str("typed pw"))}));
  const auto received = test::ReceivedAs(request);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->AddMetroAccountMode(), amAddAccount);
  EXPECT_EQ(received->Password(), u"typed pw");

  received->SetAddMetroAccountResult(arAccessDenied);
  received->SetAddMetroAccountErrorString(u"No access \xD800");
  EXPECT_EQ(test::Sent(*received),
            Block({Entry("TtsDWORDProperty", "AddMetroAccountResult", Le32(2)),
                   Entry("TtsStringProperty", "AddMetroAccounterrorString", Str("No access \xED\xA0\x80"))}));
  test::Reply(*received, request);
  EXPECT_EQ(request.AddMetroAccountResult(), arAccessDenied);
  EXPECT_EQ(request.AddMetroAccountErrorString(), u"No access \xD800");
  EXPECT_EQ(request.Login(), u"alice");
}

TEST_F(MetroMessageValues, AFillCarriesNoName) {
  // As the notification layer builds it.
  TkwmFill fill;
  fill.SetID(u"form-1");
  fill.SetLink(u"app://mail");
  fill.SetLogin(u"alice");
  fill.SetPassword(u"pw");
  fill.SetAutoSubmit(true);
  EXPECT_EQ(test::Sent(fill), Block({Entry("TtsStringProperty", "ID", Str("form-1")),
                                     Entry("TtsStringProperty", "Link", Str("app://mail")),
                                     Entry("TtsStringProperty", "Login", Str("alice")),
                                     Entry("TtsStringProperty", "Password", Str("pw")),
                                     Entry("TtsBooleanProperty", "AutoSubmit", {1})}));
  const auto received = test::ReceivedAs(fill);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->Name(), u"");
  EXPECT_EQ(received->Login(), u"alice");
}

}  // namespace
}  // namespace kw::metro_ui
