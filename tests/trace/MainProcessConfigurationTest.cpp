#include "trace/MainProcessConfiguration.h"

#include <gtest/gtest.h>

#include "support/CapturingTraceListener.h"
#include "trace/TraceSystem.h"
#include "util/FileLocations.h"

namespace kw::trace {
namespace {

std::unique_ptr<TtsTraceConfiguration> Configured(std::optional<TtsConfigurationAnswer> AAnswer) {
  return TtsCustomConfiguration::Create<TtsTraceConfiguration>(std::move(AAnswer));
}

TEST(MainProcessConfiguration, TheAnswerSetsItemsInOrderAndTheFolder) {
  const auto configuration = Configured(TtsConfigurationAnswer{
      {{u"KEYWARD_LOG", false}, {u"Second", true}, {u"keyward_log", true}, {u"Third", false}},
      {{u"TAFileListener", false}},
      u"C:\\Logs"});
  // Names compare ignoring case, and a later item of the same name wins.
  EXPECT_TRUE(configuration->GetItem(itTraceSource, u"KEYWARD_LOG").Enabled());
  EXPECT_FALSE(configuration->GetItem(itTraceSource, u"third").Enabled());
  EXPECT_FALSE(configuration->GetItem(itListener, u"tafilelistener").Enabled());
  // Items of one type do not configure the other.
  EXPECT_TRUE(configuration->GetItem(itListener, u"Third").Enabled());
  EXPECT_EQ(configuration->LogsPath(), u"C:\\Logs" + std::u16string(1, PathDelimiter));
}

TEST(MainProcessConfiguration, WithoutAnAnswerOrAFolderTheFolderStaysUnknown) {
  EXPECT_EQ(Configured(std::nullopt)->LogsPath(), u"");
  EXPECT_TRUE(Configured(std::nullopt)->GetItem(itTraceSource, u"KEYWARD_LOG").Enabled());
  // Delimiters alone would be the root of a drive.
  for (const char16_t* folder : {u"", u"\\", u"/", u"\\/\\"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(folder)));
    EXPECT_EQ(Configured(TtsConfigurationAnswer{{}, {}, folder})->LogsPath(), u"");
  }
}

TEST(MainProcessConfiguration, AListenerAddedLaterTakesItsFlagFromTheAnswer) {
  const auto configuration = Configured(TtsConfigurationAnswer{{}, {{u"Late", false}}, u""});
  TTraceSystem system;
  system.SetConfiguration(configuration.get());
  kw::test::TCapturingTraceListener late(u"Late", true, system);
  kw::test::TCapturingTraceListener other(u"Other", true, system);
  system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"event");
  EXPECT_FALSE(late.Enabled());
  EXPECT_TRUE(late.Traces().empty());
  EXPECT_EQ(other.Traces().size(), 1u);
  system.SetConfiguration(nullptr);
}

}  // namespace
}  // namespace kw::trace
