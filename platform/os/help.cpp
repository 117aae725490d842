/*
 * Holds the current help service, with a default while the pointer is null, and the application's
 * help file name. The name has a mutex because a String cannot be swapped atomically like the
 * pointer.
 */
#include "platform/os/help.h"

#include <atomic>
#include <mutex>

namespace quillary {
namespace {
std::atomic<IHelpService*> gService{nullptr};

struct AppHelpFile {
  std::mutex Lock;
  String Name;
};
AppHelpFile& TheAppHelpFile() {
  static AppHelpFile file;
  return file;
}
}  // namespace

IHelpService& Help() {
  static TDefaultHelpService fallback;
  IHelpService* service = gService.load();
  return service ? *service : fallback;
}

void SetHelpService(IHelpService* aService) {
  gService.store(aService);
}

// The returned copy is made before the lock is released.
String ApplicationHelpFile() {
  std::lock_guard lock(TheAppHelpFile().Lock);
  return TheAppHelpFile().Name;
}

void SetApplicationHelpFile(const String& aFileName) {
  std::lock_guard lock(TheAppHelpFile().Lock);
  TheAppHelpFile().Name = aFileName;
}

}  // namespace quillary
