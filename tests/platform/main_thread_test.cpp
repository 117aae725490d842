// The main-thread dispatcher: work handed over from other threads runs when the main thread asks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/os/main_thread.h"

namespace {

using namespace quillary;

std::atomic<int> gWakes{0};

// Runs aWork on a new thread while the main thread serves handed-over calls; answers when aWork has
// ended (or after a generous deadline).
template <class Work>
void OnWorker(Work aWork) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    aWork();
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done && std::chrono::steady_clock::now() < deadline) CheckSynchronize(10);
  worker.join();
}

TEST(MainThread, OnTheMainThreadCallsRunAtOnce) {
  int runs = 0;
  Synchronize([&] { ++runs; });
  Queue([&] { ++runs; });
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(MainThread, SynchronizeRunsOnTheMainThreadAndPassesErrorsBack) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::string error;
  OnWorker([&] {
    Synchronize([&] { ranOn = std::this_thread::get_id(); });
    try {
      Synchronize([] { throw EConvertError(String(u"bad")); });
    } catch (const EConvertError& e) {
      error = "EConvertError";
    }
  });
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(error, "EConvertError");
}

TEST(MainThread, QueuedCallsRunInOrderWhenTheMainThreadAsks) {
  std::vector<int> order;
  SetWakeMainThread([] { ++gWakes; });
  const int wakesBefore = gWakes;
  std::thread worker([&] {
    Queue([&] { order.push_back(1); });
    Queue([] { throw EConvertError(String(u"bad")); });
    Queue([&] { order.push_back(3); });
    // Elsewhere than on the main thread nothing is run.
    EXPECT_FALSE(CheckSynchronize());
  });
  worker.join();
  SetWakeMainThread(nullptr);
  EXPECT_EQ(gWakes - wakesBefore, 3);
  EXPECT_TRUE(order.empty());
  // Every call runs; the first error of a queued call reaches the main loop afterwards.
  EXPECT_THROW(CheckSynchronize(), EConvertError);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_FALSE(CheckSynchronize());
}

}  // namespace
