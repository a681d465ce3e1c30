#include "metro_ui/MasterPasswordModel.h"

namespace kw::metro_ui {

bool TMasterPasswordModel::EndUnlock(TMetroApplyPasswordResult AResult, std::u16string_view AErrorString) {
  FCloseLock.Unlock();
  if (AResult == aprError) FError.SetText(AErrorString);
  return FCloseLock.TakePendingClose();
}

}  // namespace kw::metro_ui
