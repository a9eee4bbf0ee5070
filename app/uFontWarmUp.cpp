#include "app/uFontWarmUp.h"

#ifdef BREVAK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace brevak {

TFontWarmUp::TFontWarmUp() {
#ifdef BREVAK_HAVE_FONTCONFIG
  // Qt's font database starts with FcInit, which then finds the configuration already loaded.
  FReader = std::thread([] { FcInit(); });
#endif
}

TFontWarmUp::~TFontWarmUp() { Wait(); }

void TFontWarmUp::Wait() {
  if (FReader.joinable()) FReader.join();
}

}  // namespace brevak
