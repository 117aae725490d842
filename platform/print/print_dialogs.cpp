/*
 * Keeps the current dialog service in an atomic pointer that does not own it, and falls back to a
 * headless default while that is null.
 */
#include "platform/print/print_dialogs.h"

#include <atomic>

#include "platform/os/screen.h"

namespace quillary {
namespace {
std::atomic<IPrintDialogService*> gService{nullptr};
}  // namespace

// The handle is ignored: 0 and real windows get the same rectangle.
TRect TDefaultPrintDialogService::MonitorOf(HWND) {
  const TPoint size = Screen().Resolution();
  return TRect{0, 0, size.X, size.Y};
}

IPrintDialogService& PrintDialogs() {
  static TDefaultPrintDialogService fallback;
  IPrintDialogService* service = gService.load();
  return service ? *service : fallback;
}

void SetPrintDialogService(IPrintDialogService* aService) {
  gService.store(aService);
}

}  // namespace quillary
