#include "CoreListener.h"

#include <windows.h>

#include <algorithm>

#include "PropertyJson.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/WindowTransport.h"
#include "util/Exceptions.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::transport;

namespace {

TScenarioMessage* AsScenarioMessage(TtsCustomMessage& AMessage) {
  return dynamic_cast<TScenarioMessage*>(&AMessage);
}

const char* MethodName(TtsDispatchMethod AMethod) {
  return AMethod == TtsDispatchMethod::tdmPost ? "post" : "send";
}

}  // namespace

TCoreListener::TCoreListener(const TScenario& AScenario, TCoreLog& ALog, TRunCommand ARunCommand)
    : FScenario(AScenario), FLog(ALog), FRunCommand(std::move(ARunCommand)) {
  Subscribe<THandledScenarioMessage>(TtsMsgReceivedEvent::Bind<&TCoreListener::ehHandled>(this));
  SetQueueEnabled(FScenario.QueueEnabled);
  FAnswering = std::thread([this] { AnswerLater(); });
}

TCoreListener::~TCoreListener() {
  {
    std::lock_guard<std::mutex> guard(FLaterLock);
    FStopping = true;
  }
  FLaterChanged.notify_all();
  FAnswering.join();
  // While ReturnResult is still this class's.
  ClearMessagesQueue();
}

void TCoreListener::LogReceived(const TScenarioMessage& AMessage, bool AQueued) {
  const TScenarioMessageClass& messageClass = AMessage.Class();
  FLog.Write("received",
             {{"class", ToUtf8(AMessage.GetClassName())},
              {"method", MethodName(AMessage.DispatchMethod())},
              {"queued", AQueued},
              {"properties", PropertiesToJson(AMessage.Properties(), [&](std::u16string_view AName) {
                 return messageClass.IsSecret(AName);
               })}});
}

void TCoreListener::BeforeAnswer(const TAnswerRule& ARule) {
  for (const json& command : ARule.Send) FRunCommand(command);
  if (ARule.Exit) {
    FLog.Write("exiting", {{"class", ToUtf8(ARule.ClassName)}});
    ::ExitProcess(3);
  }
}

void TCoreListener::ehHandled(TtsCustomMessage& AMessage) {
  TScenarioMessage* message = AsScenarioMessage(AMessage);
  if (!message) return;
  LogReceived(*message, false);
  const TAnswerRule* rule = FScenario.FindAnswer(*message);
  if (!rule) return;
  BeforeAnswer(*rule);
  // The window's thread answers nothing else meanwhile: a peer that is slow or not pumping.
  if (rule->DelayMs > 0) ::Sleep(rule->DelayMs);
  ApplyJsonProperties(message->Properties(), rule->Result);
  if (!rule->Malformed.empty()) FToSpoil[&AMessage] = rule->Malformed;
}

void TCoreListener::MessageQueued(TtsCustomMessageQueueItem& AQueueItem) {
  TtsGlobalProcessWindowListener::MessageQueued(AQueueItem);
  TScenarioMessage* message = AsScenarioMessage(AQueueItem.Message());
  if (!message) return;
  LogReceived(*message, true);
  const TAnswerRule* rule = FScenario.FindAnswer(*message);
  if (rule && rule->Never) return;
  {
    std::lock_guard<std::mutex> guard(FLaterLock);
    FLater.push_back({::GetTickCount64() + (rule ? rule->DelayMs : 0), message, rule});
  }
  FLaterChanged.notify_all();
}

void TCoreListener::AnswerLater() {
  std::unique_lock<std::mutex> lock(FLaterLock);
  while (!FStopping) {
    if (FLater.empty()) {
      FLaterChanged.wait(lock);
      continue;
    }
    const auto next =
        std::min_element(FLater.begin(), FLater.end(),
                         [](const TLaterAnswer& A, const TLaterAnswer& B) { return A.Due < B.Due; });
    const uint64_t now = ::GetTickCount64();
    if (next->Due > now) {
      FLaterChanged.wait_for(lock, std::chrono::milliseconds(next->Due - now));
      continue;
    }
    const TLaterAnswer answer = *next;
    FLater.erase(next);
    lock.unlock();
    try {
      // Commands first, without the listener's lock: what they send may come back here.
      if (answer.Rule) BeforeAnswer(*answer.Rule);
      TLockGuard guard(*this);
      // Gone when it expired in the queue meanwhile.
      if (IsMessageQueued(answer.Message)) {
        const std::string className = ToUtf8(answer.Message->GetClassName());
        if (answer.Rule) ApplyJsonProperties(answer.Message->Properties(), answer.Rule->Result);
        // Frees the message.
        ReturnQueuedMessageResult(answer.Message);
        FLog.Write("answered", {{"class", className}});
      }
    } catch (const std::exception& e) {
      FLog.Write("error", {{"text", e.what()}});
    }
    lock.lock();
  }
}

void TCoreListener::ReturnResult(TtsCustomMessageQueueItem& AQueueItem) {
  TtsGlobalProcessWindowListener::ReturnResult(AQueueItem);
  const auto spoil = FToSpoil.find(&AQueueItem.Message());
  if (spoil == FToSpoil.end()) return;
  const std::string how = spoil->second;
  FToSpoil.erase(spoil);
  if (const auto* item = dynamic_cast<const TtsWinMessageQueueItem*>(&AQueueItem)) Spoil(*item, how);
}

// The sender of a blocking send reads the result once the window procedure returns, so a
// result spoilt here is what it finds.
void TCoreListener::Spoil(const TtsWinMessageQueueItem& AQueueItem, const std::string& AHow) {
  TtsWinDispatcherMessageHeader header = AQueueItem.DispatcherMapping().MessageHeaderPtr();
  const uint32_t size = header.ResultMappingSize();
  if (AHow == "size") {
    header.SetResultMappingSize(5);
  } else if (AHow == "missing") {
    MappingCloneManager().Remove(header.ResultMappingHandle());
    header.SetResultMappingHandle(nullptr);
    if (size == 0) header.SetResultMappingSize(64);
  } else if (AHow == "truncated") {
    if (size > TtsResultMappedObject::HeaderSize) header.SetResultMappingSize(size - 3);
  } else if (size >= TtsResultMappedObject::HeaderSize) {
    const TtsResultMappedObject result(ExistingSection, size, header.ResultMappingNameID());
    if (AHow == "signature") result.MessageHeaderPtr().SetSignature(0x1122334455667788);
    if (AHow == "version") result.MessageHeaderPtr().SetVersion(2);
  }
  FLog.Write("spoilt", {{"how", AHow}});
}

}  // namespace kw::kwcore
