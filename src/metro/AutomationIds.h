#pragma once

#include <cstdint>

// The platform's identifiers with the platform's values, so that a backend passes them
// through unchanged.
namespace kw::metro {

enum class TPropertyId : int32_t {
  RuntimeId = 30000,
  BoundingRectangle = 30001,
  ProcessId = 30002,
  ControlType = 30003,
  Name = 30005,
  IsEnabled = 30010,
  AutomationId = 30011,
  ClassName = 30012,
  IsPassword = 30019,
  IsOffscreen = 30022,
  IsValuePatternAvailable = 30043,
  IsWindowPatternAvailable = 30044,
  ValueValue = 30045,
  ValueIsReadOnly = 30046,
  WindowCanMaximize = 30073,
  WindowCanMinimize = 30074,
  WindowIsTopmost = 30078,
  IsLegacyIAccessiblePatternAvailable = 30090,
  LegacyIAccessibleValue = 30093,
};

enum class TPatternId : int32_t { Value = 10002, Window = 10009, LegacyIAccessible = 10018 };

enum class TEventId : int32_t {
  AutomationFocusChanged = 20005,
  InvokeInvoked = 20009,
  TextTextChanged = 20015,
  WindowWindowClosed = 20017,
};

enum class TTreeScope : int32_t { Element = 1, Children = 2, Descendants = 4, Subtree = 7 };

// Control types are values of the ControlType property, hence plain integers.
struct TControlTypeId {
  static constexpr int32_t Button = 50000;
  static constexpr int32_t CheckBox = 50002;
  static constexpr int32_t ComboBox = 50003;
  static constexpr int32_t Edit = 50004;
  static constexpr int32_t Hyperlink = 50005;
  static constexpr int32_t List = 50008;
  static constexpr int32_t ListItem = 50007;
  static constexpr int32_t RadioButton = 50013;
  static constexpr int32_t Text = 50020;
  static constexpr int32_t Custom = 50025;
  static constexpr int32_t Group = 50026;
  static constexpr int32_t Document = 50030;
  static constexpr int32_t Window = 50032;
  static constexpr int32_t Pane = 50033;
};

// The properties an element keeps for life: a cached value of one is never stale.
constexpr bool IsImmutableProperty(TPropertyId AId) {
  return AId == TPropertyId::RuntimeId || AId == TPropertyId::ProcessId;
}

// The property that says whether an element has APattern.
constexpr TPropertyId PatternAvailableProperty(TPatternId APattern) {
  switch (APattern) {
    case TPatternId::Value:
      return TPropertyId::IsValuePatternAvailable;
    case TPatternId::Window:
      return TPropertyId::IsWindowPatternAvailable;
    case TPatternId::LegacyIAccessible:
      break;
  }
  return TPropertyId::IsLegacyIAccessiblePatternAvailable;
}

// Whether AId is one of APattern's values (read through the pattern).
constexpr bool IsPatternProperty(TPropertyId AId, TPatternId APattern) {
  switch (APattern) {
    case TPatternId::Value:
      return AId == TPropertyId::ValueValue || AId == TPropertyId::ValueIsReadOnly;
    case TPatternId::Window:
      return AId == TPropertyId::WindowIsTopmost || AId == TPropertyId::WindowCanMaximize ||
             AId == TPropertyId::WindowCanMinimize;
    case TPatternId::LegacyIAccessible:
      break;
  }
  return AId == TPropertyId::LegacyIAccessibleValue;
}

}  // namespace kw::metro
