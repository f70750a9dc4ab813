// Wall-clock timings for the benchmarks: milliseconds since a clock reading, a reserved list
// of frame times, and its mean, median, percentiles and worst.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace td::bench {

using Clock = std::chrono::steady_clock;

/// Milliseconds from SINCE to now.
double MillisecondsSince(Clock::time_point since);

/// The value PERCENT of the way up the sorted VALUES (index size * PERCENT / 100, so 50 is the
/// upper median of an even count); 0 when there are none. Sorts its own copy.
double Percentile(std::vector<double> values, int percent);
double Median(std::vector<double> values);

/// Figures of a list of timings, in milliseconds.
struct TimingSummary {
  double mean = 0.0;
  double median = 0.0;
  double p95 = 0.0;
  double p99 = 0.0;
  double worst = 0.0;
};

/// Frame times in milliseconds. The list is reserved when it is made, so that timing a frame
/// adds no allocation to the ones a benchmark counts (up to CAPACITY frames).
class FrameTimes {
 public:
  explicit FrameTimes(std::size_t capacity) { ms_.reserve(capacity); }

  /// Runs WORK and records how long it took.
  template <class Work>
  void Time(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    ms_.push_back(MillisecondsSince(start));
  }
  void Add(double ms) { ms_.push_back(ms); }

  std::size_t size() const { return ms_.size(); }
  const std::vector<double>& values() const { return ms_; }
  /// The mean sums in recorded order; the rest come from a sorted copy.
  TimingSummary Summary() const;

 private:
  std::vector<double> ms_;
};

}  // namespace td::bench
