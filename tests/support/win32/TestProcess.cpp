#include "support/win32/TestProcess.h"

#include <vector>

#include "util/FileLocations.h"
#include "util/win32/Win32Error.h"

namespace kw::test {

namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

}  // namespace

TTestProcess::TTestProcess(std::u16string_view AProgram, std::u16string_view AArguments, TInput AInput,
                           std::u16string_view AFolder) {
  const std::u16string program(AProgram);
  std::u16string commandLine = u"\"" + program + u"\"";
  if (!AArguments.empty()) commandLine += u" " + std::u16string(AArguments);
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  unique_handle childInput;
  if (AInput == TInput::Pipe) {
    SECURITY_ATTRIBUTES inherited{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    Win32Check(::CreatePipe(childInput.Put(), FInput.Put(), &inherited, 0), u"CreatePipe");
    // Only the child's end is inherited: it sees the end of input once the test closes its own.
    Win32Check(::SetHandleInformation(FInput.Get(), HANDLE_FLAG_INHERIT, 0), u"SetHandleInformation");
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION info{};
  const std::u16string folder(AFolder);
  Win32Check(::CreateProcessW(W(program), buffer.data(), nullptr, nullptr, AInput == TInput::Pipe, 0, nullptr,
                              folder.empty() ? nullptr : W(folder), &startup, &info),
             u"CreateProcessW");
  const unique_handle thread(info.hThread);
  FProcess.Reset(info.hProcess);
  FPid = info.dwProcessId;
}

TTestProcess::~TTestProcess() {
  if (IsRunning()) Terminate();
}

void TTestProcess::Terminate() {
  ::TerminateProcess(FProcess.Get(), 0xDEAD);
  ::WaitForSingleObject(FProcess.Get(), kTestDeadlineMs);
}

bool TTestProcess::WriteInput(std::string_view ABytes) {
  DWORD written = 0;
  return FInput &&
         ::WriteFile(FInput.Get(), ABytes.data(), static_cast<DWORD>(ABytes.size()), &written, nullptr) &&
         written == ABytes.size();
}

bool TTestProcess::IsRunning() const { return ::WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT; }

std::optional<uint32_t> TTestProcess::WaitForExit(uint32_t ATimeoutMs, bool APumpMessages) {
  const bool ended = APumpMessages ? PumpMessagesUntilSignalled(FProcess.Get(), ATimeoutMs)
                                   : ::WaitForSingleObject(FProcess.Get(), ATimeoutMs) == WAIT_OBJECT_0;
  if (!ended) return std::nullopt;
  DWORD code = 0;
  if (!::GetExitCodeProcess(FProcess.Get(), &code)) return std::nullopt;
  return code;
}

std::u16string TestProgramPath(std::u16string_view AFileName) {
  std::u16string path = ExecutablePath();
  path.resize(path.find_last_of(u'\\') + 1);
  return path + std::u16string(AFileName);
}

}  // namespace kw::test
