/*
 * Keeps the service in an atomic pointer that does not own it. The fallback is deliberately never
 * destroyed, so late callers can use it.
 */
#include "platform/os/alert_sound.h"

namespace quillary {

namespace {

std::atomic<IAlertSoundService*> gService{nullptr};

}  // namespace

IAlertSoundService& AlertSound() {
  static TDefaultAlertSoundService& fallback = *new TDefaultAlertSoundService();
  IAlertSoundService* service = gService.load();
  return service ? *service : fallback;
}

void SetAlertSoundService(IAlertSoundService* aService) {
  gService.store(aService);
}

}  // namespace quillary
