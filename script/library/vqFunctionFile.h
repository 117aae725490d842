// The built-ins of file names and file tests (category File), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

QUILLARY_BUILTIN(DirectoryExists, TvqFilefunction, "function DirectoryExists(aDirectory: String): Boolean;",
                 true, true)
QUILLARY_BUILTIN(FileExists, TvqFilefunction, "function FileExists(aFileName: String): Boolean;", true, true)
QUILLARY_BUILTIN(ExtractFileExt, TvqFilefunction, "function ExtractFileExt(aFileName: String): String;", true,
                 true)
QUILLARY_BUILTIN(ExtractFileName, TvqFilefunction, "function ExtractFileName(aFileName: String): String;",
                 true, true)
QUILLARY_BUILTIN(ExtractFilePath, TvqFilefunction, "function ExtractFilePath(aFileName: String): String;",
                 true, true)

}  // namespace quillary
