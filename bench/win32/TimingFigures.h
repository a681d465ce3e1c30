#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

// The figures of a timing program: a series of values taken one run at a time.
namespace kw::timing {

struct TFigures {
  std::vector<double> Values;

  void Add(double AValue) { Values.push_back(AValue); }
  double Median() const {
    std::vector<double> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double Max() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

// One line: median and maximum, then every run's value; "not measured" for no value or a time
// that ends before it starts (two clocks that disagree), which is no figure.
inline void Report(const char* AWhat, const TFigures& AFigures, const char* AUnit) {
  if (AFigures.Values.empty() || *std::min_element(AFigures.Values.begin(), AFigures.Values.end()) < 0) {
    std::printf("%-58s not measured\n", AWhat);
    return;
  }
  std::printf("%-58s median %6.1f %s   max %6.1f %s   (%zu runs:", AWhat, AFigures.Median(), AUnit,
              AFigures.Max(), AUnit, AFigures.Values.size());
  for (const double value : AFigures.Values) std::printf(" %.0f", value);
  std::printf(")\n");
}

}  // namespace kw::timing
