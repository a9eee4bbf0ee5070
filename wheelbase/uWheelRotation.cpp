#include "wheelbase/uWheelRotation.h"

#include <cmath>
#include <numbers>

#include "wheelbase/uFunctions.h"

namespace brevak {

namespace {
constexpr int32_t AxisLimit = 100000;
}

int32_t WheelAngle(int32_t x, int32_t steeringRange) {
  return map(x, -AxisLimit, AxisLimit, steeringRange / 2, -steeringRange / 2);
}

void RotateImage(const QImage& source, QImage& target, float alpha) {
  if (source.isNull() || target.isNull()) return;
  const QImage converted = source.format() == target.format() ? QImage() : source.convertToFormat(target.format());
  const QImage& src = converted.isNull() ? source : converted;
  if (src.depth() != 32 || target.depth() != 32) return;

  const int w = src.width(), h = src.height();
  const float radians = alpha * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float cx = float(w - 1) / 2, cy = float(h - 1) / 2;
  // The forward turn maps (x, y) about the centre to (x cos + y sin, -x sin + y cos); a target
  // pixel at (dx, dy) from the centre is turned back to (dx cos - dy sin, dx sin + dy cos).
  for (int j = 0; j < target.height(); ++j) {
    auto* line = reinterpret_cast<uint32_t*>(target.scanLine(j));
    const float dy = float(j) - cy;
    const float rowX = cx - dy * s, rowY = cy + dy * c;
    for (int i = 0; i < target.width(); ++i) {
      const float dx = float(i) - cx;
      // The nearest pixel is floor(position + 0.5); inside the picture that is the truncation.
      const float nx = dx * c + rowX + 0.5f, ny = dx * s + rowY + 0.5f;
      if (!(nx >= 0 && nx < float(w) && ny >= 0 && ny < float(h))) continue;
      line[i] = reinterpret_cast<const uint32_t*>(src.constScanLine(int(ny)))[int(nx)];
    }
  }
}

}  // namespace brevak
