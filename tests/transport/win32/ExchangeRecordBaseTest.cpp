#include "transport/win32/ExchangeRecordBase.h"

#include <gtest/gtest.h>

#include "TestRecordMappedObject.h"
#include "support/TempFolder.h"
#include "support/win32/TestProcess.h"
#include "support/win32/UniqueNames.h"

namespace kw::transport {
namespace {

TEST(CustomMappedObject, MainProcessIsKnownByItsFileNameInAnyCase) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"C:\\Program Files\\Keyward\\kwcore.exe", true},
      {u"C:\\PROGRAM FILES\\KEYWARD\\KWCORE.EXE", true},
      {u"kwCore.Exe", true},
      {u"Z:/opt/kwcore.exe", true},
      {u"C:\\kwcore.exe\\TileAgent.exe", false},
      {u"C:\\Keyward\\kwcore.exe.bak", false},
      {u"C:\\Keyward\\notkwcore.exe", false},
      {u"", false},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(path)));
    EXPECT_EQ(IsMainProcessFileName(path), expected);
  }
  EXPECT_FALSE(IsMainProcess());
}

// The helper reports IsMainProcess, and whether its record got the label, in its exit code.
uint32_t RunAs(kw::test::TTempFolder& AFolder, std::u16string_view AFileName) {
  const std::u16string program = kw::test::TestProgramPath(u"mapped_section_helper.exe");
  const std::u16string copy = AFolder.CopyFileIn(program, AFileName);
  const std::u16string record = kw::test::UniqueObjectName(u"kwTestRecord");
  kw::test::TTestProcess helper(copy, u"mainprocess " + record);
  return helper.WaitForExit().value_or(0xFFFF);
}

TEST(CustomMappedObject, OnlyTheMainProcessCreatesRecordsWithTheLowIntegrityLabel) {
  kw::test::TTempFolder folder;
  EXPECT_EQ(RunAs(folder, u"KWCore.EXE"), 3u);
  EXPECT_EQ(RunAs(folder, u"kwcore_agent.exe"), 0u);
}

}  // namespace
}  // namespace kw::transport
