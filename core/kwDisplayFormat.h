// Display formats: the format lists the designer offers per data type, applying a format to a
// value, the texts of system variables and the mappings between data, variant, calculation and
// variable types and report event ids.
//
// TkwDisplayFormat is a class-level family: one immutable instance per class, and a class
// reference is a pointer to it. gcDisplayFormat is the class in use; another package may point
// it at a descendant's instance to change the lists or the formatting everywhere.
#pragma once

#include "core/kwTypes.h"
#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TStrings;
class Variant;
class TkwDisplayFormat;

using TkwDisplayFormatClass = const TkwDisplayFormat*;

// Separates the sample text from the format in an entry of a format list.
inline constexpr Char kwDisplayFormatSeparator = u'\u0001';

class TkwDisplayFormat : public TObject {
  QUILLARY_CLASS(TkwDisplayFormat, TObject)
 public:
  // The class reference of TkwDisplayFormat.
  static TkwDisplayFormatClass Instance();

  // Every "$" outside single- and double-quoted sections becomes the currency string of
  // kwFormatSettings in double quotes.
  virtual String ReplaceCurrencySymbol(const String& aDisplayFormat) const;
  // aValue written with aDisplayFormat as a value of aDataType; Null gives an empty text.
  virtual String Format(const String& aDisplayFormat, TkwDataType aDataType, const Variant& aValue) const;
  // Clears aFormatList and adds the entries (sample, kwDisplayFormatSeparator, format) offered for
  // aDataType; a nil list is left alone.
  virtual void GetDisplayFormats(TkwDataType aDataType, TStrings* aFormatList) const;

 protected:
  TkwDisplayFormat() = default;
  ~TkwDisplayFormat() override = default;
};

// The display-format class in use: TkwDisplayFormat from corelib's start-up, nil after its
// shut-down.
extern TkwDisplayFormatClass gcDisplayFormat;

// Forward to gcDisplayFormat.
void kwGetDisplayFormats(TkwDataType aDataType, TStrings* aList);
String kwFormat(const String& aDisplayFormat, TkwDataType aDataType, const Variant& aValue);

// The text of a system variable. aUnused is accepted for compatibility and not read.
String kwFormatVarValue(TkwVarType aVarType, Integer aPageNo, Integer aPageCount, TDateTime aPrintDateTime,
                        Integer aUnused, bool aUsePrintDateTime);
String kwFormatCalcValue(TkwCalcType aCalcType, Integer aPageNo, Integer aPageCount, TDateTime aPrintDateTime,
                         Integer aUnused, bool aUsePrintDateTime);

TkwVarType kwCalcTypeToVarType(TkwCalcType aCalcType);
TkwVarEventType kwEventToVarEvent(Integer aEventId);
Integer kwVarEventToEvent(TkwVarEventType aVarEvent);
TkwDataType kwVariantTypeToDataType(Integer aVarType);

void InitializeKwDisplayFormat();
void FinalizeKwDisplayFormat();

}  // namespace quillary
