// Times the window transport under Wine, where Google Benchmark is not built: a send round
// trip and a post for four payload sizes, each beside the same Win32 steps done bare (see
// BareTransport.h) and beside a bare cross-process SendMessage. The program starts itself
// again as the peer ("peer PARENT_PID") and talks to that copy.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BareTransport.h"
#include "transport/CatalogMessage.h"
#include "transport/TransportProperties.h"
#include "transport/win32/SectionPayload.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WinDispatcher.h"
#include "transport/win32/WinListener.h"
#include "transport/win32/WindowTransport.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace {

using namespace kw;
using namespace kw::transport;
using Clock = std::chrono::steady_clock;

class TTimingRequest final : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TTimingRequest";
  TTimingRequest()
      : Data(FProperties.AddNew<TtsStreamProperty>(u"Data")),
        Answer(FProperties.AddNew<TtsDWORDProperty>(u"Answer")) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsStreamProperty* Data;
  TtsDWORDProperty* Answer;
};

class TTimingNotice final : public TtsCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TTimingNotice";
  TTimingNotice() : Data(FProperties.AddNew<TtsStreamProperty>(u"Data")) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsDispatchMethod DispatchMethod() const override { return TtsDispatchMethod::tdmPost; }
  uint32_t SendTimeout() const override { return 0; }
  TtsStreamProperty* Data;
};

// What both processes share: the peer's bare windows and how many posts it has read.
struct TShared {
  LONG BareWindow;
  LONG EchoWindow;
  LONG TransportPosts;
  LONG BarePosts;
};

std::wstring SharedName(uint32_t AParentPID) { return L"kwTransportTiming_" + std::to_wstring(AParentPID); }

class TSharedBlock {
 public:
  explicit TSharedBlock(uint32_t AParentPID)
      : FSection(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TShared),
                                      SharedName(AParentPID).c_str())),
        FView(::MapViewOfFile(FSection.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0)) {}
  TShared& Get() const { return *static_cast<TShared*>(FView.Get()); }

 private:
  unique_handle FSection;
  unique_view FView;
};

void PumpOnce() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// A plain window whose procedure a function serves.
class TFunctionWindow {
 public:
  using TProc = std::function<LRESULT(UINT, WPARAM, LPARAM, bool&)>;
  explicit TFunctionWindow(TProc AProc) : FProc(std::move(AProc)) {
    static const ATOM atom = [] {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.lpfnWndProc = &Proc;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"kwTimingWindow";
      return ::RegisterClassExW(&windowClass);
    }();
    (void)atom;
    FWindow.Reset(::CreateWindowExW(0, L"kwTimingWindow", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this));
  }
  HWND Window() const { return FWindow.Get(); }

 private:
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    if (AMessage == WM_NCCREATE) {
      ::SetWindowLongPtrW(
          AWindow, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(ALParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<TFunctionWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    bool handled = false;
    if (self) {
      const LRESULT result = self->FProc(AMessage, AWParam, ALParam, handled);
      if (handled) return result;
    }
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }

  TProc FProc;
  unique_hwnd FWindow;
};

// The peer: the transport's global listener answering requests, a bare receiver, and a
// window that answers a plain SendMessage at once. Runs until the parent goes.
int RunPeer(uint32_t AParentPID) {
  SetTransportSystemID(KeywardTransportSystemID);
  RegisterMessageClass<TTimingRequest>();
  RegisterMessageClass<TTimingNotice>();
  TSharedBlock shared(AParentPID);
  struct TAnswering {
    TShared* Shared;
    void Request(TtsCustomMessage& AMessage) { static_cast<TTimingRequest&>(AMessage).Answer->SetValue(42); }
    void Notice(TtsCustomMessage&) { ::InterlockedIncrement(&Shared->TransportPosts); }
  } answering{&shared.Get()};
  TtsGlobalProcessWindowListener& listener = GlobalProcessWindowListener();
  listener.Subscribe<TTimingRequest>(TtsMsgReceivedEvent::Bind<&TAnswering::Request>(&answering));
  listener.Subscribe<TTimingNotice>(TtsMsgReceivedEvent::Bind<&TAnswering::Notice>(&answering));

  bench::TBareReceiver receiver;
  TFunctionWindow bare([&](UINT AMessage, WPARAM AWParam, LPARAM ALParam, bool& AHandled) -> LRESULT {
    if (AMessage == bench::BareDispatchMessage()) {
      AHandled = true;
      const uint32_t before = receiver.Received;
      receiver.Dispatch(AWParam, ALParam);
      // Posts come without a sender waiting; counted as the transport's are.
      if (receiver.Received != before && !::InSendMessage()) ::InterlockedIncrement(&shared.Get().BarePosts);
      return 0;
    }
    if (AMessage == bench::BareDestroyCloneMessage()) {
      AHandled = true;
      receiver.DestroyClone(AWParam);
    }
    return 0;
  });
  receiver.SetWindow(bare.Window());
  TFunctionWindow echo([](UINT AMessage, WPARAM, LPARAM, bool& AHandled) -> LRESULT {
    AHandled = AMessage == WM_APP;
    return 1;
  });
  ::InterlockedExchange(&shared.Get().EchoWindow, static_cast<LONG>(HandleToUInt32(echo.Window())));
  ::InterlockedExchange(&shared.Get().BareWindow, static_cast<LONG>(HandleToUInt32(bare.Window())));

  const unique_handle parent(::OpenProcess(SYNCHRONIZE, FALSE, AParentPID));
  const HANDLE waitFor = parent.Get();
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &waitFor, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_OBJECT_0 + 1) break;
    PumpOnce();
  }
  FreeGlobalProcessWindowListener();
  return 0;
}

