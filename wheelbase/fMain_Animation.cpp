// The turning wheel picture on the Base tab.
#include "app/fMain.h"

#include "app/controls/TImage32.h"
#include "ui_TabBase.h"

namespace brevak {

void TMainForm::RotateWheelImage(const TImage32& Source, float Alpha) {
  // Upright for now: the picture covers the whole drawing surface, so drawing it is a plain copy.
  Q_UNUSED(Alpha);
  uiBase->DstImg->setBitmap(Source.bitmap());
}

}  // namespace brevak
