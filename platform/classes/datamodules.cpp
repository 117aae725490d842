#include "platform/classes/datamodules.h"

#include <mutex>

#include "platform/classes/component.h"

namespace quillary {
namespace {

std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

TComponentList& Modules() {
  // Never owns the modules; made on first use and kept for the life of the process.
  static TComponentList* list = new TComponentList(false);
  return *list;
}

}  // namespace

void AddDataModule(TComponent* aDataModule) {
  if (!aDataModule) return;
  std::lock_guard guard(Lock());
  if (Modules().IndexOf(aDataModule) < 0) Modules().Add(aDataModule);
}

void RemoveDataModule(TComponent* aDataModule) {
  std::lock_guard guard(Lock());
  Modules().Extract(aDataModule);
}

Integer DataModuleCount() {
  std::lock_guard guard(Lock());
  return Modules().Count();
}

TComponent* DataModules(Integer aIndex) {
  std::lock_guard guard(Lock());
  return Modules().Items(aIndex);
}

}  // namespace quillary
