#include "shell/win32/ProcessListener.h"

#include "metro_ui/MetroMessages.h"
#include "trace/MetroTrace.h"
#include "transport/win32/WindowTransport.h"
#include "util/Exceptions.h"

namespace kw::shell {

bool TProcessListener::AcceptsMessage(transport::TtsCustomMessage& AMessage) {
  // Any process on the desktop can post to this window; no main process sends a fill.
  if (transport::MessageClassOf(AMessage) != transport::MessageClassOf<metro_ui::TkwmFill>()) return true;
  KW_METRO_TRACE(u"<Incoming message>: kwmFill from another process, dropped");
  return false;
}

TProcessListener& ProcessListener() {
  auto& listener = transport::GlobalProcessWindowListener(
      []() -> std::unique_ptr<transport::TtsGlobalProcessWindowListener> {
        return std::make_unique<TProcessListener>();
      });
  auto* own = dynamic_cast<TProcessListener*>(&listener);
  if (!own) throw Exception(u"The process window listener was made before the program's own");
  return *own;
}

}  // namespace kw::shell
