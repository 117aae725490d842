/*
 * Passes calls from other threads to the main thread through one locked queue. Synchronize and
 * Queue wrap a procedure in a shared TCall and hand it over; CheckSynchronize takes the whole
 * queue and runs it in order. A waiting caller sleeps until its call is marked done, so the main
 * thread must keep calling CheckSynchronize.
 */
#include "platform/os/main_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/os/process.h"

namespace quillary {

namespace {

// One handed-over call. A waiting caller owns it together with the queue, so that it outlives both.
struct TCall {
  TThreadProcedure Procedure;
  bool Waited = false;
  bool Done = false;
  std::exception_ptr Error;
};

struct TDispatcher {
  std::mutex Lock;
  std::condition_variable Pending;   // the main thread waits for work
  std::condition_variable Finished;  // callers of Synchronize wait for their call
  std::deque<std::shared_ptr<TCall>> Calls;
  std::atomic<TWakeMainThread> Wake{nullptr};
};

TDispatcher& Dispatcher() {
  // Never destroyed: worker threads may still hand over work while the process shuts down.
  static TDispatcher& dispatcher = *new TDispatcher();
  return dispatcher;
}

void HandOver(const std::shared_ptr<TCall>& aCall) {
  TDispatcher& dispatcher = Dispatcher();
  {
    std::lock_guard<std::mutex> guard(dispatcher.Lock);
    dispatcher.Calls.push_back(aCall);
  }
  dispatcher.Pending.notify_all();
  // Called outside the lock, so the host's function may itself use the dispatcher.
  if (TWakeMainThread wake = dispatcher.Wake.load()) wake();
}

}  // namespace

void Synchronize(const TThreadProcedure& aProcedure) {
  if (!aProcedure) return;
  if (IsMainThread()) {
    aProcedure();
    return;
  }
  auto call = std::make_shared<TCall>();
  call->Procedure = aProcedure;
  call->Waited = true;
  HandOver(call);
  TDispatcher& dispatcher = Dispatcher();
  std::unique_lock<std::mutex> guard(dispatcher.Lock);
  // notify_all also wakes callers waiting for other calls, hence the test of this call's own Done.
  // There is no timeout: a caller holding a lock the procedure needs would deadlock.
  dispatcher.Finished.wait(guard, [&] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
}

void Queue(TThreadProcedure aProcedure) {
  if (!aProcedure) return;
  if (IsMainThread()) {
    aProcedure();
    return;
  }
  auto call = std::make_shared<TCall>();
  call->Procedure = std::move(aProcedure);
  HandOver(call);
}

bool CheckSynchronize(Integer aTimeoutMs) {
  if (!IsMainThread()) return false;
  TDispatcher& dispatcher = Dispatcher();
  std::deque<std::shared_ptr<TCall>> calls;
  {
    std::unique_lock<std::mutex> guard(dispatcher.Lock);
    if (dispatcher.Calls.empty() && aTimeoutMs > 0)
      dispatcher.Pending.wait_for(guard, std::chrono::milliseconds(aTimeoutMs),
                                  [&] { return !dispatcher.Calls.empty(); });
    // Procedures run without the lock; work handed over meanwhile waits for the next round.
    calls.swap(dispatcher.Calls);
  }
  std::exception_ptr queuedError;
  for (const std::shared_ptr<TCall>& call : calls) {
    std::exception_ptr error;
    try {
      call->Procedure();
    } catch (...) {
      error = std::current_exception();
    }
    if (call->Waited) {
      {
        std::lock_guard<std::mutex> guard(dispatcher.Lock);
        // Error is set together with Done under the lock, so the woken caller sees both.
        call->Error = error;
        call->Done = true;
      }
      dispatcher.Finished.notify_all();
    } else if (error && !queuedError) {
      queuedError = error;
    }
  }
  // Raised only after the whole batch has run: if the second and third of three queued calls
  // raise, all three run and the second's exception goes out.
  if (queuedError) std::rethrow_exception(queuedError);
  return !calls.empty();
}

void SetWakeMainThread(TWakeMainThread aWake) {
  Dispatcher().Wake.store(aWake);
}

}  // namespace quillary
