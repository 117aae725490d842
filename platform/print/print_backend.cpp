#include "platform/print/print_backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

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
  SetPrintBackend(nullptr);
}

}  // namespace quillary
