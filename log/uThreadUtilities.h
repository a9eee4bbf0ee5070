#pragma once
// Small thread utilities behind the asynchronous file logger: a blocking first-in-first-out
// queue between threads, a thread whose body is a given function, and a fixed pool of workers
// that take items from one queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace brevak {

// Raised by a push into a queue that has been finalised.
class EThreadStackFinalized : public std::runtime_error {
 public:
  EThreadStackFinalized();
};

// Unbounded first-in-first-out queue between threads. Finalize puts an end marker behind the
// items already queued: they can still be taken, after which every Pop, on every thread,
// returns the marker (std::nullopt) at once.
// A push wakes a taker only when one waits. With a `gather` time, a taker that had to wait for an
// item waits that much longer before it takes it, so that the items pushed meanwhile are taken in
// one go without waking it again: a producer of a thousand items a second then wakes it a few
// dozen times. Finalize ends such a wait at once.
template <typename T>
class TThreadQueue {
 public:
  explicit TThreadQueue(std::chrono::milliseconds gather = {}) : FGather(gather) {}
  TThreadQueue(const TThreadQueue&) = delete;
  TThreadQueue& operator=(const TThreadQueue&) = delete;

  // Throws EThreadStackFinalized once the queue is finalised.
  void Push(T data) {
    bool wake = false;
    {
      std::lock_guard lock(FLock);
      if (FFinalized) throw EThreadStackFinalized();
      FItems.push_back(std::move(data));
      wake = FWaiting > 0;
    }
    if (wake) FReady.notify_one();
  }

  // Waits as long as needed for the next item; std::nullopt when the end marker is reached.
  std::optional<T> Pop() {
    std::unique_lock lock(FLock);
    // A loop: while this taker gathers, another one that didn't have to wait may take the item it
    // woke for. Only the end marker may end a Pop empty-handed.
    while (FItems.empty() && !FFinalized) {
      ++FWaiting;
      FReady.wait(lock, [this] { return !FItems.empty() || FFinalized; });
      --FWaiting;
      // Its own condition: a push's wake-up meant for a waiting taker can't end up here.
      if (FGather.count() > 0) FGathering.wait_for(lock, FGather, [this] { return FFinalized; });
    }
    if (FItems.empty()) return std::nullopt;
    T data = std::move(FItems.front());
    FItems.pop_front();
    return data;
  }

  void Finalize() {
    {
      std::lock_guard lock(FLock);
      FFinalized = true;
    }
    // The end marker stays in place, so every waiting taker wakes and sees it.
    FReady.notify_all();
    FGathering.notify_all();
  }

  bool Finalized() const {
    std::lock_guard lock(FLock);
    return FFinalized;
  }

 private:
  const std::chrono::milliseconds FGather;
  mutable std::mutex FLock;
  std::condition_variable FReady;
  std::condition_variable FGathering;
  std::deque<T> FItems;
  int FWaiting = 0;  // takers waiting for an item
  bool FFinalized = false;
};

// A thread, started at once, whose body is the function it was given; destroying it waits
// until the body has returned.
class TSimpleThread {
 public:
  using TThreadExecuteEvent = std::function<void(TSimpleThread& thread)>;

  explicit TSimpleThread(TThreadExecuteEvent executeEvent);
  TSimpleThread(const TSimpleThread&) = delete;
  TSimpleThread& operator=(const TSimpleThread&) = delete;

 private:
  TThreadExecuteEvent FExecuteEvent;
  std::jthread FThread;  // last: the body must not outlive the event it runs
};

// A fixed number of workers taking items of type T from one queue, in queue order, and handing
// each to the pool event. The worker owns the item and disposes of it once the event returns,
// also when the event throws; such exceptions are swallowed and the worker goes on.
// Destruction accepts nothing more, lets the workers handle every item already queued, then
// waits for them to end. `gather`: as the queue's.
template <typename T>
class TThreadPool {
 public:
  using TThreadPoolEvent = std::function<void(T& data, TSimpleThread& thread)>;

  TThreadPool(TThreadPoolEvent handlePoolEvent, std::size_t maxThreads, std::chrono::milliseconds gather = {})
      : FHandlePoolEvent(std::move(handlePoolEvent)), FThreadQueue(gather) {
    // With no worker, items would pile up unhandled.
    if (maxThreads == 0) throw std::invalid_argument("a thread pool needs at least one thread");
    try {
      for (std::size_t i = 0; i < maxThreads; ++i)
        FThreads.push_back(std::make_unique<TSimpleThread>(
            [this](TSimpleThread& thread) { HandleThreadExecute(thread); }));
    } catch (...) {
      // Workers already started would otherwise wait for items forever while being joined.
      FThreadQueue.Finalize();
      throw;
    }
  }

  TThreadPool(const TThreadPool&) = delete;
  TThreadPool& operator=(const TThreadPool&) = delete;

  ~TThreadPool() {
    FThreadQueue.Finalize();
    while (!FThreads.empty()) FThreads.pop_back();  // each waits for its worker to end
  }

  // Throws EThreadStackFinalized once the pool is shutting down.
  void Add(T data) { FThreadQueue.Push(std::move(data)); }

 private:
  void HandleThreadExecute(TSimpleThread& thread) {
    while (std::optional<T> data = FThreadQueue.Pop()) {
      try {
        FHandlePoolEvent(*data, thread);
      } catch (...) {
        // One failed item must not end the worker: the items behind it still get handled.
      }
    }
  }

  TThreadPoolEvent FHandlePoolEvent;
  TThreadQueue<T> FThreadQueue;
  std::vector<std::unique_ptr<TSimpleThread>> FThreads;  // last: workers use the members above
};

}  // namespace brevak
