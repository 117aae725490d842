/*
 * Turns a shell request into an argument vector and starts it as a child process. ArgumentsFor
 * decides what to run, using SplitParameters for the parameter text, and an empty vector means the
 * request is refused. Execute then spawns the vector: it waits for xdg-open to end, but lets a
 * directly started program run on. Shell answers with the installed service, or with a default
 * while none is set.
 */
#include "platform/os/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/base/strings.h"
#include "platform/classes/streams.h"

extern char** environ;

namespace quillary {
namespace {

std::atomic<IShellService*> gService{nullptr};

bool IsExecutableFile(const std::string& aPath) {
  struct stat st {};
  // The regular-file test matters because directories usually carry the execute permission too.
  return ::stat(aPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(aPath.c_str(), X_OK) == 0;
}

// An address such as "https://..." or "mailto:..." (a scheme of letters, digits, '+', '-', '.').
bool HasScheme(const std::string& aName) {
  std::size_t colon = aName.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = aName[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Works on UTF-8 bytes; the special characters are all ASCII, so they never match inside a
// multi-byte character. The text a"b c"d "" gives two arguments, "ab cd" and an empty one.
std::vector<std::string> SplitParameters(const String& aParameters) {
  std::string text = UTF8Encode(aParameters);
  std::vector<std::string> args;
  std::string current;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        ++i;
      } else if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else if (c == '"') {
      // Setting inArg here is what lets "" yield an empty argument instead of nothing.
      quoted = inArg = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  // Ends the last argument, which has no blank after it; an unclosed quote simply runs to the end
  // of the text.
  if (inArg) args.push_back(current);
  return args;
}

std::vector<std::string> TDefaultShellService::ArgumentsFor(const TShellRequest& aRequest) {
  if (!aRequest.Verb.empty() && !SameText(aRequest.Verb, u"open")) return {};
  std::string name = HasScheme(UTF8Encode(aRequest.FileName)) ? UTF8Encode(aRequest.FileName)
                                                              : LocalFileName(aRequest.FileName);
  if (name.empty()) return {};
  if (name[0] == '-') name = "./" + name;
  std::vector<std::string> params = SplitParameters(aRequest.Parameters);
  if (!params.empty() && !HasScheme(name)) {
    std::string program = name;
    // The child changes to Directory before it starts the program, so a relative name is tested
    // from there. The vector still carries the name as given, which the child resolves after that
    // change.
    if (program[0] != '/' && !aRequest.Directory.empty())
      program = LocalFileName(aRequest.Directory) + "/" + program;
    if (IsExecutableFile(program)) {
      std::vector<std::string> args{name};
      args.insert(args.end(), params.begin(), params.end());
      return args;
    }
  }
  return {"xdg-open", name};
}

bool TDefaultShellService::Execute(const TShellRequest& aRequest) {
  std::vector<std::string> args = ArgumentsFor(aRequest);
  if (args.empty()) return false;
  std::vector<char*> argv;
  // These pointers refer into args, which must stay unchanged until the spawn call returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = LocalFileName(aRequest.Directory);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  bool viaOpener = args[0] == "xdg-open";
  // Only xdg-open is searched for on PATH; a program is started from exactly the path given.
  int error = viaOpener ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  if (viaOpener) {
    // xdg-open hands the name to the desktop's program and ends; its status is the answer.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // A program runs on; it is reaped when it ends so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

IShellService& Shell() {
  static TDefaultShellService fallback;
  IShellService* service = gService.load();
  return service ? *service : fallback;
}

void SetShellService(IShellService* aService) {
  gService.store(aService);
}

}  // namespace quillary
