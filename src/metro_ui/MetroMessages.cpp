#include "metro_ui/MetroMessages.h"

#include "metro_ui/MetroPassword.h"
#include "trace/TraceCall.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"

namespace kw::metro_ui {

namespace {

// The event identifier of the Metro agent's trace lines.
constexpr int32_t MetroEventID = 911;

// The stored value's low byte is the ordinal. A byte beyond the type's last value comes
// from a peer that knows values this program does not: it is traced and yields nothing,
// rather than an enumeration value out of range.
template <class TEnum>
std::optional<TEnum> ReadOrdinal(std::u16string_view AClassName, const transport::TtsDWORDProperty& AProperty,
                                 TEnum ALast) {
  const auto ordinal = static_cast<uint8_t>(AProperty.Value() & 0xFF);
  if (ordinal <= ALast) return static_cast<TEnum>(ordinal);
  KW_TRACE(trace::etInfo, MetroEventID, u"%1.%2: unknown value %3", AClassName, AProperty.Name(),
           AProperty.Value());
  return std::nullopt;
}

}  // namespace

TkwmMetroUnlockRequestMessage::TkwmMetroUnlockRequestMessage() {
  FShowDialog = FProperties.AddNew<transport::TtsBooleanProperty>(u"ShowDialog");
  FShowDialog->SetValue(true);
}

TkwmMetroUnlockMessage::TkwmMetroUnlockMessage() {
  FPassword = FProperties.AddNew<transport::TtsStringProperty>(u"Password");
  FApplyPasswordResult = FProperties.AddNew<transport::TtsDWORDProperty>(u"ApplyPasswordResult");
  FErrorString = FProperties.AddNew<transport::TtsStringProperty>(u"UnlockErrorString");
}

std::u16string TkwmMetroUnlockMessage::Password() const { return DecodeMetroPassword(FPassword->Value()); }

void TkwmMetroUnlockMessage::SetPassword(std::u16string_view AValue) {
  std::u16string enciphered = EncodeMetroPassword(AValue);
  const auto clearEnciphered = ClearOnExit(enciphered);
  FPassword->SetValue(enciphered);
}

TMetroApplyPasswordResult TkwmMetroUnlockMessage::ApplyPasswordResult() const {
  return ReadOrdinal(ClassName, *FApplyPasswordResult, aprFatalError).value_or(aprError);
}

TkwmMetroFormLostFocusNotifyEvent::TkwmMetroFormLostFocusNotifyEvent() {
  FOldAuthFormID = FProperties.AddNew<transport::TtsStringProperty>(u"OldAuthFormID");
  FNewAuthFormID = FProperties.AddNew<transport::TtsStringProperty>(u"NewAuthFormID");
}

TkwmMetroNotifyEvent::TkwmMetroNotifyEvent() {
  FID = FProperties.AddNew<transport::TtsStringProperty>(u"ID");
  FLink = FProperties.AddNew<transport::TtsStringProperty>(u"Link");
  FName = FProperties.AddNew<transport::TtsStringProperty>(u"Name");
}

TkwmMetroNotifyEventWithRect::TkwmMetroNotifyEventWithRect() {
  FControlRect = FProperties.AddNew<transport::TtsRectProperty>(u"Rect");
}

TkwmTryToFillAccountInfo::TkwmTryToFillAccountInfo() {
  FShowChooseLoginDialogOnly =
      FProperties.AddNew<transport::TtsBooleanProperty>(u"ShowChooseLoginDialogOnly");
}

TkwmChooseLogin::TkwmChooseLogin() {
  FAccountRecord = FProperties.AddNew<transport::TtsStreamProperty>(u"Account");
  FLoginID = FProperties.AddNew<transport::TtsStringProperty>(u"LoginID");
}

TkwmChooseLogin::~TkwmChooseLogin() = default;

const TMetroAccount& TkwmChooseLogin::Account() {
  if (FAccount) return *FAccount;
  // Decoded aside and kept only when whole: a partial account would pass for the record.
  auto account = std::make_unique<TMetroAccount>();
  transport::TtsMemoryStream& record = FAccountRecord->Value();
  // The property writes its whole content wherever its position is.
  record.SetPosition(0);
  account->LoadFromStream(record);
  FAccount = std::move(account);
  return *FAccount;
}

void TkwmChooseLogin::SetAccount(const TMetroAccount* AAccount) {
  transport::TtsMemoryStream& record = FAccountRecord->Value();
  if (AAccount) {
    ThSecuredMemoryStream bytes;
    AAccount->SaveToStream(bytes);
    record.LoadFromStream(bytes);
  } else if (record.GetSize() > 0) {
    // Clearing does not tell the property, yet a record that was there is a change.
    record.Clear();
    FAccountRecord->SetModified(true);
  }
  // Last: AAccount may be the decoded account itself.
  FAccount.reset();
}

TkwmMetroInvokedEvent::TkwmMetroInvokedEvent() {
  FLogin = FProperties.AddNew<transport::TtsStringProperty>(u"Login");
  FPassword = FProperties.AddNew<transport::TtsStringProperty>(u"Password");
}

TkwmAddMetroAccount::TkwmAddMetroAccount() {
  FAddMetroAccountMode = FProperties.AddNew<transport::TtsDWORDProperty>(u"AddMetroAccountMode");
  FAddMetroAccountResult = FProperties.AddNew<transport::TtsDWORDProperty>(u"AddMetroAccountResult");
  // The wire name has a lower-case "e"; it binds.
  FAddMetroAccountErrorString =
      FProperties.AddNew<transport::TtsStringProperty>(u"AddMetroAccounterrorString");
}

std::optional<TAddMetroAccountMode> TkwmAddMetroAccount::AddMetroAccountMode() const {
  return ReadOrdinal(ClassName, *FAddMetroAccountMode, amChangePassword);
}

TAddMetroAccountResult TkwmAddMetroAccount::AddMetroAccountResult() const {
  return ReadOrdinal(ClassName, *FAddMetroAccountResult, arAccessDenied).value_or(arFail);
}

TkwmFill::TkwmFill() { FAutoSubmit = FProperties.AddNew<transport::TtsBooleanProperty>(u"AutoSubmit"); }

void RegisterMetroMessages() {
  transport::RegisterMessageClass<TkwmTryToFillAccountInfo>();
  transport::RegisterMessageClass<TkwmMetroInvokedEvent>();
  transport::RegisterMessageClass<TkwmChooseLogin>();
  transport::RegisterMessageClass<TkwmMetroFormLostFocusNotifyEvent>();
  transport::RegisterMessageClass<TkwmFill>();
  transport::RegisterMessageClass<TkwmAddMetroAccount>();
  transport::RegisterMessageClass<TkwmMetroUnlockRequestMessage>();
  transport::RegisterMessageClass<TkwmMetroUnlockMessage>();
}

}  // namespace kw::metro_ui
