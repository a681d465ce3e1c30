#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MessageWire.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/WireBytes.h"
#include "util/Exceptions.h"

namespace kw::metro_ui {
namespace {

using test::Block;
using test::Bytes;
using test::Cat;
using test::Entry;
using test::Le32;
using test::MakeAccount;
using test::TAccountValues;
using test::ValuesOf;

const TAccountValues ThreeLogins{
    u"acc-1",
    u"app://mail",
    u"Mail \U0001F4E7",
    u"L2",
    true,
    {{u"L1", u"alice", u"pw \xD800 1"}, {u"L2", u"bob", u"pw 2"}, {u"L3", u"carol", u""}}};

class ChooseLoginAccount : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterMetroMessages(); }

  static Bytes Record(const TMetroAccount& AAccount) {
    TMemoryStream stream;
    AAccount.SaveToStream(stream);
    return kw::test::Bytes(stream);
  }
};

TEST_F(ChooseLoginAccount, TravelsAsTheAccountRecordInAStreamProperty) {
  const auto account = MakeAccount(ThreeLogins);
  TkwmChooseLogin message;
  message.SetAccount(account.get());
  const Bytes record = Record(*account);
  EXPECT_EQ(test::Sent(message), Block({Entry("TtsStreamProperty", "Account",
                                              Cat({Le32(static_cast<int32_t>(record.size())), record}))}));

  const auto received = test::ReceivedAs(message);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(ValuesOf(received->Account()), ThreeLogins);
  // Decoded once and kept by the message.
  EXPECT_EQ(&received->Account(), &received->Account());
}

TEST_F(ChooseLoginAccount, WritingReplacesTheRecordAndDropsTheDecodedAccount) {
  TkwmChooseLogin message;
  message.SetAccount(MakeAccount(ThreeLogins).get());
  EXPECT_EQ(ValuesOf(message.Account()), ThreeLogins);

  const TAccountValues other{u"acc-2", u"app://other", u"Other", u"", false, {{u"X", u"x", u"y"}}};
  message.SetAccount(MakeAccount(other).get());
  EXPECT_EQ(ValuesOf(message.Account()), other);

  // The decoded account itself may be written back.
  message.SetAccount(&message.Account());
  EXPECT_EQ(ValuesOf(message.Account()), other);

  message.SetAccount(nullptr);
  EXPECT_THROW(message.Account(), EReadError);
}

TEST_F(ChooseLoginAccount, NoRecordReadsAsTheReadErrorOnAFreshlyReceivedMessage) {
  struct Case {
    const char* name;
    bool writeFirst;  // an account was written before null
  };
  for (const Case& c : {Case{"null on a new message", false}, Case{"null over an account", true}}) {
    SCOPED_TRACE(c.name);
    TkwmChooseLogin message;
    if (c.writeFirst) message.SetAccount(MakeAccount(ThreeLogins).get());
    message.SetAccount(nullptr);
    // Emptying a record that was there is a change, and the empty record travels.
    EXPECT_EQ(test::Sent(message),
              c.writeFirst ? Block({Entry("TtsStreamProperty", "Account", Le32(0))}) : Block({}));
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_THROW(received->Account(), EReadError);
  }
}

TEST_F(ChooseLoginAccount, ARecordThatDoesNotDecodeFailsOnEveryReadAndKeepsNothing) {
  const Bytes record = Record(*MakeAccount(ThreeLogins));
  // Cut inside the second login: a partial account would have one login.
  const Bytes cut(record.begin(), record.end() - 20);
  TkwmChooseLogin message;
  test::Load(
      message,
      Block({Entry("TtsStreamProperty", "Account", Cat({Le32(static_cast<int32_t>(cut.size())), cut}))}));
  EXPECT_THROW(message.Account(), EReadError);
  EXPECT_THROW(message.Account(), EReadError);

  // A record written afterwards is read.
  message.SetAccount(MakeAccount(ThreeLogins).get());
  EXPECT_EQ(ValuesOf(message.Account()), ThreeLogins);
}

TEST_F(ChooseLoginAccount, TheRecordMayBeFollowedByOtherBytes) {
  const Bytes record = Cat({Record(*MakeAccount(ThreeLogins)), {1, 2, 3}});
  TkwmChooseLogin message;
  test::Load(message, Block({Entry("TtsStreamProperty", "Account",
                                   Cat({Le32(static_cast<int32_t>(record.size())), record}))}));
  EXPECT_EQ(ValuesOf(message.Account()), ThreeLogins);
}

TEST_F(ChooseLoginAccount, TheOtherPropertiesTravelBeside) {
  TkwmChooseLogin message;
  message.SetID(u"form-1");
  message.SetControlRect({1, 2, 3, 4});
  message.SetAccount(MakeAccount(ThreeLogins).get());
  message.SetLoginID(u"L3");
  const auto received = test::ReceivedAs(message);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->ID(), u"form-1");
  EXPECT_EQ(received->ControlRect(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(received->LoginID(), u"L3");
  const TMetroLogin* login = nullptr;
  ASSERT_TRUE(received->Account().FindLogin(received->LoginID(), login));
  EXPECT_EQ(login->Login(), u"carol");
}

}  // namespace
}  // namespace kw::metro_ui
