/*
 * Keeps one replaceable pointer to the screen service, not owned here, and answers with a default
 * built on first use while it is null.
 */
#include "platform/os/screen.h"

#include <atomic>

namespace quillary {
namespace {

std::atomic<IScreenService*> gService{nullptr};

}  // namespace

TDefaultScreenService& DefaultScreen() {
  static TDefaultScreenService service;
  return service;
}

IScreenService& Screen() {
  IScreenService* service = gService.load();
  return service ? *service : DefaultScreen();
}

void SetScreenService(IScreenService* aService) {
  gService.store(aService);
}

}  // namespace quillary
