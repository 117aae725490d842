// What the system asks of the running process and its user: file names of the executable and of
// a loaded library, the main-thread test, the user name, new GUIDs and the ANSI code page.
#pragma once

#include <string>

#include "platform/base/interface.h"
#include "platform/base/types.h"

namespace quillary {

// The executable's full file name; empty when the system cannot tell.
std::string ExecutableFileName();
// The full file name of the loaded module (library or executable) that holds aAddress; empty when
// the system cannot tell.
std::string ModuleFileName(const void* aAddress);

// True on the process's main thread (the one whose id is the process id).
bool IsMainThread();

// The login name of the effective user; raises EOSError when the system has none for it.
String CurrentUserName();

// A new random (version 4) GUID; false when no random bytes could be had.
bool CreateGuid(TGUID& aGuid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
String GUIDToString(const TGUID& aGuid);

// The single-byte code page of the platform's 8-bit texts (Windows-1252 here).
inline constexpr Integer kAnsiCodePage = 1252;
inline Integer GetACP() {
  return kAnsiCodePage;
}

}  // namespace quillary