constexpr int Rounds = 7;

template <class T>
T MedianOf(std::vector<T> AValues) {
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

// The mean time of ACount calls of AOperation, in microseconds.
double MeanTime(int ACount, const std::function<void()>& AOperation) {
  const auto start = Clock::now();
  for (int i = 0; i < ACount; ++i) AOperation();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / ACount;
}

// The medians over Rounds of both operations' mean times, the rounds of the two taking
// turns, so that a machine that gets slower or faster meanwhile weighs on both alike.
std::pair<double, double> Compare(int ACount, const std::function<void()>& A,
                                  const std::function<void()>& B) {
  std::vector<double> a, b;
  for (int round = 0; round < Rounds; ++round) {
    a.push_back(MeanTime(ACount, A));
    b.push_back(MeanTime(ACount, B));
  }
  return {MedianOf(a), MedianOf(b)};
}

LONG Read(LONG& AValue) { return ::InterlockedCompareExchange(&AValue, 0, 0); }

struct TPostTimes {
  double PerPost;    // the sender's time per post, microseconds
  double PerSecond;  // posts the peer has read per second, end to end
};

struct TPoster {
  std::function<bool()> Post;
  std::function<LONG()> Read;      // how many the peer has read so far
  std::function<size_t()> Clones;  // clones the sender still holds
};

// Posts ACount messages, then waits until the peer has read them all and the clones are back.
TPostTimes TimePosts(int ACount, const TPoster& APoster) {
  const LONG readBefore = APoster.Read();
  const auto start = Clock::now();
  for (int i = 0; i < ACount; ++i) APoster.Post();
  const auto posted = Clock::now();
  while (APoster.Read() - readBefore < ACount || APoster.Clones() != 0) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    PumpOnce();
  }
  const auto done = Clock::now();
  return {std::chrono::duration<double, std::micro>(posted - start).count() / ACount,
          ACount / std::chrono::duration<double>(done - start).count()};
}

std::pair<TPostTimes, TPostTimes> ComparePosts(int ACount, const TPoster& A, const TPoster& B) {
  std::vector<double> aPost, aRate, bPost, bRate;
  for (int round = 0; round < Rounds; ++round) {
    const TPostTimes a = TimePosts(ACount, A);
    const TPostTimes b = TimePosts(ACount, B);
    aPost.push_back(a.PerPost);
    aRate.push_back(a.PerSecond);
    bPost.push_back(b.PerPost);
    bRate.push_back(b.PerSecond);
  }
  return {{MedianOf(aPost), MedianOf(aRate)}, {MedianOf(bPost), MedianOf(bRate)}};
}

std::string SizeText(uint32_t ASize) {
  if (ASize >= 1024 * 1024) return std::to_string(ASize / (1024 * 1024)) + " MiB";
  if (ASize >= 1024) return std::to_string(ASize / 1024) + " KiB";
  return std::to_string(ASize) + " B";
}

