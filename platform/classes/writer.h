// Writing components and persistent objects in the platform's binary component-stream format.
//
//   TMemoryStream stream;
//   TWriter writer(&stream, 4096);
//   writer.WriteRootComponent(report);   // "TPF0", the report, its properties and its children
//   writer.FlushBuffer();
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/published.h"

namespace quillary {

class TCollection;
class Variant;

class TWriter : public TFiler {
  QUILLARY_CLASS(TWriter, TFiler)
 public:
  // Writes through a buffer of aBufSize bytes; the buffer reaches the stream on FlushBuffer, on
  // Free and when the writer goes out of scope.
  TWriter(TStream* aStream, Integer aBufSize);
  ~TWriter() override;
  // Flushes; a failing write raises here.
  void BeforeDestruction() override;

  void DefineProperty(const String& aName, TReaderProc aReadData, TWriterProc aWriteData,
                      bool aHasData) override;
  void DefineBinaryProperty(const String& aName, TStreamProc aReadData, TStreamProc aWriteData,
                            bool aHasData) override;

  // The stream position including what is still buffered.
  Int64 Position() const;
  void SetPosition(Int64 aValue);
  void FlushBuffer();
  void Write(const void* aBuffer, Int64 aCount);

  void WriteSignature();
  void WriteValue(TValueType aValue);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // In the smallest of the 1-, 2-, 4- and 8-byte forms.
  void WriteInteger(Int64 aValue);
  void WriteBoolean(bool aValue);
  void WriteChar(Char aValue);
  // ASCII text as a short or long string, other text as UTF-8 or UTF-16, whichever is shorter.
  void WriteString(const String& aValue);
  void WriteWideString(const String& aValue);
  void WriteUTF8Str(const String& aValue);
  // nil, Null, False and True get their own codes; anything else is an identifier.
  void WriteIdent(const String& aIdent);
  // A length byte and UTF-8 (names of classes, components and properties); raises EWriteError
  // past 255 bytes.
  void WriteStr(const String& aValue);
  void WriteFloat(Extended aValue);  // the 10-byte form
  void WriteSingle(Single aValue);
  void WriteDouble(Double aValue);
  void WriteCurrency(Currency aValue);
  void WriteDate(TDateTime aValue);
  // vaSet, the names of the members of aBits (bit i = element i of aElementType), an empty name.
  void WriteSet(const TTypeInfo& aElementType, UInt64 aBits);
  void WriteBinary(const void* aData, Integer aCount);
  void WriteCollection(TCollection* aCollection);
  // Empty as nil, Null as vaNull, numbers, dates, Booleans and texts in their own codes; EWriteError
  // for other kinds.
  void WriteVariant(const Variant& aValue);
  void WritePrefix(TFilerFlags aFlags, Integer aChildPos);

  // The published properties of aInstance that differ from their defaults (or from Ancestor's),
  // followed by what its DefineProperties adds; no list end.
  void WriteProperties(TPersistent* aInstance);
  // A component: prefix, class name, name, properties, end of list, children, end of list.
  void WriteComponent(TComponent* aComponent);
  // The signature, then aRoot with aAncestor's values left out.
  void WriteDescendent(TComponent* aRoot, TComponent* aAncestor);
  void WriteRootComponent(TComponent* aRoot) { WriteDescendent(aRoot, nullptr); }

  // Called by TComponent::WriteState.
  void WriteData(TComponent* aInstance);

 protected:
  void WriteProperty(TPersistent* aInstance, PPropInfo aPropInfo);
  void WritePropName(const String& aName);

 private:
  void AddChild(TComponent* aChild);
  bool CollectionsEqual(TCollection* aCollection, TCollection* aAncestor);
  // How a property names aComponent as seen from aRoot.
  String ComponentReference(TComponent* aComponent, TComponent* aRoot) const;

  std::vector<Byte> FBuffer;
  String FPropPath;
  TComponent* FAncestorRoot = nullptr;
  std::vector<TComponent*> FAncestorChildren;  // children of the ancestor of the component written
  std::vector<TComponent*>* FChildren = nullptr;
  Integer FChildPos = 0;
  Integer FDepth = 0;
};

}  // namespace quillary
