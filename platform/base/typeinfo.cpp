/*
 * Maps enumeration ordinals to names and back, and builds the tables for it. MakeEnumTypeInfo
 * splits a stringified enumerator list into Names, and the lookups treat a name's position plus
 * MinValue as its ordinal.
 */
#include "platform/base/typeinfo.h"

#include "platform/base/strings.h"

namespace quillary {

String GetEnumName(const TTypeInfo& aInfo, Integer aOrd) {
  if (aInfo.Kind != tkEnumeration || aOrd < aInfo.MinValue || aOrd > aInfo.MaxValue) return String();
  auto index = static_cast<size_t>(aOrd - aInfo.MinValue);
  // MaxValue and Names are separate fields, so the index is checked against the list too.
  return index < aInfo.Names.size() ? aInfo.Names[index] : String();
}

Integer GetEnumValue(const TTypeInfo& aInfo, std::u16string_view aName) {
  for (size_t i = 0; i < aInfo.Names.size(); ++i)
    if (SameText(aInfo.Names[i], aName)) return aInfo.MinValue + static_cast<Integer>(i);
  return -1;
}

const TTypeInfo& BooleanTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = u"Boolean";
    t.OrdType = otUByte;
    t.MinValue = 0;
    t.MaxValue = 1;
    t.Names = {u"False", u"True"};
    return t;
  }();
  return info;
}

namespace detail {

// Enumerators must have no explicit values, since ordinals are positions in the list. "red, green"
// gives red = 0 and green = 1.
TTypeInfo MakeEnumTypeInfo(const char* aName, const char* aValueList) {
  TTypeInfo t;
  t.Kind = tkEnumeration;
  t.Name = Str(aName);
  t.OrdType = otUByte;
  std::string_view list(aValueList);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    auto item = list.substr(start, end - start);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\n' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\n' || item.back() == '\t')) item.remove_suffix(1);
    // Skips the empty item that a trailing comma leaves.
    if (!item.empty()) t.Names.push_back(Str(item));
    start = end + 1;
  }
  t.MinValue = 0;
  // An empty list gives -1, a range that contains no ordinal.
  t.MaxValue = static_cast<Integer>(t.Names.size()) - 1;
  return t;
}

}  // namespace detail
}  // namespace quillary
