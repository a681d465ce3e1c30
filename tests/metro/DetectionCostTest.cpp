#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "metro/AnalyzerCases.h"
#include "metro/CachedReader.h"
#include "metro/DeepPage.h"
#include "metro/FocusPass.h"
#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"

namespace kw::metro {
namespace {

using test::RunFocusPass;
using test::TFocusPass;

// A focus handler doing the hub's reads on the desktop's event thread, as the hub will, and
// noting what each focus change cost.
class TCountingFocusHandler final : public IFocusChangedEventHandler {
 public:
  struct TPass {
    uint64_t Calls = 0;
    uint64_t PlatformCalls = 0;
    std::u16string FormID;
    std::u16string Link;
    bool IsNew = false;
  };

  TCountingFocusHandler(std::shared_ptr<TAutomation> AAutomation, bool ACached)
      : FAutomation(std::move(AAutomation)), FList(FAutomation), FCached(ACached) {}

  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    const uint64_t before = FAutomation->Calls().Total();
    const uint64_t platformBefore = FAutomation->PlatformCalls();
    TFocusPass pass;
    if (FCached) {
      TCachedReader reader(*FAutomation, &FSession);
      reader.Adopt(ASender, EventCacheRequest());
      pass = RunFocusPass(reader, FAnalyzator, FList, FAutomation, ASender);
    } else {
      TLiveReader reader(*FAutomation);
      pass = RunFocusPass(reader, FAnalyzator, FList, FAutomation, ASender);
    }
    TPass noted{FAutomation->Calls().Total() - before,
                FAutomation->PlatformCalls() - platformBefore,
                {},
                {},
                pass.IsNew};
    if (pass.Form) {
      noted.FormID = pass.Form->GetID();
      noted.Link = pass.Form->GetLink();
    }
    std::lock_guard lock(FLock);
    FPasses.push_back(noted);
  }

  std::vector<TPass> Passes() {
    std::lock_guard lock(FLock);
    return FPasses;
  }

 private:
  std::shared_ptr<TAutomation> FAutomation;
  TSessionCache FSession;
  TMetroAnalyzator FAnalyzator;
  TMetroAuthFormList FList;
  bool FCached;
  std::mutex FLock;
  std::vector<TPass> FPasses;
};

// Each focus change in turn, with the seam's calls its pass made and what the application did
// for it (the event's element included).
struct TCost {
  TCountingFocusHandler::TPass Pass;
  uint64_t ApplicationCalls = 0;
};

std::vector<TCost> CostsInTurn(TSimDesktop& ADesktop, bool ACached, const std::vector<const char*>& AFocus) {
  auto automation = ADesktop.CreateAutomation();
  auto handler = std::make_shared<TCountingFocusHandler>(automation, ACached);
  const auto subscription =
      automation->AddFocusChangedEventHandler(ACached ? EventCacheRequest() : TCacheRequest(), handler);
  EXPECT_TRUE(subscription);
  std::vector<uint64_t> applicationCalls;
  for (const char* key : AFocus) {
    // The scripted desktop counts what its application did; a platform's backend would give
    // the calls it made into the application's process here.
    const uint64_t before = ADesktop.ApplicationCalls();
    ADesktop.Focus(key);
    ADesktop.WaitForEvents();
    applicationCalls.push_back(ADesktop.ApplicationCalls() - before);
  }
  automation->RemoveFocusChangedEventHandler(*subscription);
  std::vector<TCost> costs;
  const auto passes = handler->Passes();
  for (size_t i = 0; i < passes.size() && i < applicationCalls.size(); ++i)
    costs.push_back({passes[i], applicationCalls[i]});
  return costs;
}

std::vector<TCountingFocusHandler::TPass> FocusInTurn(TSimDesktop& ADesktop, bool ACached,
                                                      const std::vector<const char*>& AFocus) {
  std::vector<TCountingFocusHandler::TPass> passes;
  for (const TCost& cost : CostsInTurn(ADesktop, ACached, AFocus)) passes.push_back(cost.Pass);
  return passes;
}

bool IsFallbackID(const std::u16string& AID) { return AID.find(u'-') != std::u16string::npos; }

TEST(DetectionCost, APlainSignInPageIsFoundInAtMostTwelveCallsAndFollowedInAtMostFive) {
  struct Case {
    std::vector<const char*> Focus;
  };
  // The first change finds the form; the others move inside it (onto the password box once
  // with the password event's rectangle to read).
  const Case cases[] = {{{"password", "login", "password"}}, {{"login", "password", "submit", "login"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("first focus on ") + c.Focus.front());
    auto desktop = test::LoadNamedScenario("plain-sign-in.json", 1);
    const auto cached = FocusInTurn(*desktop, true, c.Focus);
    const auto live = FocusInTurn(*desktop, false, c.Focus);
    ASSERT_EQ(cached.size(), c.Focus.size());
    ASSERT_EQ(live.size(), c.Focus.size());
    EXPECT_TRUE(cached.front().IsNew);
    EXPECT_LE(cached.front().Calls, 12u);
    // Reported beside the seam's count: on the scripted desktop each call of the seam is one.
    RecordProperty("first_detection_calls", static_cast<int>(cached.front().Calls));
    RecordProperty("first_detection_platform_calls", static_cast<int>(cached.front().PlatformCalls));
    EXPECT_EQ(cached.front().PlatformCalls, cached.front().Calls);
    for (size_t i = 1; i < cached.size(); ++i) {
      SCOPED_TRACE("focus on " + std::string(c.Focus[i]));
      EXPECT_FALSE(cached[i].IsNew);
      EXPECT_EQ(cached[i].FormID, cached.front().FormID);
      EXPECT_LE(cached[i].Calls, 5u);
    }
    for (size_t i = 0; i < live.size(); ++i) {
      SCOPED_TRACE("focus on " + std::string(c.Focus[i]));
      EXPECT_EQ(live[i].FormID, cached[i].FormID);
      EXPECT_EQ(live[i].IsNew, cached[i].IsNew);
      EXPECT_GT(live[i].Calls, cached[i].Calls);
    }
  }
}

TEST(DetectionCost, DeepFormsOnLargePagesAreFoundAndFollowedAsCheaplyAsAPlainOne) {
  // The first change finds the form, the others move inside it.
  const std::vector<const char*> focus = {"password", "login", "password", "submit", "login"};
  struct Page {
    std::string Name;
    std::string Scenario;
  };
  std::vector<Page> pages;
  for (int depth : {1, 5, 10, 20}) {
    for (int elements : {100, 1000, 10000}) {
      pages.push_back({"depth " + std::to_string(depth) + ", " + std::to_string(elements) + " elements",
                       test::DeepPageScenario(depth, elements)});
    }
  }
  // The moves' work at each depth on its smallest page.
  std::map<std::string, std::vector<uint64_t>> movesByDepth;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.Name);
    auto desktop = LoadScenario(page.Scenario, 1);
    const auto costs = CostsInTurn(*desktop, true, focus);
    ASSERT_EQ(costs.size(), focus.size());
    EXPECT_TRUE(costs.front().Pass.IsNew);
    EXPECT_LE(costs.front().Pass.Calls, 12u);
    std::vector<uint64_t> moves;
    uint64_t mostCalls = 0;
    for (size_t i = 1; i < costs.size(); ++i) {
      SCOPED_TRACE("focus on " + std::string(focus[i]));
      EXPECT_FALSE(costs[i].Pass.IsNew);
      EXPECT_EQ(costs[i].Pass.FormID, costs.front().Pass.FormID);
      EXPECT_LE(costs[i].Pass.Calls, 5u);
      mostCalls = std::max(mostCalls, costs[i].Pass.Calls);
      moves.push_back(costs[i].ApplicationCalls);
    }
    // What a move costs the application is the same however large the page around the form.
    const std::string depth = page.Name.substr(0, page.Name.find(','));
    auto [smallest, isFirst] = movesByDepth.try_emplace(depth, moves);
    if (!isFirst) {
      EXPECT_EQ(moves, smallest->second);
    }
    const std::string line = "first detection " + std::to_string(costs.front().Pass.Calls) + " calls (" +
                             std::to_string(costs.front().ApplicationCalls) +
                             " in the application), focus moves at most " + std::to_string(mostCalls) +
                             " calls (" + std::to_string(*std::max_element(moves.begin(), moves.end())) +
                             " in the application)";
    testing::Test::RecordProperty(page.Name, line);
    std::cout << "[ cost     ] " << page.Name << ": " << line << "\n";
  }
}

