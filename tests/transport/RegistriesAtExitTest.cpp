// The class registries of a program that holds the transport and, through its tracing, the
// typed properties too: while it runs and once the registries are gone at its end. Its own
// program, because half of it runs after main has returned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "properties/PropertyClasses.h"
#include "properties/StreamStorage.h"
#include "support/TestStreams.h"
#include "trace/TraceObject.h"
#include "transport/BlockBytes.h"
#include "transport/MemoryTransport.h"
#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"

namespace kw::transport {
namespace {

// A trace object with one text argument, as a trace buffer stores it.
std::vector<uint8_t> StoredTrace() {
  trace::TTraceObject trace;
  trace.SetArguments({std::u16string_view(u"abc")}, u"");
  TMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  trace.SaveToStorage(&storage);
  return kw::test::Bytes(stream);
}

// Reads ABytes back into a new trace object; returns the error's message, or the argument.
std::u16string LoadTrace(const std::vector<uint8_t>& ABytes) {
  TMemoryStream stream;
  kw::test::Fill(stream, ABytes);
  properties::TkwStreamStorage storage(stream);
  trace::TTraceObject trace;
  try {
    trace.LoadFromStorage(&storage);
  } catch (const Exception& e) {
    return e.Message();
  }
  const auto* argument = dynamic_cast<const properties::TkwStringProperty*>(trace.Arguments().GetPropertyByIndex(0));
  return argument ? argument->Value() : u"(no text argument)";
}

// A message's block with one member the receiving group does not hold.
std::u16string LoadBlock() {
  const std::vector<uint8_t> block =
      test::Cat({test::Le32(1), test::Entry("TtsStringProperty", "Url", test::Str("abc"))});
  TMemoryStream stream;
  kw::test::Fill(stream, block);
  TtsProperties group(u"");
  try {
    group.LoadFromStream(&stream);
  } catch (const Exception& e) {
    return e.Message();
  }
  const auto* url = dynamic_cast<const TtsStringProperty*>(group.GetProperty(u"Url"));
  return url ? url->Value() : u"(no text member)";
}

// Made before any registry, so destroyed after all of them: looks at what code that runs at
// program end finds. A failure ends the program with exit code 1.
class TAtExitCheck {
 public:
  ~TAtExitCheck() {
    if (!Armed) return;
    int failures = 0;
    const auto expect = [&](bool ACondition, const char* AWhat) {
      if (ACondition) return;
      std::fprintf(stderr, "At program end: %s\n", AWhat);
      ++failures;
    };
    expect(properties::KwPropertyClasses() == nullptr, "the typed property registry is gone");
    expect(LoadTrace(Trace) == u"Unknown property class \"TkwStringProperty\" with name \"0\" when load.",
           "a stored trace's argument is of an unknown class");
    RegisterPropertyClass<TtsStringProperty>();
    expect(PropertyClasses() == nullptr,
           "the transport property registry is gone, also after a registration");
    expect(LoadBlock() ==
               u"Unknown property class \"TtsStringProperty\" with name \"Url\" when load from stream.",
           "a block's new member is of an unknown class");
    test::RegisterTestMessages();
    expect(MessageClasses() == nullptr, "the message registry is gone, also after a registration");
    if (failures > 0) std::_Exit(1);
  }

  bool Armed = false;
  std::vector<uint8_t> Trace;
};

TAtExitCheck AtExit;

TEST(RegistriesInOneProgram, EachPropertyModelFindsItsOwnClasses) {
  AtExit.Armed = true;
  AtExit.Trace = StoredTrace();
  EXPECT_EQ(LoadTrace(AtExit.Trace), u"abc");
  EXPECT_EQ(LoadBlock(), u"abc");
  ASSERT_NE(properties::KwPropertyClasses(), nullptr);
  EXPECT_EQ(properties::KwPropertyClasses()->GetClassByName(u"TtsStringProperty"), nullptr);
  ASSERT_NE(PropertyClasses(), nullptr);
  EXPECT_EQ(PropertyClasses()->GetClassByName(u"TkwStringProperty"), nullptr);
  test::RegisterTestMessages();
  ASSERT_NE(MessageClasses(), nullptr);
  EXPECT_NE(MessageClasses()->GetClassByName(u"TTestRequest"), nullptr);
}

}  // namespace
}  // namespace kw::transport
