/*
 * Builds the shared settings record on first use and returns it by reference.
 */
#include "platform/text/format_settings.h"

namespace quillary {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace quillary
