#include "telemetry/uTelemetrySeries.h"

#include <algorithm>

namespace brevak {

TSeries::TSeries(int64_t keepUs) : FKeepUs(keepUs) {}

void TSeries::Add(int64_t timeUs, float value) {
  if (FBegin < FSamples.size()) timeUs = std::max(timeUs, FSamples.back().timeUs);
  FSamples.push_back({timeUs, value});
  const int64_t oldest = timeUs - FKeepUs;
  while (FSamples[FBegin].timeUs < oldest) ++FBegin;
  // The dropped samples are moved out once they are half of the buffer: amortised, each sample
  // is moved at most once.
  if (FBegin > FSamples.size() / 2) {
    FSamples.erase(FSamples.begin(), FSamples.begin() + std::ptrdiff_t(FBegin));
    FBegin = 0;
  }
}

void TSeries::Clear() {
  FSamples.clear();
  FBegin = 0;
}

std::span<const TSample> TSeries::Between(int64_t fromUs, int64_t toUs) const {
  const std::span<const TSample> all = Samples();
  const auto first = std::ranges::lower_bound(all, fromUs, {}, &TSample::timeUs);
  const auto last = std::ranges::upper_bound(first, all.end(), toUs, {}, &TSample::timeUs);
  return {first, last};
}

const TSample* TSeries::At(int64_t timeUs) const {
  const std::span<const TSample> all = Samples();
  const auto after = std::ranges::upper_bound(all, timeUs, {}, &TSample::timeUs);
  return after == all.begin() ? nullptr : &*(after - 1);
}

void Decimate(std::span<const TSample> samples, int64_t fromUs, int64_t toUs, int count,
              std::vector<TColumnSpan>& columns) {
  columns.assign(size_t(std::max(count, 0)), TColumnSpan{});
  if (count <= 0 || toUs <= fromUs) return;
  const int64_t width = toUs - fromUs;
  // Samples come in time order: the column moves on as a sample passes its end, with no
  // division per sample. Column i ends before fromUs + ceil((i + 1) * width / count).
  size_t index = 0;
  auto endOf = [&](size_t i) { return fromUs + (int64_t(i + 1) * width + count - 1) / count; };
  int64_t end = endOf(0);
  const size_t last = size_t(count - 1);
  for (const TSample& s : samples) {
    if (s.timeUs < fromUs || s.timeUs > toUs) continue;
    while (index < last && s.timeUs >= end) end = endOf(++index);
    TColumnSpan& c = columns[index];
    if (c.empty) {
      c = {s.value, s.value, s.value, s.value, false};
      continue;
    }
    c.min = std::min(c.min, s.value);
    c.max = std::max(c.max, s.value);
    c.last = s.value;
  }
}

}  // namespace brevak
