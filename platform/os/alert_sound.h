// The alert-sound service: the system's default alert (a beep). The headless default plays
// nothing; a host puts in its own, tests put in the counting fake.
#pragma once

#include <atomic>

namespace quillary {

class IAlertSoundService {
 public:
  virtual ~IAlertSoundService() = default;
  virtual void PlayAlert() = 0;
};

class TDefaultAlertSoundService : public IAlertSoundService {
 public:
  void PlayAlert() override {}
};

// Counts the alerts asked for.
class TCountingAlertSoundService : public IAlertSoundService {
 public:
  void PlayAlert() override { ++Count; }
  std::atomic<int> Count{0};
};

// The service in use; never null. SetAlertSoundService takes a service the caller keeps alive;
// nullptr goes back to the default.
IAlertSoundService& AlertSound();
void SetAlertSoundService(IAlertSoundService* aService);

}  // namespace quillary
