#include "transport/win32/ExchangeRecordSections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestRecordMappedObject.h"
#include "support/win32/TestExchangeRecords.h"
#include "support/win32/UniqueNames.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/Exceptions.h"
#include "util/win32/HandleValue.h"

namespace kw::transport {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const ThMappedObject& ASection, size_t AOffset, size_t ACount) {
  return Bytes(ASection.Bytes() + AOffset, ASection.Bytes() + AOffset + ACount);
}

TEST(ExchangeRecordSections, NamesAndSizes) {
  {
    // The product's own names, as the main process opens them; nothing else in this test
    // program holds them.
    const TCaptionButtonInfoMappedObject caption;
    EXPECT_EQ(caption.MappingName(), u"kwCaptionButtonInfo:{CDA9304A-A67B-4717-AE79-CBAC0A61B1D6}");
    EXPECT_EQ(caption.MemorySize(), 567u);
    EXPECT_FALSE(caption.LowLevelIntegrity());
    const TkwAutofillInfoMappedObject autofill;
    EXPECT_EQ(autofill.MappingName(), u"kwAutofillInfo:{5FAE067F-D8D6-435D-AEC1-46546AAE3F59}");
    EXPECT_EQ(autofill.MemorySize(), 25160u);
  }
  const TInternetExplorerToolbarMappedObject toolbar(3000000000u);
  EXPECT_EQ(toolbar.MappingName(),
            u"InternetExplorerToolbarInfo:{A190BB1B-E179-4EBB-B488-AC9D688F6E15}3000000000");
  EXPECT_EQ(toolbar.MemorySize(), 16u);
  EXPECT_EQ(toolbar.ProcessID(), 3000000000u);
}

TEST(ExchangeRecordSections, TwoProcessesShareTheRecordWithoutClearingIt) {
  const std::u16string name = kw::test::UniqueObjectName(u"kwCaptionButtonInfo");
  const TCaptionButtonInfoMappedObject first(name);
  EXPECT_EQ(BytesOf(first, 0, 567), Bytes(567, 0));
  first.Info().SethMainWindow(0x00120034);
  const TCaptionButtonInfoMappedObject second(name);
  EXPECT_EQ(second.Info().hMainWindow(), 0x00120034u);
  second.Info().SetdwTileAgentPID(0x01020304);
  EXPECT_EQ(BytesOf(first, 17, 4), (Bytes{4, 3, 2, 1}));
}

TEST(ExchangeRecordSections, ASectionCreatedSmallerIsUsedOnlyAsFarAsItsView) {
  // Another process created the autofill section at 5000 bytes: the view holds two pages,
  // and the Internet Explorer and late Gecko fields lie beyond them.
  const std::u16string name = kw::test::UniqueObjectName(u"kwAutofillInfo");
  const test::TTestRecordMappedObject creator(name, 5000);
  creator.Bytes()[6] = 1;  // IsShowed
  const TkwAutofillInfoMappedObject autofill(name);
  ASSERT_LT(autofill.MemorySize(), 25160u);
  const TkwAutofillInfo info = autofill.Info();
  EXPECT_TRUE(info.VirtualKeyboardState().IsShowed());
  EXPECT_TRUE(info.IEInfo().ActiveTabUrl().empty());
  EXPECT_EQ(info.GeckoInfo().OperaChromiumGlobalListenerPID(), 0u);
  info.GeckoInfo().SetOperaChromiumGlobalListenerPID(7);
  EXPECT_EQ(info.GeckoInfo().ActiveTabUrl().size(), autofill.MemorySize() - 28);
}

using kw::test::TTestExchangeRecords;

class ProcessExchangeRecords : public testing::Test {
 protected:
  const std::u16string FCaptionName = kw::test::UniqueObjectName(u"kwCaptionButtonInfo");
  const std::u16string FAutofillName = kw::test::UniqueObjectName(u"kwAutofillInfo");
  // The main process's side of both records.
  const TCaptionButtonInfoMappedObject FMainCaption{FCaptionName};
  const TkwAutofillInfoMappedObject FMainAutofill{FAutofillName};
};

TEST_F(ProcessExchangeRecords, WithoutRecordsNothingIsKnownOrWritten) {
  EXPECT_EQ(TExchangeRecords::Current(), nullptr);
  EXPECT_EQ(ReadMainProcessDestination().Window, nullptr);
  EXPECT_EQ(ReadMainProcessDestination().ProcessID, 0u);
  EXPECT_FALSE(IsVirtualKeyboardShowed());
  PublishTileAgentPID();
}

