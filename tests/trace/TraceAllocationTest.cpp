// A call on a disabled source allocates nothing. This program replaces the global
// allocation functions to count the allocations of the calling thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "trace/TraceConfiguration.h"
#include "trace/TraceSystem.h"

namespace {

thread_local long Allocations = 0;

}  // namespace

void* operator new(std::size_t ASize) {
  ++Allocations;
  if (void* p = std::malloc(ASize ? ASize : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* APointer) noexcept { std::free(APointer); }
void operator delete(void* APointer, std::size_t) noexcept { std::free(APointer); }

namespace kw::trace {
namespace {

class TSilencingConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

TEST(TraceAllocation, ACallOnADisabledSourceAllocatesNothing) {
  TTraceSystem system;
  auto configuration = TtsCustomConfiguration::Create<TSilencingConfiguration>();
  system.SetConfiguration(configuration.get());
  const std::u16string link = u"https://login.example.com/a/rather/long/address/that/is/no/short/string";
  system.TraceSource(u"KEYWARD_LOG");  // the source exists from here on

  const long before = Allocations;
  for (int i = 0; i < 100; ++i) {
    system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"FormID: %1, Link: [%2]", {i, link});
  }
  EXPECT_EQ(Allocations - before, 0);

  // The counter counts: an enabled call allocates.
  configuration->GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(true);
  system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"FormID: %1, Link: [%2]", {1, link});
  EXPECT_GT(Allocations - before, 0);
}

}  // namespace
}  // namespace kw::trace
