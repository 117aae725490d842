// kwUtils registry routines: the development environment's key, its root folder, and the
// product's values, kept under the product key below it. The registry is the file-backed store of
// platform/os/registry.h.
#pragma once

#include "platform/os/registry.h"

namespace quillary {

// Where the development environment that hosts the designer keeps its key (a setting of this
// build), and the product's subkey below it.
inline constexpr const Char* kwIDEVendorKey = u"Quillon";
inline constexpr const Char* kwIDEEnvironmentKey = u"Studio";
inline constexpr const Char* kwIDEVersionKey = u"9.0";
inline constexpr const Char* kwProductKey = u"Quillary";

// A new registry object (the caller frees it).
TRegistry* kwCreateRegistry();
// "\SOFTWARE\<vendor>\<environment>\9.0".
String kwGetIDERegistryKey();
// The value "RootDir" of that key under HKEY_LOCAL_MACHINE without a trailing delimiter; empty when
// the key cannot be opened.
String kwGetIDEPath();
// HKEY_LOCAL_MACHINE when the product key cannot be opened there or holds aValueName; else
// HKEY_CURRENT_USER.
HKEY kwGetRootForName(const String& aValueName);
// The product's string value under the root kwGetRootForName gives; empty when the key cannot be
// opened.
String kwGetQYRegistryValue(const String& aValueName);
// Writes the value into the existing product key; false when the key cannot be opened.
bool kwUpdateQYRegistryValue(const String& aValueName, const String& aValue);
String kwGetQYPath();
// The product's folder followed by "/Lib/Win32"; empty without the folder.
String kwGetQYLibPath();

}  // namespace quillary
