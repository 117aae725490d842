// The data modules that the application has made, in the order they were added. Empty unless the
// application registers its modules; a module that is freed leaves the list by itself.
#pragma once

#include "platform/base/types.h"

namespace quillary {

class TComponent;

void AddDataModule(TComponent* aDataModule);
void RemoveDataModule(TComponent* aDataModule);
Integer DataModuleCount();
// Raises EListError for an index out of range.
TComponent* DataModules(Integer aIndex);

}  // namespace quillary
