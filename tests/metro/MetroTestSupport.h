#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "metro/sim/SimDesktop.h"
#include "support/CapturingTraceListener.h"

namespace kw::metro::test {

// The scenario file's path in the source tree (the build names the folder).
std::string ScenarioPath(std::string_view AName);
std::unique_ptr<TSimDesktop> LoadNamedScenario(std::string_view AName, int ADeliveryThreads = 2);

// The lines as the log shows them: each %n filled with the n-th argument's text. Every line
// must be an etInfo event of the agent (911) on the program's source.
std::vector<std::u16string> TraceLines(kw::test::TCapturingTraceListener& AListener);
// Whether AExpected occurs in ALines in order, other lines between them allowed.
bool ContainsInOrder(const std::vector<std::u16string>& ALines, const std::vector<std::u16string>& AExpected);

std::string Narrow(std::u16string_view AText);
// The lines one per line, for a failure's message.
std::string Joined(const std::vector<std::u16string>& ALines);

}  // namespace kw::metro::test
