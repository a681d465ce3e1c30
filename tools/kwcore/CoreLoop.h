#pragma once

// Before the headers that declare GetClassName, which <windows.h> renames.
#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "CoreLog.h"
#include "CoreScenario.h"
#include "metro_ui/MetroMessages.h"
#include "transport/TransportListener.h"
#include "util/Types.h"

// The main process's side of the loop with the agent, when the scenario has "loop": a report
// of a form of a stored account answers with the account to choose a login from, a submit
// with credentials the store does not know asks the agent to offer saving them, a locked
// store asks for the master password first, and what the user saves is stored. README.md
// gives the rules.
namespace kw::kwcore {

class TCoreLoop {
 public:
  using TRunCommand = std::function<void(const nlohmann::json& ACommand)>;

  // Subscribes its handlers on AListener, after the listener's own, so that a message is
  // logged before the loop answers it; ASend runs the send commands the rules make.
  TCoreLoop(const TScenario& AScenario, TCoreLog& ALog, transport::TtsCustomListener& AListener,
            TRunCommand ASend);
  ~TCoreLoop();
  TCoreLoop(const TCoreLoop&) = delete;
  TCoreLoop& operator=(const TCoreLoop&) = delete;

 private:
  // A report as the loop keeps it, to answer once the store is open.
  struct TReport {
    std::u16string ID;
    std::u16string Link;
    TRect Rect;
  };

  void ehTryToFillAccountInfo(metro_ui::TkwmTryToFillAccountInfo& AMessage);
  void ehMetroInvokedEvent(metro_ui::TkwmMetroInvokedEvent& AMessage);
  void ehAddMetroAccount(metro_ui::TkwmAddMetroAccount& AMessage);
  void ehMetroUnlock(metro_ui::TkwmMetroUnlockMessage& AMessage);

  void OfferLogins(const TReport& AReport);
  void AskToSave(metro_ui::TAddMetroAccountMode AMode, const metro_ui::TkwmMetroInvokedEvent& ASubmit,
                 std::u16string_view AName);
  void SendUnlockRequest(bool AShowDialog);
  // The stored account of that Link, compared without regard to case as the agent does; null
  // when there is none.
  nlohmann::json* FindAccount(std::u16string_view ALink);
  void Rule(const char* AName, nlohmann::json AEntry);

  TCoreLog& FLog;
  transport::TtsCustomListener& FListener;
  TRunCommand FSend;
  nlohmann::json FAccounts;
  std::u16string FChooseLoginID;
  bool FLocked;
  bool FUnlockAsked = false;
  // The latest report while the store was locked, answered once it is open.
  std::optional<TReport> FPending;
  // Forms answered already: a form's "detected" report after its "password selected" one
  // is not answered again.
  std::set<std::u16string> FAnswered;
  int FStored = 0;
};

}  // namespace kw::kwcore
