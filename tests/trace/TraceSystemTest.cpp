#include "trace/TraceSystem.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"
#include "trace/TraceObject.h"
#include "util/FileLocations.h"
#include "util/PlatformServices.h"
#include "util/Streams.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::trace {
namespace {

using test::TCapturingTraceListener;

class TTestConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override {}
};

std::unique_ptr<TTestConfiguration> Configuration(
    std::vector<std::pair<TtscItemType, std::u16string>> ADisabled) {
  auto configuration = TtsCustomConfiguration::Create<TTestConfiguration>();
  for (const auto& [type, name] : ADisabled) configuration->GetItem(type, name).SetEnabled(false);
  return configuration;
}

TEST(TraceSystem, FindsSourcesIgnoringCase) {
  TTraceSystem system;
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  EXPECT_EQ(&system.TraceSource(u"keyward_log"), &source);
  EXPECT_EQ(source.Name(), u"KEYWARD_LOG");
  EXPECT_TRUE(source.Enabled());  // without a configuration
  EXPECT_EQ(&TraceSource(u"Keyward_Log"), &TraceSource(u"KEYWARD_LOG"));
}

TEST(TraceSystem, AConfigurationSwitchesSourcesAndListeners) {
  TTraceSystem system;
  TCapturingTraceListener early(u"Early", true, system);
  auto configuration =
      Configuration({{itTraceSource, u"keyward_log"}, {itListener, u"EARLY"}, {itListener, u"Later"}});
  system.SetConfiguration(configuration.get());
  TCapturingTraceListener later(u"later", true, system);
  TCapturingTraceListener other(u"Other", true, system);

  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  EXPECT_FALSE(source.Enabled());
  source.Trace(etInfo, 911, u"silenced");

  configuration->GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(true);
  EXPECT_TRUE(source.Enabled());
  source.Trace(etInfo, 911, u"heard");
  EXPECT_TRUE(early.Traces().empty());   // disabled when the configuration was attached
  EXPECT_TRUE(later.Traces().empty());   // disabled when it was added
  ASSERT_EQ(other.Traces().size(), 1u);  // not named: enabled
  EXPECT_EQ(other.Traces()[0].Message, u"heard");

  configuration->GetItem(itListener, u"early").SetEnabled(true);
  source.Trace(etInfo, 911, u"again");
  EXPECT_EQ(early.Traces().size(), 1u);

  system.SetConfiguration(nullptr);
  configuration->GetItem(itListener, u"later").SetEnabled(true);  // detached: no effect
  source.Trace(etInfo, 911, u"detached");
  EXPECT_TRUE(later.Traces().empty());
}

TEST(TraceSystem, RefusesASecondListenerOfTheSameName) {
  TTraceSystem system;
  TCapturingTraceListener first(u"TAFileListener", true, system);
  try {
    TCapturingTraceListener second(u"tafilelistener", false, system);
    FAIL() << "a second listener of that name was registered";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Listener with name tafilelistener already exists");
  }
  EXPECT_EQ(system.GetListener(u"TAFILELISTENER"), &first);
  EXPECT_EQ(system.AddListener(nullptr, true), -1);
  EXPECT_EQ(system.AddListener(&first, true), -1);  // already there: same name
}

TEST(TraceSystem, ConvertsEachArgumentKind) {
  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  TMemoryStream stream;
  const uint8_t bytes[] = {0x0A, 0xFF};
  stream.WriteBuffer(bytes, 2);
  stream.SetPosition(1);
  int object = 0;

  system.TraceSource(u"KEYWARD_LOG")
      .Trace(etError, 7, u"kinds",
             {int32_t{-5}, true, 'c', 1.5, TTraceArg::ShortString("short"), TTraceArg::PChar("pchar"),
              &stream, char16_t{u'w'}, TTraceArg::PWideChar(u"pwide"), std::string("ansi"),
              TTraceArg::Currency(125000), TTraceArg::WideString(u"wide"), int64_t{1} << 40,
              std::u16string(u"text"), static_cast<const void*>(&object),
              TTraceArg::Skipped(TTraceArg::TKind::Class), TTraceArg::Skipped(TTraceArg::TKind::Variant),
              TTraceArg::Skipped(TTraceArg::TKind::Interface), uint32_t{4000000000u}});

  ASSERT_EQ(listener.Traces().size(), 1u);
  const auto traces = listener.Traces();
  const auto& trace = traces[0];
  EXPECT_EQ(trace.EventType, 0);
  EXPECT_EQ(trace.EventID, 7);
  EXPECT_EQ(trace.Args,
            (std::vector<std::u16string>{
                u"0=TkwIntegerProperty:-5", u"1=TkwBooleanProperty:True", u"2=TkwAnsiCharProperty:c",
                u"3=TkwExtendedProperty:1.5", u"4=TkwAnsiStringProperty:short", u"5=TkwAnsiCharProperty:p",
                u"6=TkwStreamProperty:0AFF", u"7=TkwCharProperty:w", u"8=TkwCharProperty:p",
                u"9=TkwAnsiStringProperty:ansi", u"10=TkwCurrencyProperty:12.5", u"11=TkwStringProperty:wide",
                u"12=TkwInt64Property:1099511627776", u"13=TkwStringProperty:text",
                u"18=TkwInt64Property:4000000000"}));
  EXPECT_EQ(stream.Position(), 1);  // the caller's stream stays where it was
}

