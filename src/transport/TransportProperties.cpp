#include "transport/TransportProperties.h"

#include <algorithm>
#include <cstring>

#include "util/NestingDepth.h"
#include "util/ProcessRegistry.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::transport {

namespace {

// How deep groups may nest in a block that is read. Blocks come from other processes.
thread_local TNestingDepth GroupReadDepth(64);

}  // namespace

void TtsProperty::Assign(const TtsProperty* ASource) {
  if (ASource) SetModified(true);
}

void TtsProperty::LoadFromStream(TStream* AStream) {
  if (!AStream) return;
  ThStream stream(*AStream);
  ReadValue(stream);
  SetModified(false);
}

void TtsProperty::SaveToStream(TStream* AStream, bool ASaveOnlyModified) {
  if (!AStream) return;
  FSaveOnlyModified = ASaveOnlyModified;
  ThStream stream(*AStream);
  WriteValue(stream);
}

TtsStringProperty::~TtsStringProperty() {
  // The whole buffer: a shorter value read over a longer one leaves the rest of it behind.
  FValue.resize(FValue.capacity());
  std::fill(FValue.begin(), FValue.end(), u'?');
  // Keeps the overwrite from being dropped as a store to memory about to be released.
  asm volatile("" : : "r"(FValue.data()) : "memory");
}

void TtsStringProperty::SetValue(std::u16string_view AValue) {
  if (AValue == FValue) return;
  FValue = AValue;
  SetModified(true);
}

void TtsStringProperty::ReadValue(ThStream& AStream) { AStream.ReadWideStringInUTF8(FValue); }

void TtsRectProperty::ReadValue(ThStream& AStream) {
  FValue.Left = AStream.ReadInteger();
  FValue.Top = AStream.ReadInteger();
  FValue.Right = AStream.ReadInteger();
  FValue.Bottom = AStream.ReadInteger();
}

void TtsRectProperty::WriteValue(ThStream& AStream) {
  AStream.WriteInteger(FValue.Left);
  AStream.WriteInteger(FValue.Top);
  AStream.WriteInteger(FValue.Right);
  AStream.WriteInteger(FValue.Bottom);
}

TtsStreamProperty::TtsStreamProperty(std::u16string_view AName) : TtsProperty(AName) {
  FValue.SetOnChange(TtsMemoryStreamOnChangeEvent::Bind<&TtsStreamProperty::ehValueChange>(this));
}

void TtsStreamProperty::ehValueChange(TtsMemoryStream&) { SetModified(true); }

void TtsStreamProperty::Assign(const TtsProperty* ASource) {
  TtsProperty::Assign(ASource);
  auto* source = dynamic_cast<const TtsStreamProperty*>(ASource);
  if (!source || source == this) return;
  // Copied buffer to buffer: the source's position stays, and so does ours where it fits.
  ThSecuredMemoryStream& to = FValue.InnerStream();
  const int64_t size = source->FValue.Size();
  to.SetSize(size);
  if (size > 0) std::memcpy(to.Memory(), source->FValue.Memory(), static_cast<size_t>(size));
}

// The inner stream is read and written directly: no OnChange while reading (the property
// ends unmodified anyway) and no temporary copy.
void TtsStreamProperty::ReadValue(ThStream& AStream) { AStream.ReadStream(&FValue.InnerStream()); }

void TtsStreamProperty::WriteValue(ThStream& AStream) { AStream.WriteStream(&FValue.InnerStream()); }

bool TtsProperties::Add(std::unique_ptr<TtsProperty>& AProp) {
  if (!AProp || FList.IndexOf(AProp->Name()) >= 0) return false;
  FList.Add(std::move(AProp));
  return true;
}

TtsProperty* TtsProperties::GetProperty(std::u16string_view AName) const {
  return FList.GetProperty(FList.IndexOf(AName));
}

bool TtsProperties::GetModified() const {
  if (TtsProperty::GetModified()) return true;
  for (int32_t i = 0; i < FList.Count(); ++i) {
    if (FList.GetProperty(i)->GetModified()) return true;
  }
  return false;
}

void TtsProperties::Assign(const TtsProperties* ASource) {
  if (!ASource) return;
  for (int32_t i = 0; i < ASource->Count(); ++i) {
    const TtsProperty* source = ASource->GetPropertyByIndex(i);
    if (TtsProperty* member = GetProperty(source->Name())) member->Assign(source);
  }
}

void TtsProperties::WriteValue(ThStream& AStream) {
  const int64_t start = AStream.Position();
  int32_t count = 0;
  AStream.WriteInteger(count);
  for (int32_t i = 0; i < FList.Count(); ++i) {
    TtsProperty* member = FList.GetProperty(i);
    if (FSaveOnlyModified && !member->GetModified()) continue;
    ++count;
    AStream.WriteWideStringInUTF8(member->GetClassName());
    AStream.WriteWideStringInUTF8(member->Name());
    member->SaveToStream(&AStream.Stream(), FSaveOnlyModified);
  }
  AStream.SetPosition(start);
  AStream.WriteInteger(count);
  AStream.SetPosition(AStream.Size());
}

void TtsProperties::ReadValue(ThStream& AStream) {
  const auto level = GroupReadDepth.Enter();
  const int32_t count = AStream.ReadInteger();
  std::u16string className, name;
  for (int32_t i = 0; i < count; ++i) {
    AStream.ReadWideStringInUTF8(className);
    AStream.ReadWideStringInUTF8(name);
    TtsProperty* member = GetProperty(name);
    if (member) {
      if (member->GetClassName() != className && !SameText(member->GetClassName(), className)) {
        throw Exception(Format(u"Invalid property class \"%s\" with name \"%s\" when load from stream.",
                               {className, name}));
      }
    } else {
      const TtsPropertyClasses* classes = PropertyClasses();
      const TtsPropertyClass* propertyClass = classes ? classes->GetClassByName(className) : nullptr;
      if (!propertyClass) {
        throw Exception(Format(u"Unknown property class \"%s\" with name \"%s\" when load from stream.",
                               {className, name}));
      }
      std::unique_ptr<TtsProperty> created = propertyClass->Create(name);
      member = created.get();
      Add(created);
    }
    member->LoadFromStream(&AStream.Stream());
  }
}

namespace {

void AddLeafClasses(TtsPropertyClasses& AClasses) {
  AClasses.RegisterClass<TtsStringProperty>();
  AClasses.RegisterClass<TtsDWORDProperty>();
  AClasses.RegisterClass<TtsDateTimeProperty>();
  AClasses.RegisterClass<TtsBooleanProperty>();
  AClasses.RegisterClass<TtsRectProperty>();
  AClasses.RegisterClass<TtsStreamProperty>();
}

}  // namespace

TtsPropertyClasses* PropertyClasses() { return TProcessRegistry<TtsPropertyClasses>::Get(&AddLeafClasses); }

void RegisterPropertyClass(std::u16string_view AClassName, TtsPropertyClasses::TFactory ACreate) {
  if (auto* classes = PropertyClasses()) classes->RegisterClass(AClassName, ACreate);
}

}  // namespace kw::transport
