// Compiles arbitrary text (the input's bytes as UTF-8) as a Talvo program, twice, and locates its
// body text; checks that a compile leaves either a tree or syntax errors, never both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(UTF8ToString(std::string_view(reinterpret_cast<const char*>(aData), aSize)));
  for (bool optimized : {false, true}) {
    program->Compile(optimized, false);
    if (program->Compiled() == program->GetSyntaxError() || program->NestingLevel() != 0) {
      std::fprintf(stderr, "compile left %d errors, compiled %d\n", program->GetSyntaxErrorCount(),
                   program->Compiled());
      std::abort();
    }
  }
  const String body = program->GetBodyText();
  program->SetBodyText(body);
  program->Compile(false, true);
  return 0;
}
