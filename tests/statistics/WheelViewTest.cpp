// Without a window: the wheel's angle for a joystick position, the picture turned about its centre
// pixel by pixel, and the "0.00" texts of the statistics labels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <QLocale>

#include "wheelbase/uStatisticsText.h"
#include "wheelbase/uWheelRotation.h"

namespace brevak {
namespace {

TEST(WheelAngle, HalfTheRangeEachWayTruncatedTowardZero) {
  struct Case {
    int32_t x, range, angle;
  };
  for (const Case c : {Case{-100000, 900, 450}, Case{100000, 900, -450}, Case{50000, 900, -225}, Case{1, 900, 0},
                       Case{-1, 900, 0}, Case{0, 900, 0}, Case{-100000, 181, 90}, Case{100000, 181, -90},
                       Case{100000, 1080, -540}})
    EXPECT_EQ(WheelAngle(c.x, c.range), c.angle) << "x " << c.x << ", range " << c.range;
}

// A 5 x 5 picture whose pixel (x, y) holds the number y * 5 + x, drawn into a target filled with a
// marker; the expected grids list the source pixel each target pixel takes, -1 where the marker
// stays.
constexpr int Side = 5;
constexpr uint32_t Marker = 0xDEADBEEF;

QImage NumberedPicture() {
  QImage image(Side, Side, QImage::Format_ARGB32);
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) image.setPixel(x, y, 0xFF000000u | uint32_t(y * Side + x));
  return image;
}

std::vector<int> Turned(float alpha) {
  QImage target(Side, Side, QImage::Format_ARGB32);
  target.fill(Marker);
  RotateImage(NumberedPicture(), target, alpha);
  std::vector<int> grid;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      const uint32_t pixel = target.pixel(x, y);
      grid.push_back(pixel == Marker ? -1 : int(pixel & 0xFFFFFF));
    }
  return grid;
}

TEST(RotateImage, UprightIsACopy) {
  std::vector<int> identity(Side * Side);
  for (int i = 0; i < Side * Side; ++i) identity[size_t(i)] = i;
  EXPECT_EQ(Turned(0), identity);
}

TEST(RotateImage, PlusNinetyTurnsCounterClockwise) {
  // Target (i, j) takes source (4 - j, i): the right-hand column becomes the top row.
  EXPECT_EQ(Turned(90), (std::vector<int>{4, 9, 14, 19, 24,  //
                                          3, 8, 13, 18, 23,  //
                                          2, 7, 12, 17, 22,  //
                                          1, 6, 11, 16, 21,  //
                                          0, 5, 10, 15, 20}));
}

TEST(RotateImage, MinusFortyFiveTurnsClockwiseAndLeavesTheCornersAlone) {
  // Worked out by hand: target (i, j) at (dx, dy) from the centre (2, 2) turns back to
  // (2 + 0.7071 (dx + dy), 2 + 0.7071 (dy - dx)), rounded to the nearest pixel.
  EXPECT_EQ(Turned(-45), (std::vector<int>{-1, 5, 6, 1, -1,     //
                                           15, 11, 6, 7, 3,     //
                                           16, 16, 12, 8, 8,    //
                                           21, 17, 18, 13, 9,   //
                                           -1, 23, 18, 19, -1}));
}

TEST(RotateImage, KeepsTheSourcePixelsAlphaAndConvertsOtherFormats) {
  QImage source(Side, Side, QImage::Format_RGB32);
  source.fill(0xFF102030);
  QImage target(Side, Side, QImage::Format_ARGB32);
  target.fill(Marker);
  RotateImage(source, target, 0);
  EXPECT_EQ(target.pixel(2, 2), 0xFF102030u);

  QImage transparent(Side, Side, QImage::Format_ARGB32);
  transparent.fill(0x00102030);
  RotateImage(transparent, target, 0);
  EXPECT_EQ(target.pixel(0, 0), 0x00102030u) << "a transparent pixel replaces, it doesn't blend";
}

TEST(StatisticsFormat, TwoDecimalsRoundedNoGroupingLocaleSeparator) {
  const TStatisticsFormat c(QLocale::c());
  const TStatisticsFormat german(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    double value;
    const char* c;
    const char* german;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Case k : {Case{0, "0.00", "0,00"}, Case{-1, "-1.00", "-1,00"}, Case{0.125f, "0.13", "0,13"},
                       Case{1234567.891, "1234567.89", "1234567,89"}, Case{-0.001, "0.00", "0,00"},
                       Case{-0.006, "-0.01", "-0,01"}, Case{0.7071f, "0.71", "0,71"}, Case{nan, "NAN", "NAN"},
                       Case{inf, "INF", "INF"}, Case{-inf, "-INF", "-INF"}}) {
    EXPECT_EQ(c.Fixed2(k.value).toStdString(), k.c) << k.value;
    EXPECT_EQ(german.Fixed2(k.value).toStdString(), k.german) << k.value;
  }
}

}  // namespace
}  // namespace brevak
