#pragma once
#include <QString>

namespace brevak {
// The program's file version in four parts ("1.0.0.0"), from the project version.
QString GetFileVersion();
}  // namespace brevak
