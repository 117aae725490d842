// The print backend on libcups: the destinations that libcups knows (scheduler queues and the
// user's saved options), and IPP printers addressed by their URI, which need no scheduler at all.
// Each printer's media and sources are read from its IPP attributes once: common PWG media names
// get the platform's paper codes, common sources its bin codes, and the rest driver codes from 257
// on; the driver default device mode comes from the printer's default attributes.
#pragma once

#include <string>

#include "platform/print/print_backend.h"

namespace quillary {

struct TCupsPrinterAddress {
  String Name;
  std::string Uri;  // ipp:// or ipps://
};

struct TCupsBackendOptions {
  // Include the destinations that libcups lists (a running scheduler, DNS-SD, saved options).
  bool SystemDestinations = true;
  std::vector<TCupsPrinterAddress> Printers;
  // The default among the addressed printers when libcups names none.
  std::optional<String> DefaultPrinter;
  Integer TimeoutMilliseconds = 5000;
};

std::unique_ptr<TPrintBackend> MakeCupsPrintBackend(TCupsBackendOptions aOptions);

// The platform's paper code of a PWG media name, 0 when it has none (A4 for "iso_a4_210x297mm").
Word CupsPaperCodeOfMedia(const std::string& aMedia);
// The platform's bin code of a PWG media source, 0 when it has none (7 for "auto").
Word CupsBinCodeOfSource(const std::string& aSource);

}  // namespace quillary
