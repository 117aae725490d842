/*
 * Turns one command-line path into a compile and a run, and reports the outcome as the exit code:
 * 0 for help or a finished run, 1 for a failed compile, 2 for wrong arguments, an unreadable file
 * or an exception while running. The file is read whole, converted to program text and handed to a
 * TvqProgram. Meanwhile the dialog service set here sends the program's messages to standard
 * output, so it has to stay in place until the run has ended.
 */
#include "examples/talvo/talvo_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/os/dialogs.h"

namespace quillary {
namespace {

constexpr const char* kUsage =
    "usage: talvo FILE\n"
    "       talvo --help\n"
    "\n"
    "Compiles FILE, a Talvo program (one procedure or function; UTF-8, with or without a byte order\n"
    "mark; LF or CR LF line breaks), with the built-in functions and system constants in reach, and\n"
    "runs it.\n"
    "\n"
    "  Messages the program shows (ShowMessage) go to standard output, one line each.\n"
    "  A compile error prints FILE:LINE:COLUMN: error: MESSAGE on standard error for each error,\n"
    "    in the program's order (line and column counted from 1), and exits 1.\n"
    "  A run-time error prints FILE: run-time error: MESSAGE on standard error and exits 2.\n"
    "  A missing or unreadable file exits 2.\n";

// Shown messages are the program's output: each is written as it is shown, so output and errors
// keep their order when both go to one terminal.
class TStdoutDialogService : public IDialogService {
 public:
  // Answers mrOk at once, so the program goes on as if the user had confirmed the message.
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override {
    std::string line = UTF8Encode(aRequest.Message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return mrOk;
  }
};

void PrintError(const std::string& aText) {
  std::fflush(stdout);
  std::fputs(aText.c_str(), stderr);
  std::fputc('\n', stderr);
}

// False with errno set when the file cannot be opened or read (a folder fails at the first read).
bool ReadFile(const char* aPath, std::string& aBytes) {
  const int fd = ::open(aPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, and the caller builds its message from it, so the read's error
      // is kept across the call.
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    aBytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

std::string SyntaxErrorLine(const std::string& aFile, const TvqSyntaxError& aError) {
  const std::string message = UTF8Encode(aError.Msg());
  // An error at no token (a source without any) has no position to show.
  if (aError.LineNo() <= 0) return aFile + ": error: " + message;
  return aFile + ":" + std::to_string(aError.LineNo()) + ":" + std::to_string(aError.CharPos() + 1) +
         ": error: " + message;
}

}  // namespace

String TalvoSourceText(std::string_view aBytes) {
  if (aBytes.starts_with("\xEF\xBB\xBF")) aBytes.remove_prefix(3);
  std::string text;
  // Room for one added CR per 16 bytes; a file with shorter lines only makes the string grow.
  text.reserve(aBytes.size() + aBytes.size() / 16);
  for (size_t i = 0; i < aBytes.size(); ++i) {
    const char c = aBytes[i];
    // The CR of a CR LF pair is skipped here and put back when its LF is reached, so both kinds of
    // break end up with exactly one CR. A CR without an LF after it is kept as it is.
    if (c == '\r' && i + 1 < aBytes.size() && aBytes[i + 1] == '\n') continue;
    if (c == '\n') text += '\r';
    text += c;
  }
  return UTF8ToString(text);
}

int RunTalvoCommand(int argc, char** argv, TvqGetObjectEvent aObjects) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return kTalvoExitRunError;
  }
  const std::string file = argv[1];
  std::string bytes;
  if (!ReadFile(argv[1], bytes)) {
    PrintError("talvo: cannot read " + file + ": " + std::strerror(errno));
    return kTalvoExitRunError;
  }

  TStdoutDialogService dialogs;
  SetDialogService(&dialogs);
  // Clears the service on every way out. Locals are destroyed in reverse order, so the program
  // goes first, then this clears the pointer, and only then does the dialogs object it points to
  // go.
  struct TRestoreDialogs {
    ~TRestoreDialogs() { SetDialogService(nullptr); }
  } restore;

  TOwned<TvqProgram> program(NewObject<TvqProgram>());
  program->SetOnGetObject(aObjects);
  program->SetSource(TalvoSourceText(bytes));
  program->Compile(false, false);
  if (!program->Compiled()) {
    for (Integer i = 0; i < program->GetSyntaxErrorCount(); ++i)
      PrintError(SyntaxErrorLine(file, *program->GetSyntaxErrorForIndex(i)));
    // Without this line a failed compile that recorded no errors would exit 1 in silence.
    if (program->GetSyntaxErrorCount() == 0) PrintError(file + ": error: the program does not compile");
    return kTalvoExitCompileError;
  }
  // Exception is also a std::exception, so its handler has to come first to be reached.
  try {
    program->Execute();
  } catch (const Exception& e) {
    PrintError(file + ": run-time error: " + UTF8Encode(e.Message()));
    return kTalvoExitRunError;
  } catch (const std::exception& e) {
    PrintError(file + ": run-time error: " + e.what());
    return kTalvoExitRunError;
  }
  return 0;
}

}  // namespace quillary
