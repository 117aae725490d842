// Running one Talvo program file from the command line, as a report author tries one out: the
// talvo command and hosts built like it (with report objects of their own in reach) share it.
//
//   int main(int argc, char** argv) { return quillary::RunTalvoCommand(argc, argv, {}); }
#pragma once

#include <string>

#include "script/compiler/vqClassProgram.h"

namespace quillary {

inline constexpr int kTalvoExitCompileError = 1;
inline constexpr int kTalvoExitRunError = 2;  // also a file that cannot be read

// The file's bytes as program text: a UTF-8 byte order mark dropped, LF and CR LF line breaks both
// made CR LF (the line breaks a program's source keeps).
String TalvoSourceText(std::string_view aBytes);

// talvo FILE | talvo --help. aObjects (may be empty) answers the report objects the program names.
// Messages the program shows go to standard output, one line each; errors go to standard error.
int RunTalvoCommand(int argc, char** argv, TvqGetObjectEvent aObjects);

}  // namespace quillary
