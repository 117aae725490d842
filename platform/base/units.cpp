/*
 * Runs a library's unit table forwards at start-up and backwards at shut-down, so a unit can rely
 * on those listed before it in both phases. A null hook is skipped.
 */
#include "platform/base/units.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace quillary {

static void Report(const char* aLibrary, const char* aUnit, const char* aPhase, const char* aWhat) {
  std::fprintf(stderr, "%s: %s of unit %s failed: %s\n", aLibrary, aPhase, aUnit, aWhat);
}

void InitializeUnits(const char* aLibrary, const TUnitEntry* aUnits, std::size_t aCount) {
  for (std::size_t i = 0; i < aCount; ++i) {
    try {
      if (aUnits[i].Initialize) aUnits[i].Initialize();
    } catch (const std::exception& e) {
      Report(aLibrary, aUnits[i].Name, "start-up", e.what());
      // Passing i leaves out the failed unit: if entry 2 throws, entries 1 and 0 are shut down.
      // The abort then ends the process without running exit handlers.
      FinalizeUnits(aLibrary, aUnits, i);
      std::abort();
    } catch (...) {
      Report(aLibrary, aUnits[i].Name, "start-up", "unknown exception");
      FinalizeUnits(aLibrary, aUnits, i);
      std::abort();
    }
  }
}

void FinalizeUnits(const char* aLibrary, const TUnitEntry* aUnits, std::size_t aCount) {
  for (std::size_t i = aCount; i-- > 0;) {
    // Caught per unit, so one failure does not keep the earlier units from shutting down.
    try {
      if (aUnits[i].Finalize) aUnits[i].Finalize();
    } catch (const std::exception& e) {
      Report(aLibrary, aUnits[i].Name, "shut-down", e.what());
    } catch (...) {
      Report(aLibrary, aUnits[i].Name, "shut-down", "unknown exception");
    }
  }
}

}  // namespace quillary