TEST_F(ProcessExchangeRecords, TheMainProcessIsFoundAfreshAtEveryRead) {
  const TTestExchangeRecords records(FCaptionName, FAutofillName);
  EXPECT_EQ(TExchangeRecords::Current(), &records);
  EXPECT_EQ(records.InternetExplorerToolbar(), nullptr);
  EXPECT_EQ(ReadMainProcessDestination().Window, nullptr);
  FMainCaption.Info().SethMainWindow(0x00120034);
  FMainCaption.Info().SetdwPID(4242);
  EXPECT_EQ(ReadMainProcessDestination().Window, WindowFromUInt32(0x00120034));
  EXPECT_EQ(ReadMainProcessDestination().ProcessID, 4242u);
  // Restarted with a new window.
  FMainCaption.Info().SethMainWindow(0x00560078);
  EXPECT_EQ(ReadMainProcessDestination().Window, WindowFromUInt32(0x00560078));
}

TEST_F(ProcessExchangeRecords, TheAgentsIdentifierIsPublishedAloneAndClearedWhenItEnds) {
  const uint32_t pid = ::GetCurrentProcessId();
  {
    const TTestExchangeRecords records(FCaptionName, FAutofillName);
    PublishTileAgentPID();
    Bytes expected(567, 0);
    for (int i = 0; i < 4; ++i) expected[17 + i] = static_cast<uint8_t>(pid >> (8 * i));
    EXPECT_EQ(BytesOf(FMainCaption, 0, 567), expected);
  }
  EXPECT_EQ(FMainCaption.Info().dwTileAgentPID(), 0u);
  EXPECT_EQ(TExchangeRecords::Current(), nullptr);

  // Another agent's identifier stays.
  {
    const TTestExchangeRecords records(FCaptionName, FAutofillName);
    PublishTileAgentPID();
    FMainCaption.Info().SetdwTileAgentPID(pid + 4);
  }
  EXPECT_EQ(FMainCaption.Info().dwTileAgentPID(), pid + 4);
}

TEST_F(ProcessExchangeRecords, TheVirtualKeyboardShowsAsTheAutofillRecordSays) {
  const TTestExchangeRecords records(FCaptionName, FAutofillName);
  EXPECT_FALSE(IsVirtualKeyboardShowed());
  FMainAutofill.Info().VirtualKeyboardState().SetIsShowed(true);
  EXPECT_TRUE(IsVirtualKeyboardShowed());
  FMainAutofill.Info().VirtualKeyboardState().SetIsShowed(false);
  FMainAutofill.Info().VirtualKeyboardState().SetIsShowing(true);
  EXPECT_FALSE(IsVirtualKeyboardShowed());
}

TEST_F(ProcessExchangeRecords, OneSetAtATime) {
  const TTestExchangeRecords records(FCaptionName, FAutofillName);
  EXPECT_THROW(TTestExchangeRecords(FCaptionName, FAutofillName), Exception);
  EXPECT_EQ(TExchangeRecords::Current(), &records);
}

// The main process reads the agent's identifier while the agent writes it: a reader sees
// the old value or the new one, never half of each, although the field is unaligned.
TEST(ExchangeRecordSections, TheAgentsIdentifierIsNeverSeenHalfWritten) {
  const TCaptionButtonInfoMappedObject section(kw::test::UniqueObjectName(u"kwCaptionButtonInfo"));
  const TCaptionButtonInfo writer = section.Info();
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    const TCaptionButtonInfoMappedObject other(section.MappingName());
    while (!done.load()) {
      const uint32_t seen = other.Info().dwTileAgentPID();
      if (seen != 0 && seen != 0xFFFFFFFF) ++torn;
    }
  });
  for (int i = 0; i < 2000000; ++i) writer.SetdwTileAgentPID(i % 2 == 0 ? 0xFFFFFFFF : 0);
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(ExchangeRecordSections, OnlyInternetExplorerHasAToolbarRecord) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"C:\\Program Files\\Internet Explorer\\iexplore.exe", true},
      {u"IEXPLORE.EXE", true},
      {u"C:\\Keyward\\TileAgent.exe", false},
      {u"C:\\iexplore.exe\\kwcore.exe", false},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(path)));
    EXPECT_EQ(IsInternetExplorerFileName(path), expected);
  }
}

}  // namespace
}  // namespace kw::transport
