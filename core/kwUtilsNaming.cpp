/*
 * Builds component names from a prefix and the lowest free number, and derives prefixes and
 * identifiers from class names and free text. A name request gathers the components of the same
 * kind, reads the number behind the prefix of each, and lets kwGetUniqueNamingNumber choose the
 * first gap. The exact and the case-ignoring families share the helpers here and differ just in
 * the aExact flag they pass.
 */
#include "core/kwUtilsNaming.h"

#include <algorithm>
#include <set>

#include "core/kwCharacter.h"
#include "platform/base/strings.h"
#include "platform/classes/component.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringlist.h"
#include "platform/text/format.h"
#include "platform/text/numbers.h"

namespace quillary {

namespace {

// With prefix Label, Label12 gives 12 and Label007 gives 7, while Labelx and Label0 set aNumber to
// 0 and answer false. Digits too large for an Integer also end as 0. When the prefix itself does
// not match, aNumber is left untouched.
bool ExtractNumber(const String& aPrefix, const TComponent* aComponent, Integer& aNumber, bool aExact) {
  if (!aComponent || aPrefix.empty()) return false;
  const String& name = aComponent->Name();
  if (name.size() < aPrefix.size()) return false;
  std::u16string_view head(name.data(), aPrefix.size());
  if (aExact ? head != aPrefix : UpperCase(head) != UpperCase(aPrefix)) return false;
  // Decimal digits only: the number parser also reads hexadecimal (Labelx1F is no Label31).
  std::u16string_view rest = std::u16string_view(name).substr(aPrefix.size());
  bool decimal =
      !rest.empty() && std::all_of(rest.begin(), rest.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
  aNumber = decimal ? StrToIntDef(rest, 0) : 0;
  return aNumber > 0;
}

// Descendants of aComponent's class count as the same kind, its ancestors do not. Without
// aComponent every non-null item counts.
bool SameKind(const TComponent* aItem, const TComponent* aComponent) {
  if (!aItem) return false;
  return aComponent ? aItem->InheritsFrom(aComponent->ClassType()) : true;
}

// aComponent itself is left out, so a component may get back the number it already has. If the
// others are Label1 and Label3, the result is Label2. The padding that the width of 8 adds is
// trimmed off again by kwGetUniqueNamingNumber.
String UniqueForComponents(const String& aPrefix, TComponent* aComponent, const TList* aList, bool aExact) {
  TStringList numbers;
  if (aList)
    for (Integer i = 0; i < aList->Count(); ++i) {
      auto* item = static_cast<TComponent*>(aList->Items(i));
      Integer n = 0;
      if (item != aComponent && SameKind(item, aComponent) && ExtractNumber(aPrefix, item, n, aExact))
        numbers.Add(Format(u"%8d", {n}));
    }
  return aPrefix + IntToStr(kwGetUniqueNamingNumber(&numbers));
}

String UniqueName(TComponent* aOwner, const String& aPrefix, TComponent* aComponent, bool aExact) {
  if (!aOwner) return aPrefix;
  TList same;
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i) {
    TComponent* c = aOwner->Components(i);
    if (c != aComponent && SameKind(c, aComponent)) same.Add(c);
  }
  return UniqueForComponents(aPrefix, aComponent, &same, aExact);
}

}  // namespace

String kwGetStdNamingPrefix(const TComponent* aComponent) {
  if (!aComponent) return String();
  const String& name = aComponent->ClassName();
  return name.empty() ? String() : name.substr(1);
}

String kwGetUserNamePrefix(const TComponent* aComponent) {
  if (!aComponent) return String();
  const String& name = aComponent->ClassName();
  // The length test comes first because substr throws when its start lies beyond the end of the
  // name.
  String result = name.size() > 3 ? name.substr(3) : String();
  if (!result.empty() && result[0] == u'2') result = u"Two" + result.substr(1);
  return result;
}

Integer kwGetUniqueNamingNumber(TStrings* aList) {
  // A number that two names share (Label1 and Label01) is taken once.
  std::set<Integer> taken;
  if (aList)
    for (Integer i = 0; i < aList->Count(); ++i) {
      Integer n = 0;
      if (TryStrToInt(Trim(aList->Strings(i)), n) && n > 0) taken.insert(n);
    }
  Integer k = 1;
  // Relies on the set being in ascending order: with 1, 2 and 4 taken, k climbs to 3, meets 4 and
  // stops, so 3 is the answer. An empty set gives 1.
  for (Integer n : taken) {
    if (n != k) break;
    ++k;
  }
  return k;
}

// Text without a letter gives an empty string. The result otherwise starts with a letter, so
// looking at its last character is valid from the first pass on; Net - Total becomes Net_Total.
String kwTextToIdentifier(std::u16string_view aText) {
  size_t first = 0;
  while (first < aText.size() && !TkwCharacter::IsLetter(aText[first])) ++first;
  if (first == aText.size()) return String();
  String result(1, aText[first]);
  for (size_t i = first + 1; i < aText.size(); ++i) {
    Char c = aText[i];
    if (TkwCharacter::IsLetter(c) || TkwCharacter::IsDigit(c))
      result += c;
    else if (result.back() != u'_')
      result += u'_';
  }
  return result;
}

String kwGetUniqueName(TComponent* aOwner, const String& aPrefix, TComponent* aComponent) {
  return UniqueName(aOwner, aPrefix, aComponent, true);
}

String kwGetUniqueNameForComponents(const String& aPrefix, TComponent* aComponent, const TList* aList) {
  return UniqueForComponents(aPrefix, aComponent, aList, true);
}

bool kwExtractNamingNumber(const String& aPrefix, const TComponent* aComponent, Integer& aNumber) {
  return ExtractNumber(aPrefix, aComponent, aNumber, true);
}

namespace kwUtilsRTL {

String kwGetUniqueName(TComponent* aOwner, const String& aPrefix, TComponent* aComponent) {
  return UniqueName(aOwner, aPrefix, aComponent, false);
}

String kwGetUniqueNameForComponents(const String& aPrefix, TComponent* aComponent, const TList* aList) {
  return UniqueForComponents(aPrefix, aComponent, aList, false);
}

bool kwExtractNamingNumber(const String& aPrefix, const TComponent* aComponent, Integer& aNumber) {
  return ExtractNumber(aPrefix, aComponent, aNumber, false);
}

}  // namespace kwUtilsRTL
}  // namespace quillary
