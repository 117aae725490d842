// The text built-ins. Positions are 1-based and count 16-bit code units; bounds are worked out in
// 64 bits so that no Index or Count overflows.
#include "script/library/vqFunctionString.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/kwUtilsText.h"
#include "platform/base/strings.h"
#include "platform/text/character.h"
#include "script/library/vqFunctionText.h"

namespace quillary {

namespace {

// The first occurrence of aPattern in aText at or after aFrom; with aIgnoreCase each code unit is
// compared by its upper-case form (a mapping that keeps positions, unlike upper-casing the texts).
std::size_t FindPattern(std::u16string_view aText, std::u16string_view aPattern, std::size_t aFrom,
                        bool aIgnoreCase) {
  // Also gives npos when aFrom lies past the end.
  if (!aIgnoreCase) return aText.find(aPattern, aFrom);
  const auto same = [](Char a, Char b) { return a == b || TCharacter::ToUpper(a) == TCharacter::ToUpper(b); };
  // The start is capped at the text's size, since an iterator past the end would be undefined.
  auto it = std::search(aText.begin() + static_cast<std::ptrdiff_t>(std::min(aFrom, aText.size())),
                        aText.end(), aPattern.begin(), aPattern.end(), same);
  // The index counts from the start of aText, not from aFrom, as it does in the case-sensitive
  // branch.
  return it == aText.end() ? String::npos : static_cast<std::size_t>(it - aText.begin());
}

// Copies the stretches between matches and puts aNew in place of each match. With "aXbX", X and
// YY, the first round appends "a" and "YY" and moves from to 2, the second appends "b" and "YY"
// and moves it to 4, and the result is "aYYbYY".
String ReplacePattern(const String& aText, const String& aOld, const String& aNew, bool aIgnoreCase,
                      bool aAll) {
  // An empty pattern would match at from again and again without moving it, so the text is
  // returned as it is.
  if (aOld.empty()) return aText;
  String result;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindPattern(aText, aOld, from, aIgnoreCase);
    if (at == String::npos) break;
    vqAppendText(result, std::u16string_view(aText).substr(from, at - from));
    vqAppendText(result, aNew);
    // Continues behind the match in the original text. Inserted text is not searched again, so
    // replacing "a" by "aa" comes to an end.
    from = at + aOld.size();
    if (!aAll) break;
  }
  // The tail behind the last match, or the whole text if there was none.
  vqAppendText(result, std::u16string_view(aText).substr(from));
  return result;
}

// aStr lengthened to aTotalWidth with aPaddingChar on the left or right; never shortened.
String Pad(const String& aStr, Integer aTotalWidth, Char aPaddingChar, bool aLeft) {
  // Both sides are made signed first; with an unsigned size, a text longer than the width would
  // give a huge number instead of a negative one. "7" padded to 3 lacks 2 characters.
  const Int64 missing = static_cast<Int64>(aTotalWidth) - static_cast<Int64>(aStr.size());
  if (missing <= 0) return aStr;
  String padding = vqRepeatChar(aPaddingChar, missing);
  return aLeft ? vqJoinTexts(padding, aStr) : vqJoinTexts(aStr, padding);
}

}  // namespace

void TvqCapitalizeFunction::ExecuteFunction(TvqParamList*) {
  SetResult(kwCapitalize(Param<String>(0)));
}

void TvqCopyFunction::ExecuteFunction(TvqParamList*) {
  const String s = Param<String>(0);
  Int64 index = Param<Integer>(1);
  const Int64 count = Param<Integer>(2);
  const Int64 length = static_cast<Int64>(s.size());
  // An Index below 1 starts at the first character without shortening Count: Copy('hello', -2, 3)
  // gives 'hel'.
  if (index < 1) index = 1;
  if (index > length || count <= 0) {
    SetResult(String());
    return;
  }
  // At most length - index + 1 characters remain: Copy('hello', 4, 10) takes min(10, 2) and gives
  // 'lo'.
  SetResult(s.substr(static_cast<std::size_t>(index - 1),
                     static_cast<std::size_t>(std::min(count, length - index + 1))));
}

void TvqDeleteFunction::ExecuteFunction(TvqParamList*) {
  String s = Param<String>(0);
  const Int64 index = Param<Integer>(1);
  const Int64 count = Param<Integer>(2);
  const Int64 length = static_cast<Int64>(s.size());
  // Unlike in Copy, an Index below 1 is not moved up: the call does nothing, and the script's
  // variable is not written.
  if (index < 1 || index > length || count <= 0) return;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(std::min(count, length - index + 1)));
  // s is a local copy, so the change reaches the script only through this write.
  SetParam(0, s);
}

