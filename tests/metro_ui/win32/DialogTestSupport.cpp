#include "metro_ui/win32/DialogTestSupport.h"

#include "support/win32/MessagePump.h"

namespace kw::metro_ui::test {

namespace {

// One entry of the GDI handle table, 24 bytes on 64-bit Windows and in Wine alike.
struct TGdiHandleEntry {
  uint64_t Object;
  uint16_t ProcessId;
  uint16_t Count;
  uint16_t Unique;
  uint8_t Type;
  uint8_t Flags;
  uint64_t UserPointer;
};
static_assert(sizeof(TGdiHandleEntry) == 24);
constexpr size_t GdiHandleCount = 0x10000;
// GdiSharedHandleTable's offset in the 64-bit process environment block.
constexpr size_t GdiSharedHandleTableOffset = 0xF8;

// The process environment block, from the thread's block at gs:0x60 (NtCurrentTeb reads the
// same, but GCC 12's optimiser takes its read for one outside an array).
const uint8_t* ProcessEnvironmentBlock() {
  const uint8_t* peb = nullptr;
  asm("movq %%gs:0x60, %0" : "=r"(peb));
  return peb;
}

uint32_t CountGdiHandles() {
  const uint8_t* peb = ProcessEnvironmentBlock();
  const auto* table = *reinterpret_cast<const TGdiHandleEntry* const*>(peb + GdiSharedHandleTableOffset);
  if (!table) return 0;
  uint32_t count = 0;
  for (size_t index = 0; index < GdiHandleCount; ++index) {
    if (table[index].Type && table[index].Object) ++count;
  }
  return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM AParam) {
  ++*reinterpret_cast<uint32_t*>(AParam);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND AWindow, LPARAM AParam) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(AWindow, &process);
  if (process != ::GetCurrentProcessId()) return TRUE;
  auto* count = reinterpret_cast<uint32_t*>(AParam);
  ++*count;
  ::EnumChildWindows(AWindow, CountChild, AParam);
  return TRUE;
}

uint32_t CountWindows() {
  uint32_t count = 0;
  ::EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool PumpUntil(const std::function<bool()>& ADone) { return kw::test::PumpMessagesUntil(ADone); }

void Click(HWND AButton) { ::SendMessageW(AButton, BM_CLICK, 0, 0); }

void Type(HWND AEdit, std::u16string_view AText) {
  const std::u16string text(AText);
  ::SendMessageW(AEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::u16string Text(HWND AWindow) {
  wchar_t text[512] = {};
  const int length = ::GetWindowTextW(AWindow, text, static_cast<int>(std::size(text)));
  return std::u16string(reinterpret_cast<const char16_t*>(text),
                        length > 0 ? static_cast<size_t>(length) : 0);
}

bool Visible(HWND AWindow) { return ::IsWindowVisible(AWindow) != FALSE; }

RECT WindowRect(HWND AWindow) {
  RECT rect{};
  ::GetWindowRect(AWindow, &rect);
  return rect;
}

HWND Item(const TMetroDialog& ADialog, int AId) { return ::GetDlgItem(ADialog.Handle(), AId); }

bool GuiResourcesAnswered() { return ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS) != 0; }

TGuiObjects ProcessGuiObjects() {
  if (GuiResourcesAnswered()) {
    return {::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS),
            ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS)};
  }
  return {CountGdiHandles(), CountWindows()};
}

}  // namespace kw::metro_ui::test
