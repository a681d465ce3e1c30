#include "util/win32/UniqueHandle.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/win32/UniqueNames.h"
#include "util/Exceptions.h"
#include "util/win32/Win32Error.h"

namespace kw {
namespace {

bool IsOpen(HANDLE AHandle) {
  DWORD flags = 0;
  return ::GetHandleInformation(AHandle, &flags) != 0;
}

// The error code of the EOSError that ACall raises; 0 when it raises none.
template <class TCall>
uint32_t RaisedErrorCode(TCall&& ACall) {
  try {
    ACall();
  } catch (const EOSError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(UniqueHandle, ClosesWhatItOwnsOnEveryPath) {
  HANDLE raw = nullptr;
  {
    unique_event event = unique_event::Create(TEventReset::Manual);
    ASSERT_TRUE(event);
    raw = event.Get();
    unique_event moved = std::move(event);
    EXPECT_FALSE(event);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  unique_handle kept(unique_event::Create(TEventReset::Manual).Release());
  raw = kept.Release();
  EXPECT_TRUE(IsOpen(raw));
  ::CloseHandle(raw);

  unique_file file;
  EXPECT_FALSE(file);
  EXPECT_EQ(file.Get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandle, AFailedCallRaisesItsErrorCode) {
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    RaiseLastOSError(u"OpenFileMappingW");
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(e.Message().find(u"OpenFileMappingW"), std::u16string::npos);
  }
}

TEST(Win32Check, HandsBackWhatSucceededAndRaisesTheLastErrorOtherwise) {
  EXPECT_EQ(Win32Check(TRUE, u"SetEvent"), TRUE);
  EXPECT_EQ(Win32Check(0xC000u, u"RegisterWindowMessageW"), 0xC000u);
  const unique_event event = unique_event::Create(TEventReset::Manual);
  const HANDLE raw = event.Get();
  EXPECT_EQ(Win32Check(raw, u"CreateEventW"), raw);

  // Each failure value of its kind: FALSE, 0, a null pointer, an owner of the invalid value.
  struct Case {
    const char* kind;
    void (*call)();
  };
  const Case cases[] = {
      {"BOOL", [] { Win32Check(FALSE, u"SetEvent"); }},
      {"UINT", [] { Win32Check(0u, u"RegisterWindowMessageW"); }},
      {"pointer", [] { Win32Check(static_cast<void*>(nullptr), u"MapViewOfFile"); }},
      {"unique_handle", [] { Win32Check(unique_handle(), u"CreateFileMappingW"); }},
      {"unique_file", [] { Win32Check(unique_file(INVALID_HANDLE_VALUE), u"CreateFileW"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(RaisedErrorCode(c.call), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  }

  // The owner comes back with what it holds.
  unique_event checked = Win32Check(unique_event::Create(TEventReset::Auto), u"CreateEventW");
  EXPECT_TRUE(checked);
}

TEST(UniqueEvent, ManualResetStaysSignalledUntilReset) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  EXPECT_FALSE(event.Wait(0));
  event.SetEvent();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.ResetEvent();
  EXPECT_FALSE(event.Wait(0));
}

TEST(UniqueEvent, AutoResetReleasesOneWaitOnly) {
  const unique_event event = unique_event::Create(TEventReset::Auto);
  event.SetEvent();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
  event.SetEvent();
  event.ResetEvent();
  EXPECT_FALSE(event.Wait(0));
}

TEST(UniqueEvent, AWaitEndsWhenAnotherThreadSetsTheEvent) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  std::thread setter([&] { event.SetEvent(); });
  // A hang guard, not a timing goal.
  EXPECT_TRUE(event.Wait(30000));
  setter.join();
}

TEST(UniqueEvent, ANamedEventIsOpenedByItsName) {
  const std::u16string name = test::UniqueObjectName(u"kwEventTest");
  const unique_event created = unique_event::Create(TEventReset::Manual, name);
  const unique_event opened = unique_event::Open(name);
  EXPECT_NE(opened.Get(), created.Get());
  opened.SetEvent();
  EXPECT_TRUE(created.Wait(0));

  // Creating it again opens the same event, with the reset kind its creator chose.
  const unique_event again = unique_event::Create(TEventReset::Auto, name);
  EXPECT_TRUE(again.Wait(0));
  EXPECT_TRUE(again.Wait(0));
}

TEST(UniqueEvent, FailuresRaiseTheOperatingSystemError) {
  EXPECT_EQ(RaisedErrorCode([] { unique_event::Open(test::UniqueObjectName(u"kwNoSuchEvent")); }),
            static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));

  // A name that another kind of object holds.
  const std::u16string name = test::UniqueObjectName(u"kwSquatted");
  const unique_handle mutex(::CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.c_str())));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(RaisedErrorCode([&] { unique_event::Create(TEventReset::Manual, name); }),
            static_cast<uint32_t>(ERROR_INVALID_HANDLE));

  // Opened for waiting only: setting it is refused.
  const std::u16string waitOnly = test::UniqueObjectName(u"kwWaitOnly");
  const unique_event created = unique_event::Create(TEventReset::Manual, waitOnly);
  const unique_event opened = unique_event::Open(waitOnly, SYNCHRONIZE);
  EXPECT_EQ(RaisedErrorCode([&] { opened.SetEvent(); }), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RaisedErrorCode([&] { opened.ResetEvent(); }), static_cast<uint32_t>(ERROR_ACCESS_DENIED));

  const unique_event none;
  EXPECT_EQ(RaisedErrorCode([&] { none.Wait(0); }), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace kw