TEST(DetectionCost, TheLargeScenarioIsFoundAndFollowedWithinTheTargets) {
  auto desktop = test::LoadNamedScenario("large-page.json", 1);
  const auto costs = CostsInTurn(*desktop, true, {"login", "password", "submit"});
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_TRUE(costs[0].Pass.IsNew);
  EXPECT_LE(costs[0].Pass.Calls, 12u);
  for (size_t i = 1; i < costs.size(); ++i) {
    EXPECT_FALSE(costs[i].Pass.IsNew);
    EXPECT_LE(costs[i].Pass.Calls, 5u);
    // The form's container, not the page of about 10,000 elements.
    EXPECT_LT(costs[i].ApplicationCalls, 1000u);
  }
}

TEST(DetectionCost, CachedAndLiveFocusChangesFindTheSameFormsOnEveryScenario) {
  for (const auto& c : test::AnalyzerCases()) {
    SCOPED_TRACE(std::string(c.Scenario) + ": focus on " + c.Focus);
    auto desktop = test::LoadNamedScenario(c.Scenario, 1);
    // The second change comes back to a form the first found.
    const auto cached = FocusInTurn(*desktop, true, {c.Focus, c.Focus});
    const auto live = FocusInTurn(*desktop, false, {c.Focus, c.Focus});
    ASSERT_EQ(cached.size(), 2u);
    ASSERT_EQ(live.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // A form element without a runtime identifier gets an identifier of its own on each path.
      if (IsFallbackID(live[i].FormID)) {
        EXPECT_TRUE(IsFallbackID(cached[i].FormID));
      } else {
        EXPECT_EQ(cached[i].FormID, live[i].FormID);
      }
      EXPECT_EQ(cached[i].Link, live[i].Link);
      EXPECT_EQ(cached[i].IsNew, live[i].IsNew);
    }
    EXPECT_FALSE(cached[1].IsNew);
    EXPECT_EQ(cached[1].FormID, cached[0].FormID);
  }
}

}  // namespace
}  // namespace kw::metro
