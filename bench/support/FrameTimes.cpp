/*
 * Turns recorded times into a mean, percentiles and a worst value. The percentiles come from
 * SortedAt, which needs its input in ascending order.
 */
#include "support/FrameTimes.h"

#include <algorithm>
#include <utility>

namespace td::bench {

namespace {

// Integer division rounds the index down: 720 samples at 99 percent give 712. The cap keeps 100
// percent on the last sample.
double SortedAt(const std::vector<double>& sorted, int percent) {
  if (sorted.empty()) return 0.0;
  return sorted[std::min(sorted.size() - 1, sorted.size() * static_cast<std::size_t>(percent) / 100)];
}

}  // namespace

double MillisecondsSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Percentile(std::vector<double> values, int percent) {
  std::sort(values.begin(), values.end());
  return SortedAt(values, percent);
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 50); }

TimingSummary FrameTimes::Summary() const {
  TimingSummary summary;
  if (ms_.empty()) return summary;
  double total = 0.0;
  for (double ms : ms_) total += ms;
  summary.mean = total / static_cast<double>(ms_.size());
  // Sorts a copy, so the recorded samples keep their order.
  std::vector<double> sorted = ms_;
  std::sort(sorted.begin(), sorted.end());
  summary.median = SortedAt(sorted, 50);
  summary.p95 = SortedAt(sorted, 95);
  summary.p99 = SortedAt(sorted, 99);
  summary.worst = sorted.back();
  return summary;
}

}  // namespace td::bench
