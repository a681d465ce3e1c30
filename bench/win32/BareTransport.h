#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <vector>

// The window transport's Win32 steps done bare, without the transport's code around them:
// the same sections, labels, views, events and messages for one exchange, so that the timing
// program can set what the transport costs beside what the system costs.
namespace kw::bench {

// Microseconds spent in each step of bare sends, summed.
struct TStepTimes {
  double CreateSection = 0;  // create, label, map
  double Write = 0;          // header and payload
  double Event = 0;          // create and reset the result-prepared event
  double Send = 0;           // the dispatch message, the receiver's work included
  double Result = 0;         // open, map and read the result section
  double DestroyClone = 0;   // hand the receiver's clone back
  double Close = 0;          // event, view, section
};

UINT BareDispatchMessage();
UINT BareDestroyCloneMessage();

class TBareSender {
 public:
  // APeer: the receiving window; AOwnWindow: where the peer hands post clones back.
  TBareSender(HWND APeer, HWND AOwnWindow) : FPeer(APeer), FOwnWindow(AOwnWindow) {}
  ~TBareSender();

  // One blocking send of ASize payload bytes, answered at once; false when it was not taken.
  bool Send(const uint8_t* APayload, uint32_t ASize, TStepTimes* ATimes = nullptr);
  bool Post(const uint8_t* APayload, uint32_t ASize);
  // The peer's report that it opened a posted section.
  void DestroyClone(WPARAM AClone);
  size_t ClonesHeld() const { return FClones.size(); }

 private:
  HWND FPeer;
  HWND FOwnWindow;
  std::set<HANDLE> FClones;
};

// The receiving window's side: opens and reads what was sent, answers sends with a small
// result, reports posts back. AReceived counts what it took.
class TBareReceiver {
 public:
  // AWindow: the receiving window, to which senders hand result clones back.
  void SetWindow(HWND AWindow) { FWindow = AWindow; }
  LRESULT Dispatch(WPARAM ANumber, LPARAM ASize);
  void DestroyClone(WPARAM AClone);

  uint32_t Received = 0;

 private:
  HWND FWindow = nullptr;
  std::set<HANDLE> FClones;
};

}  // namespace kw::bench
