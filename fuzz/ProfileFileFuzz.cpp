// A profile file, whatever it holds: read against a layout with a field of every kind, it is
// refused or gives values each within its field's domain, which written out and read again come
// back the same; its messages quote no more than a few dozen characters of it.

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "wheelbase/uProfileFile.h"

namespace {

using namespace brevak;
using TKind = TFieldDomain::TKind;

void Require(bool condition) {
  if (!condition) std::abort();
}

const TProfileLayout& Layout() {
  static const TProfileLayout layout = {
      {"wheelBase", "steeringAngle", {TKind::WholeNumber, 180, 1080, {}}},
      {"wheelBase", "reverseForce", {TKind::Flag, 0, 1, {}}},
      {"wheelBase", "qFactor", {TKind::Number, 0, 100, {}}},
      {"motor", "Kp", {TKind::Number, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), {}}},
      {"motor", "PPR", {TKind::WholeNumber, 0, 4294967295.0, {}}},
      {"motor", "ffbFreq", {TKind::Code, 0, 0, {1000, 1500, 2000, 2500, 3000, 3500, 4000}}},
  };
  return layout;
}

bool WithinDomain(const TFieldDomain& domain, double value) {
  switch (domain.kind) {
    case TKind::Flag:
      return value == 0 || value == 1;
    case TKind::Code:
      for (const double code : domain.codes)
        if (code == value) return true;
      return false;
    case TKind::WholeNumber:
    case TKind::Number:
      break;
  }
  return value >= domain.minimum && value <= domain.maximum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const TProfileReading reading = ReadProfile(text, Layout(), {});
  // What the file says is quoted a few dozen characters long, however long it is.
  for (const QString& error : reading.errors) Require(error.size() <= 300);
  for (const QString& name : reading.unknownFields) Require(name.size() <= 100);
  if (!reading.Accepted()) {
    Require(reading.values.empty());
    return 0;
  }
  for (const TProfileField& field : Layout()) {
    const auto value = reading.values.find(field.Key());
    if (value != reading.values.end()) Require(WithinDomain(field.domain, value->second));
  }
  const TProfileReading again = ReadProfile(ProfileJson(reading.header, Layout(), reading.values), Layout(), {});
  Require(again.Accepted() && again.values == reading.values);
  ProfileDifferences(Layout(), reading.values, again.values);
  return 0;
}
