// A choose-login command with three logins written and read back through the property block,
// against the same content as a JSON document in the same run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"
#include "util/BinaryStream.h"
#include "util/SecuredMemoryStream.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::transport {
namespace {

struct TLogin {
  std::u16string ID, Login, Password;
  friend bool operator==(const TLogin&, const TLogin&) = default;
};

struct TAccount {
  std::u16string ID, Link, Name, AutoSubmitLoginID;
  bool AutoSubmit = false;
  std::vector<TLogin> Logins;
  friend bool operator==(const TAccount&, const TAccount&) = default;
};

// What the command carries, as the program holds it on either side.
struct TChooseLogin {
  std::u16string ID, Link, Name, LoginID;
  TRect Rect;
  TAccount Account;
  friend bool operator==(const TChooseLogin&, const TChooseLogin&) = default;
};

TChooseLogin Sample() {
  TChooseLogin c;
  c.ID = u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  c.Link = u"microsoft.windowscommunicationsapps_8wekyb3d8bbwe";
  c.Name = u"Mail";
  c.Rect = {412, 388, 868, 420};
  c.Account.ID = u"acc-0017";
  c.Account.Link = u"mail.app";
  c.Account.Name = u"Mail";
  c.Account.AutoSubmitLoginID = u"l-2";
  c.Account.AutoSubmit = true;
  c.Account.Logins = {{u"l-1", u"alice@example.test", u"correct horse"},
                      {u"l-2", u"bob@example.test", u"battery staple"},
                      {u"l-3", u"carol@example.test", u"Tr0ub4dor&3"}};
  return c;
}

// The message as the agent defines it: its properties in wire order.
class TBenchChooseLogin final : public TtsCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmChooseLogin";
  TBenchChooseLogin() {
    ID = FProperties.AddNew<TtsStringProperty>(u"ID");
    Link = FProperties.AddNew<TtsStringProperty>(u"Link");
    Name = FProperties.AddNew<TtsStringProperty>(u"Name");
    Rect = FProperties.AddNew<TtsRectProperty>(u"Rect");
    Account = FProperties.AddNew<TtsStreamProperty>(u"Account");
    LoginID = FProperties.AddNew<TtsStringProperty>(u"LoginID");
  }
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsDispatchMethod DispatchMethod() const override { return TtsDispatchMethod::tdmPost; }
  uint32_t SendTimeout() const override { return 13000; }

  TtsStringProperty* ID;
  TtsStringProperty* Link;
  TtsStringProperty* Name;
  TtsRectProperty* Rect;
  TtsStreamProperty* Account;
  TtsStringProperty* LoginID;
};

// The account record format: UTF-16 strings with counts, a Boolean, the logins.
void WriteAccount(TStream& AStream, const TAccount& A) {
  ThStream s(AStream);
  s.WriteWideString(A.ID);
  s.WriteWideString(A.Link);
  s.WriteWideString(A.Name);
  s.WriteWideString(A.AutoSubmitLoginID);
  s.WriteBoolean(A.AutoSubmit);
  s.WriteInteger(static_cast<int32_t>(A.Logins.size()));
  for (const auto& login : A.Logins) {
    s.WriteWideString(login.ID);
    s.WriteWideString(login.Login);
    s.WriteWideString(login.Password);
  }
}

TAccount ReadAccount(TStream& AStream) {
  ThStream s(AStream);
  TAccount a;
  a.ID = s.ReadWideString();
  a.Link = s.ReadWideString();
  a.Name = s.ReadWideString();
  a.AutoSubmitLoginID = s.ReadWideString();
  a.AutoSubmit = s.ReadBoolean();
  for (int32_t i = 0, count = s.ReadInteger(); i < count; ++i) {
    TLogin login;
    login.ID = s.ReadWideString();
    login.Login = s.ReadWideString();
    login.Password = s.ReadWideString();
    a.Logins.push_back(std::move(login));
  }
  return a;
}

void SendBinary(const TChooseLogin& AData, ThSecuredMemoryStream& AWire) {
  TBenchChooseLogin message;
  message.ID->SetValue(AData.ID);
  message.Link->SetValue(AData.Link);
  message.Name->SetValue(AData.Name);
  message.Rect->SetValue(AData.Rect);
  // As the message's Account accessor does: the record goes through a temporary stream.
  ThSecuredMemoryStream account;
  WriteAccount(account, AData.Account);
  message.Account->Value().LoadFromStream(account);
  message.LoginID->SetValue(AData.LoginID);
  AWire.Clear();
  ThStream(AWire).WriteWideStringInUTF8(message.GetClassName());
  message.SaveToStream(&AWire);
}

TChooseLogin ReceiveBinary(ThSecuredMemoryStream& AWire) {
  AWire.SetPosition(0);
  const auto* messageClass = MessageClasses()->GetClassByName(ThStream(AWire).ReadWideStringInUTF8());
  auto received = messageClass->Create();
  received->LoadFromStream(&AWire);
  auto& message = static_cast<TBenchChooseLogin&>(*received);
  TChooseLogin data;
  data.ID = message.ID->Value();
  data.Link = message.Link->Value();
  data.Name = message.Name->Value();
  data.Rect = message.Rect->Value();
  ThSecuredMemoryStream account;
  message.Account->Value().SaveToStream(account);
  account.SetPosition(0);
  data.Account = ReadAccount(account);
  data.LoginID = message.LoginID->Value();
  return data;
}

