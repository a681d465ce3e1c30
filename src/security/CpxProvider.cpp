#include "security/CpxProvider.h"

#include "security/cipher/RipeMD320.h"
#include "util/BinaryStream.h"
#include "util/ByteOrder.h"
#include "util/SecureZero.h"
#include "util/TextConversion.h"

namespace kw::security {

namespace {

constexpr TkwCpxCipherInfoItem CipherTable[8] = {
    {u"AES (Rijndael)", 256}, {u"Blowfish", 448},    {u"Twofish", 256}, {u"Gost", 256},
    {u"Sapphire II", 8192},   {u"Diamond II", 2048}, {u"FROG", 1000},   {u"SCOP", 384},
};

std::string UpperHex(const uint8_t* ABytes, size_t ASize) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text(2 * ASize, '0');
  for (size_t i = 0; i < ASize; ++i) {
    text[2 * i] = digits[ABytes[i] >> 4];
    text[2 * i + 1] = digits[ABytes[i] & 0xF];
  }
  return text;
}

}  // namespace

const TkwCpxCipherInfoItem& CpxCipherInfoItem(uint32_t ACipherType) {
  return CipherTable[ACipherType >= 1 && ACipherType <= 7 ? ACipherType : 0];
}

TkwCpxHash::TkwCpxHash(TkwCustomSecurityProvider* AProvider) : TkwCustomHash(AProvider) {
  SetName(u"RipeMD-320");
  SetKeyLength(static_cast<int32_t>(cipher::TRipeMD320::DigestSize));
}

std::string TkwCpxHash::CalcBuffer(const void* ABuffer, int32_t ABufferSize) {
  if (ABufferSize < 0 || (ABufferSize > 0 && !ABuffer))
    throw EkwSecurity(u"Error in CalcBuffer(). Invalid buffer.");
  cipher::TRipeMD320 hash;
  if (ABufferSize > 0) hash.Update(ABuffer, static_cast<size_t>(ABufferSize));
  uint8_t digest[cipher::TRipeMD320::DigestSize];
  hash.Final(digest);
  std::string text = UpperHex(digest, sizeof digest);
  SecureZero(digest, sizeof digest);
  return text;
}

TkwCpxCipherKey::~TkwCpxCipherKey() { FDigestKey.Clear(); }

void TkwCpxCipherKey::ClearKey() {
  FDigestKey.Clear();
  FDigestKeySize = 0;
  TkwCustomCipherKey::ClearKey();
}

void TkwCpxCipherKey::DeriveKey(std::u16string_view APassword, uint32_t ACipherKeyFlags) {
  cipher::TRipeMD320 hash;
  if (ACipherKeyFlags & ckfObsoleteAnsiKey) {
    SetObsoleteKey(true);
    std::string ansi = UnicodeToAnsi(APassword);
    hash.Update(ansi.data(), ansi.size());
    SetPasswordHash(TkwCpxHash(Provider()).CalcStringHashA(ansi));
    SecureClear(ansi);
  } else {
    // Two bytes per character, low byte first, hashed in small wiped batches.
    uint8_t bytes[64];
    size_t filled = 0;
    for (const char16_t c : APassword) {
      StoreLittleEndian(bytes + filled, c);
      filled += 2;
      if (filled == sizeof bytes) {
        hash.Update(bytes, filled);
        filled = 0;
      }
    }
    hash.Update(bytes, filled);
    SecureZero(bytes, sizeof bytes);
  }
  uint8_t digest[cipher::TRipeMD320::DigestSize];
  hash.Final(digest);
  FDigestKey.Clear();
  FDigestKey.WriteBuffer(digest, sizeof digest);
  FDigestKeySize = static_cast<int32_t>(sizeof digest);
  SecureZero(digest, sizeof digest);
}

void TkwCpxCipherKey::SaveToStream(TStream& AStream) const {
  ThStream writer(AStream);
  writer.WriteInteger(DigestKeySize());
  writer.Write(FDigestKey.Memory(), DigestKeySize());
}

void TkwCpxCipherKey::ReadKey(TStream& AStream) {
  ThStream reader(AStream);
  const int32_t size = reader.ReadInteger();
  // A length the stream cannot hold is a damaged key, not a reason for a large allocation.
  if (size < 0 || size > AStream.GetSize() - AStream.Position()) throw EReadError();
  FDigestKey.Clear();
  FDigestKey.SetSize(size);
  if (size > 0) reader.Read(FDigestKey.Memory(), size);
  FDigestKeySize = size;
}

std::unique_ptr<TkwCustomCipherKey> TkwCpxCipherKey::CreateInstance() const {
  return std::make_unique<TkwCpxCipherKey>(Provider());
}

TkwCpxCipherInfo::TkwCpxCipherInfo(TkwCustomSecurityProvider* AProvider, uint32_t ACipherType)
    : TkwCipherInfo(AProvider, ACipherType) {
  const TkwCpxCipherInfoItem& item = CpxCipherInfoItem(ACipherType);
  SetName(item.Name);
  SetKeyLength(item.KeyLength);
}

TkwCpxSecurityProvider::TkwCpxSecurityProvider(std::u16string AName)
    : TkwCustomSecurityProvider(std::move(AName)) {
  for (uint32_t type = 0; type < 8; ++type) AddCipherInfo(std::make_unique<TkwCpxCipherInfo>(this, type));
  SetDefaultCipherType(0);
}

TkwCipherClass TkwCpxSecurityProvider::CipherClass() const {
  return [](TkwCustomSecurityProvider* AProvider, uint32_t ACipherType) -> std::unique_ptr<TkwCustomCipher> {
    return std::make_unique<TkwCpxCipher>(AProvider, ACipherType);
  };
}

std::unique_ptr<TkwCustomCipherKey> TkwCpxSecurityProvider::CreateCipherKey() {
  return std::make_unique<TkwCpxCipherKey>(this);
}

std::unique_ptr<TkwCustomHash> TkwCpxSecurityProvider::CreateHash() {
  return std::make_unique<TkwCpxHash>(this);
}

void RegisterCpxSecurityProvider() {
  TLockableObject::TLockGuard guard(SingletonLock());
  TkwCustomSecurityProvider* existing = nullptr;
  if (SecurityProviders().Find(CpxSecurityProviderName, existing)) return;
  auto provider = std::make_unique<TkwCpxSecurityProvider>(std::u16string(CpxSecurityProviderName));
  provider->SetAsDefault();
  SecurityProviders().AddProvider(std::move(provider));
}

}  // namespace kw::security
