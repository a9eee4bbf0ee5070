#pragma once
// The turning wheel picture: the angle the wheel is drawn at, and the drawing of a picture turned
// about its centre with nearest-neighbour sampling. No widgets: the window hands in the bitmaps.

#include <cstdint>

#include <QImage>

namespace brevak {

// The whole-degree angle for joystick X (-100000..100000) and steering range P in degrees:
// map(X, -100000, 100000, P div 2, (-P) div 2), truncated toward zero. X = -100000 gives P div 2,
// X = 100000 gives -(P div 2); a positive angle turns the picture counter-clockwise.
int32_t WheelAngle(int32_t x, int32_t steeringRange);

// Draws `source` turned by `alpha` degrees (counter-clockwise on screen for a positive angle) about
// its centre ((W - 1) / 2, (H - 1) / 2) into `target`, in single precision. Each target pixel whose
// position, turned back, is nearest to a pixel of `source` takes that pixel as it is (alpha
// included); the others keep what they held, so at 0 degrees a picture of the target's size
// replaces every pixel. Both bitmaps are 32-bit; `source` is converted first if its format differs.
void RotateImage(const QImage& source, QImage& target, float alpha);

}  // namespace brevak
