#include "transport/win32/MappingClones.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "support/TestClock.h"
#include "transport/win32/TransportSections.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

bool IsOpen(HANDLE AHandle) {
  DWORD flags = 0;
  return ::GetHandleInformation(AHandle, &flags) != 0;
}

// A handle for the manager to own; any kernel handle is closed the same way.
HANDLE NewHandle() { return unique_event::Create(TEventReset::Manual).Release(); }

// Hands a new handle over to AManager and returns its value, to watch it.
HANDLE AddNew(TtsMappingCloneManager& AManager) {
  unique_handle owned(NewHandle());
  const HANDLE value = owned.Get();
  AManager.Add(std::move(owned));
  return value;
}

// The manager takes only an owner: a raw value would leave the caller's owner to close
// the handle a second time.
static_assert(!std::is_invocable_v<decltype(&TtsMappingCloneManager::Add), TtsMappingCloneManager&, HANDLE>);

class MappingCloneManager : public testing::Test {
 protected:
  test::TTestClock FClock{1000};
  TtsMappingCloneManager FManager;
};

TEST_F(MappingCloneManager, ExpiredCloneIsClosedByTheNextAddOnly) {
  const HANDLE clone = AddNew(FManager);

  FClock.Advance(TtsMappingClone::LifeTime);
  FManager.Add(unique_handle());
  EXPECT_TRUE(IsOpen(clone)) << "exactly the life time is not yet past it";

  FClock.Advance(1'000'000);
  EXPECT_TRUE(IsOpen(clone)) << "nothing but Add closes an expired clone";
  EXPECT_EQ(FManager.Count(), 1);

  FManager.Add(unique_handle());
  EXPECT_FALSE(IsOpen(clone));
  EXPECT_EQ(FManager.Count(), 0);
}

TEST_F(MappingCloneManager, AddKeepsYoungClonesAndStoresTheNewOne) {
  const HANDLE old = AddNew(FManager);
  FClock.Advance(20000);
  const HANDLE young = AddNew(FManager);
  FClock.Advance(10001);
  const HANDLE newest = AddNew(FManager);

  EXPECT_FALSE(IsOpen(old));
  EXPECT_TRUE(IsOpen(young));
  EXPECT_TRUE(IsOpen(newest));
  EXPECT_EQ(FManager.Count(), 2);
}

TEST_F(MappingCloneManager, LifeIsMeasuredAcrossTheTickCountWrap) {
  struct Case {
    uint32_t addedAt;
    uint32_t elapsed;
    bool ended;
  };
  const Case cases[] = {
      {0xFFFFF000u, 0x2000, false},      // wrapped, 8 s later
      {0xFFFFF000u, 30000, false},       // wrapped, exactly the life time
      {0xFFFFF000u, 30001, true},        // wrapped, just past it
      {0x7FFFFFFFu, 0x80000000u, true},  // half the range later
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.addedAt << " + " << c.elapsed);
    FClock.SetTickCount(c.addedAt);
    const TtsMappingClone clone{unique_handle(NewHandle())};
    FClock.Advance(c.elapsed);
    EXPECT_EQ(clone.IsLifeEnded(), c.ended);
  }
}

TEST_F(MappingCloneManager, NullHandlesAreNeverStored) {
  FManager.Add(unique_handle());
  EXPECT_EQ(FManager.Count(), 0);
  const HANDLE clone = AddNew(FManager);
  FManager.Remove(nullptr);
  EXPECT_EQ(FManager.Count(), 1);
  EXPECT_TRUE(IsOpen(clone));
}

TEST_F(MappingCloneManager, AHandleAddedTwiceIsHeldOnceAndRemovedOnce) {
  const HANDLE clone = AddNew(FManager);
  // A second owner of the same value, as a caller's mistake would make it: the manager
  // lets it go without closing the handle it already holds.
  FManager.Add(unique_handle(clone));
  EXPECT_TRUE(IsOpen(clone));
  EXPECT_EQ(FManager.Count(), 1);
  FManager.Remove(clone);
  EXPECT_FALSE(IsOpen(clone));
  EXPECT_EQ(FManager.Count(), 0);
}

TEST_F(MappingCloneManager, RemovingAValueItDoesNotHoldClosesNothing) {
  // A peer's destroy-clone message carries any value it likes.
  const unique_event unrelated(NewHandle());
  const HANDLE clone = AddNew(FManager);
  FManager.Remove(unrelated.Get());
  EXPECT_TRUE(IsOpen(unrelated.Get()));
  EXPECT_TRUE(IsOpen(clone));
  EXPECT_EQ(FManager.Count(), 1);
}

TEST(MappingCloneManagerLife, DestroyingTheManagerClosesEveryClone) {
  HANDLE first = nullptr, second = nullptr;
  {
    TtsMappingCloneManager manager;
    first = AddNew(manager);
    second = AddNew(manager);
  }
  EXPECT_FALSE(IsOpen(first));
  EXPECT_FALSE(IsOpen(second));
}

TEST(MappingCloneManagerLife, HoldsASectionCloneUntilItIsRemoved) {
  const uint32_t id = ThMappedObject::GenerateMappingNameID();
  TtsMappingCloneManager manager;
  HANDLE clone = nullptr;
  {
    TtsDispatcherMappedObject section(64, id);
    section.Bytes()[63] = 0xAB;
    unique_handle owned = section.CloneMappingHandle();
    clone = owned.Get();
    manager.Add(std::move(owned));
  }
  EXPECT_EQ(TtsDispatcherMappedObject(64, id).Bytes()[63], 0xAB) << "the clone keeps the section alive";
  manager.Remove(clone);
  EXPECT_FALSE(IsOpen(clone));
  EXPECT_EQ(TtsDispatcherMappedObject(64, id).Bytes()[63], 0) << "a new section of that name";
}

TEST(MappingCloneList, FindsTheFirstCloneWithAHandleValue) {
  TtsMappingCloneList list;
  const HANDLE a = NewHandle();
  const HANDLE b = NewHandle();
  list.Add(std::make_unique<TtsMappingClone>(unique_handle(a)));
  list.Add(std::make_unique<TtsMappingClone>(unique_handle(b)));
  EXPECT_EQ(list.IndexOfHandle(b), 1);
  EXPECT_EQ(list.IndexOfHandle(nullptr), -1);
  EXPECT_EQ(list.GetMapping(0).Handle(), a);
  list.Delete(0);
  EXPECT_FALSE(IsOpen(a));
  EXPECT_EQ(list.IndexOfHandle(b), 0);
}

}  // namespace
}  // namespace kw::transport
