#include "trace/MemoryListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "trace/TraceSystem.h"

namespace kw::trace {
namespace {

TEST(MemoryListener, KeepsTheNewestRecordsOfTwoBanksOldestFirst) {
  TTraceSystem system;
  // Banks of a few records each (one record takes some 600 bytes).
  TtsMemoryListener listener(u"Memory", 2000);
  system.AddListener(&listener, true);
  TtsTraceSource& source = system.TraceSource(u"S");
  for (int i = 0; i < 20; ++i) source.Trace(etInfo, 911, u"line %1", {i});

  const std::u16string text = listener.ExportToText();
  EXPECT_TRUE(text.ends_with(u"line 19"));
  EXPECT_EQ(text.find(u"line 0\r\n"), std::u16string::npos);  // long gone
  // The kept lines are in order, without gaps.
  int previous = -1, count = 0;
  for (size_t at = text.find(u"line "); at != std::u16string::npos; at = text.find(u"line ", at + 1)) {
    const int number =
        std::stoi(std::string(text.begin() + at + 5, text.begin() + std::min(text.size(), at + 7)));
    if (previous >= 0) {
      EXPECT_EQ(number, previous + 1);
    }
    previous = number;
    ++count;
  }
  EXPECT_GE(count, 2);
  EXPECT_EQ(listener.ExportToText(), text);  // reading leaves the banks as they were
}

}  // namespace
}  // namespace kw::trace
