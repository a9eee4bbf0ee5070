// Cost of decoding each payload record from a report body and of encoding it for a write.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>

#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

// A report body as the wheel base sends it: payload bytes with no NaN floats (every byte < 0x70)
// and a few trailing bytes past the record.
template <class R>
std::array<uint8_t, R::Size + 8> SampleBody() {
  std::array<uint8_t, R::Size + 8> body{};
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t((i * 37 + 11) % 0x70);
  return body;
}

template <class R>
void BM_Decode(benchmark::State& state) {
  const auto body = SampleBody<R>();
  for (auto _ : state) {
    // The decoder gets a view whose length is known only at run time.
    std::span<const uint8_t> view = body;
    benchmark::DoNotOptimize(view);
    R record = R::Decode(view);
    benchmark::DoNotOptimize(record);
  }
}

template <class R>
void BM_Encode(benchmark::State& state) {
  R record = R::Decode(SampleBody<R>());
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    auto bytes = record.Encode();
    benchmark::DoNotOptimize(bytes);
  }
}

#define RECORD_BENCHMARKS(T)          \
  BENCHMARK_TEMPLATE(BM_Decode, T); \
  BENCHMARK_TEMPLATE(BM_Encode, T)

RECORD_BENCHMARKS(TFirmwareVersion);
RECORD_BENCHMARKS(TJoystickConfig);
RECORD_BENCHMARKS(TMotorConfig);
RECORD_BENCHMARKS(TWheelBaseConfig);
RECORD_BENCHMARKS(TUserEffectConfig);
RECORD_BENCHMARKS(TGeneralConfig);
RECORD_BENCHMARKS(TEncoderReport);
RECORD_BENCHMARKS(TPWMReport);
RECORD_BENCHMARKS(TCalculatedData);
RECORD_BENCHMARKS(TBiquadReport);
RECORD_BENCHMARKS(TFFBReport);
RECORD_BENCHMARKS(TJoystickReport);
RECORD_BENCHMARKS(TShifterConfig);
RECORD_BENCHMARKS(TShifterPosReport);

}  // namespace
}  // namespace brevak

BENCHMARK_MAIN();
