#include "metro/win32/SignInAppProcess.h"

#include <algorithm>
#include <cstring>

#include "support/win32/UniqueNames.h"
#include "util/Exceptions.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro::test {

namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

struct TWindowSearch {
  DWORD ProcessId;
  HWND Found;
};

BOOL CALLBACK FindWindowOfProcess(HWND AWindow, LPARAM AParam) {
  auto* search = reinterpret_cast<TWindowSearch*>(AParam);
  DWORD processId = 0;
  wchar_t className[64] = {};
  ::GetWindowThreadProcessId(AWindow, &processId);
  ::GetClassNameW(AWindow, className, 64);
  if (processId != search->ProcessId || std::wstring_view(className) != signin::SignInWindowClass)
    return TRUE;
  search->Found = AWindow;
  return FALSE;
}

struct TControlSearch {
  int Id;
  HWND Found;
};

BOOL CALLBACK FindControl(HWND AWindow, LPARAM AParam) {
  auto* search = reinterpret_cast<TControlSearch*>(AParam);
  if (::GetDlgCtrlID(AWindow) != search->Id) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

std::u16string Arguments(std::u16string_view AVariant, const std::u16string& AReady) {
  return u"--variant " + std::u16string(AVariant) + u" --ready " + AReady;
}

}  // namespace

std::u16string TSignInAppProcess::ImagePath() {
  // The build writes the host's separators; the system names the image with its own.
  std::u16string path = KW_SIGNIN_APP_PATH;
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

TSignInAppProcess::TSignInAppProcess(std::u16string_view AVariant, std::u16string_view AFolder)
    : FReadyName(kw::test::UniqueObjectName(u"KwSignInReady")),
      FReady(unique_event::Create(TEventReset::Manual, FReadyName)),
      FProcess(ImagePath(), Arguments(AVariant, FReadyName), kw::test::TTestProcess::TInput::Inherited,
               AFolder) {
  HANDLE waits[] = {FReady.Get(), FProcess.Handle()};
  if (::WaitForMultipleObjects(2, waits, FALSE, kw::test::kTestDeadlineMs) != WAIT_OBJECT_0) {
    throw Exception(u"The test sign-in application did not show its window");
  }
  TWindowSearch search{FProcess.Pid(), nullptr};
  ::EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
  FWindow = search.Found;
  if (!FWindow) throw Exception(u"The test sign-in application has no window");
}

HWND TSignInAppProcess::Control(int AId) const {
  TControlSearch search{AId, nullptr};
  ::EnumChildWindows(FWindow, FindControl, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

bool TSignInAppProcess::Send(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(FWindow, AMessage, AWParam, ALParam, SMTO_ABORTIFHUNG,
                               kw::test::kTestDeadlineMs, &result) != 0;
}

void TSignInAppProcess::Focus(int AId) { Send(signin::WM_SIGNIN_FOCUS, static_cast<WPARAM>(AId)); }

void TSignInAppProcess::Type(int AId, std::u16string_view AText) {
  const std::u16string text(AText);
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(Control(AId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(text)), SMTO_ABORTIFHUNG,
                        kw::test::kTestDeadlineMs, &result);
}

void TSignInAppProcess::Invoke(int AId) { Send(signin::WM_SIGNIN_INVOKE, static_cast<WPARAM>(AId)); }

void TSignInAppProcess::Close() {
  Send(WM_CLOSE, 0);
  FProcess.WaitForExit();
}

void TSignInAppProcess::Kill() {
  FKilled = true;
  ::TerminateProcess(FProcess.Handle(), 1);
  FProcess.WaitForExit();
}

bool TSignInAppProcess::Hang() { return Send(signin::WM_SIGNIN_HANG, 0); }

std::u16string TSignInAppProcess::Value(int AId) {
  const unique_handle section(
      ::OpenFileMappingW(FILE_MAP_READ, FALSE, signin::ValueSectionName(FProcess.Pid()).c_str()));
  if (!section || !Send(signin::WM_SIGNIN_READ, static_cast<WPARAM>(AId))) return {};
  const unique_view view(::MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, signin::ValueSectionSize));
  if (!view) return {};
  DWORD length = 0;
  std::memcpy(&length, view.Get(), sizeof(length));
  const auto* text = reinterpret_cast<const char16_t*>(static_cast<const char*>(view.Get()) + sizeof(DWORD));
  return std::u16string(text, std::min<DWORD>(length, (signin::ValueSectionSize - sizeof(DWORD)) / 2));
}

}  // namespace kw::metro::test
