#include "CoreListener.h"

#include <windows.h>

#include <algorithm>

#include "CoreMessages.h"
#include "MetroSide.h"
#include "PropertyJson.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/WindowTransport.h"
#include "util/Exceptions.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::transport;

namespace {

const char* MethodName(TtsDispatchMethod AMethod) {
  return AMethod == TtsDispatchMethod::tdmPost ? "post" : "send";
}

}  // namespace

TCoreListener::TCoreListener(const TScenario& AScenario, TCoreLog& ALog, TRunCommand ARunCommand)
    : FScenario(AScenario), FLog(ALog), FRunCommand(std::move(ARunCommand)) {
  const auto handler = TtsMsgReceivedEvent::Bind<&TCoreListener::ehHandled>(this);
  Subscribe<THandledScenarioMessage>(handler);
  for (const TtsCustomMessageClass messageClass : HandledProductClasses()) Subscribe(messageClass, handler);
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

const TAnswerRule* TCoreListener::Receive(TtsCustomMessage& AMessage, bool AQueued) {
  const json properties = PropertiesToJson(AMessage.Properties(), SecretsOf(AMessage));
  json line = {{"class", ToUtf8(AMessage.GetClassName())},
               {"method", MethodName(AMessage.DispatchMethod())},
               {"queued", AQueued},
               {"properties", properties}};
  DescribeMetroMessage(AMessage, FScenario, line);
  FLog.Write("received", std::move(line));
  return FScenario.FindAnswer(AMessage.GetClassName(), properties);
}

void TCoreListener::Answer(TtsCustomMessage& AMessage, const TAnswerRule* ARule) {
  AnswerMetroMessage(AMessage, FScenario);
  if (ARule) ApplyJsonProperties(AMessage.Properties(), ARule->Result);
}

void TCoreListener::BeforeAnswer(const TAnswerRule& ARule) {
  for (const json& command : ARule.Send) FRunCommand(command);
  if (ARule.Exit) {
    FLog.Write("exiting", {{"class", ToUtf8(ARule.ClassName)}});
    ::ExitProcess(3);
  }
}

void TCoreListener::ehHandled(TtsCustomMessage& AMessage) {
  const TAnswerRule* rule = Receive(AMessage, false);
  if (rule) {
    BeforeAnswer(*rule);
    // The window's thread answers nothing else meanwhile: a peer that is slow or not pumping.
    if (rule->DelayMs > 0) ::Sleep(rule->DelayMs);
  }
  Answer(AMessage, rule);
  if (rule && !rule->Malformed.empty()) FToSpoil[&AMessage] = rule->Malformed;
}

void TCoreListener::MessageQueued(TtsCustomMessageQueueItem& AQueueItem) {
  TtsGlobalProcessWindowListener::MessageQueued(AQueueItem);
  TtsCustomMessage& message = AQueueItem.Message();
  // What kwcore knows no class of never gets here: it is dropped as it arrives.
  const TAnswerRule* rule = Receive(message, true);
  if (rule && rule->Never) return;
  {
    std::lock_guard<std::mutex> guard(FLaterLock);
    FLater.push_back({::GetTickCount64() + (rule ? rule->DelayMs : 0), &message, rule});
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
        Answer(*answer.Message, answer.Rule);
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
