// brevak-artwork <repository root>: writes every picture to its place in the repository.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "resources/artwork/Artwork.h"

using namespace brevak::artwork;

// These are the icon sizes written; each entry is paired by index with its path below.
constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 128, 256};

int main(int argc, char* argv[]) {
  // Text drawing needs the font database, hence an application; it never needs a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The arguments are checked only after the application exists, because QGuiApplication removes
  // Qt's own options, such as -platform, from argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: brevak-artwork <repository root>\n");
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  struct Picture {
    const char* path;
    std::function<QImage()> draw;
  };
  std::vector<Picture> pictures = {
      {"resources/images/wheel_dark.png", [] { return wheel(kWheelSize, kWheelDarkBackground); }},
      {"resources/images/wheel_white.png", [] { return wheel(kWheelSize, kWheelWhiteBackground); }},
      {"resources/images/logo.png", lightConnected},
      {"resources/images/offline.png", lightOffline},
      {"resources/images/circle_red.png", circleRed},
      {"resources/images/donate.png", donate},
      {"resources/images/info_bg.png", infoBackgroundDark},
      {"themes/bg_dark.png", infoBackgroundDark},
      {"themes/bg_light.png", infoBackgroundLight},
  };
  // The installed program's icon in the hicolor theme's sizes, each drawn at its size.
  static const std::vector<std::string> iconPaths = [] {
    std::vector<std::string> paths;
    for (int size : kIconSizes)
      paths.push_back("packaging/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                      "/apps/brevak-config.png");
    return paths;
  }();
  // iconPaths is static and is not changed after it is built, so the c_str() pointers stored in
  // pictures stay valid for the whole run.
  for (size_t i = 0; i < iconPaths.size(); ++i)
    pictures.push_back({iconPaths[i].c_str(), [size = kIconSizes[i]] { return wheelIcon(size); }});
  int failures = 0;
  for (const Picture& picture : pictures) {
    const QString path = root.filePath(QString::fromLatin1(picture.path));
    // The folder is made first and its result is not checked. A folder that can't be made shows up
    // as a failed save below.
    root.mkpath(QFileInfo(path).path());
    // A failed picture is reported and counted, and the loop goes on to write the rest.
    if (!picture.draw().save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    }
  }
  // The exit code is 0 when everything was written, 1 when any picture failed and 2 (above) for
  // wrong usage.
  return failures == 0 ? 0 : 1;
}
