/*
 * Builds registry key paths and reads or writes string values under them. Each lookup or update
 * works through its own registry object, which the owning holder frees on every way out. Reading
 * and updating a product value both ask kwGetRootForName for the root first, so an update goes to
 * the root that a read would use. A key that cannot be opened comes back as an empty string or
 * false, not as an exception raised here.
 */
#include "core/kwUtilsRegistry.h"

namespace quillary {
namespace {

String ProductKey() {
  return kwGetIDERegistryKey() + u"\\" + kwProductKey;
}

TOwned<TRegistry> NewRegistry() {
  return TOwned<TRegistry>(kwCreateRegistry());
}

}  // namespace

TRegistry* kwCreateRegistry() {
  // The 32-bit registry view flag has no meaning here: there is one view.
  return NewObject<TRegistry>();
}

String kwGetIDERegistryKey() {
  return String(u"\\SOFTWARE\\") + kwIDEVendorKey + u"\\" + kwIDEEnvironmentKey + u"\\" + kwIDEVersionKey;
}

String kwGetIDEPath() {
  auto reg = NewRegistry();
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  String path;
  // The type is asked only once the key is open, and a value of another type leaves the path
  // empty.
  if (reg->OpenKeyReadOnly(kwGetIDERegistryKey()) && reg->GetDataType(u"RootDir") == TRegDataType::rdString)
    path = reg->ReadString(u"RootDir");
  // Only one delimiter goes: "C:\Studio\" becomes "C:\Studio". The empty test must come first,
  // since back() and pop_back() need a character.
  if (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

HKEY kwGetRootForName(const String& aValueName) {
  auto reg = NewRegistry();
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  // A value missing from a machine key that opens selects the current user, without checking that
  // it exists there.
  if (!reg->OpenKeyReadOnly(ProductKey()) || reg->ValueExists(aValueName)) return HKEY_LOCAL_MACHINE;
  return HKEY_CURRENT_USER;
}

String kwGetQYRegistryValue(const String& aValueName) {
  auto reg = NewRegistry();
  reg->SetRootKey(kwGetRootForName(aValueName));
  if (!reg->OpenKeyReadOnly(ProductKey()) || reg->GetDataType(aValueName) != TRegDataType::rdString)
    return {};
  return reg->ReadString(aValueName);
}

bool kwUpdateQYRegistryValue(const String& aValueName, const String& aValue) {
  auto reg = NewRegistry();
  reg->SetRootKey(kwGetRootForName(aValueName));
  if (!reg->OpenKey(ProductKey(), false)) return false;
  reg->WriteString(aValueName, aValue);
  return true;
}

String kwGetQYPath() {
  return kwGetQYRegistryValue(u"RootDir");
}

String kwGetQYLibPath() {
  String path = kwGetQYPath();
  return path.empty() ? String() : path + u"/Lib/Win32";
}

}  // namespace quillary
