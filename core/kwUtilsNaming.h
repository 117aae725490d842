// Default component names, user-name prefixes and identifiers made from text.
//
// Two sets of the naming routines exist under the same names. Those in namespace kwUtilsRTL (used
// by the communicator) match a name's prefix ignoring the case of ASCII letters; those directly in
// quillary (the general utilities, used by scripts) match it exactly.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

class TComponent;
class TList;
class TStrings;

// The component's class name without its first character (TkwLabel gives kwLabel).
String kwGetStdNamingPrefix(const TComponent* aComponent);
// The class name from its fourth character, a leading 2 spelt Two (Tkw2DBarCode gives TwoDBarCode).
String kwGetUserNamePrefix(const TComponent* aComponent);
// The smallest positive number that no line of aList holds (each line an integer; other lines and
// repeated numbers take no number).
Integer kwGetUniqueNamingNumber(TStrings* aList);
// Deletes leading characters up to the first letter, then turns every run of other characters
// than letters and digits into one underscore (12 Total Sales! gives Total_Sales_).
String kwTextToIdentifier(std::u16string_view aText);

// Prefix followed by the first number that no component of aOwner of aComponent's class (or a
// descendant) uses after that prefix; Prefix alone without owner.
String kwGetUniqueName(TComponent* aOwner, const String& aPrefix, TComponent* aComponent);
String kwGetUniqueNameForComponents(const String& aPrefix, TComponent* aComponent, const TList* aList);
// When the component's name begins with aPrefix (exactly), aNumber := the rest read as a decimal
// (0 when it is none) and the answer is whether it is above 0; otherwise False and aNumber is kept.
bool kwExtractNamingNumber(const String& aPrefix, const TComponent* aComponent, Integer& aNumber);

namespace kwUtilsRTL {
using quillary::kwGetStdNamingPrefix;
using quillary::kwGetUniqueNamingNumber;
using quillary::kwGetUserNamePrefix;
using quillary::kwTextToIdentifier;
String kwGetUniqueName(TComponent* aOwner, const String& aPrefix, TComponent* aComponent);
String kwGetUniqueNameForComponents(const String& aPrefix, TComponent* aComponent, const TList* aList);
// As above, the prefix compared ignoring the case of ASCII letters.
bool kwExtractNamingNumber(const String& aPrefix, const TComponent* aComponent, Integer& aNumber);
}  // namespace kwUtilsRTL

}  // namespace quillary