#ifdef _WIN32
TEST(TraceSystem, Win32WideTextsAreStrings) {
  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  const std::wstring text = L"wide";
  system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"%1 %2", {L"literal", text});
  const auto traces = listener.Traces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].Args,
            (std::vector<std::u16string>{u"0=TkwStringProperty:literal", u"1=TkwStringProperty:wide"}));
}
#endif

TEST(TraceSystem, SkippedArgumentsUseUpTheirPosition) {
  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  int object = 0;
  system.TraceSource(u"KEYWARD_LOG")
      .Trace(etInfo, 911, u"%1 %2", {u"a", static_cast<const void*>(&object), u"b"});
  ASSERT_EQ(listener.Traces().size(), 1u);
  EXPECT_EQ(listener.Traces()[0].Args,
            (std::vector<std::u16string>{u"0=TkwStringProperty:a", u"2=TkwStringProperty:b"}));
}

// The system keeps the objects of handled events for the next ones: each event still
// carries its own arguments alone, whatever kinds the earlier ones had at which positions.
TEST(TraceSystem, EachEventCarriesOnlyItsOwnArguments) {
  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  TMemoryStream first, second;
  const uint8_t firstBytes[] = {0x0A, 0xFF, 0x10}, secondBytes[] = {0x01};
  first.WriteBuffer(firstBytes, 3);
  second.WriteBuffer(secondBytes, 1);
  int object = 0;
  struct Case {
    std::u16string_view Message;
    std::vector<TTraceArg> Args;
    std::vector<std::u16string> Expected;
  };
  const std::u16string longText(300, u'x');
  const Case cases[] = {
      {u"a",
       {u"text", 5, true},
       {u"0=TkwStringProperty:text", u"1=TkwIntegerProperty:5", u"2=TkwBooleanProperty:True"}},
      {u"b", {7, u"other"}, {u"0=TkwIntegerProperty:7", u"1=TkwStringProperty:other"}},
      {u"c", {}, {}},
      {u"d",
       {static_cast<const void*>(&object), false, longText},
       {u"1=TkwBooleanProperty:False", u"2=TkwStringProperty:" + longText}},
      {u"e", {u"", &first}, {u"0=TkwStringProperty:", u"1=TkwStreamProperty:0AFF10"}},
      {u"f", {&second, u"short"}, {u"0=TkwStreamProperty:01", u"1=TkwStringProperty:short"}},
      {u"g",
       {u"text", 5, true},
       {u"0=TkwStringProperty:text", u"1=TkwIntegerProperty:5", u"2=TkwBooleanProperty:True"}},
  };
  for (const Case& c : cases) {
    // The list a trace call hands over is an initializer list; the table's vector stands in.
    switch (c.Args.size()) {
      case 0:
        source.Trace(etInfo, 911, c.Message);
        break;
      case 2:
        source.Trace(etInfo, 911, c.Message, {c.Args[0], c.Args[1]});
        break;
      case 3:
        source.Trace(etInfo, 911, c.Message, {c.Args[0], c.Args[1], c.Args[2]});
        break;
      default:
        FAIL() << "no such length";
    }
  }
  const auto traces = listener.Traces();
  ASSERT_EQ(traces.size(), std::size(cases));
  for (size_t i = 0; i < traces.size(); ++i) {
    SCOPED_TRACE(Utf16ToUtf8(cases[i].Message));
    EXPECT_EQ(traces[i].Message, cases[i].Message);
    EXPECT_EQ(traces[i].Args, cases[i].Expected);
  }
}

