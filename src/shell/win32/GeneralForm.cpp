#include "shell/win32/GeneralForm.h"

#include "metro_ui/MetroNotification.h"
#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::shell {

namespace {

void RegisterFormClass(WNDPROC AWindowProc) {
  static const ATOM atom = [AWindowProc] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = AWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TfrmGeneral::WindowClassName;
    return Win32Check(::RegisterClassExW(&windowClass), u"RegisterClassExW");
  }();
  (void)atom;
}

}  // namespace

TfrmGeneral::TfrmGeneral(TSettings ASettings)
    : FSettings(std::move(ASettings)), FListener(ProcessListener()) {
  RegisterFormClass(&TfrmGeneral::WindowProc);
  // A top-level window like any main form, which the system's close requests reach; a tool
  // window, so that nothing would give it a taskbar button even if it were shown. It never is.
  FWindow =
      Win32Check(unique_hwnd(::CreateWindowExW(WS_EX_TOOLWINDOW, WindowClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                               nullptr, nullptr, ::GetModuleHandleW(nullptr), this)),
                 u"CreateWindowExW");
  try {
    FormCreate();
  } catch (...) {
    FormDestroy();
    throw;
  }
}

TfrmGeneral::~TfrmGeneral() { FormDestroy(); }

void TfrmGeneral::FormCreate() {
  FListener.SetQueueEnabled(true);
  metro_ui::TMetroNotification& notification = metro_ui::MetroNotification();
  notification.SubscribeCommands(FListener);
  notification.SetMainProcess(FSettings.MainProcess);
  FCommands = std::make_shared<metro::TAgentCommands>();
  notification.SetOwnProcess(
      [commands = FCommands]() -> std::unique_ptr<transport::TtsCustomDispatcher> {
        return std::make_unique<metro::TAgentCommandDispatcher>(commands);
      },
      ::GetCurrentProcessId());

  FOwnProcess.emplace(transport::TtsGlobalProcessWindowDispatcher::CreateFromPID(::GetCurrentProcessId()));
  metro::TTileAgent::TSettings agent;
  agent.Backend = std::move(FSettings.Backend);
  agent.MainProcess = FSettings.MainProcess;
  agent.OwnProcess = &*FOwnProcess;
  agent.Commands = FCommands;
  agent.PublishProcessId = FSettings.PublishProcessId;
  agent.OwnProcessId = ::GetCurrentProcessId();
  agent.WaitWhileStopping = [this](uint32_t AMilliseconds) { FStopPump(AMilliseconds); };
  agent.OnReady = [this] { AgentReady(); };
  FWin8Manager = std::make_unique<metro::TTileAgent>(std::move(agent));

  if (FSettings.OneInstance) {
    FSettings.OneInstance->SetOnHalt(
        ThOneInstance::TNotifyEvent::Bind<&TfrmGeneral::DoOneInstanceHalt>(this));
  }
}

void TfrmGeneral::FormDestroy() noexcept {
  if (FSettings.OneInstance) FSettings.OneInstance->SetOnHalt({});
  // Out of the field first, then freed: the agent stops and is waited for.
  std::unique_ptr<metro::TTileAgent> agent = std::move(FWin8Manager);
  agent.reset();
  try {
    metro_ui::TMetroNotification& notification = metro_ui::MetroNotification();
    notification.UnsubscribeCommands();
    notification.SetOwnProcess({}, 0);
    notification.SetMainProcess(nullptr);
  } catch (...) {
    trace::TraceCurrentException();
  }
}

void TfrmGeneral::Close() { ::PostQuitMessage(0); }

void TfrmGeneral::DoOneInstanceHalt(ThOneInstance& /*ASender*/) { Close(); }

void TfrmGeneral::AgentReady() { KW_METRO_TRACE(u"TTileAgent: watching the desktop"); }

LRESULT CALLBACK TfrmGeneral::WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                         LPARAM ALParam) noexcept {
  if (AMessage == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
    ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TfrmGeneral*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  try {
    return self->WndProc(AWindow, AMessage, AWParam, ALParam);
  } catch (...) {
    trace::TraceCurrentException();
    return 0;
  }
}

LRESULT TfrmGeneral::WndProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_CLOSE:
      // Closing the main form ends the program: the window goes with the form.
      Close();
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, 0);
      break;
  }
  return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

}  // namespace kw::shell
