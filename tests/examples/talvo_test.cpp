// The talvo command run as a process on small program files: what it writes where, and its exit
// codes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "printing/temp_folder.h"

extern char** environ;

namespace {

using quillary::testing::TempFolder;

// ExitCode stays -1 when the process could not be started; a real exit status runs from 0 to 255.
struct TRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary mode keeps CR LF and the byte order mark as given. The stream is a temporary, closed at
// the end of the statement, so the command finds the whole file.
void WriteFile(const std::string& aPath, const std::string& aBytes) {
  std::ofstream(aPath, std::ios::binary) << aBytes;
}

// Runs the command with one argument and waits for it. Its output goes to files instead of pipes,
// so a long output cannot block it, and O_TRUNC clears what an earlier run in the same folder
// left.
TRun RunTalvo(const TempFolder& aFolder, const std::string& aArgument) {
  const std::string out = aFolder / "stdout.txt", err = aFolder / "stderr.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = QUILLARY_TALVO;
  std::string argument = aArgument;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  TRun run;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A process ended by a signal gives 128 plus the signal's number, for instance 139 for signal
    // 11, and so cannot be taken for the expected 0, 1 or 2.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.Out = ReadAll(out);
  run.Err = ReadAll(err);
  return run;
}

// Every "@" in aPattern stands for the program file's path.
std::string WithFile(std::string aPattern, const std::string& aFile) {
  // The search goes on behind the inserted path, so an "@" inside the path is not replaced again,
  // which would never end. With the file "a@b", "@:4:3" becomes "a@b:4:3" and the search resumes
  // at index 3.
  for (size_t at = aPattern.find('@'); at != std::string::npos; at = aPattern.find('@', at + aFile.size()))
    aPattern.replace(at, 1, aFile);
  return aPattern;
}

struct TCase {
  const char* Name;
  const char* Source;  // LF line breaks
  int ExitCode;
  const char* Out;
  const char* Err;
};

// Exit code 0 means that the program ran to its end, 1 that it did not compile and 2 that it
// failed while running. In "  x := (1" the 1 stands in column 9, and the unexpected end is
// reported at that same last token; without a token the message has no position.
const TCase kCases[] = {
    {"messages",
     "procedure P;\nvar i: Integer;\nbegin\n  ShowMessage('first');\n  for i := 1 to 2 do\n"
     "    ShowMessage('line ' + IntToStr(i));\n  ShowMessage('Grüße');\nend;\n",
     0, "first\nline 1\nline 2\nGrüße\n", ""},
    // What was shown before the failure stays shown.
    {"message, then a run-time error",
     "procedure P;\nvar x: Integer;\nbegin\n  ShowMessage('before');\n  x := 0;\n  x := 7 mod x;\n"
     "  ShowMessage('after');\nend;\n",
     2, "before\n", "@: run-time error: Division by zero\n"},
    {"runs quietly", "procedure P;\nvar x: Integer;\nbegin\n  x := 2 * 3;\nend;\n", 0, "", ""},
    // Every error, in the program's order, at the token's line and column counted from 1.
    {"compile error", "procedure P;\nvar x: Integer;\nbegin\n  x := 'text';\nend;\n", 1, "",
     "@:4:3: error: Incompatible types.\n"},
    {"several compile errors", "procedure P;\nvar x: Integer;\nbegin\n  x := (1\n", 1, "",
     "@:4:9: error: Expected: , , '*', ')', '-', '+', '=', ';', '<', '>', '/', '<=', '>=', '<>', "
     "'and', 'div', 'end', 'is', 'mod', 'not', 'or' or 'xor', but found '1' instead.\n"
     "@:4:9: error: Unexpected end of source.\n"},
    {"no token at all", "// nothing but a comment\n", 1, "", "@: error: Unexpected end of source.\n"},
    {"run-time error", "procedure P;\nvar x: Integer;\nbegin\n  x := 0;\n  x := 7 mod x;\nend;\n", 2, "",
     "@: run-time error: Division by zero\n"},
};

TEST(TalvoCommand, ProgramFiles) {
  TempFolder folder;
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string file = folder / "program.pas";
    WriteFile(file, c.Source);
    const TRun run = RunTalvo(folder, file);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, WithFile(c.Err, file));
  }
}

// A byte order mark and CR LF line breaks leave every position where it is with LF alone.
TEST(TalvoCommand, LineBreaksAndByteOrderMarkKeepPositions) {
  TempFolder folder;
  const std::string lf = "procedure P;\nvar x: Integer;\nbegin\n  x := 1;\n\n  x := 'é' + y;\nend;\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The column counts characters: the accented letter is one.
  const std::string expected = "@:6:14: error: Undeclared identifier: 'y'.\n";
  for (const std::string& bytes : {lf, crlf, "\xEF\xBB\xBF" + lf, "\xEF\xBB\xBF" + crlf}) {
    const std::string file = folder / "program.pas";
    WriteFile(file, bytes);
    const TRun run = RunTalvo(folder, file);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, WithFile(expected, file)) << (bytes == crlf ? "CR LF" : "LF");
  }
}

TEST(TalvoCommand, FilesThatCannotBeReadAndHelp) {
  TempFolder folder;
  const TRun missing = RunTalvo(folder, folder / "missing.pas");
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Out, "");
  EXPECT_EQ(missing.Err, "talvo: cannot read " + (folder / "missing.pas") + ": No such file or directory\n");

  // On Linux a directory can be opened for reading and fails only at the first read, so the
  // command must notice a failed read as well as a failed open.
  const TRun directory = RunTalvo(folder, folder.Path().string());
  EXPECT_EQ(directory.ExitCode, 2);
  EXPECT_NE(directory.Err.find("cannot read"), std::string::npos) << directory.Err;

  const TRun help = RunTalvo(folder, "--help");
  EXPECT_EQ(help.ExitCode, 0);
  for (const char* says : {"usage: talvo FILE", "FILE:LINE:COLUMN: error: MESSAGE", "exits 1",
                           "FILE: run-time error: MESSAGE", "ShowMessage", "standard output"})
    EXPECT_NE(help.Out.find(says), std::string::npos) << says;
}

}  // namespace
