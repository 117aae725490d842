// Critical sections: re-entrant for the owning thread, like the platform's.
#pragma once

#include <mutex>

namespace quillary {

class TCriticalSection {
 public:
  void Enter() { FMutex.lock(); }
  void Leave() { FMutex.unlock(); }
  bool TryEnter() { return FMutex.try_lock(); }
  // BasicLockable, so std::lock_guard and std::scoped_lock work.
  void lock() { FMutex.lock(); }
  void unlock() { FMutex.unlock(); }
  bool try_lock() { return FMutex.try_lock(); }

 private:
  std::recursive_mutex FMutex;
};

using TCriticalSectionLock = std::lock_guard<TCriticalSection>;

}  // namespace quillary