TEST(TraceSystem, MasksTheProfileFolderInTextsOnly) {
  const std::u16string profile = ProfileFolder();
  ASSERT_GE(profile.size(), 2u) << "the profile folder is part of the test";
  const std::u16string upper = [&] {
    std::u16string text = profile;
    for (auto& c : text) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
    return text;
  }();
  const std::u16string_view withoutDelimiter(profile.data(), profile.size() - 1);
  const std::u16string masked =
      std::u16string(withoutDelimiter.substr(0, withoutDelimiter.find_last_of(PathDelimiter) + 1)) +
      u"%UserName%" + PathDelimiter;

  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  const std::string ansi = Utf16ToUtf8(profile);
  system.TraceSource(u"KEYWARD_LOG")
      .Trace(etInfo, 911, u"in " + upper + u"x", {upper + u"y", std::string_view(ansi)});
  ASSERT_EQ(listener.Traces().size(), 1u);
  const auto traces = listener.Traces();
  const auto& trace = traces[0];
  EXPECT_EQ(trace.Message, u"in " + masked + u"x");
  EXPECT_EQ(trace.Args[0], u"0=TkwStringProperty:" + masked + u"y");
  EXPECT_EQ(trace.Args[1], u"1=TkwAnsiStringProperty:" + AnsiToUnicode(ansi));  // narrow strings stay
}

TEST(TraceSystem, StampsEventsWithTheClockAndTheActivity) {
  test::TTestClock clock(1000, 46012.5);
  TTraceSystem system;
  TCapturingTraceListener listener(u"Capture", true, system);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");

  source.Trace(etInfo, 911, u"plain");
  const std::u16string outer = source.BeginActivity(u"");
  source.BeginActivity(u"inner");
  source.Trace(etInfo, 911, u"nested");
  source.EndActivity();
  source.EndActivity();
  source.EndActivity();  // without a matching begin: stays empty
  source.Trace(etInfo, 911, u"after");

  const auto traces = listener.Traces();
  ASSERT_EQ(traces.size(), 8u);
  EXPECT_EQ(traces[0].TimeStamp, 46012.5);
  // With no open activity a line shows the thread it was traced on.
  EXPECT_EQ(traces[0].ActivityID, IntToStr(platform::CurrentThreadId()));
  EXPECT_EQ(traces[1].Message, u">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
  EXPECT_EQ(traces[1].EventID, 0);
  EXPECT_EQ(traces[1].ActivityID, outer);
  EXPECT_EQ(traces[3].ActivityID, outer + u"/inner");
  EXPECT_EQ(traces[4].Message, u"<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
  EXPECT_EQ(traces[4].ActivityID, outer + u"/inner");  // traced before the activity closes
  EXPECT_EQ(traces[5].ActivityID, outer);
  EXPECT_EQ(traces[7].ActivityID, IntToStr(platform::CurrentThreadId()));
  EXPECT_TRUE(CurrentActivityPath().empty());
}

class TRefusingFilter : public TtsCustomTraceFilter {
 public:
  bool Accepts(const TTraceObject& ATraceObject) override { return ATraceObject.EventID() != 10010; }
};

TEST(TraceSystem, FeedsPriorityListenersAtOnceAndOthersThroughTheQueue) {
  TTraceSystem system;
  TCapturingTraceListener first(u"First", true, system);
  TCapturingTraceListener second(u"Second", true, system);
  TCapturingTraceListener background(u"Background", false, system);
  TRefusingFilter filter;
  second.SetTraceFilter(&filter);

  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  std::thread([&] { source.Trace(etInfo, 911, u"one"); }).join();
  source.Trace(etInfo, 10010, u"two");
  EXPECT_EQ(first.Traces().size(), 2u);
  EXPECT_EQ(second.Traces().size(), 1u);  // its filter refused the second

  source.Flush();  // drains the queue before flushing the ordinary listeners
  const auto queued = background.Traces();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].Message, u"one");
  EXPECT_EQ(queued[1].Message, u"two");
  EXPECT_EQ(first.Flushes(), 1);
  EXPECT_EQ(background.Flushes(), 1);

  first.SetEnabled(false);
  source.Flush();
  EXPECT_EQ(first.Flushes(), 1);  // a disabled listener is not flushed
}

// Lets only 911 through, the first time before the event is built, and counts the events
// it is shown after that.
class TCountingMetroFilter : public TtsCustomTraceFilter {
 public:
  bool MayAccept(std::u16string_view, TtsEventType, int32_t AEventID) const override {
    return AEventID == 911;
  }
  bool Accepts(const TTraceObject& ATraceObject) override {
    ++Shown;
    return ATraceObject.EventID() == 911;
  }
  std::atomic<int> Shown{0};
};

