/*
 * Holds the dialog service as an atomic, non-owning pointer; while it is null, a default built on
 * first use answers.
 */
#include "platform/os/dialogs.h"

#include <atomic>

namespace quillary {
namespace {
std::atomic<IDialogService*> gService{nullptr};
}  // namespace

IDialogService& Dialogs() {
  static TDefaultDialogService fallback;
  IDialogService* service = gService.load();
  return service ? *service : fallback;
}

void SetDialogService(IDialogService* aService) {
  gService.store(aService);
}

}  // namespace quillary
