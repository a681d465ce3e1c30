#include "metro/MetroTestSupport.h"

#include <gtest/gtest.h>

#include "metro/sim/SimScenario.h"
#include "util/TextConversion.h"

namespace kw::metro::test {

std::string ScenarioPath(std::string_view AName) {
  return std::string(KW_METRO_SCENARIOS) + "/" + std::string(AName);
}

std::unique_ptr<TSimDesktop> LoadNamedScenario(std::string_view AName, int ADeliveryThreads) {
  return LoadScenarioFile(ScenarioPath(AName), ADeliveryThreads);
}

std::vector<std::u16string> TraceLines(kw::test::TCapturingTraceListener& AListener) {
  std::vector<std::u16string> lines;
  for (const auto& trace : AListener.Traces()) {
    EXPECT_EQ(trace.SourceName, u"KEYWARD_LOG");
    EXPECT_EQ(trace.EventType, 1) << "etInfo";
    EXPECT_EQ(trace.EventID, 911);
    // Arguments arrive as "index=class:text".
    std::vector<std::u16string> args;
    for (const auto& arg : trace.Args) args.push_back(arg.substr(arg.find(u':') + 1));
    std::u16string line;
    const std::u16string& message = trace.Message;
    for (size_t i = 0; i < message.size(); ++i) {
      if (message[i] == u'%' && i + 1 < message.size() && message[i + 1] >= u'1' && message[i + 1] <= u'9') {
        const size_t index = static_cast<size_t>(message[i + 1] - u'1');
        line += index < args.size() ? args[index] : u"?";
        ++i;
      } else {
        line += message[i];
      }
    }
    // An argument the message does not place shows after it, as the log's argument list does.
    if (message.find(u'%') == std::u16string::npos) {
      for (const auto& arg : args) line += u" | " + arg;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Narrow(std::u16string_view AText) { return Utf16ToUtf8(AText); }

}  // namespace kw::metro::test
