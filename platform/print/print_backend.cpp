/*
 * Holds the process's one print backend and the default answers of a context that cannot run jobs.
 * A unique_ptr owns the backend while readers load an atomic raw pointer to the same object, so
 * PrintBackend takes no lock. SetPrintBackend keeps the two in step, and both start-up and
 * shut-down go through it.
 */
#include "platform/print/print_backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/os/screen.h"
#include "platform/print/cups_print_backend.h"
#include "platform/print/memory_print_backend.h"

namespace quillary {
namespace {

// Never destroyed itself, so the platform's shut-down can still release the backend it holds.
std::unique_ptr<TPrintBackend>& Owned() {
  static auto* backend = new std::unique_ptr<TPrintBackend>;
  return *backend;
}
std::atomic<TPrintBackend*> gBackend{nullptr};

}  // namespace

TPrintDeviceContext::TPrintDeviceContext(bool aInformationOnly, TPoint aPixelsPerInch)
    : FInformationOnly(aInformationOnly) {
  // A zero or negative value on either axis skips the call, which leaves the base context's own
  // resolution in place.
  if (aPixelsPerInch.X > 0 && aPixelsPerInch.Y > 0) SetPixelsPerInch(aPixelsPerInch.X, aPixelsPerInch.Y);
}

bool TPrintDeviceContext::StartDoc(const TPrintDocInfo&, String& aError) {
  aError = u"The context cannot print.";
  return false;
}
bool TPrintDeviceContext::StartPage() {
  return false;
}
bool TPrintDeviceContext::EndPage() {
  return false;
}
bool TPrintDeviceContext::EndDoc(String& aError) {
  aError = u"The context cannot print.";
  return false;
}
bool TPrintDeviceContext::ResetDC(const TDevMode*) {
  return false;
}
Integer TPrintDeviceContext::Escape(Integer, const TBytes&) {
  return 0;
}

std::unique_ptr<TPrintDeviceContext> CreateScreenContext() {
  TPrintDeviceMetrics m;
  const Integer ppi = Screen().PixelsPerInch();
  m.PixelsPerInch = {ppi, ppi};
  m.HorzRes = Screen().Resolution().X;
  m.VertRes = Screen().Resolution().Y;
  m.NumColors = -1;  // more colours than a palette holds
  return std::make_unique<TInformationContext>(m);
}

TPrintBackend& PrintBackend() {
  TPrintBackend* b = gBackend.load();
  if (!b) {
    // Used before start-up or after shut-down (static objects of a host): a fresh empty spooler.
    static TMemoryPrintBackend fallback;
    return fallback;
  }
  return *b;
}

std::unique_ptr<TPrintBackend> SetPrintBackend(std::unique_ptr<TPrintBackend> aBackend) {
  // The old backend moves out first, so the assignment below destroys nothing and a reader that
  // still loads the old pointer finds a live object. Owned() has no lock, so replacements must not
  // overlap.
  std::unique_ptr<TPrintBackend> old = std::move(Owned());
  Owned() = std::move(aBackend);
  gBackend.store(Owned().get());
  return old;
}

void InitializePrintBackend() {
  const char* choice = std::getenv("QUILLARY_PRINT_BACKEND");
  if (choice && std::strcmp(choice, "cups") == 0)
    SetPrintBackend(MakeCupsPrintBackend({}));
  else
    SetPrintBackend(std::make_unique<TMemoryPrintBackend>());
}

void FinalizePrintBackend() {
  // The dropped result destroys the backend, but only after the atomic pointer has become null.
  SetPrintBackend(nullptr);
}

}  // namespace quillary
