// Reading the platform's binary component-stream format. The reader treats every stream as
// hostile: lengths and counts are checked against the data, nesting is bounded, and malformed data
// raises EReadError (EClassNotFound for an unregistered class).
//
//   TReader reader(&stream, 4096);
//   TComponent* report = reader.ReadRootComponent(nullptr);  // created through the class registry
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/published.h"

namespace quillary {

class TCollection;
class Variant;

class TReader : public TFiler {
  QUILLARY_CLASS(TReader, TFiler)
 public:
  // Reads through a buffer of aBufSize bytes; on Free, and when the reader goes out of scope, the
  // stream is left just after what was read.
  TReader(TStream* aStream, Integer aBufSize);
  ~TReader() override;

  void DefineProperty(const String& aName, TReaderProc aReadData, TWriterProc aWriteData,
                      bool aHasData) override;
  void DefineBinaryProperty(const String& aName, TStreamProc aReadData, TStreamProc aWriteData,
                            bool aHasData) override;

  // The logical position in the stream (what was consumed).
  Int64 Position() const;
  void SetPosition(Int64 aValue);
  // Gives the bytes read ahead back to the stream.
  void FlushBuffer();
  // Exactly aCount bytes or EReadError.
  void Read(void* aBuffer, Int64 aCount);
  // The bytes left in the stream after the position.
  Int64 Remaining() const;

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* aValue) { FOwner = aValue; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* aValue) { FParent = aValue; }

  void ReadSignature();
  // The next code; EReadError for a byte that is no value code.
  TValueType ReadValue();
  // The next byte as a code, without consuming it (not checked: it may be a component's prefix).
  TValueType NextValue();
  bool EndOfList() { return NextValue() == vaNull; }
  void ReadListBegin();
  void ReadListEnd();
  // vaInt8, vaInt16 or vaInt32; ReadInt64 also takes vaInt64.
  Integer ReadInteger();
  Int64 ReadInt64();
  bool ReadBoolean();
  Char ReadChar();
  // Any float code, or an integer.
  Extended ReadFloat();
  Single ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  // Every string code.
  String ReadString();
  // An identifier, or "False", "True", "nil", "Null" for their codes.
  String ReadIdent();
  // A length byte and UTF-8.
  String ReadStr();
  // The members of a set as bits (bit i = element i of aElementType).
  UInt64 ReadSet(const TTypeInfo& aElementType);
  // The bytes of a vaBinary value.
  TBytes ReadBinary();
  void ReadCollection(TCollection* aCollection);
  // What WriteVariant writes.
  Variant ReadVariant();
  // The prefix of a component, when there is one.
  void ReadPrefix(TFilerFlags& aFlags, Integer& aChildPos);
  // Skips one value of any code, nested values included.
  void SkipValue();

  // One property entry: a name (a dotted path into sub-objects, or a property that the object
  // defines itself) and its value. EReadError for an unknown property.
  void ReadProperty(TPersistent* aInstance);
  // A component and its children. aComponent nil creates it by class name through the class
  // registry, owned by Owner; otherwise the stream's properties go into aComponent.
  TComponent* ReadComponent(TComponent* aComponent);
  // The signature and the root; aRoot nil creates it. After the whole stream, Loaded runs on every
  // loaded component in load order.
  TComponent* ReadRootComponent(TComponent* aRoot);
  // Reads the properties and children of aInstance (TComponent::ReadState calls this).
  void ReadData(TComponent* aInstance);

 private:
  struct Fixup {
    TPersistent* Instance;
    PPropInfo PropInfo;
    String Name;
    TComponent* Component;  // the component being read when the reference was met
  };
  struct Loading {
    TComponent* Component;
    bool Created;
  };

  void FillBuffer();
  // A 32-bit length of units of aUnitSize bytes, checked against the data left.
  Integer ReadLength(Integer aUnitSize);
  void ReadPropValue(TPersistent* aInstance, PPropInfo aPropInfo);
  void SkipList();
  void SkipCollection();
  void SkipProperties();
  void BeginTopLevel();
  void EndTopLevel(bool aSucceeded);
  void DoFixups();
  void Enter();
  void Leave() { --FDepth; }
  [[noreturn]] void PropValueError();

  std::vector<Byte> FBuffer;
  size_t FBufPos = 0;
  Int64 FStreamPos = 0;  // stream position of FBuffer's end
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  String FPropName;  // the defined property sought by DefineProperties, empty once found
  bool FPropFound = false;
  std::vector<Loading> FLoaded;
  std::vector<Fixup> FFixups;
  Integer FTopLevel = 0;
  Integer FDepth = 0;
  TComponent* FCurrent = nullptr;  // the component whose properties are being read
  bool FRootPending = false;       // the root is created by the next ReadComponent
};

}  // namespace quillary
