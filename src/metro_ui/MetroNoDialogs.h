#pragma once

#include <string>

#include "metro_ui/MetroDialogs.h"

namespace kw::metro_ui {

// Dialogs for a program that has none to show: every one asked for is traced and refused
// with an error, so the notification layer opens nothing and goes on.
class TMetroNoDialogs final : public IMetroDialogs {
 public:
  IMetroAddAccountDialog& CreateAddAccountDialog() override;
  IMetroChooseLoginDialog& CreateChooseLoginDialog() override;
  IMetroMasterPasswordDialog& CreateMasterPasswordDialog() override;
  std::u16string ForegroundWindowClassName() override { return {}; }
};

}  // namespace kw::metro_ui
