// How the login box is told among several edit boxes: the neighbour zones around the password
// box, their order of preference, and the keywords when no box is near.
#include <gtest/gtest.h>

#include "metro/CachedReader.h"
#include "metro/MetroAnalyzator.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro {
namespace {

struct TBox {
  const char* Key;
  TRect Rect;
  std::u16string Name = u"Box";
  std::u16string AutomationId = {};
};

// The password box lies at (400, 340)-(800, 370); the candidates beside it in one container.
constexpr TRect PasswordRect = {400, 340, 800, 370};

std::unique_ptr<TSimDesktop> Form(const std::vector<TBox>& ACandidates) {
  auto desktop = std::make_unique<TSimDesktop>(1);
  desktop->AddProcess({1, u"C:\\App.exe", std::nullopt});
  TSimElementSpec window;
  window.Key = "window";
  window.ControlType = TControlTypeId::Window;
  window.ProcessId = 1;
  TSimElementSpec container;
  container.Key = "container";
  container.ControlType = TControlTypeId::Pane;
  for (const TBox& box : ACandidates) {
    TSimElementSpec edit;
    edit.Key = box.Key;
    edit.ControlType = TControlTypeId::Edit;
    edit.Rect = box.Rect;
    edit.Name = box.Name;
    edit.AutomationId = box.AutomationId;
    edit.Value = TSimValue{};
    container.Children.push_back(edit);
  }
  TSimElementSpec password;
  password.Key = "password";
  password.ControlType = TControlTypeId::Edit;
  password.IsPassword = true;
  password.Rect = PasswordRect;
  password.Value = TSimValue{};
  container.Children.push_back(password);
  window.Children.push_back(container);
  desktop->AddElement({}, window);
  return desktop;
}

std::string ChosenLogin(TSimDesktop& ADesktop, bool ACached) {
  auto session = ADesktop.CreateAutomation();
  TSessionCache cache;
  TCachedReader cached(*session, &cache);
  TLiveReader live(*session);
  TElementReader& reader = ACached ? static_cast<TElementReader&>(cached) : live;
  const TElement focused =
      ADesktop.Element(*session, "password", ACached ? EventCacheRequest() : TCacheRequest());
  cached.Adopt(focused, EventCacheRequest());
  TMetroAnalyzator analyzator;
  TAnalysis analysis;
  analyzator.Analyze(reader, focused, analysis);
  return ADesktop.KeyOf(analysis.Login);
}

TEST(LoginChoice, TheNearestBoxOfTheFirstZoneInOrderOfPreferenceIsTheLoginBox) {
  struct Case {
    const char* Name;
    std::vector<TBox> Boxes;
    const char* Login;
  };
  const Case cases[] = {
      {"a single box, wherever it is", {{"far", {0, 0, 10, 10}}}, "far"},
      {"two above: the lower one", {{"high", {400, 250, 800, 270}}, {"low", {400, 290, 800, 320}}}, "low"},
      {"two above with the same bottom: the first",
       {{"first", {400, 290, 600, 320}}, {"second", {610, 290, 800, 320}}},
       "first"},
      {"100 pixels above still counts", {{"edge", {400, 200, 800, 240}}, {"far", {0, 0, 10, 10}}}, "edge"},
      {"101 pixels above does not", {{"edge", {400, 200, 800, 239}}, {"far", {0, 0, 10, 10}}}, ""},
      {"overlapping the password box is above",
       {{"over", {500, 350, 700, 360}}, {"below", {400, 380, 800, 400}}},
       "over"},
      {"above and to the left: above", {{"left", {200, 340, 390, 370}}, {"up", {400, 290, 800, 320}}}, "up"},
      {"to the right and below: right",
       {{"below", {400, 380, 800, 400}}, {"right", {810, 340, 900, 370}}},
       "right"},
      {"to the left and below: left",
       {{"below", {400, 380, 800, 400}}, {"left", {300, 340, 390, 370}}},
       "left"},
      {"two to the left: the one whose right edge is nearer",
       {{"farther", {300, 340, 350, 370}}, {"nearer", {320, 340, 395, 370}}},
       "nearer"},
      {"two to the right: the one whose left edge is nearer",
       {{"farther", {880, 340, 900, 370}}, {"nearer", {805, 340, 870, 370}}},
       "nearer"},
      {"two below: the one whose top edge is nearer",
       {{"farther", {400, 420, 800, 440}}, {"nearer", {400, 380, 800, 400}}},
       "nearer"},
      {"below within 100 pixels of the bottom edge",
       {{"edge", {400, 470, 800, 500}}, {"far", {0, 0, 10, 10}}},
       "edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto desktop = Form(c.Boxes);
    EXPECT_EQ(ChosenLogin(*desktop, false), c.Login);
    EXPECT_EQ(ChosenLogin(*desktop, true), c.Login);
  }
}

TEST(LoginChoice, WithoutANeighbourTheKeywordsDecideInTheirOrder) {
  struct Case {
    const char* Name;
    std::vector<TBox> Boxes;
    const char* Login;
  };
  const TRect farA = {0, 0, 100, 20};
  const TRect farB = {0, 700, 100, 720};
  const Case cases[] = {
      {"username is tried before email",
       {{"mail", farA, u"Newsletter", u"NewsletterEmail"}, {"user", farB, u"Your UserName"}},
       "user"},
      {"an identifier counts like a name",
       {{"promo", farA, u"Code"}, {"id", farB, u"Account", u"LOGINBOX"}},
       "id"},
      {"user before login", {{"login", farA, u"Login"}, {"user", farB, u"Member (user)"}}, "user"},
      {"email last", {{"promo", farA, u"Code"}, {"mail", farB, u"E-mail or EMAIL"}}, "mail"},
      {"no keyword: no login box", {{"promo", farA, u"Code"}, {"city", farB, u"City"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto desktop = Form(c.Boxes);
    EXPECT_EQ(ChosenLogin(*desktop, false), c.Login);
    EXPECT_EQ(ChosenLogin(*desktop, true), c.Login);
  }
}

}  // namespace
}  // namespace kw::metro
