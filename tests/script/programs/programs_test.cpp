// Runs every Talvo program under tests/script/programs/<room>/ and checks it against its
// "// expect" lines:
//   // expect: <text>              the program compiles; each run's result (a function's Result,
//                                  as text) is <text>; the program is run twice
//   // expect error: <code> <line>:<column> <message>
//                                  the compile fails with these errors, in this order
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "script/compiler/vqClassProgram.h"
#include "script/values/vqClassValue.h"

using namespace quillary;

namespace {

// Points into the source tree, so the tests read the program files where they are edited and not a
// copy.
const std::filesystem::path kProgramsDir =
    std::filesystem::path(QUILLARY_SOURCE_DIR) / "tests/script/programs";

struct TProgramFile {
  std::filesystem::path Path;
  std::string Source;
  std::vector<std::string> Results;
  std::vector<std::string> Errors;
};

// Removes spaces and carriage returns from the end only; indentation and trailing tabs stay.
std::string Trimmed(std::string aText) {
  while (!aText.empty() && (aText.back() == ' ' || aText.back() == '\r')) aText.pop_back();
  return aText;
}

TProgramFile ReadProgramFile(const std::filesystem::path& aPath) {
  TProgramFile file{aPath, {}, {}, {}};
  // Binary mode hands the carriage returns over unchanged, so a file gives the same source on
  // every platform.
  std::ifstream in(aPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    // The file's lines become the program's lines, ended by CR LF as the code editor stores them.
    file.Source += line + "\r\n";
    // The two tags cannot be confused, since a colon follows the word in one and a space in the
    // other. Trimming also takes the space at the end of a bare tag, so an expect line needs some
    // text to be recognised.
    for (const auto& [tag, list] :
         {std::pair{"// expect: ", &file.Results}, std::pair{"// expect error: ", &file.Errors}}) {
      const auto at = line.find(tag);
      // The tag may stand anywhere in the line, so it can follow code. Expect lines stay in the
      // source as comments, which keeps the line numbers of errors equal to those of the file.
      if (at != std::string::npos) list->push_back(line.substr(at + std::string(tag).size()));
    }
  }
  return file;
}

std::vector<std::filesystem::path> ProgramFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kProgramsDir))
    if (entry.is_regular_file() && entry.path().extension() == ".pas") files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting gives the tests a stable one.
  std::sort(files.begin(), files.end());
  return files;
}

// Yields the form written in the files, such as "1 4:2 Incompatible types."
std::string ErrorLine(const TvqSyntaxError* aError) {
  return std::to_string(aError->ErrorCode()) + " " + std::to_string(aError->LineNo()) + ":" +
         std::to_string(aError->CharPos()) + " " + UTF8Encode(aError->Msg());
}

class TalvoProgram : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(TalvoProgram, MeetsItsExpectations) {
  const TProgramFile file = ReadProgramFile(GetParam());
  ASSERT_TRUE(!file.Results.empty() || !file.Errors.empty()) << "no expect lines";
  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetSource(UTF8ToString(file.Source));
  program->Compile(false, false);

  std::vector<std::string> errors;
  for (Integer i = 0; i < program->GetSyntaxErrorCount(); ++i)
    errors.push_back(ErrorLine(program->GetSyntaxErrorForIndex(i)));
  // Compares the whole list in order, so a file without error lines must compile without any
  // error.
  EXPECT_EQ(errors, file.Errors);
  EXPECT_EQ(program->Compiled(), file.Errors.empty());
  if (!program->Compiled()) return;

  // The second run must give the same result, which shows that the first left no state behind.
  for (int run = 0; run < 2; ++run) {
    program->Execute();
    TvqValue* result = program->GetResultValue();
    // A program without a result value has to expect the text (none).
    EXPECT_EQ(result ? UTF8Encode(result->AsString()) : std::string("(none)"), file.Results.front())
        << "run " << run;
    EXPECT_EQ(program->ThrowAwayBin()->Count(), 0) << "temporaries left after run " << run;
  }
}

// Test names may hold only letters, digits and underscores, so loops/down.pas would become
// loops_down. Names must also be unique, so two paths may not differ in punctuation alone.
std::string TestName(const ::testing::TestParamInfo<std::filesystem::path>& aInfo) {
  std::string name = std::filesystem::relative(aInfo.param, kProgramsDir).replace_extension().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, TalvoProgram, ::testing::ValuesIn(ProgramFiles()), TestName);

}  // namespace
