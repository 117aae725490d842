// Helpers for tests of compiled programs: compile a source, list its syntax errors.
#pragma once

#include <functional>
#include <string>

#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqClassValue.h"

namespace {

using namespace quillary;

// A program holding aSource (lines given with "\n" become CR LF lines), compiled; aPrepare (when
// given) sets the program up before the compile, for example with the objects it may name.
inline TOwned<TvqProgram> CompiledProgram(const std::string& aSource,
                                          const std::function<void(TvqProgram&)>& aPrepare = {}) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  if (aPrepare) aPrepare(*program);
  std::string crlf;
  for (char c : aSource) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  program->SetSource(UTF8ToString(crlf));
  program->Compile(false, false);
  return program;
}

// "code line:column message" for each syntax error, one per line.
inline std::string ErrorsOf(const TvqProgram& aProgram) {
  std::string text;
  for (Integer i = 0; i < aProgram.GetSyntaxErrorCount(); ++i) {
    const TvqSyntaxError* error = aProgram.GetSyntaxErrorForIndex(i);
    text += std::to_string(error->ErrorCode()) + " " + std::to_string(error->LineNo()) + ":" +
            std::to_string(error->CharPos()) + " " + UTF8Encode(error->Msg()) + "\n";
  }
  return text;
}

inline std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

}  // namespace
