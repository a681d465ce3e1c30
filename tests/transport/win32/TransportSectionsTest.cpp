#include "transport/win32/TransportSections.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <algorithm>
#include <set>

#include "TestRecordMappedObject.h"
#include "TransportSystemIDScope.h"
#include "support/win32/UniqueNames.h"
#include "util/Exceptions.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

bool AllZero(const uint8_t* ABytes, uint32_t ASize) {
  return std::all_of(ABytes, ABytes + ASize, [](uint8_t b) { return b == 0; });
}

bool SectionExists(const std::u16string& AName) {
  return unique_handle(::OpenFileMappingW(FILE_MAP_READ, FALSE, W(AName))).operator bool();
}

TEST(WinMappedObjects, SectionNamesCarryClassAndNumber) {
  const TtsDispatcherMappedObject dispatcher(64, 0x00A1B2C3);
  const TtsResultMappedObject result(64, 0x0000001F);
  const TtsGlobalProcessWindowMappedObject window(1234);
  const std::pair<const ThMappedObject*, std::u16string> cases[] = {
      {&dispatcher, u"TtsMappedObject_TtsDispatcherMappedObject_00A1B2C3"},
      {&result, u"TtsMappedObject_TtsResultMappedObject_0000001F"},
      {&window, u"TtsMappedObject_TtsGlobalProcessWindowMappedObject_000004D2"},
  };
  for (const auto& [object, name] : cases) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(object->MappingName(), name);
    EXPECT_TRUE(SectionExists(name));
  }
}

TEST(WinMappedObjects, GlobalWindowSectionNameEndsInTheTransportSystemID) {
  const std::u16string plain = u"TtsMappedObject_TtsGlobalProcessWindowMappedObject_000004D2";
  const std::u16string withID = plain + u"_TID401763950";
  {
    const auto scope = test::TransportSystemIDScope(401763950);
    const TtsGlobalProcessWindowMappedObject window(1234);
    EXPECT_EQ(window.MappingName(), withID);
    EXPECT_TRUE(SectionExists(withID));
    // Only the global window section carries the identifier.
    EXPECT_EQ(TtsDispatcherMappedObject(64, 0x10).MappingName(),
              u"TtsMappedObject_TtsDispatcherMappedObject_00000010");
  }
  const TtsGlobalProcessWindowMappedObject window(1234);
  EXPECT_EQ(window.MappingName(), plain);
}

TEST(WinMappedObjects, OwnGlobalWindowSectionIsNumberedByProcessAndCleared) {
  const uint32_t pid = ::GetCurrentProcessId();
  {
    TtsGlobalProcessWindowMappedObject other(pid);
    other.Info().SetListenerWnd(WindowFromUInt32(0x00010203));
    const TtsGlobalProcessWindowMappedObject own;
    EXPECT_EQ(own.MappingNameID(), pid);
    EXPECT_EQ(own.MemorySize(), 4u);
    EXPECT_EQ(own.Info().ListenerWnd(), nullptr);
    EXPECT_EQ(other.Info().ListenerWnd(), nullptr);
  }
  EXPECT_EQ(TtsGlobalProcessWindowMappedObject(pid).Info().ListenerWnd(), nullptr);
}

TEST(WinMappedObjects, ClassesWithTheSameNumberHaveDifferentSections) {
  const uint32_t id = ThMappedObject::GenerateMappingNameID();
  TtsDispatcherMappedObject dispatcher(100, id);
  std::fill_n(dispatcher.Bytes(), 100, 0x5A);

  const TtsResultMappedObject result(100, id);
  EXPECT_TRUE(AllZero(result.Bytes(), 100));
  const TtsDispatcherMappedObject sameClass(100, id);
  EXPECT_EQ(sameClass.Bytes()[99], 0x5A);
}

TEST(WinMappedObjects, NumberNobodyCreatedOpensZeroFilledSectionOfThatSize) {
  const TtsResultMappedObject result(5000, ThMappedObject::GenerateMappingNameID());
  EXPECT_EQ(result.MemorySize(), 5000u);
  EXPECT_EQ(result.MemoryStreamSize(), 5000u - TtsResultMappedObject::HeaderSize);
  EXPECT_TRUE(AllZero(result.Bytes(), result.MemorySize()));
}

TEST(WinMappedObjects, NewSectionHasAFreshNumberAndRoomForHeaderAndPayload) {
  TtsDispatcherMappedObject first(20);
  const TtsDispatcherMappedObject second(20);
  EXPECT_NE(first.MappingNameID(), second.MappingNameID());
  EXPECT_GE(first.MappingNameID(), 19094u);
  EXPECT_EQ(first.MemorySize(), 61u);
  EXPECT_EQ(first.MemoryStreamSize(), 20u);
  EXPECT_EQ(first.MemoryStreamPtr(), first.Bytes() + 41);
  EXPECT_TRUE(AllZero(first.Bytes(), first.MemorySize()));

  // Opening by number does not clear; Clear empties the section for every view of it.
  first.Bytes()[0] = 1;
  first.Bytes()[60] = 2;
  TtsDispatcherMappedObject reopened(61, first.MappingNameID());
  EXPECT_EQ(reopened.Bytes()[60], 2);
  reopened.Clear();
  EXPECT_TRUE(AllZero(first.Bytes(), first.MemorySize()));
}