void TvqInsertFunction::ExecuteFunction(TvqParamList*) {
  const String source = Param<String>(0);
  String s = Param<String>(1);
  // Index may be one past the end, which appends. Anything outside is pulled to the nearest end:
  // inserting 'X' into 'abc' at 9 uses 4 and gives 'abcX', and at 0 it gives 'Xabc'.
  const Int64 index = std::clamp<Int64>(Param<Integer>(2), 1, static_cast<Int64>(s.size()) + 1);
  s = vqJoinTexts(std::u16string_view(s).substr(0, static_cast<std::size_t>(index - 1)),
                  vqJoinTexts(source, std::u16string_view(s).substr(static_cast<std::size_t>(index - 1))));
  // The var parameter is the second one here, not the first as in Delete.
  SetParam(1, s);
}

void TvqLengthFunction::ExecuteFunction(TvqParamList*) {
  // Capped at the largest Integer, so a longer text cannot turn into a negative length.
  SetResult(static_cast<Integer>(std::min<std::size_t>(Param<String>(0).size(), 0x7FFFFFFF)));
}

void TvqPosFunction::ExecuteFunction(TvqParamList*) {
  const String substr = Param<String>(0);
  const String s = Param<String>(1);
  // An empty Substr is reported as not found; find alone would match it at the start and give
  // position 1.
  const std::size_t at = substr.empty() ? String::npos : s.find(substr);
  SetResult(at == String::npos ? Integer(0) : static_cast<Integer>(at + 1));
}

void TvqCompareTextFunction::ExecuteFunction(TvqParamList*) {
  SetResult(static_cast<Integer>(CompareText(Param<String>(0), Param<String>(1))));
}

void TvqUpperCaseFunction::ExecuteFunction(TvqParamList*) {
  SetResult(AnsiUpperCase(Param<String>(0)));
}

void TvqLowerCaseFunction::ExecuteFunction(TvqParamList*) {
  SetResult(AnsiLowerCase(Param<String>(0)));
}

// Stops after the first match; StringReplaceAll differs just in the last argument.
void TvqStringReplaceFunction::ExecuteFunction(TvqParamList*) {
  SetResult(ReplacePattern(Param<String>(0), Param<String>(1), Param<String>(2), Param<bool>(3), false));
}

// Matches do not overlap: replacing 'aa' by 'b' in 'aaa' gives 'ba'.
void TvqStringReplaceAllFunction::ExecuteFunction(TvqParamList*) {
  SetResult(ReplacePattern(Param<String>(0), Param<String>(1), Param<String>(2), Param<bool>(3), true));
}

void TvqTrimFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Trim(Param<String>(0)));
}

void TvqTrimLeftFunction::ExecuteFunction(TvqParamList*) {
  SetResult(TrimLeft(Param<String>(0)));
}

void TvqTrimRightFunction::ExecuteFunction(TvqParamList*) {
  SetResult(TrimRight(Param<String>(0)));
}

// A width no larger than the text returns the text unchanged.
void TvqPadLeftFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Pad(Param<String>(0), Param<Integer>(1), Param<Char>(2), true));
}

void TvqPadRightFunction::ExecuteFunction(TvqParamList*) {
  SetResult(Pad(Param<String>(0), Param<Integer>(1), Param<Char>(2), false));
}

void TvqStringOfCharFunction::ExecuteFunction(TvqParamList*) {
  const Char ch = Param<Char>(0);
  const Integer count = Param<Integer>(1);
  // A count above cvqMaxTextLength raises EOutOfMemory in vqRepeatChar.
  SetResult(count <= 0 ? String() : vqRepeatChar(ch, count));
}

// Same order as the rows in the header.
void vqAddStringFunctions() {
  TvqFunctionRegistry::AddFunction(u"Capitalize", TvqCapitalizeFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Copy", TvqCopyFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Delete", TvqDeleteFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Insert", TvqInsertFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Length", TvqLengthFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Pos", TvqPosFunction::Class());
  TvqFunctionRegistry::AddFunction(u"CompareText", TvqCompareTextFunction::Class());
  TvqFunctionRegistry::AddFunction(u"UpperCase", TvqUpperCaseFunction::Class());
  TvqFunctionRegistry::AddFunction(u"LowerCase", TvqLowerCaseFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StringReplace", TvqStringReplaceFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StringReplaceAll", TvqStringReplaceAllFunction::Class());
  TvqFunctionRegistry::AddFunction(u"Trim", TvqTrimFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TrimLeft", TvqTrimLeftFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TrimRight", TvqTrimRightFunction::Class());
  TvqFunctionRegistry::AddFunction(u"PadLeft", TvqPadLeftFunction::Class());
  TvqFunctionRegistry::AddFunction(u"PadRight", TvqPadRightFunction::Class());
  TvqFunctionRegistry::AddFunction(u"StringOfChar", TvqStringOfCharFunction::Class());
}

}  // namespace quillary