TEST(TraceSystem, BuildsAnEventOnlyWhenAListenerMayTakeIt) {
  enum TListener { None, Plain, Filtered, Disabled };
  struct Case {
    const char* What;
    TListener Priority;
    TListener Ordinary;
    int32_t EventID;
    bool Takes;
  };
  const Case cases[] = {
      {"no listener", None, None, 911, false},
      {"a plain listener takes everything", Plain, None, 10010, true},
      {"a disabled one nothing", Disabled, None, 911, false},
      {"a priority filter refuses", Filtered, None, 10010, false},
      {"a priority filter lets through", Filtered, None, 911, true},
      {"an ordinary filter refuses", None, Filtered, 10010, false},
      {"an ordinary filter lets through", None, Filtered, 911, true},
      {"a disabled ordinary listener", None, Disabled, 911, false},
      {"one that takes it is enough", Filtered, Plain, 10010, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TTraceSystem system;
    TCountingMetroFilter filter;
    std::vector<std::unique_ptr<TCapturingTraceListener>> listeners;
    for (const auto& [kind, priority] : {std::pair{c.Priority, true}, std::pair{c.Ordinary, false}}) {
      if (kind == None) continue;
      listeners.push_back(
          std::make_unique<TCapturingTraceListener>(priority ? u"Priority" : u"Ordinary", priority, system));
      if (kind == Filtered) listeners.back()->SetTraceFilter(&filter);
      if (kind == Disabled) listeners.back()->SetEnabled(false);
    }
    EXPECT_EQ(system.Takes(u"KEYWARD_LOG", etInfo, c.EventID), c.Takes);

    TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
    source.Trace(etInfo, c.EventID, u"event");
    source.Flush();
    if (!c.Takes) {
      EXPECT_EQ(filter.Shown, 0);  // never built
    }
    // What reaches each listener is what its own test of the object decides.
    for (const auto& listener : listeners) {
      const bool refused = listener->TraceFilter() && c.EventID != 911;
      EXPECT_EQ(listener->Traces().size(), listener->Enabled() && !refused ? 1u : 0u)
          << Utf16ToUtf8(listener->Name());
    }
  }
}

// A listener that traces or fails while it handles an event; an ordinary one also
// flushes. (A priority listener must not wait for the listener thread: it holds the priority
// list, which that thread needs when its listeners trace.)
class TBusyListener : public TtsCustomTraceListener {
 public:
  TBusyListener(TTraceSystem& ASystem, std::u16string_view AName, bool APriority)
      : TtsCustomTraceListener(AName), FSystem(ASystem), FPriority(APriority) {
    ASystem.AddListener(this, APriority);
  }
  ~TBusyListener() override { Unregister(); }
  std::atomic<int> Handled{0};

 protected:
  void DoTrace(TTraceObject& ATraceObject) override {
    ++Handled;
    if (ATraceObject.Message() == u"echo") return;
    if (ATraceObject.Message() == u"fail") throw Exception(u"listener failed");
    FSystem.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"echo");
    if (!FPriority) FSystem.TraceSource(u"KEYWARD_LOG").Flush();
  }
  void DoFlush() override {}

 private:
  TTraceSystem& FSystem;
  bool FPriority;
};

TEST(TraceSystem, ListenersMayTraceFlushAndFailWhileTheyHandleAnEvent) {
  TTraceSystem system;
  TBusyListener background(system, u"Background", false);
  TBusyListener priority(system, u"Priority", true);
  TCapturingTraceListener capture(u"Capture", false, system);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");

  std::thread other([&] {
    for (int i = 0; i < 50; ++i) source.Trace(etInfo, 911, u"busy");
  });
  for (int i = 0; i < 50; ++i) {
    source.Trace(etInfo, 911, u"busy");
    source.Flush();  // while the listener thread traces and flushes: no deadlock
  }
  other.join();
  source.Trace(etInfo, 911, u"fail");  // both busy listeners fail; the others still get it
  source.Flush();

  const auto traces = capture.Traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().Message, u"fail");
  EXPECT_GT(background.Handled.load(), 100);
  EXPECT_GT(priority.Handled.load(), 100);
}

TEST(TraceSystem, ListenersLeaveTheSystemWhenTheyGo) {
  TTraceSystem system;
  {
    TCapturingTraceListener listener(u"Short", true, system);
    EXPECT_EQ(system.GetListener(u"short"), &listener);
  }
  EXPECT_EQ(system.GetListener(u"short"), nullptr);
  // A listener may also outlive its system.
  auto survivor = std::make_unique<TTraceSystem>();
  TCapturingTraceListener listener(u"Survivor", true, *survivor);
  survivor.reset();
}

}  // namespace
}  // namespace kw::trace
