#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "metro/AgentCommands.h"
#include "metro/AgentReporting.h"
#include "metro/AutomationBackend.h"
#include "metro/MetroEventHub.h"
#include "metro/MetroEventQueue.h"
#include "transport/TransportSystem.h"

namespace kw::metro {

// The agent thread: it owns the session with the platform's accessibility layer and the
// event hub, handles the platform's events as they arrive and runs its pass every second
// (UpdateAuthForms, then ProcessQueuedMessages). It starts when made and stops when
// destroyed.
//
// The program wires it in a few lines:
//
//   TTileAgent::TSettings settings;
//   settings.Backend = std::make_unique<TPlatformBackend>();
//   settings.MainProcess = &KeywardDispatcher();
//   settings.OwnProcess = FOwnProcessDispatcher.get();
//   settings.Commands = FCommands;
//   settings.PublishProcessId = [] { PublishTileAgentPID(); };
//   settings.OwnProcessId = GetCurrentProcessId();
//   settings.WaitWhileStopping = [](uint32_t AMilliseconds) { PumpMessages(AMilliseconds); };
//   FWin8Manager = std::make_unique<TTileAgent>(std::move(settings));
class TTileAgent {
 public:
  static constexpr uint32_t PollInterval = 1000;
  // How long the clean-up waits for the platform's callbacks still under way.
  static constexpr uint32_t DrainTimeout = 1000;
  // How often the stopping thread looks whether the agent has ended while it waits.
  static constexpr uint32_t StopWaitSlice = 10;

  struct TSettings {
    std::unique_ptr<TAutomationBackend> Backend;
    // Where the reports go: the main process, and this process's own main thread. Not
    // owned; each outlives the agent. Null: those messages are not sent.
    transport::TtsCustomDispatcher* MainProcess = nullptr;
    transport::TtsCustomDispatcher* OwnProcess = nullptr;
    // Where the fill commands wait for the agent, which they wake; null for none.
    std::shared_ptr<TAgentCommands> Commands;
    std::function<void()> PublishProcessId;
    // Where the agent notes its forms for this process's main thread (the reports awaiting the
    // main process's answer, the forms gone); null: nothing is noted.
    std::shared_ptr<metro_ui::TAgentForms> AgentForms;
    uint32_t OwnProcessId = 0;
    // How the thread that stops the agent waits for it: called again and again until the
    // agent has ended, each time to wait at most that many milliseconds. The main thread's
    // hook goes on processing its window messages meanwhile, as the platform may need the
    // main thread's windows during a call the agent makes. Unset: a plain wait.
    std::function<void(uint32_t)> WaitWhileStopping;
    // Called on the agent thread after each pass.
    std::function<void()> OnPass;
    // Called on the agent thread once per run, when the session is set up and the focus
    // handler registered: from then on the agent sees the desktop.
    std::function<void()> OnReady;
  };

  explicit TTileAgent(TSettings ASettings);
  // Stops the agent and waits for it.
  ~TTileAgent();
  TTileAgent(const TTileAgent&) = delete;
  TTileAgent& operator=(const TTileAgent&) = delete;

  // Asks the agent to run its pass at once, as a fill command given does. Any thread.
  void Poll();
  // Asks the agent to stop and waits until it has ended: after what it is doing now (one
  // event or one pass; the backend's calls into other processes are bounded, and those under
  // way are interrupted), it stops the event delivery, releases everything and leaves the
  // apartment. The owner's thread only; once is enough.
  void Stop();

 private:
  // What one run of the thread holds, made in the order the set-up reaches.
  struct TRun {
    bool Joined = false;
    std::shared_ptr<TAutomation> UIAutomation;
    std::unique_ptr<TMetro> Metro;
    std::optional<TEventSubscription> FocusSubscription;
  };

  void Execute() noexcept;
  // Goes on from where the last attempt stopped; true once the focus handler is registered.
  // A step that fails is traced and tried again on the next pass.
  bool SetUp(TRun& ARun);
  void Pass(TRun& ARun, bool& ASetUp);
  void CleanUp(TRun& ARun) noexcept;
  bool Finished();

  TSettings FSettings;
  const std::shared_ptr<TMetroEventQueue> FEvents;
  TAgentReporting FReporting;
  std::mutex FLock;
  bool FFinished = false;
  std::thread FThread;
};

}  // namespace kw::metro
