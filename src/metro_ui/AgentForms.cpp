#include "metro_ui/AgentForms.h"

#include <algorithm>

#include "util/TextConversion.h"

namespace kw::metro_ui {

namespace {

template <class TList>
auto Find(TList& AForms, std::u16string_view AFormID) {
  return std::find_if(AForms.begin(), AForms.end(),
                      [&](const std::u16string& AForm) { return SameText(AForm, AFormID); });
}

template <class TList>
bool Remove(TList& AForms, std::u16string_view AFormID) {
  const auto form = Find(AForms, AFormID);
  if (form == AForms.end()) return false;
  AForms.erase(form);
  return true;
}

}  // namespace

void TAgentForms::NoteReported(std::u16string_view AFormID) {
  if (AFormID.empty()) return;
  std::lock_guard<std::mutex> guard(FLock);
  // A form reported is there again, however often it went before.
  Remove(FGone, AFormID);
  // One entry however often it was reported: its reports get one answer.
  if (Find(FReported, AFormID) == FReported.end()) FReported.emplace_back(AFormID);
}

bool TAgentForms::TakeAnswer(std::u16string_view AFormID) {
  std::lock_guard<std::mutex> guard(FLock);
  return Remove(FReported, AFormID);
}

void TAgentForms::ForgetReport(std::u16string_view AFormID) {
  std::lock_guard<std::mutex> guard(FLock);
  Remove(FReported, AFormID);
}

void TAgentForms::NoteGone(std::u16string_view AFormID) {
  if (AFormID.empty()) return;
  std::lock_guard<std::mutex> guard(FLock);
  Remove(FReported, AFormID);
  if (Find(FGone, AFormID) != FGone.end()) return;
  FGone.emplace_back(AFormID);
  if (FGone.size() > GoneKept) FGone.pop_front();
}

bool TAgentForms::IsGone(std::u16string_view AFormID) {
  std::lock_guard<std::mutex> guard(FLock);
  return Find(FGone, AFormID) != FGone.end();
}

}  // namespace kw::metro_ui
