/*
 * Returns the version text that the build defines in BREVAK_FILE_VERSION.
 */
#include "app/uVersion.h"

namespace brevak {
QString GetFileVersion() { return QStringLiteral(BREVAK_FILE_VERSION); }
}  // namespace brevak
