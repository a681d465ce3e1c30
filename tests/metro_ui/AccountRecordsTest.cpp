#include "metro_ui/AccountRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/WireBytes.h"
#include "support/TestStreams.h"
#include "util/Exceptions.h"

namespace kw::metro_ui {
namespace {

using test::Bytes;
using test::Cat;
using test::Le32;
using test::LoginRecord;
using test::MakeAccount;
using test::TAccountValues;
using test::ValuesOf;
using test::Wide;

Bytes Saved(const TMetroAccount& AAccount) {
  TMemoryStream stream;
  AAccount.SaveToStream(stream);
  return kw::test::Bytes(stream);
}

// An account holding a login of its own, so that loading shows it drops what it had.
std::unique_ptr<TMetroAccount> UsedAccount() {
  return MakeAccount(
      {u"old", u"old link", u"old name", u"old-login", true, {{u"old-login", u"old", u"old pw"}}});
}

// The account's header fields followed by a login count, as a reader meets them.
Bytes Header(std::u16string_view AID, uint8_t AAutoSubmit, int32_t ACount) {
  return Cat({Wide(AID), Wide(u""), Wide(u""), Wide(u""), {AAutoSubmit}, Le32(ACount)});
}

struct RecordCase {
  const char* name;
  TAccountValues values;
  Bytes record;
};

const std::vector<RecordCase>& RecordCases() {
  static const std::vector<RecordCase> cases = {
      {"empty account: four zero counts, a zero byte and a zero login count",
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"worked example",
       {u"A", u"", u"B", u"", true, {}},
       {0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"a login is written ID, Login, Password",
       {u"", u"", u"", u"", false, {{u"i", u"l", u"p"}}},
       {0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 1,   0, 0,
        0, 1, 0, 0, 0, 'i', 0, 1, 0, 0, 0, 'l', 0, 1, 0, 0, 0, 'p', 0}},
      {"fields in record order, logins in list order",
       {u"acc-7",
        u"app://mail",
        u"Mail",
        u"L2",
        false,
        {{u"L1", u"alice", u"pw 1"}, {u"L2", u"bob", u"pw 2"}}},
       Cat({Wide(u"acc-7"),
            Wide(u"app://mail"),
            Wide(u"Mail"),
            Wide(u"L2"),
            {0},
            Le32(2),
            LoginRecord(u"L1", u"alice", u"pw 1"),
            LoginRecord(u"L2", u"bob", u"pw 2")})},
      {"a surrogate pair counts as two code units",
       {u"\U0001F600", u"", u"", u"", false, {}},
       Cat({{2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}, Wide(u""), Wide(u""), Wide(u""), {0}, Le32(0)})},
      {"text outside the Basic Multilingual Plane everywhere",
       {u"\U00010437",
        u"app://\U0001F510",
        u"\U0001F600 Mail",
        u"\U00020000",
        true,
        {{u"\U00020000", u"\U0001D400user", u"pass\U0001F511word"}}},
       Cat({Wide(u"\U00010437"),
            Wide(u"app://\U0001F510"),
            Wide(u"\U0001F600 Mail"),
            Wide(u"\U00020000"),
            {1},
            Le32(1),
            LoginRecord(u"\U00020000", u"\U0001D400user", u"pass\U0001F511word")})},
      {"lone surrogates everywhere",
       {u"\xD800", u"a\xDC00z", u"\xDBFF", u"\xDFFF\xD800", false, {{u"\xDC00", u"\xD83D", u"x\xDE00"}}},
       Cat({{1, 0, 0, 0, 0x00, 0xD8},
            Wide(u"a\xDC00z"),
            Wide(u"\xDBFF"),
            Wide(u"\xDFFF\xD800"),
            {0},
            Le32(1),
            LoginRecord(u"\xDC00", u"\xD83D", u"x\xDE00")})},
      {"empty identifiers, shared login IDs and an AutoSubmitLoginID naming no login are kept",
       {u"", u"", u"", u"nobody", true, {{u"", u"", u""}, {u"same", u"a", u"1"}, {u"same", u"b", u"2"}}},
       Cat({Wide(u""),
            Wide(u""),
            Wide(u""),
            Wide(u"nobody"),
            {1},
            Le32(3),
            LoginRecord(u"", u"", u""),
            LoginRecord(u"same", u"a", u"1"),
            LoginRecord(u"same", u"b", u"2")})},
  };
  return cases;
}

TEST(MetroAccountRecord, WritesReadsAndCopiesEveryCaseByteForByte) {
  const Bytes trailing = {0xAB, 0xCD, 0xEF};
  for (const auto& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    const auto account = MakeAccount(c.values);
    EXPECT_EQ(Saved(*account), c.record);

    // The reader takes exactly the record, whatever follows it, and drops the logins the
    // account had.
    TMemoryStream stream;
    kw::test::Fill(stream, Cat({c.record, trailing}));
    const auto loaded = UsedAccount();
    loaded->LoadFromStream(stream);
    EXPECT_EQ(ValuesOf(*loaded), c.values);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.record.size()));

    // Through a stream that is no memory stream, as records inside messages are not.
    kw::test::TPlainStream plain;
    account->SaveToStream(plain);
    plain.SetPosition(0);
    TMetroAccount fromPlain;
    fromPlain.LoadFromStream(plain);
    EXPECT_EQ(ValuesOf(fromPlain), c.values);

    const auto clone = account->Clone();
    EXPECT_EQ(ValuesOf(*clone), c.values);
    const auto assigned = UsedAccount();
    assigned->Assign(*account);
    EXPECT_EQ(ValuesOf(*assigned), c.values);
  }
}

TEST(MetroAccountRecord, ReadsWhatOnlyAnotherWriterProduces) {
  struct Case {
    const char* name;
    Bytes input;
    TAccountValues expected;
    int64_t end;  // where the reader stops
  };
  const Bytes login = LoginRecord(u"x", u"y", u"z");
  const Case cases[] = {
      {"a login count of -1 is no logins, and the reader stops right after it",
       Cat({Header(u"A", 0, -1), login}),
       {u"A", u"", u"", u"", false, {}},
       23},
      {"the lowest count is no logins",
       Cat({Header(u"A", 0, std::numeric_limits<int32_t>::min()), login}),
       {u"A", u"", u"", u"", false, {}},
       23},
      {"a negative text count is an empty text of four bytes",
       Cat({Wide(u"A"), Wide(u""), Le32(-7), Wide(u"S"), {1}, Le32(0)}),
       {u"A", u"", u"", u"S", true, {}},
       25},
      {"any non-zero AutoSubmit byte is true", Header(u"", 0x80, 0), {u"", u"", u"", u"", true, {}}, 21},
      {"a byte of one is true", Header(u"", 1, 0), {u"", u"", u"", u"", true, {}}, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream;
    kw::test::Fill(stream, c.input);
    TMetroAccount account;
    account.LoadFromStream(stream);
    EXPECT_EQ(ValuesOf(account), c.expected);
    EXPECT_EQ(stream.Position(), c.end);
  }
}

TEST(MetroAccountRecord, AStreamEndingInsideTheRecordRaisesAndKeepsOnlyWholeLogins) {
  const TAccountValues values{u"acc", u"link", u"name",
                              u"L2",  true,    {{u"L1", u"alice", u"pw 1"}, {u"L2", u"bob", u"pw 2"}}};
  const Bytes record = Saved(*MakeAccount(values));
  const size_t header =
      Wide(u"acc").size() + Wide(u"link").size() + Wide(u"name").size() + Wide(u"L2").size() + 1 + 4;
  const size_t firstLoginEnd = header + LoginRecord(u"L1", u"alice", u"pw 1").size();
  for (size_t cut = 0; cut < record.size(); ++cut) {
    SCOPED_TRACE(cut);
    const int32_t wholeLogins = cut >= firstLoginEnd ? 1 : 0;
    // A stream that is too short, and one that claims its whole size but stops giving bytes.
    TMemoryStream shortStream;
    kw::test::Fill(shortStream, Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)));
    kw::test::TFailingStream failing(static_cast<int64_t>(cut));
    failing.TMemoryStream::Write(record.data(), static_cast<int32_t>(record.size()));
    failing.SetPosition(0);
    for (TStream* stream : {static_cast<TStream*>(&shortStream), static_cast<TStream*>(&failing)}) {
      const auto account = UsedAccount();
      EXPECT_THROW(account->LoadFromStream(*stream), EReadError);
      ASSERT_EQ(account->LoginsCount(), wholeLogins);
      if (wholeLogins == 1) {
        EXPECT_EQ(ValuesOf(*account).Logins[0], values.Logins[0]);
      }
      if (cut >= header) {
        EXPECT_EQ(account->ID(), u"acc");
        EXPECT_EQ(account->AutoSubmitLoginID(), u"L2");
      }
    }
  }
}

