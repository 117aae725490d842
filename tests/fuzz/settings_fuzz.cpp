// Feeds arbitrary bytes to the settings readers: an ini file's text with its typed reads, and the
// registry's store file, whose text form must read back as the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  std::string bytes(reinterpret_cast<const char*>(aData), aSize);
  String text = UTF8ToString(bytes);

  TMemIniFile ini(u"");
  ini.SetText(text);
  TStringList sections, names;
  ini.ReadSections(&sections);
  for (Integer i = 0; i < sections.Count(); ++i) {
    ini.ReadSection(sections.Strings(i), &names);
    for (Integer k = 0; k < names.Count(); ++k) {
      ini.ReadInteger(sections.Strings(i), names.Strings(k), 0);
      ini.ReadFloat(sections.Strings(i), names.Strings(k), 0);
      ini.ReadDateTime(sections.Strings(i), names.Strings(k), 0);
      ini.ReadTime(sections.Strings(i), names.Strings(k), 0);
    }
  }
  TMemIniFile again(u"");
  again.SetText(ini.Text());
  if (again.Text() != ini.Text()) std::abort();

  TRegistry::Store store = TRegistry::ParseStore(bytes);
  std::string written = TRegistry::StoreText(store);
  if (TRegistry::StoreText(TRegistry::ParseStore(written)) != written) std::abort();
  return 0;
}
