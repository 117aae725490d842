// UTF-16 strings: conversion at the edges and the three kinds of comparison.
//
// Exact:           CompareStr, SameStr (code-unit order).
// ASCII folding:   CompareText, SameText, UpperCase, LowerCase (only 'a'..'z' fold).
// Locale-aware:    AnsiCompareStr, AnsiCompareText, AnsiSameText, AnsiUpperCase, AnsiLowerCase (ICU).
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD; nothing is dropped silently.
std::string UTF8Encode(std::u16string_view s);
String UTF8ToString(std::string_view s);
// Short form for ASCII/UTF-8 literals in code and tests.
inline String Str(std::string_view utf8) { return UTF8ToString(utf8); }

int CompareStr(std::u16string_view a, std::u16string_view b);
bool SameStr(std::u16string_view a, std::u16string_view b);

int CompareText(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
String UpperCase(std::u16string_view s);
String LowerCase(std::u16string_view s);

int AnsiCompareStr(std::u16string_view a, std::u16string_view b);
int AnsiCompareText(std::u16string_view a, std::u16string_view b);
bool AnsiSameStr(std::u16string_view a, std::u16string_view b);
bool AnsiSameText(std::u16string_view a, std::u16string_view b);
String AnsiUpperCase(std::u16string_view s);
String AnsiLowerCase(std::u16string_view s);

String IntToStr(Int64 value);
String UIntToStr(UInt64 value);

String Trim(std::u16string_view s);
String TrimLeft(std::u16string_view s);
String TrimRight(std::u16string_view s);

}  // namespace quillary
