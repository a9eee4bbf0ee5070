#include "shifter/uShifterGrid.h"

#include <algorithm>

#include "wheelbase/uFunctions.h"

namespace brevak::grid {

namespace {
constexpr int LineGap = 10;      // between two lines, and from the top or left edge
constexpr int FarEdgeGap = 20;   // from the right or bottom edge: the box is 20 pixels thick
constexpr int MarkerLift = 15;   // the marker is drawn above the stick's point
constexpr int LabelLift = 15;    // a gear number's top sits this far above its zone's middle
}  // namespace

int TLines::Get(TLine line) const {
  switch (line) {
    case TLine::X1: return x1;
    case TLine::X2: return x2;
    case TLine::X3: return x3;
    case TLine::Y1: return y1;
    case TLine::Y2: return y2;
  }
  return 0;
}

int UnitsToPixels(int units) { return map(units, 0, AxisMax, 0, GridSize); }

int PixelsToUnits(int pixels) { return map(pixels, 0, GridSize, 0, AxisMax); }

int LineFromUnits(uint16_t units) {
  return std::min((int(units) * GridSize * 2 + AxisMax) / (AxisMax * 2), GridSize);
}

TPoint StickOnGrid(uint16_t posX, uint16_t posY) {
  return {std::min(UnitsToPixels(posX), MaxStickX), UnitsToPixels(posY)};
}

TPoint MarkerTopLeft(TPoint stick) { return {stick.x, constrain(stick.y - MarkerLift, 0, GridSize)}; }

int DragTo(TLine line, int wanted, const TLines& l) {
  switch (line) {
    case TLine::X1: return constrain(wanted, LineGap, l.x2 - LineGap);
    case TLine::X2: return constrain(wanted, l.x1 + LineGap, l.x3 - LineGap);
    case TLine::X3: return constrain(wanted, l.x2 + LineGap, GridSize - FarEdgeGap);
    case TLine::Y1: return constrain(wanted, LineGap, l.y2 - LineGap);
    case TLine::Y2: return constrain(wanted, l.y1 + LineGap, GridSize - FarEdgeGap);
  }
  return wanted;
}

std::array<TGearLabel, 8> GearLabelLayout(TShifterType type, const TLines& l) {
  const int topRow = l.y1 / 2 - LabelLift;
  const int bottomRow = (GridSize - l.y2) / 2 + l.y2 - LabelLift;
  std::array<TGearLabel, 8> labels{};
  if (type == TShifterType::Sequential) {
    for (TGearLabel& label : labels) label.visible = false;
    labels[0] = {true, GridSize / 2, topRow};
    labels[1] = {true, GridSize / 2, bottomRow};
    return labels;
  }
  const int columns[] = {l.x1 / 2, (l.x2 - l.x1) / 2 + l.x1, (l.x3 - l.x2) / 2 + l.x2,
                         (GridSize - l.x3) / 2 + l.x3};
  for (size_t gear = 0; gear < labels.size(); ++gear)
    labels[gear] = {true, columns[gear / 2], gear % 2 == 0 ? topRow : bottomRow};
  return labels;
}

bool FinishAllowed(const TShifterPosReport& r, TShifterType type) {
  // The ranges are signed: a minimum above the maximum is no range at all.
  const int xRange = int(r.xMax) - int(r.xMin);
  const int yRange = int(r.yMax) - int(r.yMin);
  return (xRange >= FinishRange || type != TShifterType::HPattern) && yRange >= FinishRange;
}

}  // namespace brevak::grid
