// The readable form of component streams, in both directions:
//
//   object Report1: TkwReport
//     Caption = 'Sales'#13#10'2026'
//     Kind = rkList
//     Options = [roA, roB]
//     object Band1: TkwBand
//       Height = 12.5
//     end
//   end
#pragma once

namespace quillary {

class TStream;

// Reads a binary component stream from aInput's position and writes its text to aOutput (ASCII;
// other characters as #nnn). Raises EReadError for a malformed stream.
void ObjectBinaryToText(TStream& aInput, TStream& aOutput);
// Parses the text form (UTF-8) from aInput's position and writes the binary stream to aOutput.
// Raises EParserError for malformed text.
void ObjectTextToBinary(TStream& aInput, TStream& aOutput);

}  // namespace quillary
