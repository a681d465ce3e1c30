#include "metro_ui/MetroStyler.h"

namespace kw::metro_ui {

TRegisteredSingleton<TkwCustomMetroStyler, Exception>& MetroStylerClass() {
  static TRegisteredSingleton<TkwCustomMetroStyler, Exception> styler(u"MetroStyler class not specified");
  return styler;
}

void RegisterKWMetroStyler() { MetroStylerClass().SetClass<TkwMetroStyler>(); }

}  // namespace kw::metro_ui
