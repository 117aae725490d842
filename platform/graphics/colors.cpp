/*
 * Gives colour and charset integers their identifiers and back again, from two constant tables.
 * One pair of look-ups per table does the searching, and the text conversions and the list of
 * colour names are built on the colour pair. InitializeColors hands both pairs to the type
 * registry, keyed by the address of a type description, and FinalizeColors takes them out by the
 * same addresses.
 */
#include "platform/graphics/colors.h"

#include <iterator>

#include "platform/base/exceptions.h"
#include "platform/classes/filer.h"
#include "platform/text/numbers.h"

namespace quillary {

namespace {

// Order matters where two names share a value: 0xC0C0C0 is both clSilver and clLtGray, and
// clSilver stands first as the name to be written. GetColorValues also reports in this order.
const TIdentMapEntry kColors[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
    // Read only: their values are written under the names above.
    {clLtGray, u"clLtGray"},
    {clDkGray, u"clDkGray"},
};

// No value occurs twice here, so order does not decide which name is written.
const TIdentMapEntry kCharsets[] = {
    {ANSI_CHARSET, u"ANSI_CHARSET"},
    {DEFAULT_CHARSET, u"DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, u"SYMBOL_CHARSET"},
    {MAC_CHARSET, u"MAC_CHARSET"},
    {SHIFTJIS_CHARSET, u"SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, u"HANGEUL_CHARSET"},
    {JOHAB_CHARSET, u"JOHAB_CHARSET"},
    {GB2312_CHARSET, u"GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, u"CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, u"GREEK_CHARSET"},
    {TURKISH_CHARSET, u"TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, u"VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, u"HEBREW_CHARSET"},
    {ARABIC_CHARSET, u"ARABIC_CHARSET"},
    {BALTIC_CHARSET, u"BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, u"RUSSIAN_CHARSET"},
    {THAI_CHARSET, u"THAI_CHARSET"},
    {EASTEUROPE_CHARSET, u"EASTEUROPE_CHARSET"},
    {OEM_CHARSET, u"OEM_CHARSET"},
};

TTypeInfo MakeIntegerType(const Char* aName, TOrdType aOrd, Integer aMin, Integer aMax) {
  TTypeInfo t;
  t.Kind = tkInteger;
  t.Name = aName;
  t.OrdType = aOrd;
  t.MinValue = aMin;
  t.MaxValue = aMax;
  return t;
}

}  // namespace

// The static object is built once, at the first call, so its address can serve as the registry
// key. The range is signed because system colours are negative: clWindow, 0xFF000005, is
// -16777211.
const TTypeInfo& TColorTypeInfo() {
  static const TTypeInfo t = MakeIntegerType(u"TColor", otSLong, INT32_MIN, INT32_MAX);
  return t;
}

// The limits 0 and 255 are those of the Byte behind TFontCharset.
const TTypeInfo& TFontCharsetTypeInfo() {
  static const TTypeInfo t = MakeIntegerType(u"TFontCharset", otUByte, 0, 255);
  return t;
}

bool ColorToIdent(Integer aColor, String& aIdent) {
  return IntToIdent(aColor, aIdent, kColors, std::size(kColors));
}

bool IdentToColor(std::u16string_view aIdent, Integer& aColor) {
  return IdentToInt(aIdent, aColor, kColors, std::size(kColors));
}

void GetColorValues(const std::function<void(const String&)>& aProc) {
  String written;
  // An entry counts only if its value leads back to its own name. clLtGray gives 0xC0C0C0, which
  // comes back as clSilver, so it is skipped. The string passed on is reused by the next round; a
  // callback that keeps it must copy it.
  for (const TIdentMapEntry& entry : kColors)
    if (ColorToIdent(entry.Value, written) && written == entry.Name) aProc(written);
}

// A colour without a name, such as 0x00123456, becomes "$00123456", a form StringToColor reads
// back.
String ColorToString(TColor aColor) {
  String ident;
  if (ColorToIdent(aColor, ident)) return ident;
  return u"$" + IntToHex(aColor, 8);
}

TColor StringToColor(std::u16string_view aText) {
  Integer value;
  // value has no initial value and may be read only after a successful look-up.
  if (IdentToColor(aText, value)) return value;
  return StrToInt(aText);
}

// Unlike ColorToString there is no numeric fallback: a charset such as 3 has no entry, so the
// caller must handle false.
bool CharsetToIdent(Integer aCharset, String& aIdent) {
  return IntToIdent(aCharset, aIdent, kCharsets, std::size(kCharsets));
}

bool IdentToCharset(std::u16string_view aIdent, Integer& aCharset) {
  return IdentToInt(aIdent, aCharset, kCharsets, std::size(kCharsets));
}

void InitializeColors() {
  // The reading function goes before the writing one in both calls.
  RegisterIntegerConsts(&TColorTypeInfo(), IdentToColor, ColorToIdent);
  RegisterIntegerConsts(&TFontCharsetTypeInfo(), IdentToCharset, CharsetToIdent);
}

// Removes in the reverse order of registration.
void FinalizeColors() {
  UnRegisterIntegerConsts(&TFontCharsetTypeInfo());
  UnRegisterIntegerConsts(&TColorTypeInfo());
}

}  // namespace quillary
