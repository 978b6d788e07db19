// The growth of a benchmark's time with the size of its input, for the series that the
// benchmarks print: the exponent is the slope of the least-squares line through the points
// (log size, log time), so 1.0 is linear and 2.0 quadratic.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kyx::bench {

// Points are (size, milliseconds or seconds); a time of 0 counts as a very small one.
inline double SeriesExponent(const std::vector<std::pair<double, double>>& Points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(Points.size());
  for (const auto& [size, time] : Points) {
    const double x = std::log(size), y = std::log(std::max(time, 1e-6));
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

}  // namespace kyx::bench
