// Component-stream helpers: one persistent object framed as a one-item collection, scanning a
// component stream without creating objects, a tolerant integer reader, published properties by
// name and the copy of a string list into a memory stream.
#pragma once

#include "platform/base/method.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace quillary {

class TStrings;
class TMemoryStream;
class TPersistent;

// Writes a persistent object (not a component): vaCollection, vaList, its properties, two list ends.
class TkwPersistentWriter : public TWriter {
  QUILLARY_CLASS(TkwPersistentWriter, TWriter)
 public:
  using TWriter::TWriter;
  void Write(TPersistent* aPersistent);
  // A writer with a 1024-byte buffer on aStream, flushed when done.
  static void WriteInstance(TStream* aStream, TPersistent* aPersistent);
};

// Reads what TkwPersistentWriter writes; EReadError when the stream does not start a collection.
class TkwPersistentReader : public TReader {
  QUILLARY_CLASS(TkwPersistentReader, TReader)
 public:
  using TReader::TReader;
  void Read(TPersistent* aPersistent);
  // A reader with a 1024-byte buffer on aStream; the stream is left after the object.
  static void ReadInstance(TStream* aStream, TPersistent* aPersistent);
};

// Scans a component stream through a reader without creating objects.
class TkwHReaderUtils : public TObject {
  QUILLARY_CLASS(TkwHReaderUtils, TObject)
 public:
  // Reads property names (skipping the values of others) until aPropName (case-sensitive): True
  // with the reader at its value; False at the end of the list, which is not consumed.
  static bool FindPropName(TReader* aReader, const String& aPropName);
  // The identifier value of aPropName after its last '.', or empty; the position is restored,
  // also when reading fails.
  static String ExtractIdentPropValue(TReader* aReader, const String& aPropName);
  // For each child of the current object whose aPropName is an identifier, adds the line
  // "name=identifier"; the position is restored, also when reading fails.
  static void ExtractChildIdentValues(TReader* aReader, const String& aPropName, TStrings* aValues);
  // The remaining properties of the current object and its list end.
  static void SkipToNextObject(TReader* aReader);
  // One whole object: prefix, class name, name, properties, children.
  static void SkipChildObjects(TReader* aReader);
  static void SkipProperty(TReader* aReader);
};

// A stored float is truncated; anything else is read as an integer.
Integer kwReadIntegerPropValue(TReader* aReader);

bool kwCheckPropInfo(const TObject* aObject, const String& aPropName);
// 0 and an empty text when the object has no such published property.
Integer kwGetOrdPropValue(const TObject* aObject, const String& aPropName);
String kwGetStringPropValue(const TObject* aObject, const String& aPropName);
// Nothing happens when the object has no such published property.
void kwSetOrdPropValue(TObject* aObject, const String& aPropName, Integer aValue);
void kwSetStringPropValue(TObject* aObject, const String& aPropName, const String& aValue);
void kwSetMethodPropValue(TObject* aObject, const String& aPropName, const TMethod& aMethod);
// The published method of that name bound to aObject; nil code when there is none.
TMethod kwFindMethod(TObject* aObject, const String& aMethodName);
// Replaces the stream's contents with the list's text as UTF-16 code units (no byte-order mark, no
// terminator), leaving the position at the end.
void kwStringsToStream(TStrings* aStrings, TMemoryStream* aStream);

}  // namespace quillary
