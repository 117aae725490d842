/*
 * Moves bytes between callers and memory blocks or operating system files through one seekable
 * interface. Read and Write may move less than asked and may answer 0; ReadBuffer and WriteBuffer
 * loop over them and turn a shortfall into an exception, and CopyFrom and the load and save
 * methods build on those two. Memory streams track a block, a size and a position, with a separate
 * capacity in the growable one, while a file stream leaves its position to the kernel behind its
 * handle.
 */
#include "platform/classes/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/base/strings.h"

namespace quillary {

Int64 TStream::GetSize() {
  // Measures by seeking to the end, so the position is noted first and put back afterwards.
  Int64 pos = Seek(0, TSeekOrigin::soCurrent);
  Int64 size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

// Resizing is silently ignored unless a derived stream overrides this.
void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* aBuffer, Int64 aCount) {
  if (aCount < 0) throw EReadError(String(SysConst::SReadError));
  Int64 done = 0;
  auto* p = static_cast<Byte*>(aBuffer);
  while (done < aCount) {
    Int64 n = Read(p + done, aCount - done);
    // No progress ends the loop with an exception instead of spinning. Bytes read before that stay
    // in aBuffer, and the position stays advanced past them.
    if (n <= 0) throw EReadError(String(SysConst::SReadError));
    done += n;
  }
}

void TStream::WriteBuffer(const void* aBuffer, Int64 aCount) {
  if (aCount < 0) throw EWriteError(String(SysConst::SWriteError));
  Int64 done = 0;
  auto* p = static_cast<const Byte*>(aBuffer);
  while (done < aCount) {
    Int64 n = Write(p + done, aCount - done);
    if (n <= 0) throw EWriteError(String(SysConst::SWriteError));
    done += n;
  }
}

Int64 TStream::CopyFrom(TStream& aSource, Int64 aCount) {
  if (aCount == 0) {
    aSource.SetPosition(0);
    aCount = aSource.GetSize();
  }
  Byte buffer[64 * 1024];
  Int64 left = aCount;
  // A count of 150000 goes through the buffer as 65536, 65536 and 18928 bytes. A source that ends
  // early raises EReadError after the earlier chunks have already been written.
  while (left > 0) {
    Int64 n = std::min<Int64>(left, sizeof buffer);
    aSource.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    left -= n;
  }
  return aCount;
}

void TCustomMemoryStream::SetPointer(void* aMemory, Int64 aSize) {
  FMemory = static_cast<Byte*>(aMemory);
  FSize = aSize;
}

Int64 TCustomMemoryStream::Read(void* aBuffer, Int64 aCount) {
  if (aCount <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  Int64 n = std::min(aCount, FSize - FPosition);
  std::memcpy(aBuffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// A fixed block takes no writes, so WriteBuffer on it raises EWriteError for a positive count.
Int64 TCustomMemoryStream::Write(const void*, Int64) { return 0; }

Int64 TCustomMemoryStream::Seek(Int64 aOffset, TSeekOrigin aOrigin) {
  Int64 base = 0;
  switch (aOrigin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = FPosition; break;
    case TSeekOrigin::soEnd: base = FSize; break;
  }
  // A position beyond 64 bits fails like a failed file seek and leaves the position alone.
  Int64 position;
  if (__builtin_add_overflow(base, aOffset, &position)) return -1;
  // The position is not clamped to 0..FSize; Read and TMemoryStream::Write test it themselves
  // before touching memory.
  FPosition = position;
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& aStream) {
  if (FSize > 0) aStream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& aFileName) {
  TFileStream file(aFileName, fmCreate);
  SaveToStream(file);
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::SetCapacity(Int64 aCapacity) {
  if (aCapacity == FCapacity) return;
  if (aCapacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  if (aCapacity < 0 || static_cast<UInt64>(aCapacity) > std::numeric_limits<size_t>::max() / 2)
    throw EStreamError(String(SysConst::SMemoryStreamError));
  // On failure realloc leaves the old block valid, so FMemory and FCapacity change only after the
  // check and the stream keeps its contents.
  void* p = std::realloc(FMemory, static_cast<size_t>(aCapacity));
  if (!p) throw EStreamError(String(SysConst::SMemoryStreamError));
  FMemory = static_cast<Byte*>(p);
  FCapacity = aCapacity;
}

void TMemoryStream::SetSize(Int64 aNewSize) {
  if (aNewSize < 0) aNewSize = 0;
  Int64 old = FSize;
  if (aNewSize > FCapacity) SetCapacity(std::max<Int64>(aNewSize, FCapacity + FCapacity / 2));
  // Shrinking keeps the block, so bytes uncovered by a later growth may hold old data and are
  // zeroed here.
  if (aNewSize > old) std::memset(FMemory + old, 0, static_cast<size_t>(aNewSize - old));
  FSize = aNewSize;
  if (FPosition > FSize) FPosition = FSize;
}

Int64 TMemoryStream::Write(const void* aBuffer, Int64 aCount) {
  if (aCount <= 0 || FPosition < 0) return 0;
  // A position sought far past the end must not wrap the end of the write around.
  if (aCount > std::numeric_limits<Int64>::max() - FPosition)
    throw EStreamError(String(SysConst::SMemoryStreamError));
  Int64 end = FPosition + aCount;
  if (end > FSize) {
    // Growing by half spares a reallocation on each small write: a first write of 10 bytes gives
    // 256, and reaching 300 then gives max(300, 384, 256) = 384.
    if (end > FCapacity) SetCapacity(std::max<Int64>({end, FCapacity + FCapacity / 2, 256}));
    // Fills the gap left by a seek past the end: with size 4, position 10 and 2 bytes to write,
    // bytes 4 to 9 become zero and the size becomes 12.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, aBuffer, static_cast<size_t>(aCount));
  FPosition = end;
  return aCount;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& aStream) {
  // The source is taken whole from its start, wherever its position was, and this stream is left
  // rewound for reading.
  aStream.SetPosition(0);
  Int64 count = aStream.GetSize();
  SetSize(count);
  if (count > 0) aStream.ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& aFileName) {
  TFileStream file(aFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

TBytes TMemoryStream::Bytes() const { return FSize > 0 ? TBytes(FMemory, FMemory + FSize) : TBytes(); }

std::string LocalFileName(const String& aFileName) {
  std::string name = UTF8Encode(aFileName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

TFileStream::TFileStream(const String& aFileName, Word aMode) : FFileName(aFileName) {
  std::string name = LocalFileName(aFileName);
  // Tested before the low bits, because fmCreate & 3 is 0 and would otherwise pass as opening for
  // reading.
  if ((aMode & 0xFF00) == fmCreate) {
    FHandle = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, Str(std::strerror(errno))});
    return;
  }
  int flags = O_CLOEXEC;
  switch (aMode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  FHandle = ::open(name.c_str(), flags);
  if (FHandle >= 0) {
    struct stat st;
    // Opening a directory for reading succeeds on POSIX systems, so it is turned into an open
    // failure here. The handle is closed by hand because a constructor that throws gets no
    // destructor call, and errno is set after the close, which could overwrite it.
    if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      errno = EISDIR;
    }
  }
  if (FHandle < 0) throw EFOpenError(SysConst::SFOpenErrorEx, {aFileName, Str(std::strerror(errno))});
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

Int64 TFileStream::Read(void* aBuffer, Int64 aCount) {
  if (aCount <= 0) return 0;
  ssize_t n;
  // A call interrupted by a signal is repeated. Other errors answer 0, the same as end of file,
  // and ReadBuffer raises EReadError for either.
  do n = ::read(FHandle, aBuffer, static_cast<size_t>(aCount));
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

Int64 TFileStream::Write(const void* aBuffer, Int64 aCount) {
  if (aCount <= 0) return 0;
  ssize_t n;
  do n = ::write(FHandle, aBuffer, static_cast<size_t>(aCount));
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

Int64 TFileStream::Seek(Int64 aOffset, TSeekOrigin aOrigin) {
  int whence = aOrigin == TSeekOrigin::soBeginning ? SEEK_SET : (aOrigin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END);
  off_t r = ::lseek(FHandle, static_cast<off_t>(aOffset), whence);
  return r < 0 ? -1 : r;
}

void TFileStream::SetSize(Int64 aNewSize) {
  if (::ftruncate(FHandle, static_cast<off_t>(aNewSize)) != 0) throw EStreamError(String(SysConst::SWriteError));
  // ftruncate does not move the file position, so a position beyond the new end is pulled back.
  if (GetPosition() > aNewSize) SetPosition(aNewSize);
}

}  // namespace quillary
