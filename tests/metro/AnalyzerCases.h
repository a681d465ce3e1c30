#pragma once

#include <string>
#include <vector>

namespace kw::metro::test {

// One analysis of a focused element and what it must find; empty keys for no form.
struct TAnalyzerCase {
  const char* Scenario;
  const char* Focus;
  const char* Root;
  const char* Password;
  const char* Login;
  std::u16string Name;
  std::u16string Link;
  // Lines that must appear in this order among the analysis's lines.
  std::vector<std::u16string> Lines;
};

// Every scenario, each focused element that tells something about it.
const std::vector<TAnalyzerCase>& AnalyzerCases();

}  // namespace kw::metro::test
