#pragma once

#include <cstdint>
#include <initializer_list>

// The enumerations and the set that catalog messages carry in DWORD properties: an
// enumeration as its ordinal, a set as a bit mask with bit n for the member of ordinal n.
// The underlying type is the stored one, so any value a peer sends is a valid value of the
// type, also one beyond the members this program knows.
namespace kw::transport {

enum class TkwmAutofillLoginInitiator : uint32_t { aliDefault, aliMultiloginBalloon };

enum class TkwmAutofillElementsMethod : uint32_t { aemDefault, aemLoginIntoFocused, aemPasswordIntoFocused };

enum class TkwmAddAccountMethod : uint32_t {
  aamAddAccount,
  aamAddAccountToUrl,
  aamAddAccountToUrlPath,
  aamAddAccountToDomainName6,
  aamAddAccountToDomainName5,
  aamAddAccountToDomainName4,
  aamAddAccountToDomainName3,
  aamAddAccountToDomainName2,
  aamAddAccountToGeneralDomainName,
};

enum class TkwmAddAccountOption : uint32_t {
  aaAllowAdd,
  aaAddToUrl,
  aaAddToUrlPath,
  aaAddToDomainName6,
  aaAddToDomainName5,
  aaAddToDomainName4,
  aaAddToDomainName3,
  aaAddToDomainName2,
  aaAddToGeneralDomainName,
};

enum class TAccountPresenterType : uint32_t { aptUnknown, aptWeb, aptApplication };

enum class TkwManageDatabasePage : uint32_t {
  mdpDefault,
  mdpOverview,
  mdpWebAccounts,
  mdpAppAccounts,
  mdpBookmarks,
  mdpIdentities,
  mdpSecureMemos,
};

enum class TkwVirtualKeyboardInputType : uint32_t { itVirtualKeyPress, itIEBho, itGeckoBho };

enum class TkwmUseIEBhoResult : uint32_t { ubrDeny, ubrAllow, ubrIgnore };

enum class TkwmDBObjectXmlType : uint32_t {
  xtRecentWebAccounts,
  xtWebAccounts,
  xtIdentities,
  xtRecentBookmarks,
  xtBookmarks,
};

enum class TkwmMenuPngType : uint32_t {
  mptImageIndex,
  mptWebAccountsGroup,
  mptIdentitiesGroup,
  mptIdentityAdd,
  mptMenuImageIndex,
  mptBookmarkGroup,
};

enum class TkwmAutofillMultiloginAccountAction : uint32_t {
  aaImmediately,
  aaOffer,
  aaOfferOnActivate,
  aaOnTabSelected,
  aaSelectedTab,
};

enum class TkwAutofillReason : uint32_t { arUnknown, arAutofill, arHighlight, arAutofillAndHighlight };

enum class TkwmBeforeSubmitAction : uint32_t { bsaContinue, bsaCancel, bsaWaitForPasswordAssistant };

enum class TkwPasswordGeneratorAction : uint32_t { pgaGenerate, pgaUseHistory };

enum class TkwPasswordGeneratorBalloonMode : uint32_t {
  pgbGeneratePasswordForIdentities,
  pgbUsePasswordHistoryForAccount,
};

// A set of members of TEnum as it travels: bit n stands for the member of ordinal n. Bits
// of ordinals this program does not know are kept as they came.
template <class TEnum>
class TOrdinalSet {
 public:
  constexpr TOrdinalSet() = default;
  constexpr TOrdinalSet(std::initializer_list<TEnum> AMembers) {
    for (const TEnum member : AMembers) Include(member);
  }

  static constexpr TOrdinalSet FromMask(uint32_t AMask) {
    TOrdinalSet set;
    set.FMask = AMask;
    return set;
  }
  constexpr uint32_t Mask() const { return FMask; }

  constexpr bool Contains(TEnum AMember) const { return (FMask & Bit(AMember)) != 0; }
  constexpr void Include(TEnum AMember) { FMask |= Bit(AMember); }
  constexpr void Exclude(TEnum AMember) { FMask &= ~Bit(AMember); }

  friend constexpr bool operator==(TOrdinalSet, TOrdinalSet) = default;

 private:
  // An ordinal beyond the mask's 32 bits has no bit.
  static constexpr uint32_t Bit(TEnum AMember) {
    const auto ordinal = static_cast<uint32_t>(AMember);
    return ordinal < 32 ? uint32_t{1} << ordinal : 0;
  }

  uint32_t FMask = 0;
};

using TkwmAddAccountOptions = TOrdinalSet<TkwmAddAccountOption>;

}  // namespace kw::transport
