#pragma once
// The recent history of one plotted figure, and how it is thinned to what a plot can show: at
// most one span (lowest and highest value) per pixel column, so that a peak lasting a single
// report still shows however many reports share its column.

#include <cstdint>
#include <span>
#include <vector>

namespace brevak {

struct TSample {
  int64_t timeUs;
  float value;
};

// Samples in time order, the ones older than `keepUs` behind the newest dropped as new ones come.
class TSeries {
 public:
  explicit TSeries(int64_t keepUs);
  // A sample older than the newest is taken as at the newest's time, so the order holds.
  void Add(int64_t timeUs, float value);
  void Clear();
  std::span<const TSample> Samples() const { return std::span(FSamples).subspan(FBegin); }
  // The samples from `fromUs` to `toUs`, both included.
  std::span<const TSample> Between(int64_t fromUs, int64_t toUs) const;
  // The last sample at or before `timeUs`; nullptr when there is none.
  const TSample* At(int64_t timeUs) const;

 private:
  int64_t FKeepUs;
  std::vector<TSample> FSamples;
  size_t FBegin = 0;  // samples before it are older than the history kept
};

// One pixel column of a thinned series: the lowest and highest value in it, and its first and
// last value (where the line from the column before arrives and the line to the next leaves).
struct TColumnSpan {
  float min, max, first, last;
  bool empty = true;
};

// Columns 0..count-1 share [fromUs, toUs] evenly; a sample at toUs belongs to the last column,
// samples outside the range to none. `columns` is resized to `count`.
void Decimate(std::span<const TSample> samples, int64_t fromUs, int64_t toUs, int count,
              std::vector<TColumnSpan>& columns);

}  // namespace brevak
