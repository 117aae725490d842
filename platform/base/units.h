// Unit start-up and shut-down. Each library keeps one ordered table of its units; the table runs
// when the library loads and in reverse when it unloads. Nothing relies on the order in which C++
// initialises statics across files.
#pragma once

#include <cstddef>

namespace quillary {

struct TUnitEntry {
  const char* Name;
  void (*Initialize)();
  void (*Finalize)();
};

// Runs the start-up of every unit in order. When one fails, the units already started are shut
// down in reverse and the failure is reported and aborts the load.
void InitializeUnits(const char* aLibrary, const TUnitEntry* aUnits, std::size_t aCount);
// Runs the shut-down of every started unit in reverse order; failures are reported, not raised.
void FinalizeUnits(const char* aLibrary, const TUnitEntry* aUnits, std::size_t aCount);

}  // namespace quillary

// Defines the load and unload hooks of a library from its table:
//   static const TUnitEntry kUnits[] = {{"kwEnum", InitializeKwEnum, FinalizeKwEnum}, ...};
//   QUILLARY_LIBRARY_UNITS(corelib, kUnits)
#define QUILLARY_LIBRARY_UNITS(Library, Table)                                                      \
  __attribute__((constructor)) static void QuillaryLoad_##Library() {                               \
    ::quillary::InitializeUnits(#Library, Table, sizeof(Table) / sizeof(Table[0]));                 \
  }                                                                                                 \
  __attribute__((destructor)) static void QuillaryUnload_##Library() {                              \
    ::quillary::FinalizeUnits(#Library, Table, sizeof(Table) / sizeof(Table[0]));                   \
  }
