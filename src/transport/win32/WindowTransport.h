#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "transport/win32/MappingClones.h"
#include "transport/win32/WinWindow.h"

// The window transport's process-wide objects: the process's transport window object, the
// clone manager whose DestroyWnd is that window, and the global process window listener.
// At program end they go in that reverse order: the listener (returning what it still has
// queued), the clone manager (closing every clone), the window object (releasing the window).
namespace kw::transport {

class TtsGlobalProcessWindowListener;

// Made when first asked for; the window only when first needed.
TtsWinWindow& ProcessWinWindow();
TtsMappingCloneManager& MappingCloneManager();

// The process's global process window listener, made on the first call under the
// singleton lock, in the calling thread, which then owns the transport window and must run
// a message loop for it.
TtsGlobalProcessWindowListener& GlobalProcessWindowListener();

using TGlobalProcessWindowListenerFactory = std::function<std::unique_ptr<TtsGlobalProcessWindowListener>()>;
// Makes the listener with AFactory instead, for a program that answers in a way of its own
// (the reference main process); the listener the process already has, when it has one.
TtsGlobalProcessWindowListener& GlobalProcessWindowListener(
    const TGlobalProcessWindowListenerFactory& AFactory);

// The window this process's global listener published; null when there is no listener.
// Cheap, and safe on any thread.
HWND PublishedProcessWindow();

// Frees the listener as program end does; the next GlobalProcessWindowListener makes a new one.
void FreeGlobalProcessWindowListener();

}  // namespace kw::transport
