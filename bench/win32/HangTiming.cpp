// TileAgent.exe under Wine while an application stops answering. Each round detects the
// form of one sign-in application, which then hangs for good; the main process sends a fill
// for that form, which makes the agent call into the hung application, and at once the focus
// goes to a second application's password box. The stall is the time from the fill to the
// second form's detection report; the halt is the time from starting TileAgent.exe /halt
// until the agent has ended, with the hung application still there. Beside them the same
// rounds with an application that answers, and rounds whose halt comes while the agent
// still waits in its call into the hung application. Reports; asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AgentScene.h"
#include "CoreLog.h"
#include "metro/BoundedCalls.h"

namespace {

using namespace kw;
using kwcore::TCoreLog;
using nlohmann::json;

constexpr int Rounds = 20;

struct TFigures {
  std::vector<double> Values;
  void Add(double AValue) { Values.push_back(AValue); }
  double At(double AShare) const {
    std::vector<double> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<size_t>(AShare * static_cast<double>(sorted.size())))];
  }
};

void Report(const char* AWhat, const TFigures& AFigures) {
  std::printf("%-52s min %6.0f   median %6.0f   max %6.0f ms   (%zu rounds)\n", AWhat, AFigures.At(0),
              AFigures.At(0.5), AFigures.At(1), AFigures.Values.size());
}

struct TRound {
  double Stall = 0;
  double Halt = 0;
};

double Halt(e2e::TAgentScene& AScene) {
  const double halting = TCoreLog::Now();
  if (e2e::RunHalt() != 0u) return -1;
  if (AScene.Agent().Process().WaitForExit() != 0u) return -1;
  return TCoreLog::Now() - halting;
}

// The halt comes a third of a call's bound after the fill that makes the agent call into the
// hung application; the halt's time, or a negative one when a step did not come as it should.
double HaltDuringTheCall(e2e::TAgentScene& AScene) {
  metro::test::TSignInAppProcess mail;
  const std::u16string id = AScene.DetectForm(mail);
  if (id.empty() || !mail.Hang()) return -1;
  AScene.SendFill(id, metro::test::TSignInAppProcess::ImagePath(), u"alice", u"timing");
  ::Sleep(metro::TBoundedCalls::DefaultTimeoutMs / 3);
  const double halt = Halt(AScene);
  mail.Kill();
  return halt;
}

// False when a step did not come as it should.
bool PlayRound(e2e::TAgentScene& AScene, bool AHang, TRound& ARound) {
  metro::test::TSignInAppProcess mail;
  metro::test::TSignInAppProcess news;
  const std::u16string id = AScene.DetectForm(mail);
  if (id.empty()) return false;
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  // A pass registers the form's handlers, as after any detection.
  AScene.Fill(id, u"C:\\Other\\App.exe", u"", u"");
  if (AHang && !mail.Hang()) return false;
  const double start = TCoreLog::Now();
  AScene.SendFill(id, link, u"alice", u"timing");
  news.Focus(signin::IdPassword);
  std::optional<json> detected;
  for (int report = 0; report < 2; ++report) detected = AScene.WaitForReceived("TkwmTryToFillAccountInfo");
  if (!detected) return false;
  ARound.Stall = detected->value("time", 0.0) - start;
  ARound.Halt = Halt(AScene);
  if (ARound.Halt < 0) return false;
  if (AHang) mail.Kill();
  mail.Close();
  news.Close();
  return true;
}

}  // namespace

int main() {
  e2e::TAgentScene scene;
  TFigures stalls[2], halts[2], haltsDuringTheCall;
  for (int round = 0; round < 3 * Rounds; ++round) {
    if (round > 0) scene.RestartAgent();
    if (round % 3 == 2) {
      const double halt = HaltDuringTheCall(scene);
      if (halt < 0) {
        std::printf("round %d (halt during the call) did not go as it should\n", round + 1);
        return 1;
      }
      haltsDuringTheCall.Add(halt);
      continue;
    }
    const bool hang = round % 3 == 1;
    TRound figures;
    if (!PlayRound(scene, hang, figures)) {
      std::printf("round %d (%s) did not go as it should\n", round + 1, hang ? "hung" : "answering");
      return 1;
    }
    stalls[hang].Add(figures.Stall);
    halts[hang].Add(figures.Halt);
  }
#ifdef NDEBUG
  const char* build = "optimised";
#else
  const char* build = "Debug";
#endif
  std::printf("Under Wine, %s build; a call's bound: %u ms\n\n", build,
              metro::TBoundedCalls::DefaultTimeoutMs);
  Report("fill, then another form detected: application answers", stalls[0]);
  Report("fill, then another form detected: application hung", stalls[1]);
  Report("halt until TileAgent.exe ended: application answers", halts[0]);
  Report("halt until TileAgent.exe ended: application hung", halts[1]);
  Report("halt until ended: the agent in its call into it", haltsDuringTheCall);
  return 0;
}
