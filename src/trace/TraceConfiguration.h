#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/MethodEvent.h"

namespace kw::trace {

// Unscoped, as the values carry the type's prefix.
enum TtscItemType : int32_t { itTraceSource = 0, itListener = 1 };

class TtsCustomConfiguration;

// Whether one trace source or listener is enabled.
class TtsConfigurationItem {
 public:
  TtsConfigurationItem(TtsCustomConfiguration& AConfiguration, TtscItemType AItemType,
                       std::u16string_view AName)
      : FConfiguration(AConfiguration), FItemType(AItemType), FName(AName) {}

  TtscItemType ItemType() const { return FItemType; }
  const std::u16string& Name() const { return FName; }
  bool Enabled() const { return FEnabled; }
  // A different value is reported to the configuration's OnItemChanged.
  void SetEnabled(bool AEnabled);

 private:
  TtsCustomConfiguration& FConfiguration;
  TtscItemType FItemType;
  std::u16string FName;
  bool FEnabled = true;
};

// Which sources and listeners are enabled and where log files go. A subclass fills the
// items in Load, which Create runs once the object is made.
class TtsCustomConfiguration {
 public:
  using TItemChangedEvent = TMethodEvent<TtsConfigurationItem&>;

  virtual ~TtsCustomConfiguration() = default;
  TtsCustomConfiguration(const TtsCustomConfiguration&) = delete;
  TtsCustomConfiguration& operator=(const TtsCustomConfiguration&) = delete;

  template <class TConfiguration, class... TArgs>
  static std::unique_ptr<TConfiguration> Create(TArgs&&... AArgs) {
    std::unique_ptr<TConfiguration> configuration(new TConfiguration(std::forward<TArgs>(AArgs)...));
    static_cast<TtsCustomConfiguration&>(*configuration).Load();
    return configuration;
  }

  // The item of that type and name (ignoring case), appended enabled when there is none.
  TtsConfigurationItem& GetItem(TtscItemType AItemType, std::u16string_view AName);
  // Reports every item once to OnItemChanged.
  void Initialize();

  const std::u16string& LogsPath() const { return FLogsPath; }
  // Stores the folder with a trailing path delimiter, which an empty value gets too.
  void SetLogsPath(std::u16string_view APath);

  const TItemChangedEvent& OnItemChanged() const { return FOnItemChanged; }
  void SetOnItemChanged(TItemChangedEvent AHandler) { FOnItemChanged = AHandler; }

 protected:
  TtsCustomConfiguration() = default;
  virtual void Load() = 0;

 private:
  friend class TtsConfigurationItem;

  std::vector<std::unique_ptr<TtsConfigurationItem>> FList;
  TItemChangedEvent FOnItemChanged;
  std::u16string FLogsPath;
};

}  // namespace kw::trace