int RunParent(const wchar_t* AProgram) {
  SetTransportSystemID(KeywardTransportSystemID);
  TSharedBlock shared(::GetCurrentProcessId());
  // This thread's transport window takes the peer's reports that it opened posted sections.
  GlobalProcessWindowListener();

  std::wstring commandLine =
      L"\"" + std::wstring(AProgram) + L"\" peer " + std::to_wstring(::GetCurrentProcessId());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(AProgram, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    std::printf("the peer does not start\n");
    return 1;
  }
  const unique_handle peerProcess(info.hProcess), peerThread(info.hThread);
  while (!Read(shared.Get().BareWindow) ||
         !TtsGlobalProcessWindowDispatcher::CreateFromPID(info.dwProcessId).DestinationWnd()) {
    ::Sleep(10);
  }
  const HWND bareWindow = WindowFromUInt32(static_cast<uint32_t>(Read(shared.Get().BareWindow)));
  const HWND echoWindow = WindowFromUInt32(static_cast<uint32_t>(Read(shared.Get().EchoWindow)));
  TtsGlobalProcessWindowDispatcher dispatcher =
      TtsGlobalProcessWindowDispatcher::CreateFromPID(info.dwProcessId);

  bench::TBareSender* bareSender = nullptr;
  TFunctionWindow own([&](UINT AMessage, WPARAM AWParam, LPARAM, bool& AHandled) -> LRESULT {
    if (AMessage == bench::BareDestroyCloneMessage() && bareSender) {
      AHandled = true;
      bareSender->DestroyClone(AWParam);
    }
    return 0;
  });
  bench::TBareSender bare(bareWindow, own.Window());
  bareSender = &bare;

  std::vector<double> sendMessages;
  for (int round = 0; round < Rounds; ++round) {
    sendMessages.push_back(MeanTime(2000, [&] {
      DWORD_PTR reply = 0;
      ::SendMessageTimeoutW(echoWindow, WM_APP, 0, 0, SMTO_NORMAL, 13000, &reply);
    }));
  }
  const double sendMessage = MedianOf(sendMessages);

  std::printf(
      "Window transport under Wine, optimised build, one run. Times per operation in microseconds,\n"
      "medians of 7 rounds; a post's time is the sender's, posts/s counts until the peer has read them.\n\n");
  std::printf("%-8s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s\n", "payload", "send", "bare", "ratio", "post",
              "bare", "ratio", "posts/s", "bare", "ratio");
  struct TSize {
    uint32_t Bytes;
    int Count;
  };
  const TSize sizes[] = {{64, 500}, {512, 500}, {64 * 1024, 300}, {1024 * 1024, 40}};
  std::vector<std::pair<uint32_t, bench::TStepTimes>> breakdowns;
  for (const TSize& size : sizes) {
    const std::vector<uint8_t> payload(size.Bytes, 0xA5);
    TTimingRequest request;
    TTimingNotice notice;
    request.Data->Value().WriteBuffer(payload.data(), payload.size());
    notice.Data->Value().WriteBuffer(payload.data(), payload.size());
    // The transport's payload carries the class name and the property block around the
    // bytes; the bare one is as long, so that both move the same amount.
    const uint32_t transportPayload = MessagePayloadSize(request, TPayloadKind::WithClassName);
    const std::vector<uint8_t> barePayload(transportPayload, 0xA5);

    const auto [send, bareSend] = Compare(
        size.Count,
        [&] {
          request.Answer->SetValue(0);
          request.Answer->SetModified(false);
          dispatcher.Dispatch(&request);
        },
        [&] { bare.Send(barePayload.data(), transportPayload); });
    bench::TStepTimes steps;
    for (int i = 0; i < size.Count; ++i) bare.Send(barePayload.data(), transportPayload, &steps);
    breakdowns.emplace_back(size.Bytes, steps);

    const auto [post, barePost] = ComparePosts(
        std::min(size.Count, 500),
        {[&] { return dispatcher.Dispatch(&notice); }, [&] { return Read(shared.Get().TransportPosts); },
         [] { return static_cast<size_t>(MappingCloneManager().Count()); }},
        {[&] { return bare.Post(barePayload.data(), transportPayload); },
         [&] { return Read(shared.Get().BarePosts); }, [&] { return bare.ClonesHeld(); }});
    std::printf("%-8s | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %9.0f %9.0f %6.2f\n",
                SizeText(size.Bytes).c_str(), send, bareSend, send / bareSend, post.PerPost, barePost.PerPost,
                post.PerPost / barePost.PerPost, post.PerSecond, barePost.PerSecond,
                post.PerSecond / barePost.PerSecond);
  }
  std::printf("\nbare cross-process SendMessage round trip: %.1f us\n", sendMessage);
  std::printf("\nwhere a bare send's time goes, us per send:\n");
  std::printf("%-8s %8s %8s %8s %8s %8s %8s %8s\n", "payload", "section", "write", "event", "send", "result",
              "clone", "close");
  for (const auto& [bytes, steps] : breakdowns) {
    const int count = bytes >= 1024 * 1024 ? 40 : bytes >= 64 * 1024 ? 300 : 500;
    std::printf("%-8s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", SizeText(bytes).c_str(),
                steps.CreateSection / count, steps.Write / count, steps.Event / count, steps.Send / count,
                steps.Result / count, steps.DestroyClone / count, steps.Close / count);
  }
  ::TerminateProcess(peerProcess.Get(), 0);
  FreeGlobalProcessWindowListener();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"peer")
    return RunPeer(static_cast<uint32_t>(std::stoul(argv[2])));
  return RunParent(argv[0]);
}
