/*
 * Answers questions about the running process through /proc, the dynamic linker and the user
 * database, and makes GUIDs from the kernel's random bytes. The functions keep no state between
 * calls. The file names come back empty on failure and CreateGuid returns false, while
 * CurrentUserName throws.
 */
#include "platform/os/process.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/text/numbers.h"

namespace quillary {

std::string ExecutableFileName() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long target silently and adds no terminator, so a result that fills the
    // buffer may be incomplete: 4096 bytes out of 4096 offered leads to another try with 8192.
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    if (buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ModuleFileName(const void* aAddress) {
  Dl_info info{};
  if (dladdr(aAddress, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::string name = info.dli_fname;
  if (name[0] != '/') {
    char* full = ::realpath(name.c_str(), nullptr);
    if (!full) return ExecutableFileName();
    name = full;
    std::free(full);
  }
  return name;
}

bool IsMainThread() {
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

String CurrentUserName() {
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  int error = getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found);
  if (error != 0 || !found || !found->pw_name) {
    // getpwuid_r returns 0 with a null result when no entry matches, so the exception gets ENOENT
    // instead of code 0.
    if (error == 0) error = ENOENT;
    throw EOSError(u"System Error.  Code: %d.\n%s", {error, UTF8ToString(std::strerror(error))});
  }
  return UTF8ToString(found->pw_name);
}

bool CreateGuid(TGUID& aGuid) {
  Byte bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // getrandom may deliver fewer bytes than asked for; the next round requests the rest.
    got += static_cast<std::size_t>(n);
  }
  // The low four bits stay random: 0xAB becomes 0x4B.
  bytes[6] = static_cast<Byte>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<Byte>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // Bytes are joined high first, so the printed GUID shows them in array order.
  aGuid.D1 = (LongWord(bytes[0]) << 24) | (LongWord(bytes[1]) << 16) | (LongWord(bytes[2]) << 8) | bytes[3];
  aGuid.D2 = static_cast<Word>((bytes[4] << 8) | bytes[5]);
  aGuid.D3 = static_cast<Word>((bytes[6] << 8) | bytes[7]);
  std::memcpy(aGuid.D4, bytes + 8, 8);
  return true;
}

String GUIDToString(const TGUID& aGuid) {
  String s = u"{" + IntToHex(static_cast<Cardinal>(aGuid.D1), 8) + u"-" +
             IntToHex(static_cast<Integer>(aGuid.D2), 4) + u"-" +
             IntToHex(static_cast<Integer>(aGuid.D3), 4) + u"-";
  for (int i = 0; i < 8; ++i) {
    if (i == 2) s += u'-';
    s += IntToHex(static_cast<Integer>(aGuid.D4[i]), 2);
  }
  return s + u"}";
}

}  // namespace quillary
