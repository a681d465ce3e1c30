#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "metro/Automation.h"

namespace kw::metro {

// One pattern's values as a reader hands them out.
class TPatternReader {
 public:
  virtual ~TPatternReader() = default;
  virtual std::optional<TPropertyValue> GetPropertyValue(TPropertyId AId) = 0;
};

// How the analysis reads the desktop. The live reader makes one platform call per read, as
// the algorithms are written; the cached reader (CachedReader.h) answers from what earlier
// calls of the same event handed back with their elements. Both give the same answers for a
// desktop that does not change during the event.
class TElementReader {
 public:
  explicit TElementReader(TAutomation& AAutomation) : FAutomation(AAutomation) {}
  virtual ~TElementReader() = default;
  TElementReader(const TElementReader&) = delete;
  TElementReader& operator=(const TElementReader&) = delete;

  TAutomation& Automation() { return FAutomation; }

  virtual TElement GetParentElement(const TElement& AElement) = 0;
  virtual TElement GetFirstChildElement(const TElement& AElement) = 0;
  virtual std::optional<TPropertyValue> GetPropertyValue(const TElement& AElement, TPropertyId AId) = 0;
  virtual std::optional<TElementArray> FindAll(const TElement& AContainer, TTreeScope AScope,
                                               const TCondition& ACondition) = 0;
  // Null when the element does not have the pattern or it could not be got.
  virtual std::unique_ptr<TPatternReader> GetPattern(const TElement& AElement, TPatternId AId) = 0;

  // Two elements that both carry their runtime identifiers are the same exactly when the
  // identifiers are equal (that is what the platform compares); otherwise the platform is
  // asked.
  std::optional<bool> CompareElements(const TElement& A, const TElement& B);

  // The path of a process's image the reader already knows for the form whose root is
  // ARoot; the live reader knows none.
  virtual std::optional<std::u16string> KnownProcessFileName(const TElement& ARoot, uint32_t AProcessId) = 0;
  virtual void RememberProcessFileName(const TElement& ARoot, uint32_t AProcessId,
                                       const std::u16string& APath) = 0;
  // The process that started AProcessId; 0 when there is none, it has ended, or the system
  // could not say.
  virtual uint32_t ParentProcessId(uint32_t AProcessId) = 0;

 protected:
  // One question to the platform; an error on the way counts as no parent.
  uint32_t AskParentProcessId(uint32_t AProcessId);

 private:
  TAutomation& FAutomation;
};

// Every read is one call. Properties an element keeps for life come from its cache when it
// has them.
class TLiveReader final : public TElementReader {
 public:
  using TElementReader::TElementReader;

  TElement GetParentElement(const TElement& AElement) override;
  TElement GetFirstChildElement(const TElement& AElement) override;
  std::optional<TPropertyValue> GetPropertyValue(const TElement& AElement, TPropertyId AId) override;
  std::optional<TElementArray> FindAll(const TElement& AContainer, TTreeScope AScope,
                                       const TCondition& ACondition) override;
  std::unique_ptr<TPatternReader> GetPattern(const TElement& AElement, TPatternId AId) override;
  std::optional<std::u16string> KnownProcessFileName(const TElement&, uint32_t) override {
    return std::nullopt;
  }
  void RememberProcessFileName(const TElement&, uint32_t, const std::u16string&) override {}
  uint32_t ParentProcessId(uint32_t AProcessId) override { return AskParentProcessId(AProcessId); }
};

// Reads of one pattern through GetCurrentPattern's object: one call per value.
class TLivePatternReader final : public TPatternReader {
 public:
  explicit TLivePatternReader(std::shared_ptr<TAutomationPattern> APattern) : FPattern(std::move(APattern)) {}
  std::optional<TPropertyValue> GetPropertyValue(TPropertyId AId) override {
    return FPattern->GetCurrentPropertyValue(AId);
  }

 private:
  std::shared_ptr<TAutomationPattern> FPattern;
};

// Typed reads; nothing when the read failed or the value has another type.
std::optional<bool> ReadBool(TElementReader& AReader, const TElement& AElement, TPropertyId AId);
std::optional<int32_t> ReadInt(TElementReader& AReader, const TElement& AElement, TPropertyId AId);
std::optional<std::u16string> ReadText(TElementReader& AReader, const TElement& AElement, TPropertyId AId);
std::optional<TRect> ReadRect(TElementReader& AReader, const TElement& AElement, TPropertyId AId);

}  // namespace kw::metro
