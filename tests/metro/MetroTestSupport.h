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
using kw::test::ContainsInOrder;
using kw::test::Joined;

std::string Narrow(std::u16string_view AText);

}  // namespace kw::metro::test
