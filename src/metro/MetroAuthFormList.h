#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "metro/MetroAuthForm.h"
#include "util/LockableObjects.h"

namespace kw::metro {

// The detected forms in the order they were added. Each operation holds the list's lock for
// itself alone, and a lookup compares outside it, on a copy of the entries: a comparison may
// ask the platform, and no thread waits on the list meanwhile. Iterating the list is a series
// of such operations, not one locked pass.
class TMetroAuthFormList : private TInvisibleLockableObject {
 public:
  explicit TMetroAuthFormList(std::shared_ptr<TAutomation> AUIAutomation)
      : FUIAutomation(std::move(AUIAutomation)) {}

  // The new entry's index.
  int AddAuthForm(std::shared_ptr<IMetroAuthForm> AAuthForm);
  // The index it had, or -1.
  int RemoveAuthForm(const std::shared_ptr<IMetroAuthForm>& AAuthForm);
  int Count();
  // Null for an index out of range.
  std::shared_ptr<IMetroAuthForm> GetAuthForms(int AIndex);

  // The first form not being deleted whose form element is the same element as AFormElement.
  std::shared_ptr<IMetroAuthForm> FindAuthForm(TElementReader& AReader, const TElement& AFormElement);
  std::shared_ptr<IMetroAuthForm> FindAuthForm(const TElement& AFormElement);
  // The first form not being deleted whose identifier equals AFormID ignoring case; none for
  // an empty AFormID.
  std::shared_ptr<IMetroAuthForm> FindAuthForm(std::u16string_view AFormID);
  // The forms not being deleted, as a look at their windows may use them.
  std::vector<TKnownForm> KnownForms();

 private:
  std::vector<std::shared_ptr<IMetroAuthForm>> Entries();

  const std::shared_ptr<TAutomation> FUIAutomation;
  std::vector<std::shared_ptr<IMetroAuthForm>> FList;
};

}  // namespace kw::metro
