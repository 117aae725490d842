// Byte streams: the abstract TStream, memory streams and file streams.
#pragma once

#include "platform/base/exceptions.h"
#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

enum class TSeekOrigin : Byte { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  QUILLARY_CLASS(TStream, TObject)
 public:
  ~TStream() override = default;

  // Reads up to aCount bytes; answers how many were read.
  virtual Int64 Read(void* aBuffer, Int64 aCount) = 0;
  // Writes up to aCount bytes; answers how many were written.
  virtual Int64 Write(const void* aBuffer, Int64 aCount) = 0;
  // Moves the position; answers the new position.
  virtual Int64 Seek(Int64 aOffset, TSeekOrigin aOrigin) = 0;
  virtual Int64 GetSize();
  virtual void SetSize(Int64 aNewSize);

  Int64 GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(Int64 aPosition) { Seek(aPosition, TSeekOrigin::soBeginning); }
  Int64 Position() { return GetPosition(); }
  Int64 Size() { return GetSize(); }

  // Read exactly aCount bytes or raise EReadError; write exactly or raise EWriteError.
  void ReadBuffer(void* aBuffer, Int64 aCount);
  void WriteBuffer(const void* aBuffer, Int64 aCount);
  // Copies aCount bytes from aSource at its position; 0 copies the whole source from its start.
  Int64 CopyFrom(TStream& aSource, Int64 aCount);

  template <class T>
  void ReadData(T& aValue) {
    ReadBuffer(&aValue, sizeof(T));
  }
  template <class T>
  void WriteData(const T& aValue) {
    WriteBuffer(&aValue, sizeof(T));
  }
};

// A stream over a block of memory it does not own.
class TCustomMemoryStream : public TStream {
  QUILLARY_CLASS(TCustomMemoryStream, TStream)
 public:
  Int64 Read(void* aBuffer, Int64 aCount) override;
  Int64 Write(const void* aBuffer, Int64 aCount) override;
  Int64 Seek(Int64 aOffset, TSeekOrigin aOrigin) override;
  Int64 GetSize() override { return FSize; }

  void* Memory() const { return FMemory; }
  void SaveToStream(TStream& aStream);
  // Raises EFCreateError when the file cannot be created.
  void SaveToFile(const String& aFileName);

 protected:
  void SetPointer(void* aMemory, Int64 aSize);
  Byte* FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

// A stream in growable memory that it owns.
class TMemoryStream : public TCustomMemoryStream {
  QUILLARY_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  Int64 Write(const void* aBuffer, Int64 aCount) override;
  void SetSize(Int64 aNewSize) override;
  void Clear();
  void LoadFromStream(TStream& aStream);
  void LoadFromFile(const String& aFileName);

  // The contents as bytes.
  TBytes Bytes() const;

 private:
  void SetCapacity(Int64 aCapacity);
  Int64 FCapacity = 0;
};

// File open modes. The share flags are accepted and have no effect here.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
  QUILLARY_CLASS(TFileStream, TStream)
 public:
  // Raises EFCreateError or EFOpenError when the file cannot be created or opened. A name that
  // arrives with '\' separators is converted.
  TFileStream(const String& aFileName, Word aMode);
  ~TFileStream() override;

  Int64 Read(void* aBuffer, Int64 aCount) override;
  Int64 Write(const void* aBuffer, Int64 aCount) override;
  Int64 Seek(Int64 aOffset, TSeekOrigin aOrigin) override;
  void SetSize(Int64 aNewSize) override;
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
  int FHandle = -1;
};

// The local file-system form of a name: '\' separators become '/'.
std::string LocalFileName(const String& aFileName);

}  // namespace quillary
