// The analyzer, as the hub runs it on a focus change, finding the test sign-in application's
// form in another process through the accessibility backend.
#include <gtest/gtest.h>

#include "metro/DetectingFocusHandler.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/ParentProcess.h"
#include "metro/win32/SignInAppProcess.h"
#include "util/TextConversion.h"

namespace kw::metro::test {
namespace {

using namespace kw::signin;

struct TDetection {
  bool Found = false;
  HWND Root = nullptr, Password = nullptr, Login = nullptr;
  std::u16string Name, Link;
};

// Focuses AFocus in a new application of AVariant and runs the hub's look at the change.
TDetection Detect(std::u16string_view AVariant, int AFocus) {
  const TComInitialization com(COINIT_MULTITHREADED);
  TSignInAppProcess application(AVariant);
  auto automation = std::make_shared<TMsaaAutomation>(application.ProcessId());
  auto handler = std::make_shared<TDetectingFocusHandler>(automation);
  const auto subscription = automation->AddFocusChangedEventHandler(EventCacheRequest(), handler);
  EXPECT_TRUE(subscription);
  application.Focus(AFocus);
  EXPECT_TRUE(automation->FlushEvents(kw::test::kTestDeadlineMs));
  EXPECT_TRUE(automation->RemoveAllEventHandlers());
  const auto passes = handler->Passes();
  TDetection detection;
  if (passes.size() != 1) {
    ADD_FAILURE() << "focus changes seen: " << passes.size();
    return detection;
  }
  EXPECT_EQ(MsaaElementWindow(passes[0].Sender), application.Control(AFocus));
  const auto& form = passes[0].Form;
  if (!form) return detection;
  EXPECT_TRUE(passes[0].IsNew);
  detection.Found = true;
  detection.Root = MsaaElementWindow(form->GetFormElement());
  detection.Password = MsaaElementWindow(form->GetPasswordElement());
  detection.Name = form->GetName();
  detection.Link = form->GetLink();
  EXPECT_EQ(detection.Root, application.Window());
  EXPECT_EQ(detection.Password, application.Control(IdPassword));
  // The login box is the one the form writes the login into.
  EXPECT_TRUE(form->SetValues(u"alice@contoso.example", u"correct horse"));
  EXPECT_EQ(Utf16ToUtf8(application.Value(IdLogin)), "alice@contoso.example");
  EXPECT_EQ(Utf16ToUtf8(application.Value(IdPassword)), "correct horse");
  return detection;
}

TEST(SignInAnalyzer, FindsTheApplicationsFormInAnotherProcessOrNoneAsTheVariantSays) {
  struct Case {
    const char16_t* Variant;
    int Focus;
    bool Found;
  };
  const Case cases[] = {
      {u"plain", IdPassword, true},
      {u"plain", IdLogin, true},
      {u"by-position", IdPassword, true},
      {u"by-keyword", IdPassword, true},
      {u"child-container", IdLogin, true},
      // The boxes are another process's, one the application started: still its form.
      {u"hosted-content", IdRemember, true},
      // A password box and its confirmation: no single password box, no form.
      {u"two-passwords", IdPassword, false},
      // A disabled box cannot take the focus; the login box can, and holds no form.
      {u"disabled-password", IdLogin, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Variant) + ", focus on " + std::to_string(c.Focus));
    const TDetection detection = Detect(c.Variant, c.Focus);
    EXPECT_EQ(detection.Found, c.Found);
    if (!detection.Found) continue;
    EXPECT_EQ(Utf16ToUtf8(detection.Name), "Contoso Mail");
    EXPECT_EQ(Utf16ToUtf8(detection.Link), Utf16ToUtf8(TSignInAppProcess::ImagePath()));
  }
}

TEST(SignInAnalyzer, TheHostedContentsBoxesAreOfTheProcessTheApplicationStarted) {
  TSignInAppProcess application(u"hosted-content");
  for (int id : {IdLogin, IdPassword}) {
    SCOPED_TRACE(id);
    DWORD owner = 0;
    ASSERT_TRUE(::GetWindowThreadProcessId(application.Control(id), &owner));
    EXPECT_NE(owner, application.ProcessId());
    EXPECT_EQ(QueryParentProcessId(owner), application.ProcessId());
  }
  EXPECT_EQ(QueryParentProcessId(application.ProcessId()), ::GetCurrentProcessId());
}

}  // namespace
}  // namespace kw::metro::test
