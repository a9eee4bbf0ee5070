#include "log/uThreadUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace brevak {
namespace {

TEST(ThreadQueue, HandsOutQueuedItemsInOrderAfterFinalizeThenOnlyTheEndMarker) {
  TThreadQueue<int> queue;
  for (int i = 1; i <= 3; ++i) queue.Push(i);
  queue.Finalize();

  EXPECT_TRUE(queue.Finalized());
  EXPECT_EQ(queue.Pop(), 1);
  EXPECT_EQ(queue.Pop(), 2);
  EXPECT_EQ(queue.Pop(), 3);
  EXPECT_EQ(queue.Pop(), std::nullopt);
  EXPECT_EQ(queue.Pop(), std::nullopt);  // the marker stays for the next taker
}

TEST(ThreadQueue, PushAfterFinalizeRaisesStackIsFinalized) {
  TThreadQueue<int> queue;
  EXPECT_FALSE(queue.Finalized());
  queue.Finalize();
  try {
    queue.Push(1);
    FAIL() << "Push into a finalised queue was accepted";
  } catch (const EThreadStackFinalized& e) {
    EXPECT_STREQ(e.what(), "Stack is finalized");
  }
  EXPECT_EQ(queue.Pop(), std::nullopt);
}

TEST(ThreadQueue, FinalizeWakesEveryWaitingTaker) {
  TThreadQueue<int> queue;
  std::atomic<int> ended = 0;
  {
    std::vector<std::jthread> takers;
    for (int i = 0; i < 4; ++i)
      takers.emplace_back([&] {
        if (!queue.Pop()) ++ended;
      });
    queue.Finalize();
  }  // joins: hangs (and times out) if a taker is left waiting
  EXPECT_EQ(ended, 4);
}

// A taker woken by a push gathers; meanwhile a second taker, which didn't have to wait, takes the
// item. The first one must go back to waiting, not hand out the end marker on a live queue (in a
// pool that ends a worker for good).
TEST(ThreadQueue, TakerWhoseItemWasTakenWhileItGatheredWaitsOn) {
  constexpr auto gather = std::chrono::milliseconds(400);
  TThreadQueue<int> queue(gather);
  std::promise<std::optional<int>> firstTook;
  std::jthread first([&] { firstTook.set_value(queue.Pop()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the first taker is waiting
  queue.Push(1);
  EXPECT_EQ(queue.Pop(), 1);  // the second taker, while the first gathers
  std::future<std::optional<int>> took = firstTook.get_future();
  took.wait_for(3 * gather);  // the first one's gathering is over
  queue.Push(2);
  EXPECT_EQ(took.get(), 2);
}

TEST(ThreadPool, HandlesEveryItemQueuedBeforeDestruction) {
  constexpr int kItems = 5000;
  std::atomic<int> handled = 0;
  {
    TThreadPool<int> pool([&](int&, TSimpleThread&) { ++handled; }, 3);
    for (int i = 0; i < kItems; ++i) pool.Add(i);
  }
  EXPECT_EQ(handled, kItems);
}

// Items pushed from several threads while the workers are busy, waiting or gathering are each
// handled once; one worker takes every producer's items in the order they were pushed.
class PoolUnderLoad : public testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(PoolUnderLoad, HandlesEveryItemOnceAndOneWorkerKeepsTheirOrder) {
  const auto [workers, gatherMs] = GetParam();
  constexpr int kProducers = 4;
  constexpr int kItems = 2000;
  std::mutex lock;
  std::vector<std::vector<int>> handled(kProducers);
  {
    TThreadPool<std::pair<int, int>> pool(
        [&](std::pair<int, int>& item, TSimpleThread&) {
          std::lock_guard guard(lock);
          handled[std::size_t(item.first)].push_back(item.second);
        },
        workers, std::chrono::milliseconds(gatherMs));
    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&pool, p] {
        for (int i = 0; i < kItems; ++i) {
          pool.Add({p, i});
          if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the workers wait
        }
      });
  }
  for (auto& items : handled) {
    ASSERT_EQ(items.size(), std::size_t(kItems));
    if (workers > 1) std::ranges::sort(items);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(items[std::size_t(i)], i);
  }
}

INSTANTIATE_TEST_SUITE_P(WorkersAndGather, PoolUnderLoad,
                         testing::Values(std::make_tuple(std::size_t{1}, 0), std::make_tuple(std::size_t{1}, 5),
                                         std::make_tuple(std::size_t{3}, 0), std::make_tuple(std::size_t{3}, 5)));

TEST(ThreadPool, FailingItemIsDisposedAndTheWorkerGoesOn) {
  std::vector<int> handled;
  std::vector<std::weak_ptr<int>> items;
  {
    TThreadPool<std::shared_ptr<int>> pool(
        [&](std::shared_ptr<int>& item, TSimpleThread&) {
          if (*item % 2 == 0) throw std::runtime_error("cannot handle");
          handled.push_back(*item);
        },
        1);
    for (int i = 1; i <= 5; ++i) {
      auto item = std::make_shared<int>(i);
      items.push_back(item);
      pool.Add(std::move(item));
    }
  }
  EXPECT_EQ(handled, (std::vector<int>{1, 3, 5}));
  for (const auto& item : items) EXPECT_TRUE(item.expired());
}

TEST(ThreadPool, RefusesToRunWithoutWorkers) {
  EXPECT_THROW(TThreadPool<int>([](int&, TSimpleThread&) {}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace brevak
