// The calibration grid's geometry: conversions, marker, drag limits, gear labels, Finish rule.

#include <gtest/gtest.h>

#include "shifter/uShifterGrid.h"

namespace brevak::grid {
namespace {

// The expected values fit scaling by 255/4095 (units to pixels) or by 4095/255 (pixels to units)
// and truncating: 2048 × 255 / 4095 ≈ 127.5 gives 127, and 127 × 4095 / 255 ≈ 2039.4 gives 2039.
TEST(ShifterGrid, UnitsAndPixelsTruncate) {
  struct {
    int units, pixels;
  } const toPixels[] = {{0, 0}, {2048, 127}, {4095, 255}, {16, 0}};
  for (const auto& c : toPixels) EXPECT_EQ(UnitsToPixels(c.units), c.pixels) << c.units;
  struct {
    int pixels, units;
  } const toUnits[] = {{0, 0}, {127, 2039}, {255, 4095}, {52, 835}};
  for (const auto& c : toUnits) EXPECT_EQ(PixelsToUnits(c.pixels), c.units) << c.pixels;
}

TEST(ShifterGrid, ReportedLinesStayOnTheGrid) {
  // 1798 units give 112 although 1798 × 255 / 4095 ≈ 111.96, so a line rounds to the nearest pixel
  // where UnitsToPixels would truncate to 111; this is why a pixel's truncated units come back as
  // the same pixel.
  EXPECT_EQ(LineFromUnits(1798), 112);
  EXPECT_EQ(LineFromUnits(4095), 255);
  EXPECT_EQ(LineFromUnits(0), 0);
  EXPECT_EQ(LineFromUnits(65535), 255) << "beyond the sensor's range: shown at the edge";
  // A saved line comes back where it was, however often it is saved and read again.
  for (int pixel = 0; pixel <= GridSize; ++pixel)
    EXPECT_EQ(LineFromUnits(uint16_t(PixelsToUnits(pixel))), pixel) << pixel;
}

TEST(ShifterGrid, StickAndMarker) {
  // X and Y are capped differently: 4095 gives 240 across but 255 down.
  EXPECT_EQ(StickOnGrid(4095, 4095), (TPoint{240, 255})) << "X capped so the marker stays inside";
  EXPECT_EQ(StickOnGrid(2048, 0), (TPoint{127, 0}));
  // The marker's corner sits 15 pixels above the stick ({30, 20} gives {30, 5}), held at 0 on the
  // top row; X passes through unchanged (100 units give pixel 6).
  EXPECT_EQ(MarkerTopLeft(StickOnGrid(100, 0)), (TPoint{6, 0})) << "top row: not above the grid";
  EXPECT_EQ(MarkerTopLeft(StickOnGrid(0, 4095)), (TPoint{0, 240}));
  EXPECT_EQ(MarkerTopLeft({30, 20}), (TPoint{30, 5}));
}

// From the default lines each dragged line is held within fixed limits: X1 10..102, X2 62..165, X3
// 122..235, Y1 10..154, Y2 92..235; a target inside, such as X1 at 60, is kept as asked.
TEST(ShifterGrid, DraggedLinesKeepTheirDistances) {
  const TLines start;
  struct {
    TLine line;
    int wanted, expected;
  } const cases[] = {
      {TLine::X1, -40, 10},  {TLine::X1, 300, 102}, {TLine::X1, 60, 60},
      {TLine::X2, 0, 62},    {TLine::X2, 300, 165},
      {TLine::X3, 0, 122},   {TLine::X3, 300, 235},
      {TLine::Y1, -40, 10},  {TLine::Y1, 300, 154},
      {TLine::Y2, 0, 92},    {TLine::Y2, 300, 235},
  };
  for (const auto& c : cases) EXPECT_EQ(DragTo(c.line, c.wanted, start), c.expected) << int(c.line) << " " << c.wanted;

  // Lines a configuration report put too close together: the lower bound wins.
  const TLines crowded{100, 105, 110, 82, 164};
  EXPECT_EQ(DragTo(TLine::X2, 105, crowded), 110);
}

// H-pattern gears pair up by column, left edges 26, 82, 143, 215 for gears 1-2, 3-4, 5-6, 7-8; odd
// gears sit in the top row at 26, even ones at 194.
TEST(ShifterGrid, GearLabelsSitInTheMiddleOfTheirZones) {
  const auto h = GearLabelLayout(TShifterType::HPattern, TLines{});
  const int lefts[] = {26, 82, 143, 215};
  for (int gear = 1; gear <= 8; ++gear)
    EXPECT_EQ(h[size_t(gear - 1)], (TGearLabel{true, lefts[(gear - 1) / 2], gear % 2 ? 26 : 194})) << gear;

  // A sequential shifter shows only two labels, both centred at 127, the top one at 5 and the
  // bottom one at 212; the other six are hidden.
  const auto s = GearLabelLayout(TShifterType::Sequential, TLines{52, 112, 175, 40, 200});
  EXPECT_EQ(s[0], (TGearLabel{true, 127, 5}));
  EXPECT_EQ(s[1], (TGearLabel{true, 127, 212}));
  for (size_t i = 2; i < 8; ++i) EXPECT_FALSE(s[i].visible) << i + 1;
}

TEST(ShifterGrid, FinishNeedsTheStickToHaveCoveredTheGate) {
  struct {
    TShifterType type;
    TShifterPosReport report;
    bool allowed;
  } const cases[] = {
      {TShifterType::HPattern, {0, 0, 1000, 1199, 0, 4000}, false},
      {TShifterType::HPattern, {0, 0, 1000, 1200, 500, 700}, true},
      {TShifterType::HPattern, {0, 0, 1000, 1200, 500, 699}, false},
      {TShifterType::Sequential, {0, 0, 2000, 2000, 500, 700}, true},
      {TShifterType::Sequential, {0, 0, 0, 4095, 500, 699}, false},
      {TShifterType::HPattern, {0, 0, 4095, 0, 4095, 0}, false},  // minimum above maximum
  };
  for (const auto& c : cases)
    EXPECT_EQ(FinishAllowed(c.report, c.type), c.allowed)
        << c.report.xMin << ".." << c.report.xMax << " / " << c.report.yMin << ".." << c.report.yMax;
}

}  // namespace
}  // namespace brevak::grid
