#include "metro/MetroAuthFormList.h"

#include <algorithm>

#include "metro/AutomationHelpers.h"
#include "util/TextConversion.h"

namespace kw::metro {

int TMetroAuthFormList::AddAuthForm(std::shared_ptr<IMetroAuthForm> AAuthForm) {
  TLockGuard guard(*this);
  FList.push_back(std::move(AAuthForm));
  return static_cast<int>(FList.size()) - 1;
}

int TMetroAuthFormList::RemoveAuthForm(const std::shared_ptr<IMetroAuthForm>& AAuthForm) {
  TLockGuard guard(*this);
  auto entry = std::find(FList.begin(), FList.end(), AAuthForm);
  if (entry == FList.end()) return -1;
  const int index = static_cast<int>(entry - FList.begin());
  FList.erase(entry);
  return index;
}

int TMetroAuthFormList::Count() {
  TLockGuard guard(*this);
  return static_cast<int>(FList.size());
}

std::shared_ptr<IMetroAuthForm> TMetroAuthFormList::GetAuthForms(int AIndex) {
  TLockGuard guard(*this);
  if (AIndex < 0 || AIndex >= static_cast<int>(FList.size())) return nullptr;
  return FList[static_cast<size_t>(AIndex)];
}

std::vector<std::shared_ptr<IMetroAuthForm>> TMetroAuthFormList::Entries() {
  TLockGuard guard(*this);
  return FList;
}

std::shared_ptr<IMetroAuthForm> TMetroAuthFormList::FindAuthForm(TElementReader& AReader,
                                                                 const TElement& AFormElement) {
  if (!AFormElement) return nullptr;
  for (const auto& form : Entries()) {
    if (form->GetState().Contains(fsDeleting)) continue;
    if (SameElements(AReader, form->GetFormElement(), AFormElement)) return form;
  }
  return nullptr;
}

std::shared_ptr<IMetroAuthForm> TMetroAuthFormList::FindAuthForm(const TElement& AFormElement) {
  TLiveReader reader(*FUIAutomation);
  return FindAuthForm(reader, AFormElement);
}

std::shared_ptr<IMetroAuthForm> TMetroAuthFormList::FindAuthForm(std::u16string_view AFormID) {
  if (AFormID.empty()) return nullptr;
  for (const auto& form : Entries()) {
    if (form->GetState().Contains(fsDeleting)) continue;
    if (SameText(form->GetID(), AFormID)) return form;
  }
  return nullptr;
}

std::vector<TKnownForm> TMetroAuthFormList::KnownForms() {
  std::vector<TKnownForm> known;
  for (const auto& form : Entries()) {
    if (form->GetState().Contains(fsDeleting)) continue;
    known.push_back({form->GetScope(), form->GetPasswordElement()});
  }
  return known;
}

}  // namespace kw::metro
