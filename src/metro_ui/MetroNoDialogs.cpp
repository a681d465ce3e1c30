#include "metro_ui/MetroNoDialogs.h"

#include "metro_ui/MetroNotification.h"
#include "trace/MetroTrace.h"

namespace kw::metro_ui {

namespace {

[[noreturn]] void Refuse(std::u16string_view AKind) {
  KW_METRO_TRACE(u"No %p dialog in this program: nothing is shown", AKind);
  throw EMetroNotification(u"No " + std::u16string(AKind) + u" dialog in this program");
}

}  // namespace

IMetroAddAccountDialog& TMetroNoDialogs::CreateAddAccountDialog() { Refuse(u"add-account"); }

IMetroChooseLoginDialog& TMetroNoDialogs::CreateChooseLoginDialog() { Refuse(u"choose-login"); }

IMetroMasterPasswordDialog& TMetroNoDialogs::CreateMasterPasswordDialog() { Refuse(u"master-password"); }

}  // namespace kw::metro_ui
