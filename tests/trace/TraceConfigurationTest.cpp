#include "trace/TraceConfiguration.h"

#include <gtest/gtest.h>

#include "util/FileLocations.h"

namespace kw::trace {
namespace {

class TFixedConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override {
    GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(false);
    GetItem(itListener, u"TAFileListener");
    ++Loads;
  }

 public:
  int Loads = 0;
};

// Keeps the names of the items reported to it.
struct TChangeRecorder {
  std::vector<std::u16string> Names;
  void ehItemChanged(TtsConfigurationItem& AItem) { Names.push_back(AItem.Name()); }
};

TEST(TraceConfiguration, LoadsOnCreationAndReportsChanges) {
  auto configuration = TtsCustomConfiguration::Create<TFixedConfiguration>();
  EXPECT_EQ(configuration->Loads, 1);

  // Names compare ignoring case, and item types are kept apart.
  TtsConfigurationItem& source = configuration->GetItem(itTraceSource, u"keyward_log");
  EXPECT_FALSE(source.Enabled());
  EXPECT_TRUE(configuration->GetItem(itListener, u"KEYWARD_LOG").Enabled());

  TChangeRecorder recorder;
  std::vector<std::u16string>& reported = recorder.Names;
  configuration->SetOnItemChanged(
      TtsCustomConfiguration::TItemChangedEvent::Bind<&TChangeRecorder::ehItemChanged>(&recorder));
  source.SetEnabled(false);  // no change, no report
  EXPECT_TRUE(reported.empty());
  source.SetEnabled(true);
  EXPECT_EQ(reported, std::vector<std::u16string>{u"KEYWARD_LOG"});

  reported.clear();
  configuration->Initialize();
  EXPECT_EQ(reported, (std::vector<std::u16string>{u"KEYWARD_LOG", u"TAFileListener", u"KEYWARD_LOG"}));
}

TEST(TraceConfiguration, LogsPathEndsWithADelimiter) {
  auto configuration = TtsCustomConfiguration::Create<TFixedConfiguration>();
  const std::u16string d(1, PathDelimiter);
  configuration->SetLogsPath(u"logs");
  EXPECT_EQ(configuration->LogsPath(), u"logs" + d);
  configuration->SetLogsPath(u"logs" + d);
  EXPECT_EQ(configuration->LogsPath(), u"logs" + d);
  configuration->SetLogsPath(u"");
  EXPECT_EQ(configuration->LogsPath(), d);
}

}  // namespace
}  // namespace kw::trace
