/*
 * Keeps one process-wide map from file name to the future decoding that file, guarded by a mutex.
 * Preload starts the decoding with std::async; Load takes the future out of the map under the lock
 * and waits on it after releasing the lock, or decodes the file itself when nothing was preloaded.
 */
#include "views/controls/uPictures.h"

#include <future>
#include <map>
#include <mutex>

namespace brevak::Pictures {

namespace {

QImage Decode(const QString& fileName) {
  QImage image;
  image.load(fileName);
  return image;
}

struct TPending {
  std::mutex lock;
  std::map<QString, std::future<QImage>> pictures;
};

TPending& Pending() {
  // A function-local static, so it is built once, on first use, even when threads race to it.
  static TPending pending;
  return pending;
}

}  // namespace

void Preload(const QString& fileName) {
  TPending& pending = Pending();
  const std::lock_guard<std::mutex> guard(pending.lock);
  // A name already in the map is neither decoded again nor replaced.
  if (!pending.pictures.contains(fileName))
    pending.pictures.emplace(fileName, std::async(std::launch::async, Decode, fileName));
}

QImage Load(const QString& fileName) {
  std::future<QImage> preloaded;
  {
    TPending& pending = Pending();
    const std::lock_guard<std::mutex> guard(pending.lock);
    if (const auto it = pending.pictures.find(fileName); it != pending.pictures.end()) {
      preloaded = std::move(it->second);
      pending.pictures.erase(it);
    }
  }
  // Waiting happens outside the lock, so other threads can preload and load while this decoding
  // finishes.
  return preloaded.valid() ? preloaded.get() : Decode(fileName);
}

}  // namespace brevak::Pictures
