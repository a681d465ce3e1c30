// libFuzzer target: outside bytes read as the property block of a Metro message, as the
// transport hands a received block to the message its class name made. The first byte
// picks one of the registered Metro classes; the rest is the block. Whatever reads must
// survive every accessor, and write a block that reads back to the same block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "metro_ui/MetroMessages.h"
#include "security/CpxProvider.h"
#include "security/SecurityObjects.h"
#include "transport/TransportSystem.h"
#include "util/Exceptions.h"
#include "util/SecureZero.h"
#include "util/Streams.h"

namespace {

using namespace kw::metro_ui;

bool SameBytes(kw::TMemoryStream& A, kw::TMemoryStream& B) {
  return A.GetSize() == B.GetSize() &&
         (A.GetSize() == 0 || std::memcmp(A.Memory(), B.Memory(), static_cast<size_t>(A.GetSize())) == 0);
}

// The block of every property, modified or not.
void SaveAll(kw::transport::TtsCustomMessage& AMessage, kw::TMemoryStream& AStream) {
  AMessage.Properties().SaveToStream(&AStream, false);
}

void ReadNotifyEvent(const TkwmMetroNotifyEvent& AMessage) {
  (void)AMessage.ID();
  (void)AMessage.Link();
  (void)AMessage.Name();
}

// Reads every accessor the program's handlers would.
void ReadAccessors(kw::transport::TtsCustomMessage& AMessage) {
  if (auto* m = dynamic_cast<TkwmMetroUnlockMessage*>(&AMessage)) {
    std::u16string password = m->Password();
    kw::SecureClear(password);
    const TMetroApplyPasswordResult result = m->ApplyPasswordResult();
    if (result > aprFatalError) __builtin_trap();
    (void)m->ErrorString();
    return;
  }
  if (auto* m = dynamic_cast<TkwmMetroUnlockRequestMessage*>(&AMessage)) {
    (void)m->ShowDialog();
    return;
  }
  if (auto* m = dynamic_cast<TkwmMetroFormLostFocusNotifyEvent*>(&AMessage)) {
    (void)m->OldAuthFormID();
    (void)m->NewAuthFormID();
    return;
  }
  if (auto* m = dynamic_cast<TkwmChooseLogin*>(&AMessage)) {
    ReadNotifyEvent(*m);
    (void)m->ControlRect();
    (void)m->LoginID();
    try {
      const TMetroAccount& account = m->Account();
      const TMetroLogin* login = nullptr;
      account.FindLogin(m->LoginID(), login);
      // Kept once decoded.
      if (&m->Account() != &account) __builtin_trap();
    } catch (const kw::EReadError&) {
      // No complete record: every read says so again.
      bool again = false;
      try {
        m->Account();
      } catch (const kw::EReadError&) {
        again = true;
      }
      if (!again) __builtin_trap();
    }
    return;
  }
  if (auto* m = dynamic_cast<TkwmTryToFillAccountInfo*>(&AMessage)) {
    ReadNotifyEvent(*m);
    (void)m->ControlRect();
    (void)m->ShowChooseLoginDialogOnly();
    return;
  }
  if (auto* m = dynamic_cast<TkwmAddMetroAccount*>(&AMessage)) {
    ReadNotifyEvent(*m);
    const auto mode = m->AddMetroAccountMode();
    if (mode && *mode > amChangePassword) __builtin_trap();
    if (m->AddMetroAccountResult() > arAccessDenied) __builtin_trap();
    (void)m->AddMetroAccountErrorString();
    return;
  }
  if (auto* m = dynamic_cast<TkwmFill*>(&AMessage)) {
    ReadNotifyEvent(*m);
    (void)m->AutoSubmit();
    return;
  }
  if (auto* m = dynamic_cast<TkwmMetroNotifyEvent*>(&AMessage)) {
    ReadNotifyEvent(*m);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  static const bool registered = [] {
    RegisterMetroMessages();
    kw::security::RegisterCpxSecurityProvider();
    return true;
  }();
  (void)registered;
  if (ASize == 0) return 0;
  const auto& classes = kw::transport::MessageClasses()->Entries();
  const auto& messageClass = classes[AData[0] % classes.size()];

  kw::TMemoryStream block;
  block.WriteBuffer(AData + 1, static_cast<int64_t>(ASize - 1));
  block.SetPosition(0);
  std::unique_ptr<kw::transport::TtsCustomMessage> message = messageClass.Create();
  try {
    message->LoadFromStream(&block);
  } catch (const kw::Exception&) {
    return 0;
  }
  ReadAccessors(*message);

  kw::TMemoryStream written;
  SaveAll(*message, written);
  written.SetPosition(0);
  std::unique_ptr<kw::transport::TtsCustomMessage> again = messageClass.Create();
  again->LoadFromStream(&written);
  kw::TMemoryStream rewritten;
  SaveAll(*again, rewritten);
  if (!SameBytes(written, rewritten)) __builtin_trap();
  return 0;
}