std::string SendJson(const TChooseLogin& AData) {
  nlohmann::json logins = nlohmann::json::array();
  for (const auto& login : AData.Account.Logins) {
    logins.push_back({{"ID", Utf16ToUtf8(login.ID)},
                      {"Login", Utf16ToUtf8(login.Login)},
                      {"Password", Utf16ToUtf8(login.Password)}});
  }
  const nlohmann::json document = {
      {"Class", "TkwmChooseLogin"},
      {"ID", Utf16ToUtf8(AData.ID)},
      {"Link", Utf16ToUtf8(AData.Link)},
      {"Name", Utf16ToUtf8(AData.Name)},
      {"Rect", {AData.Rect.Left, AData.Rect.Top, AData.Rect.Right, AData.Rect.Bottom}},
      {"Account",
       {{"ID", Utf16ToUtf8(AData.Account.ID)},
        {"Link", Utf16ToUtf8(AData.Account.Link)},
        {"Name", Utf16ToUtf8(AData.Account.Name)},
        {"AutoSubmitLoginID", Utf16ToUtf8(AData.Account.AutoSubmitLoginID)},
        {"AutoSubmit", AData.Account.AutoSubmit},
        {"Logins", std::move(logins)}}},
      {"LoginID", Utf16ToUtf8(AData.LoginID)},
  };
  return document.dump();
}

std::u16string Text(const nlohmann::json& AValue) {
  return Utf8ToUtf16(AValue.get_ref<const std::string&>()).value();
}

TChooseLogin ReceiveJson(const std::string& AWire) {
  const auto document = nlohmann::json::parse(AWire);
  TChooseLogin data;
  data.ID = Text(document.at("ID"));
  data.Link = Text(document.at("Link"));
  data.Name = Text(document.at("Name"));
  const auto& rect = document.at("Rect");
  data.Rect = {rect.at(0).get<int32_t>(), rect.at(1).get<int32_t>(), rect.at(2).get<int32_t>(),
               rect.at(3).get<int32_t>()};
  const auto& account = document.at("Account");
  data.Account.ID = Text(account.at("ID"));
  data.Account.Link = Text(account.at("Link"));
  data.Account.Name = Text(account.at("Name"));
  data.Account.AutoSubmitLoginID = Text(account.at("AutoSubmitLoginID"));
  data.Account.AutoSubmit = account.at("AutoSubmit").get<bool>();
  for (const auto& login : account.at("Logins")) {
    data.Account.Logins.push_back(
        {Text(login.at("ID")), Text(login.at("Login")), Text(login.at("Password"))});
  }
  data.LoginID = Text(document.at("LoginID"));
  return data;
}

void BM_ChooseLoginBinaryRoundTrip(benchmark::State& state) {
  RegisterMessageClass<TBenchChooseLogin>();
  const TChooseLogin data = Sample();
  ThSecuredMemoryStream wire;
  SendBinary(data, wire);
  if (!(ReceiveBinary(wire) == data)) state.SkipWithError("the binary round trip changed the content");
  for (auto _ : state) {
    SendBinary(data, wire);
    TChooseLogin back = ReceiveBinary(wire);
    benchmark::DoNotOptimize(back);
  }
  ThSecuredMemoryStream account;
  WriteAccount(account, data.Account);
  state.counters["account_bytes"] = static_cast<double>(account.GetSize());
  state.counters["wire_bytes"] = static_cast<double>(wire.GetSize());
}
BENCHMARK(BM_ChooseLoginBinaryRoundTrip);

void BM_ChooseLoginJsonRoundTrip(benchmark::State& state) {
  const TChooseLogin data = Sample();
  std::string wire;
  if (!(ReceiveJson(SendJson(data)) == data)) state.SkipWithError("the JSON round trip changed the content");
  for (auto _ : state) {
    wire = SendJson(data);
    TChooseLogin back = ReceiveJson(wire);
    benchmark::DoNotOptimize(back);
  }
  state.counters["wire_bytes"] = static_cast<double>(wire.size());
}
BENCHMARK(BM_ChooseLoginJsonRoundTrip);

// A group far longer than any message holds, as a hostile block can claim: every member read
// is looked up by name and added, so the lookup decides the cost.
constexpr int32_t LongGroupCount = 40000;

void BM_LongGroupLoad(benchmark::State& state) {
  ThSecuredMemoryStream wire;
  {
    TtsProperties group(u"");
    for (int32_t i = 0; i < LongGroupCount; ++i) group.AddNew<TtsDWORDProperty>(u"Item" + IntToStr(i));
    group.SaveToStream(&wire, false);
  }
  for (auto _ : state) {
    wire.SetPosition(0);
    TtsProperties group(u"");
    group.LoadFromStream(&wire);
    if (group.Count() != LongGroupCount) state.SkipWithError("the group did not load completely");
  }
  state.SetItemsProcessed(state.iterations() * LongGroupCount);
}
BENCHMARK(BM_LongGroupLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kw::transport

BENCHMARK_MAIN();
