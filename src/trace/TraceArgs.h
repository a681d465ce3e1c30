#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kw {
class TStream;
}

namespace kw::trace {

// Unscoped, as the values carry the type's prefix: call sites write etInfo.
enum TtsEventType : int32_t { etError = 0, etInfo = 1 };

// One argument of a trace call with its kind. Arguments only look at the caller's values
// (strings are views), so building an argument list allocates nothing; what becomes of each
// kind is the trace system's business, and some kinds are accepted only to be skipped.
class TTraceArg {
 public:
  enum class TKind {
    Integer, Boolean, Char, Extended, ShortString, PChar, Object, WideChar, PWideChar,
    AnsiString, Currency, WideString, Int64, String, Pointer, Class, Variant, Interface
  };

  // Integers: Boolean, narrow and wide characters keep their kinds; what fits 32 signed bits
  // is an Integer, anything wider an Int64.
  template <std::integral T>
  TTraceArg(T AValue) : FKind(IntegralKind<T>()), FInteger(static_cast<int64_t>(AValue)) {}
  template <std::floating_point T>
  TTraceArg(T AValue) : FKind(TKind::Extended), FExtended(AValue) {}

  // Texts are strings of their width; the null-terminated kinds are built explicitly below.
  TTraceArg(std::u16string_view AText) : FKind(TKind::String), FText(AText) {}
  TTraceArg(const std::u16string& AText) : FKind(TKind::String), FText(AText) {}
  TTraceArg(const char16_t* AText) : FKind(TKind::String), FText(AText ? AText : u"") {}
#ifdef _WIN32
  // Win32 texts: wchar_t is the same 16-bit unit there.
  TTraceArg(const wchar_t* AText) : TTraceArg(reinterpret_cast<const char16_t*>(AText)) {}
  TTraceArg(std::wstring_view AText)
      : TTraceArg(std::u16string_view(reinterpret_cast<const char16_t*>(AText.data()), AText.size())) {}
  TTraceArg(const std::wstring& AText) : TTraceArg(std::wstring_view(AText)) {}
#else
  // Elsewhere a wide text is no UTF-16: refuse it rather than skip it as a pointer.
  TTraceArg(const wchar_t*) = delete;
#endif
  TTraceArg(const char8_t*) = delete;
  TTraceArg(std::string_view AText) : FKind(TKind::AnsiString), FAnsiText(AText) {}
  TTraceArg(const std::string& AText) : FKind(TKind::AnsiString), FAnsiText(AText) {}
  TTraceArg(const char* AText) : FKind(TKind::AnsiString), FAnsiText(AText ? AText : "") {}

  // A stream travels as a copy of its content; any other object pointer is a pointer.
  TTraceArg(TStream* AStream) : FKind(TKind::Object), FPointer(AStream) {}
  TTraceArg(const void* APointer) : FKind(TKind::Pointer), FPointer(APointer) {}

  static TTraceArg Currency(int64_t ATenThousandths) { return {TKind::Currency, ATenThousandths}; }
  static TTraceArg WideString(std::u16string_view AText) {
    TTraceArg arg(AText);
    arg.FKind = TKind::WideString;
    return arg;
  }
  static TTraceArg ShortString(std::string_view AText) {
    TTraceArg arg(AText);
    arg.FKind = TKind::ShortString;
    return arg;
  }
  static TTraceArg PChar(const char* AText) {
    TTraceArg arg(AText);
    arg.FKind = TKind::PChar;
    return arg;
  }
  static TTraceArg PWideChar(const char16_t* AText) {
    TTraceArg arg(AText);
    arg.FKind = TKind::PWideChar;
    return arg;
  }
  // Kinds the trace system accepts and skips.
  static TTraceArg Skipped(TKind AKind) { return {AKind, 0}; }

  TKind Kind() const { return FKind; }
  int64_t Integer() const { return FInteger; }
  long double Extended() const { return FExtended; }
  std::u16string_view Text() const { return FText; }
  std::string_view AnsiText() const { return FAnsiText; }
  TStream* Stream() const { return FKind == TKind::Object ? static_cast<TStream*>(const_cast<void*>(FPointer)) : nullptr; }

 private:
  TTraceArg(TKind AKind, int64_t AInteger) : FKind(AKind), FInteger(AInteger) {}

  template <std::integral T>
  static constexpr TKind IntegralKind() {
    if constexpr (std::is_same_v<T, bool>) return TKind::Boolean;
    else if constexpr (std::is_same_v<T, char>) return TKind::Char;
    else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, wchar_t>) return TKind::WideChar;
    else if constexpr (std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) < 4) return TKind::Integer;
    else return TKind::Int64;
  }

  TKind FKind;
  union {
    int64_t FInteger = 0;
    long double FExtended;
    const void* FPointer;
  };
  std::u16string_view FText;
  std::string_view FAnsiText;
};

}  // namespace kw::trace
