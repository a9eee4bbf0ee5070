#pragma once
// The geometry of the shifter's calibration grid, without any widget: device units and grid
// pixels, where the stick's marker goes, how far a dragged boundary line may go, where the gear
// numbers sit, and when a calibration has seen enough of the stick to be finished.
//
// The grid is a 255 x 255 pixel square, (0, 0) top left, Y growing downwards. The stick reports
// both axes in device units 0..4095. A line's value is the Left (vertical lines x1..x3) or the
// Top (horizontal lines y1, y2) of its 20-pixel box, not the position of the stroke drawn in it.

#include <array>
#include <cstdint>

#include "wheelbase/uWheelBase.h"

namespace brevak::grid {

inline constexpr int GridSize = 255;   // width and height in pixels
inline constexpr int AxisMax = 4095;   // the largest device unit
inline constexpr int MaxStickX = 240;  // the marker is 16 pixels wide: it stays inside the grid
inline constexpr int FinishRange = 200;  // device units the stick must cover before Finish

// The shifter type, as the item index of the type combo box.
enum class TShifterType { HPattern = 0, Sequential = 1 };

enum class TLine { X1, X2, X3, Y1, Y2 };

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

// The five boundary lines; the defaults are where they start before the shifter reports its own.
struct TLines {
  int x1 = 52, x2 = 112, x3 = 175, y1 = 82, y2 = 164;
  int Get(TLine line) const;
  bool operator==(const TLines&) const = default;
};

// Device units to pixels and back, truncated toward zero: 4095 is 255, 2048 is 127, and pixel 127
// is 2039.
int UnitsToPixels(int units);
int PixelsToUnits(int pixels);

// Where a configuration report puts a line: its value in pixels, rounded to the nearest, kept on
// the grid (0..255) so that a value the panel can't show is shown at the edge and saved as that
// edge. Rounding, not truncating: a line saved from pixel p (PixelsToUnits) comes back at p, where
// truncation would move it a pixel up or left on every Save and Refresh.
int LineFromUnits(uint16_t units);

// The stick's position in grid pixels, X at most 240.
TPoint StickOnGrid(uint16_t posX, uint16_t posY);

// The marker's top-left corner for a stick position on the grid: 15 pixels above it, kept
// within 0..255.
TPoint MarkerTopLeft(TPoint stick);

// Where a dragged line ends up when the mouse wants it at `wanted`: at least 10 pixels from its
// neighbours and from the top or left edge, at least 20 from the right or bottom edge.
int DragTo(TLine line, int wanted, const TLines& lines);

struct TGearLabel {
  bool visible = true;
  int left = 0;
  int top = 0;
  bool operator==(const TGearLabel&) const = default;
};

// The gear numbers 1..8 on the grid: each label's left edge at the middle of its zone, odd gears
// in the top row, even gears in the bottom row. A sequential shifter shows only 1 and 2, centred.
std::array<TGearLabel, 8> GearLabelLayout(TShifterType type, const TLines& lines);

// Whether a calibration may be finished after this position report: 200 device units in Y, and
// for an H-pattern shifter also in X.
bool FinishAllowed(const TShifterPosReport& report, TShifterType type);

}  // namespace brevak::grid
