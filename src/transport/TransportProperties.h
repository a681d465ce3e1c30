#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "transport/TransportMemoryStream.h"
#include "util/BinaryStream.h"
#include "util/ClassRegistry.h"
#include "util/Exceptions.h"
#include "util/NamedList.h"
#include "util/Types.h"

namespace kw::transport {

// A named, typed value of a transport message. Every concrete class states its run-time
// class name twice, as the static ClassName the registry reads and through GetClassName,
// because the name travels on the wire and rebuilds the object on the other side.
class TtsProperty {
 public:
  explicit TtsProperty(std::u16string_view AName) : FName(AName) {}
  virtual ~TtsProperty() = default;
  TtsProperty(const TtsProperty&) = delete;
  TtsProperty& operator=(const TtsProperty&) = delete;

  virtual std::u16string_view GetClassName() const = 0;

  const std::u16string& Name() const { return FName; }
  bool Modified() const { return GetModified(); }
  void SetModified(bool AValue) { FModified = AValue; }

  virtual bool GetModified() const { return FModified; }
  // Marks the property modified whenever ASource is given, even when the values are equal;
  // leaf classes then take over the value of a source of their own class.
  virtual void Assign(const TtsProperty* ASource);

  // Reads the value and leaves the property unmodified. A null stream does nothing.
  void LoadFromStream(TStream* AStream);
  // Writes the value; groups write only their modified members when ASaveOnlyModified.
  // A null stream does nothing.
  void SaveToStream(TStream* AStream, bool ASaveOnlyModified);

 protected:
  virtual void ReadValue(ThStream& AStream) = 0;
  virtual void WriteValue(ThStream& AStream) = 0;

  bool FSaveOnlyModified = true;

 private:
  std::u16string FName;
  bool FModified = false;
};

// The value types share one shape: setting a different value marks the property modified,
// setting an equal one changes nothing.
template <class TValue, class TSelf>
class TtsValueProperty : public TtsProperty {
 public:
  using TtsProperty::TtsProperty;

  const TValue& Value() const { return FValue; }
  void SetValue(const TValue& AValue) {
    if (AValue == FValue) return;
    FValue = AValue;
    SetModified(true);
  }

  void Assign(const TtsProperty* ASource) override {
    TtsProperty::Assign(ASource);
    if (auto* source = dynamic_cast<const TSelf*>(ASource)) SetValue(source->Value());
  }

 protected:
  TValue FValue{};
};

class TtsStringProperty final : public TtsValueProperty<std::u16string, TtsStringProperty> {
 public:
  static constexpr std::u16string_view ClassName = u"TtsStringProperty";
  using TtsValueProperty::TtsValueProperty;
  // The value may be a password: it is overwritten with "?" before it is released.
  ~TtsStringProperty() override;
  std::u16string_view GetClassName() const override { return ClassName; }
  void SetValue(std::u16string_view AValue);

 protected:
  void ReadValue(ThStream& AStream) override;
  void WriteValue(ThStream& AStream) override { AStream.WriteWideStringInUTF8(FValue); }
};

class TtsDWORDProperty final : public TtsValueProperty<uint32_t, TtsDWORDProperty> {
 public:
  static constexpr std::u16string_view ClassName = u"TtsDWORDProperty";
  using TtsValueProperty::TtsValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  void ReadValue(ThStream& AStream) override { FValue = AStream.ReadDWORD(); }
  void WriteValue(ThStream& AStream) override { AStream.WriteDWORD(FValue); }
};

class TtsDateTimeProperty final : public TtsValueProperty<TDateTime, TtsDateTimeProperty> {
 public:
  static constexpr std::u16string_view ClassName = u"TtsDateTimeProperty";
  using TtsValueProperty::TtsValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  void ReadValue(ThStream& AStream) override { FValue = AStream.ReadDateTime(); }
  void WriteValue(ThStream& AStream) override { AStream.WriteDateTime(FValue); }
};

class TtsBooleanProperty final : public TtsValueProperty<bool, TtsBooleanProperty> {
 public:
  static constexpr std::u16string_view ClassName = u"TtsBooleanProperty";
  using TtsValueProperty::TtsValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  void ReadValue(ThStream& AStream) override { FValue = AStream.ReadBoolean(); }
  void WriteValue(ThStream& AStream) override { AStream.WriteBoolean(FValue); }
};

class TtsRectProperty final : public TtsValueProperty<TRect, TtsRectProperty> {
 public:
  static constexpr std::u16string_view ClassName = u"TtsRectProperty";
  using TtsValueProperty::TtsValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  void ReadValue(ThStream& AStream) override;
  void WriteValue(ThStream& AStream) override;
};

// Callers read and write the stream itself; any write or load marks the property modified.
class TtsStreamProperty final : public TtsProperty {
 public:
  static constexpr std::u16string_view ClassName = u"TtsStreamProperty";
  explicit TtsStreamProperty(std::u16string_view AName);
  std::u16string_view GetClassName() const override { return ClassName; }

