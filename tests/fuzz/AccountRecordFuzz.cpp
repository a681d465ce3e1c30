// libFuzzer target: outside bytes read as a Metro account record, as the choose-login
// command brings them. A record that reads must write as many bytes as it took, and a
// record that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "metro_ui/AccountRecords.h"
#include "util/Exceptions.h"
#include "util/Streams.h"

namespace {

using kw::metro_ui::TMetroAccount;
using kw::metro_ui::TMetroLogin;

bool SameBytes(kw::TMemoryStream& A, kw::TMemoryStream& B) {
  return A.GetSize() == B.GetSize() &&
         (A.GetSize() == 0 || std::memcmp(A.Memory(), B.Memory(), static_cast<size_t>(A.GetSize())) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  kw::TMemoryStream input;
  input.WriteBuffer(AData, static_cast<int64_t>(ASize));
  input.SetPosition(0);
  TMetroAccount account;
  try {
    account.LoadFromStream(input);
  } catch (const kw::EReadError&) {
    return 0;
  }
  if (input.Position() > input.GetSize()) __builtin_trap();

  kw::TMemoryStream written;
  account.SaveToStream(written);
  // Reading normalises counts of zero or less and AutoSubmit bytes, each in the width it read.
  if (written.GetSize() != input.Position()) __builtin_trap();
  written.SetPosition(0);
  TMetroAccount again;
  again.LoadFromStream(written);
  if (written.Position() != written.GetSize()) __builtin_trap();
  kw::TMemoryStream rewritten;
  again.SaveToStream(rewritten);
  if (!SameBytes(written, rewritten)) __builtin_trap();

  const auto clone = account.Clone();
  if (clone->LoginsCount() != account.LoginsCount()) __builtin_trap();
  for (int32_t i = 0; i < account.LoginsCount(); ++i) {
    const TMetroLogin* found = nullptr;
    if (!account.FindLogin(account.Logins(i).ID(), found) || found->ID() != account.Logins(i).ID())
      __builtin_trap();
  }
  return 0;
}
