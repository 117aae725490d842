// The platform's component streams: value codes, the filer that readers and writers share, the
// 10-byte float form and the tables that name integer constants (colours, charsets) in streams.
#pragma once

#include <string_view>

#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"

namespace quillary {

class TStream;
class TReader;
class TWriter;
class TPersistent;
class TComponent;

// The code written before every value of a component stream.
enum TValueType : Byte {
  vaNull,  // end of a list
  vaList,  // start of a list
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,  // 10-byte float
  vaString,    // byte length, then bytes
  vaIdent,     // byte length, then the identifier
  vaFalse,
  vaTrue,
  vaBinary,   // 32-bit length, then the bytes
  vaSet,      // element names, then an empty name
  vaLString,  // 32-bit length, then bytes
  vaNil,
  vaCollection,  // items as property lists, then the end of the list
  vaSingle,
  vaCurrency,  // the amount times 10000 as a 64-bit integer
  vaDate,      // a double
  vaWString,   // 32-bit length in UTF-16 units, then the units
  vaInt64,
  vaUTF8String,  // 32-bit length in bytes, then UTF-8
  vaDouble,
};
inline constexpr Byte vaMaxValue = vaDouble;

// Flags of a component's prefix byte (high nibble 0xF0).
enum TFilerFlag : Byte { ffInherited, ffChildPos, ffInline };
using TFilerFlags = Set<TFilerFlag, 8>;

using TReaderProc = Method<void(TReader* Reader)>;
using TWriterProc = Method<void(TWriter* Writer)>;
using TStreamProc = Method<void(TStream* Stream)>;

// What readers and writers share: the stream, the root being streamed and the hooks through which
// objects store data that is not a published property.
class TFiler : public TObject {
  QUILLARY_CLASS(TFiler, TObject)
 public:
  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* aValue) { FRoot = aValue; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  // The object whose values a writer leaves out when they are equal; nil when writing everything.
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* aValue) { FAncestor = aValue; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool aValue) { FIgnoreChildren = aValue; }

  // A property stored by the object itself under aName. A reader calls aReadData when it meets
  // the name; a writer writes the name and calls aWriteData when aHasData.
  virtual void DefineProperty(const String& aName, TReaderProc aReadData, TWriterProc aWriteData,
                              bool aHasData) = 0;
  // The same for raw bytes, handed over as a stream.
  virtual void DefineBinaryProperty(const String& aName, TStreamProc aReadData, TStreamProc aWriteData,
                                    bool aHasData) = 0;

  // Raises EReadError or EWriteError for a nil stream or a non-positive buffer size.
  TFiler(TStream* aStream, Integer aBufSize);
  ~TFiler() override = default;

 protected:
  TStream* FStream;
  Integer FBufSize;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

// The 10-byte x87 extended form, little-endian, converted in software. Decoding rounds to the
// nearest double; values beyond the double range become infinities.
void ExtendedToBytes(Extended aValue, Byte aBytes[10]);
Extended BytesToExtended(const Byte aBytes[10]);

// Names for integer constants of an integer type (TColor, TFontCharset...), so that streams store
// clRed instead of 255.
using TIdentToInt = bool (*)(std::u16string_view aIdent, Integer& aInt);
using TIntToIdent = bool (*)(Integer aInt, String& aIdent);
void RegisterIntegerConsts(const TTypeInfo* aIntegerType, TIdentToInt aIdentToInt, TIntToIdent aIntToIdent);
void UnRegisterIntegerConsts(const TTypeInfo* aIntegerType);
TIdentToInt FindIdentToInt(const TTypeInfo* aIntegerType);
TIntToIdent FindIntToIdent(const TTypeInfo* aIntegerType);

// A row of an identifier table and the look-ups over it (names compare ignoring ASCII case).
struct TIdentMapEntry {
  Integer Value;
  const Char* Name;
};
bool IdentToInt(std::u16string_view aIdent, Integer& aInt, const TIdentMapEntry* aMap, size_t aCount);
bool IntToIdent(Integer aInt, String& aIdent, const TIdentMapEntry* aMap, size_t aCount);

}  // namespace quillary
