// kwUtils shell and network helpers: opening a file or an address, an HTTP GET, and the MIME types
// of exported files.
#pragma once

#include "platform/base/types.h"

namespace quillary {

class TStream;

// Opens the file or address through the shell service (platform/os/shell.h): programs are started
// from an argument vector, never through a command interpreter. True when it was opened.
bool kwShellExec(const String& aFileName, const String& aParameters, const String& aDirectory, Word aShowCmd);

// The header the GET sends.
inline constexpr const Char* kwHttpUserAgent = u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0";

// A GET of an http or https address. Only status 200 is success: the body is then written into
// aStream from its position and the stream set to position 0. Any other answer, a failed transfer
// and an address with blanks or line breaks give False and leave the stream as it was. Never
// raises.
bool kwHttpRequest(const String& aAddress, TStream* aStream);

// The MIME type for the file name's extension (letter case ignored); empty for any other.
String kwMimeTypeForFile(const String& aFileName);

}  // namespace quillary
