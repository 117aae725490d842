// Edit masks: laying a value into the platform's mask syntax.
//
// A mask has up to three fields separated by ';': the mask proper, whether literals are saved
// with the data ('0' means not saved; anything else, or no field, means saved) and the character
// that stands for an unfilled position ('_' when absent). For example "!(999)000-0000;1;_".
//
// Mask characters:
//   !        unfilled positions are blanks on the left (the data is laid in from the right)
//   >  <     the following positions are upper-cased / lower-cased; <> ends case conversion
//   \        the next character is a literal
//   L l      letter position (required / optional)
//   A a      letter or digit position
//   C c      any character position
//   0 9      digit position
//   #        digit or sign position
//   :  /     the time and date separators of FormatSettings()
//   _        a blank
// Any other character is a literal.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

// Whether the mask says that its literals are part of the data.
bool MaskGetMaskSave(std::u16string_view aEditMask);
// The mask's blank character.
Char MaskGetMaskBlank(std::u16string_view aEditMask);

// Value laid into EditMask. When literals are not saved, Value holds the data characters only
// and the literals are inserted between them. When they are saved, Value already holds them: each
// stretch of data between two literals is padded to the width of its stretch of the mask, and a
// literal missing from Value is inserted. Case directives apply to the data characters placed.
// Unfilled positions become spaces, as on a printed form (the mask's blank character is what
// an editor shows while typing); data characters beyond the mask are kept at the end (at the
// start, with '!'). The characters are placed as they are: formatting does not validate them.
String FormatMaskText(std::u16string_view aEditMask, std::u16string_view aValue);

}  // namespace quillary
