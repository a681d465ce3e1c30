#include "shell/win32/ProcessListener.h"

#include "metro_ui/MetroMessages.h"
#include "transport/win32/WindowTransport.h"
#include "util/Exceptions.h"

namespace kw::shell {

void TProcessListener::SetOnFillQueued(std::function<void()> AEvent) {
  TLockGuard guard(*this);
  FOnFillQueued = std::move(AEvent);
}

void TProcessListener::MessageQueued(transport::TtsCustomMessageQueueItem& AQueueItem) {
  TtsGlobalProcessWindowListener::MessageQueued(AQueueItem);
  if (FOnFillQueued &&
      transport::MessageClassOf(AQueueItem.Message()) == transport::MessageClassOf<metro_ui::TkwmFill>()) {
    FOnFillQueued();
  }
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
