// The agent's Win32 backend on threads of its own: whether a join really put the thread in
// COM's multithreaded apartment, and whether leaving balances exactly the joins that
// succeeded.
#include "metro/win32/PlatformBackend.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <string>
#include <thread>

namespace kw::metro {
namespace {

// The calling thread's apartment as COM sees it: "mta", "sta", or "none" for a thread that
// has not joined one (counting an implicit multithreaded one as none).
std::string Apartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(::CoGetApartmentType(&type, &qualifier))) return "none";
  if (qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) return "none";
  if (type == APTTYPE_MTA) return "mta";
  if (type == APTTYPE_STA || type == APTTYPE_MAINSTA) return "sta";
  return "other";
}

void OnThread(const std::function<void()>& ABody) { std::thread(ABody).join(); }

TEST(PlatformBackend, AJoinPutsTheThreadInTheMultithreadedApartmentUntilItIsLeft) {
  OnThread([] {
    TPlatformBackend backend;
    ASSERT_TRUE(backend.JoinApartment());
    EXPECT_EQ(Apartment(), "mta");
    // COM reports a second join as one already made; it still needs its own leave.
    ASSERT_TRUE(backend.JoinApartment());
    backend.LeaveApartment();
    EXPECT_EQ(Apartment(), "mta");
    backend.LeaveApartment();
    EXPECT_EQ(Apartment(), "none");
  });
}

TEST(PlatformBackend, AThreadOfASingleThreadedApartmentCannotJoinAndKeepsItsApartment) {
  OnThread([] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      TPlatformBackend backend;
      EXPECT_FALSE(backend.JoinApartment());
      backend.LeaveApartment();
      EXPECT_EQ(Apartment(), "sta") << "no leave for a join that failed";
    }
    ::CoUninitialize();
  });
}

TEST(PlatformBackend, LeavingWithoutAJoinLeavesNothing) {
  OnThread([] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    TPlatformBackend backend;
    backend.LeaveApartment();
    EXPECT_EQ(Apartment(), "mta") << "the apartment the thread joined on its own stays";
    ::CoUninitialize();
  });
}

TEST(PlatformBackend, MakesASessionInTheApartment) {
  OnThread([] {
    TPlatformBackend backend;
    ASSERT_TRUE(backend.JoinApartment());
    EXPECT_NE(backend.CreateAutomationSession(), nullptr);
    backend.LeaveApartment();
  });
}

}  // namespace
}  // namespace kw::metro
