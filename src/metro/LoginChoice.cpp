// How the analysis tells the login box among the edit boxes around a password box.
#include <array>

#include "metro/AutomationHelpers.h"
#include "metro/MetroAnalyzator.h"
#include "trace/MetroTrace.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

// Edges included.
bool Intersects(const TRect& A, const TRect& B) {
  return A.Right >= B.Left && A.Bottom >= B.Top && B.Right >= A.Left && B.Bottom >= A.Top;
}

}  // namespace

TElement TMetroAnalyzator::FindLoginControl(TElementReader& AReader, const TElement& AContainer,
                                            const TElement& APassword, uint32_t AProcessId) {
  KW_METRO_BRACKET(bracket, u"FindLoginControl >>>", u"FindLoginControl <<<");
  if (!AContainer) return nullptr;
  const TCondition condition =
      TCondition::And(TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit),
                      TCondition::And(TCondition::Property(TPropertyId::IsPassword, false),
                                      TCondition::Property(TPropertyId::IsOffscreen, false)));
  const auto found = AReader.FindAll(AContainer, TTreeScope::Descendants, condition);
  if (!found) {
    KW_METRO_TRACE(u"... FindAll <> S_OK >>> Exit");
    return nullptr;
  }
  // Nor are boxes of a process that has nothing to do with the form. A read-only box stays a
  // candidate: a prompt that asks again for the password of whoever is signed in shows the
  // login that way.
  TElementArray candidates;
  for (const TElement& element : *found) {
    if (!element || IsFormProcess(AReader, AProcessId, element)) candidates.push_back(element);
  }
  return ChooseLoginControl(AReader, APassword, candidates);
}

TElement TMetroAnalyzator::ChooseLoginControl(TElementReader& AReader, const TElement& APassword,
                                              const TElementArray& ACandidates) {
  TElementArray list;
  for (const TElement& candidate : ACandidates) {
    if (candidate) list.push_back(candidate);
  }
  KW_METRO_TRACE(u"SelectedItems Count: %1", static_cast<int64_t>(list.size()));
  if (list.size() == 1) return list.front();

  const TNeighbours neighbours = FindNeighbourControls(AReader, list, APassword, NeighbourDistance);
  LogElementInfo(AReader, neighbours.Up, u" --- UpControl");
  LogElementInfo(AReader, neighbours.Left, u" --- LeftControl");
  LogElementInfo(AReader, neighbours.Bottom, u" --- BottomControl");
  LogElementInfo(AReader, neighbours.Right, u" --- RightControl");
  for (const TElement* neighbour :
       {&neighbours.Up, &neighbours.Left, &neighbours.Right, &neighbours.Bottom}) {
    if (*neighbour) return *neighbour;
  }
  for (std::u16string_view keyword : {u"username", u"user", u"login", u"email"}) {
    if (TElement match = FindControlByKeyword(AReader, ACandidates, keyword)) return match;
  }
  return nullptr;
}

TMetroAnalyzator::TNeighbours TMetroAnalyzator::FindNeighbourControls(TElementReader& AReader,
                                                                      const TElementArray& AList,
                                                                      const TElement& APassword,
                                                                      int32_t ADistance) {
  TNeighbours neighbours;
  const auto password = ReadRect(AReader, APassword, TPropertyId::BoundingRectangle);
  if (!password) return neighbours;
  TRect up = *password;
  up.Top -= ADistance;
  TRect bottom = *password;
  bottom.Bottom += ADistance;
  TRect left = *password;
  left.Left -= ADistance;
  TRect right = *password;
  right.Right += ADistance;

  // Zones in the order they are tested, each with its slot and whether the candidate is
  // nearer to the password box than the slot's holder. The holder's rectangle is read at
  // each comparison: one it cannot be read of any more gives way.
  struct TZone {
    TRect Rect;
    TElement* Slot;
    bool (*Nearer)(const TRect& ACandidate, const TRect& AHolder);
  };
  const std::array<TZone, 4> zones = {{
      {up, &neighbours.Up, [](const TRect& C, const TRect& H) { return C.Bottom > H.Bottom; }},
      {bottom, &neighbours.Bottom, [](const TRect& C, const TRect& H) { return C.Top < H.Top; }},
      {left, &neighbours.Left, [](const TRect& C, const TRect& H) { return C.Right > H.Right; }},
      {right, &neighbours.Right, [](const TRect& C, const TRect& H) { return C.Left < H.Left; }},
  }};
  for (const TElement& candidate : AList) {
    const auto rect = ReadRect(AReader, candidate, TPropertyId::BoundingRectangle);
    if (!rect) continue;
    for (const TZone& zone : zones) {
      if (!Intersects(*rect, zone.Rect)) continue;
      if (!*zone.Slot) {
        *zone.Slot = candidate;
      } else {
        const auto holder = ReadRect(AReader, *zone.Slot, TPropertyId::BoundingRectangle);
        if (!holder || zone.Nearer(*rect, *holder)) *zone.Slot = candidate;
      }
      break;
    }
  }
  return neighbours;
}

TElement TMetroAnalyzator::FindControlByKeyword(TElementReader& AReader, const TElementArray& ACandidates,
                                                std::u16string_view AKeyword) {
  const std::u16string keyword = LowerCase(AKeyword);
  for (const TElement& candidate : ACandidates) {
    if (!candidate) continue;
    const std::u16string automationId =
        LowerCase(ReadText(AReader, candidate, TPropertyId::AutomationId).value_or(u""));
    const std::u16string name = LowerCase(ReadText(AReader, candidate, TPropertyId::Name).value_or(u""));
    if (automationId.find(keyword) != std::u16string::npos || name.find(keyword) != std::u16string::npos) {
      return candidate;
    }
  }
  return nullptr;
}

}  // namespace kw::metro
