// Format: the platform's directive formatter. Texts from outside (language files, templates,
// scripts) are formatted here and never reach the printf family; a bad directive, a missing
// argument or one of the wrong type raises EConvertError.
//
//   Format(u"%s has %d items", {name, count})
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/base/types.h"

namespace quillary {

class TObject;
class MetaClass;
class Variant;
struct TFormatSettings;

// One argument of an open array of constants. It refers to the caller's values, which live for
// the whole call.
struct TVarRec {
  enum Kind : Byte {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17,
  };
  Kind VType;
  union {
    Integer VInteger;
    bool VBoolean;
    char VChar;
    Extended VExtended;
    const void* VPointer;
    const char* VPChar;
    const TObject* VObject;
    const MetaClass* VClass;
    Char VWideChar;
    const Char* VPWideChar;
    const std::string* VAnsiString;
    Currency VCurrency;
    const Variant* VVariant;
    Int64 VInt64;
    const String* VUnicodeString;
  };

  TVarRec(int v) : VType(vtInteger), VInteger(v) {}
  TVarRec(unsigned v) : VType(vtInt64), VInt64(v) {}
  TVarRec(long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(long long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(unsigned long v) : VType(vtInt64), VInt64(static_cast<Int64>(v)) {}
  TVarRec(unsigned long long v) : VType(vtInt64), VInt64(static_cast<Int64>(v)) {}
  TVarRec(short v) : VType(vtInteger), VInteger(v) {}
  TVarRec(unsigned short v) : VType(vtInteger), VInteger(v) {}
  TVarRec(signed char v) : VType(vtInteger), VInteger(v) {}
  TVarRec(unsigned char v) : VType(vtInteger), VInteger(v) {}
  TVarRec(bool v) : VType(vtBoolean), VBoolean(v) {}
  TVarRec(char v) : VType(vtChar), VChar(v) {}
  TVarRec(Char v) : VType(vtWideChar), VWideChar(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(Currency v) : VType(vtCurrency), VCurrency(v) {}
  TVarRec(const String& v) : VType(vtUnicodeString), VUnicodeString(&v) {}
  TVarRec(const Char* v) : VType(vtPWideChar), VPWideChar(v) {}
  TVarRec(const char* v) : VType(vtPChar), VPChar(v) {}
  TVarRec(const std::string& v) : VType(vtAnsiString), VAnsiString(&v) {}
  TVarRec(const Variant& v) : VType(vtVariant), VVariant(&v) {}
  TVarRec(const TObject* v) : VType(vtObject), VObject(v) {}
  TVarRec(const MetaClass* v) : VType(vtClass), VClass(v) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
  TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
};

using TVarRecs = std::initializer_list<TVarRec>;

String Format(std::u16string_view aFormat, TVarRecs aArgs);
String Format(std::u16string_view aFormat, const TVarRec* aArgs, size_t aCount);
// With the separators and currency of aSettings in place of the global record's.
String Format(std::u16string_view aFormat, TVarRecs aArgs, const TFormatSettings& aSettings);
String Format(std::u16string_view aFormat, const TVarRec* aArgs, size_t aCount,
              const TFormatSettings& aSettings);

}  // namespace quillary
