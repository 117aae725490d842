// The built-ins of text (category String), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

// Declares the text built-ins for scripts: cutting, searching, replacing, changing case, trimming
// and padding. Most return a new text and leave their arguments alone; Delete and Insert are
// procedures that rewrite the var parameter S, so their fourth argument is false. S is the first
// parameter of Delete but the second of Insert, and the implementations write back to exactly
// those positions. StringReplace and StringReplaceAll share one signature and differ in how many
// matches they replace. Positions given to or returned by these calls start at 1, and Pos returns
// 0 for not found.
QUILLARY_BUILTIN(Capitalize, TvqStringFunction, "function Capitalize(const S: String): String;", true, true)
QUILLARY_BUILTIN(Copy, TvqStringFunction, "function Copy(S: String; Index, Count: Integer): String;", true,
                 true)
QUILLARY_BUILTIN(Delete, TvqStringFunction, "procedure Delete(var S: String; Index, Count: Integer);", false,
                 true)
QUILLARY_BUILTIN(Insert, TvqStringFunction,
                 "procedure Insert(Source: String; var S: String; Index: Integer);", false, true)
QUILLARY_BUILTIN(Length, TvqStringFunction, "function Length(S: String): Integer;", true, true)
QUILLARY_BUILTIN(Pos, TvqStringFunction, "function Pos(Substr: String; S: String): Integer;", true, true)
QUILLARY_BUILTIN(CompareText, TvqStringFunction, "function CompareText(const S1, S2: string): Integer;", true,
                 true)
QUILLARY_BUILTIN(UpperCase, TvqStringFunction, "function UpperCase(const S: String): String;", true, true)
QUILLARY_BUILTIN(LowerCase, TvqStringFunction, "function LowerCase(const S: String): String;", true, true)
QUILLARY_BUILTIN(
    StringReplace, TvqStringFunction,
    "function StringReplace(const S, OldPattern, NewPattern: String; IgnoreCase: Boolean): String;", true,
    true)
QUILLARY_BUILTIN(
    StringReplaceAll, TvqStringFunction,
    "function StringReplaceAll(const S, OldPattern, NewPattern: String; IgnoreCase: Boolean): String;", true,
    true)
QUILLARY_BUILTIN(Trim, TvqStringFunction, "function Trim(const S: String): String;", true, true)
QUILLARY_BUILTIN(TrimLeft, TvqStringFunction, "function TrimLeft(const S: String): String;", true, true)
QUILLARY_BUILTIN(TrimRight, TvqStringFunction, "function TrimRight(const S: String): String;", true, true)
QUILLARY_BUILTIN(PadLeft, TvqStringFunction,
                 "function PadLeft(Str: String; TotalWidth: Integer; PaddingChar: Char): String;", true, true)
QUILLARY_BUILTIN(PadRight, TvqStringFunction,
                 "function PadRight(Str: String; TotalWidth: Integer; PaddingChar: Char):String;", true, true)
QUILLARY_BUILTIN(StringOfChar, TvqStringFunction, "function StringOfChar(Ch: Char; Count: Integer): String;",
                 true, true)

}  // namespace quillary
