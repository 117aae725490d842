// Limits the size of files this process writes for one scope, so that a test can make any write
// fail, also when it runs as root. Writes beyond the limit fail with EFBIG instead of a signal.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace quillary::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t aBytes) {
    ::getrlimit(RLIMIT_FSIZE, &FSaved);
    FSavedHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSaved;
    limit.rlim_cur = aBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FSaved);
    ::signal(SIGXFSZ, FSavedHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit FSaved{};
  sighandler_t FSavedHandler;
};

}  // namespace quillary::testing