  TtsMemoryStream& Value() { return FValue; }
  const TtsMemoryStream& Value() const { return FValue; }

  // Takes over the source stream's whole content.
  void Assign(const TtsProperty* ASource) override;

 protected:
  void ReadValue(ThStream& AStream) override;
  void WriteValue(ThStream& AStream) override;

 private:
  void ehValueChange(TtsMemoryStream& ASender);

  TtsMemoryStream FValue;
};

// The members of a group in order, owned. Names are looked up ignoring letter case.
class TtsPropertyList : public TNamedList<TtsProperty> {
 public:
  // nullptr when AIndex is out of range.
  TtsProperty* GetProperty(int32_t AIndex) const { return Get(AIndex); }
};

// A group of properties, itself a property, so that groups nest. Subclasses add their
// members in their constructors.
class TtsProperties : public TtsProperty {
 public:
  static constexpr std::u16string_view ClassName = u"TtsProperties";
  explicit TtsProperties(std::u16string_view AName) : TtsProperty(AName) {}
  std::u16string_view GetClassName() const override { return ClassName; }

  int32_t Count() const { return FList.Count(); }
  // Takes AProp over and leaves AProp empty; a null AProp, or one whose name the group
  // already holds (ignoring case), stays with the caller and the result is false.
  bool Add(std::unique_ptr<TtsProperty>& AProp);
  // Makes a member of class TProp named AName and returns it; raises an error when the
  // group already holds that name.
  template <class TProp>
  TProp* AddNew(std::u16string_view AName);
  // The member of that name ignoring case, or null.
  TtsProperty* GetProperty(std::u16string_view AName) const;
  TtsProperty* GetPropertyByIndex(int32_t AIndex) const { return FList.GetProperty(AIndex); }

  bool GetModified() const override;
  using TtsProperty::Assign;
  // For each member of ASource in order whose name the group holds, that member's Assign:
  // values of leaves, only the flag of nested groups. Nothing is created.
  void Assign(const TtsProperties* ASource);

 protected:
  void ReadValue(ThStream& AStream) override;
  void WriteValue(ThStream& AStream) override;

 private:
  TtsPropertyList FList;
};

template <class TProp>
TProp* TtsProperties::AddNew(std::u16string_view AName) {
  std::unique_ptr<TtsProperty> prop = std::make_unique<TProp>(AName);
  auto* result = static_cast<TProp*>(prop.get());
  if (!Add(prop)) throw Exception(u"Duplicate property name \"" + std::u16string(AName) + u"\"");
  return result;
}

using TtsPropertyClasses = TClassRegistry<TtsProperty, std::u16string_view>;
using TtsPropertyClass = TtsPropertyClasses::TEntry;

// The process-wide registry with the six leaf classes, made on first use; null once the
// program has finished with it.
TtsPropertyClasses* PropertyClasses();

// Registers with the process-wide registry; does nothing once that is gone.
void RegisterPropertyClass(std::u16string_view AClassName, TtsPropertyClasses::TFactory ACreate);

template <class TProp>
void RegisterPropertyClass() {
  if (auto* classes = PropertyClasses()) classes->RegisterClass<TProp>();
}

}  // namespace kw::transport
