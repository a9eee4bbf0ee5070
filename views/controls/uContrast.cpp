/*
 * Computes the sRGB relative luminance of a colour and the contrast ratio of two luminances, and
 * picks black or white text by which of them gives the higher ratio.
 */
#include "views/controls/uContrast.h"

#include <algorithm>
#include <cmath>

namespace brevak {

namespace {
double Linear(double channel) {
  // Turns a gamma-encoded channel from 0 to 1 into linear light: a straight line up to 0.04045,
  // the 2.4 power curve above it.
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double RelativeLuminance(const QColor& colour) {
  const QColor c = colour.toRgb();
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The added 0.05 keeps black's ratio finite: white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background) {
  const QColor black(Qt::black), white(Qt::white);
  // A tie goes to black.
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

}  // namespace brevak