TEST(WinMappedObjects, MappingNameIDsStayInTheirRange) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 20000; ++i) {
    const uint32_t id = ThMappedObject::GenerateMappingNameID();
    ASSERT_GE(id, 19094u);
    ASSERT_LE(id, 4294967293u);
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 19990u);
}

TEST(WinMappedObjects, ASizeClaimedBeyondTheSectionIsCutToTheMappedView) {
  const TtsDispatcherMappedObject small(10);
  const TtsDispatcherMappedObject claimed(100'000'000, small.MappingNameID());
  EXPECT_GE(claimed.MemorySize(), small.MemorySize());
  EXPECT_LT(claimed.MemorySize(), 100'000'000u);
  // Every byte it admits to is readable.
  uint32_t sum = 0;
  for (uint32_t i = 0; i < claimed.MemorySize(); ++i) sum += claimed.Bytes()[i];
  EXPECT_EQ(sum, 0u);
}

TEST(WinMappedObjects, HeaderOfASectionTooSmallForItIsRefused) {
  const TtsDispatcherMappedObject tooSmall(40, ThMappedObject::GenerateMappingNameID());
  EXPECT_EQ(tooSmall.MemoryStreamSize(), 0u);
  EXPECT_THROW(tooSmall.MessageHeaderPtr(), Exception);
  const TtsResultMappedObject result(10, ThMappedObject::GenerateMappingNameID());
  EXPECT_NO_THROW(result.MessageHeaderPtr());
  EXPECT_THROW(TtsResultMappedObject(9, ThMappedObject::GenerateMappingNameID()).MessageHeaderPtr(),
               Exception);
}

TEST(WinMappedObjects, PayloadTooLargeForASectionIsRefusedBeforeAnythingIsCreated) {
  EXPECT_THROW(TtsDispatcherMappedObject(UINT32_MAX - 40), Exception);
  EXPECT_THROW(TtsResultMappedObject(UINT32_MAX), Exception);
}

TEST(WinMappedObjects, ASectionThatCannotBeCreatedRaisesAnOperatingSystemError) {
  const uint32_t id = ThMappedObject::GenerateMappingNameID();
  // An event holds the name the section would have.
  const std::u16string name = TtsResultMappedObject(16, id).MappingName() + u"_taken";
  const unique_event squatter = unique_event::Create(TEventReset::Manual, name);
  try {
    test::TTestRecordMappedObject record(name, 16);
    FAIL() << "a section object exists without a section";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
  }
  EXPECT_THROW(TtsResultMappedObject(0, id + 1), EOSError);
}

TEST(WinMappedObjects, CloneKeepsTheSectionAliveAfterTheObjectHasGone) {
  const uint32_t id = ThMappedObject::GenerateMappingNameID();
  unique_handle clone;
  {
    TtsDispatcherMappedObject section(64, id);
    section.Bytes()[63] = 0xAB;
    clone = section.CloneMappingHandle();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), section.MappingHandle());
  }
  EXPECT_EQ(TtsDispatcherMappedObject(64, id).Bytes()[63], 0xAB);
  clone.Reset();
  EXPECT_EQ(TtsDispatcherMappedObject(64, id).Bytes()[63], 0);
}

enum class TLabel { None, EmptyList, LowNoWriteUp, Other };

TLabel LabelOf(HANDLE AObject) {
  PACL sacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (::GetSecurityInfo(AObject, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                        &sacl, &raw) != ERROR_SUCCESS) {
    return TLabel::Other;
  }
  const unique_hlocal descriptor(raw);
  if (!sacl) return TLabel::None;
  if (sacl->AceCount == 0) return TLabel::EmptyList;
  SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
  for (WORD i = 0; i < sacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(sacl, i, &ace)) return TLabel::Other;
    const auto* label = static_cast<const SYSTEM_MANDATORY_LABEL_ACE*>(ace);
    if (label->Header.AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE) continue;
    const PSID sid = const_cast<DWORD*>(&label->SidStart);
    const bool low = std::equal(std::begin(mandatory.Value), std::end(mandatory.Value),
                                ::GetSidIdentifierAuthority(sid)->Value) &&
                     *::GetSidSubAuthority(sid, 0) == SECURITY_MANDATORY_LOW_RID;
    return low && label->Mask == SYSTEM_MANDATORY_LABEL_NO_WRITE_UP ? TLabel::LowNoWriteUp : TLabel::Other;
  }
  return TLabel::Other;
}

TEST(WinMappedObjects, TransportSectionsCarryTheLowIntegrityLabel) {
  const TtsDispatcherMappedObject transport(16);
  // Outside the main process an exchange record is opened without the label.
  const test::TTestRecordMappedObject record(kw::test::UniqueObjectName(u"kwRecord"), 16);
  EXPECT_TRUE(transport.LowLevelIntegrity());
  EXPECT_FALSE(record.LowLevelIntegrity());

  // Windows reports the one label entry; Wine keeps the label list but reports it empty.
  const TLabel labelled = LabelOf(transport.MappingHandle());
  EXPECT_TRUE(labelled == TLabel::LowNoWriteUp || labelled == TLabel::EmptyList);
  EXPECT_NE(LabelOf(record.MappingHandle()), labelled);
  EXPECT_NE(LabelOf(record.MappingHandle()), TLabel::LowNoWriteUp);
}

}  // namespace
}  // namespace kw::transport
