// The main-thread dispatcher: work that must run on the host's main thread (showing a dialog)
// is handed to it from other threads. Synchronize waits until the main thread has run the call,
// Queue does not; the host runs what is pending by calling CheckSynchronize from its main loop.
// Called on the main thread itself, both run the call at once.
//
//   // worker thread                          // main loop
//   Synchronize([&] { ShowTheBox(); });       while (running) { CheckSynchronize(10); ... }
#pragma once

#include <functional>

#include "platform/base/types.h"

namespace quillary {

using TThreadProcedure = std::function<void()>;

// Runs aProcedure on the main thread and waits for it; an exception it raises reaches the caller.
void Synchronize(const TThreadProcedure& aProcedure);
// Hands aProcedure to the main thread without waiting; an exception it raises reaches the caller
// of CheckSynchronize.
void Queue(TThreadProcedure aProcedure);
// On the main thread: runs every call handed over so far, in order, after waiting up to aTimeoutMs
// for the first when none is pending. True when at least one ran. Elsewhere it does nothing.
bool CheckSynchronize(Integer aTimeoutMs = 0);

// Called (on the handing thread) whenever work is handed to the main thread, so that a host whose
// main loop sleeps can wake it. Nil for none; the caller keeps the target alive while it is set.
using TWakeMainThread = void (*)();
void SetWakeMainThread(TWakeMainThread aWake);

}  // namespace quillary
