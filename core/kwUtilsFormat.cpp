/*
 * Cleans and rewrites numbers held as text, working from one settings record that lives inside
 * kwFormatSettings. InitializeKwUtilsFormat fills that record from the global settings and has to
 * run before the helpers, which otherwise see a default record. Parsing itself still goes by the
 * global settings; the copy decides which characters are stripped or swapped.
 */
#include "core/kwUtilsFormat.h"

#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/text/numbers.h"

namespace quillary {

TFormatSettings& kwFormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void InitializeKwUtilsFormat() {
  kwFormatSettings() = FormatSettings();
}

String kwRemoveCharacter(Char aChar, const String& aText) {
  String result;
  result.reserve(aText.size());
  for (Char c : aText)
    if (c != aChar) result += c;
  return result;
}

namespace {

String RemoveAll(const String& aText, const String& aPart) {
  // An empty part would be found at every position without moving pos, and the loop below would
  // never end.
  if (aPart.empty()) return aText;
  String result;
  size_t pos = 0;
  for (size_t found; (found = aText.find(aPart, pos)) != String::npos; pos = found + aPart.size())
    result.append(aText, pos, found - pos);
  result.append(aText, pos, String::npos);
  return result;
}

void ReplaceFirstInLines(TStrings* aList, Char aFrom, Char aTo) {
  if (!aList) return;
  for (Integer i = 0; i < aList->Count(); ++i) {
    String line = aList->Strings(i);
    size_t at = line.find(aFrom);
    if (at == String::npos) continue;
    line[at] = aTo;
    aList->SetStrings(i, line);
  }
}

}  // namespace

bool kwTryStrToFloat(const String& aText, double& aValue) {
  const TFormatSettings& settings = kwFormatSettings();
  String text = Trim(aText).empty() ? String(u"0") : aText;
  // With "," and "$" in the settings, "($1,234.50)" ends as "-1234.50". A percent sign is dropped
  // without scaling, so "50%" gives 50.
  text = kwRemoveCharacter(settings.ThousandSeparator, text);
  text = RemoveAll(text, settings.CurrencyString);
  text = kwRemoveCharacter(u'%', text);
  for (Char& c : text)
    if (c == u'(') c = u'-';
  text = kwRemoveCharacter(u')', text);
  Extended value = 0;
  bool ok = TryStrToFloat(text, value);
  aValue = value;
  return ok;
}

String kwFixUpFloatString(const String& aNumber, const String& aFormat) {
  const TFormatSettings& settings = kwFormatSettings();
  String cleaned = kwRemoveCharacter(settings.ThousandSeparator, aNumber);
  Extended value = 0;
  if (!TryStrToFloat(cleaned, value)) return String();
  if (!aFormat.empty()) return FormatFloat(aFormat, value);
  size_t separator = cleaned.find(settings.DecimalSeparator);
  size_t decimals = separator == String::npos ? 0 : cleaned.size() - separator - 1;
  // The decimals are counted after the separator: "1,234.50" is cleaned to "1234.50", 7 characters
  // with the separator at 4, so 2 decimals, format "0.##" and result "1234.5".
  String format = decimals == 0 ? String(u"0") : u"0." + String(decimals, u'#');
  TFormatSettings periodSettings = settings;
  periodSettings.DecimalSeparator = u'.';
  return FormatFloat(format, value, periodSettings);
}

void kwPeriodToDecimalSeparator(TStrings* aList) {
  ReplaceFirstInLines(aList, u'.', kwFormatSettings().DecimalSeparator);
}

void kwDecimalSeparatorToPeriod(TStrings* aList) {
  ReplaceFirstInLines(aList, kwFormatSettings().DecimalSeparator, u'.');
}

}  // namespace quillary