TEST(MetroAccountRecord, ALoginCountTheStreamCannotHoldFailsAtTheEndOfTheBytesWithoutAllocatingForIt) {
  for (int32_t count : {2, 1 << 20, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(count);
    TMemoryStream stream;
    kw::test::Fill(stream, Cat({Header(u"A", 0, count), LoginRecord(u"x", u"y", u"z")}));
    TMetroAccount account;
    EXPECT_THROW(account.LoadFromStream(stream), EReadError);
    EXPECT_EQ(account.LoginsCount(), 1);
  }
}

TEST(MetroAccount, FindLoginStopsAtTheFirstExactMatch) {
  const TAccountValues logins{u"",
                              u"",
                              u"",
                              u"",
                              false,
                              {{u"ABC", u"upper", u""},
                               {u"abc", u"first", u""},
                               {u"abc", u"second", u""},
                               {u"", u"empty", u""},
                               {u"abcd", u"longer", u""}}};
  struct Case {
    const char* name;
    TAccountValues account;
    std::u16string id;
    const char16_t* login;  // the login found, or null
  };
  const Case cases[] = {
      {"no logins", {}, u"abc", nullptr},
      {"no logins, empty ID", {}, u"", nullptr},
      {"letter case counts, and of two the lower index wins", logins, u"abc", u"first"},
      {"upper case", logins, u"ABC", u"upper"},
      {"an empty ID matches an empty ID", logins, u"", u"empty"},
      {"a prefix is no match", logins, u"ab", nullptr},
      {"nor a longer ID", logins, u"abcde", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto account = MakeAccount(c.account);
    const TMetroLogin sentinel;
    const TMetroLogin* found = &sentinel;
    EXPECT_EQ(account->FindLogin(c.id, found), c.login != nullptr);
    if (c.login) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->Login(), c.login);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

TEST(MetroAccount, LoginsOutsideTheListRaiseTheIndexError) {
  const auto account = MakeAccount({u"", u"", u"", u"", false, {{u"0", u"", u""}, {u"1", u"", u""}}});
  EXPECT_EQ(account->Logins(1).ID(), u"1");
  for (int32_t index : {-1, 2, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(account->Logins(index), EListError);
    EXPECT_THROW(static_cast<const TMetroAccount&>(*account).Logins(index), EListError);
  }
  EXPECT_THROW(TMetroAccount().Logins(0), EListError);
}

TEST(MetroAccount, AddLoginAppendsAndReturnsTheIndex) {
  TMetroAccount account;
  EXPECT_EQ(account.AddLogin(std::make_unique<TMetroLogin>()), 0);
  EXPECT_EQ(account.AddLogin(test::MakeLogin({u"b", u"", u""})), 1);
  EXPECT_EQ(account.LoginsCount(), 2);
  EXPECT_EQ(account.Logins(1).ID(), u"b");
  EXPECT_THROW(account.AddLogin(nullptr), Exception);
  EXPECT_EQ(account.LoginsCount(), 2);
}

TEST(MetroAccount, ACloneOutlivesItsSourceAndOwnsItsLogins) {
  const TAccountValues values{u"id", u"link", u"name", u"L1", true, {{u"L1", u"alice", u"secret"}}};
  auto source = MakeAccount(values);
  const auto clone = source->Clone();
  clone->Logins(0).SetPassword(u"changed");
  EXPECT_EQ(source->Logins(0).Password(), u"secret");
  source.reset();
  TAccountValues changed = values;
  changed.Logins[0].Password = u"changed";
  EXPECT_EQ(ValuesOf(*clone), changed);
}

TEST(MetroAccount, AssignFromItselfKeepsTheAccount) {
  const TAccountValues values{u"id", u"link", u"name", u"L1", true, {{u"L1", u"alice", u"secret"}}};
  const auto account = MakeAccount(values);
  account->Assign(*account);
  EXPECT_EQ(ValuesOf(*account), values);
}

TEST(MetroLogin, ANewLoginHasThreeEmptyTextsAndSetPasswordAcceptsPartOfItsOwnValue) {
  TMetroLogin login;
  EXPECT_EQ(login.ID(), u"");
  EXPECT_EQ(login.Login(), u"");
  EXPECT_EQ(login.Password(), u"");
  login.SetPassword(u"a password long enough for the heap");
  login.SetPassword(std::u16string_view(login.Password()).substr(2, 8));
  EXPECT_EQ(login.Password(), u"password");
  login.SetPassword(login.Password());
  EXPECT_EQ(login.Password(), u"password");
}

}  // namespace
}  // namespace kw::metro_ui
