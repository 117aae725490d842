/*
 * Streams the properties of a single persistent object, looks ahead in component streams, and
 * reaches published properties by name. The writer wraps the properties in a collection value, and
 * the reader expects exactly that framing. The look-ahead routines walk an object as prefix, two
 * strings, property list and child list, and put the reader back where it was. The skipping
 * helpers depend on one another's end position, so each must consume its list's end marker.
 */
#include "core/kwUtilsStreams.h"

#include <cmath>

#include "platform/base/exceptions.h"
#include "platform/classes/component.h"
#include "platform/classes/published.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"

namespace quillary {

namespace {

constexpr Integer kwStreamBufferSize = 1024;
// Children nested deeper than this are refused when skipped.
constexpr Integer MaxSkipDepth = 128;

// "Unit1.saLeft" gives "saLeft"; an identifier without a dot comes back whole.
String AfterLastDot(const String& aIdent) {
  size_t dot = aIdent.rfind(u'.');
  return dot == String::npos ? aIdent : aIdent.substr(dot + 1);
}

void SkipObject(TReader* aReader, Integer aDepth) {
  // The object first skipped has depth 0, so depth 128 still passes and 129 raises. The limit
  // bounds the recursion on a damaged or hostile nesting of children.
  if (aDepth > MaxSkipDepth) throw EReadError(SysConst::SReadError);
  TFilerFlags flags;
  Integer pos = 0;
  aReader->ReadPrefix(flags, pos);
  aReader->ReadStr();
  aReader->ReadStr();
  TkwHReaderUtils::SkipToNextObject(aReader);
  while (!aReader->EndOfList()) SkipObject(aReader, aDepth + 1);
  aReader->ReadListEnd();
}

}  // namespace

void TkwPersistentWriter::Write(TPersistent* aPersistent) {
  WriteValue(vaCollection);
  WriteListBegin();
  WriteProperties(aPersistent);
  // The first end closes the property list, the second the collection; Read consumes both in the
  // same order.
  WriteListEnd();
  WriteListEnd();
}

void TkwPersistentWriter::WriteInstance(TStream* aStream, TPersistent* aPersistent) {
  TkwPersistentWriter writer(aStream, kwStreamBufferSize);
  writer.Write(aPersistent);
  // Pushes out what the writer still holds in its buffer before it goes out of scope.
  writer.FlushBuffer();
}

void TkwPersistentReader::Read(TPersistent* aPersistent) {
  if (NextValue() != vaCollection) throw EReadError(u"Invalid property value");
  ReadValue();
  ReadListBegin();
  while (!EndOfList()) ReadProperty(aPersistent);
  ReadListEnd();
  ReadListEnd();
}

void TkwPersistentReader::ReadInstance(TStream* aStream, TPersistent* aPersistent) {
  TkwPersistentReader reader(aStream, kwStreamBufferSize);
  reader.Read(aPersistent);
  reader.FlushBuffer();
}

// Must start at a property name. On true the reader stands at the value, still unread; on false it
// stands before the list's end marker, also unread. The comparison is case-sensitive.
bool TkwHReaderUtils::FindPropName(TReader* aReader, const String& aPropName) {
  while (!aReader->EndOfList()) {
    if (aReader->ReadStr() == aPropName) return true;
    aReader->SkipValue();
  }
  return false;
}

// Gives an empty string when the property is missing or its value is not an identifier. The
// position is restored on failure too, so the caller can go on reading as if nothing had happened.
String TkwHReaderUtils::ExtractIdentPropValue(TReader* aReader, const String& aPropName) {
  const Int64 position = aReader->Position();
  String result;
  try {
    if (FindPropName(aReader, aPropName) && aReader->NextValue() == vaIdent)
      result = AfterLastDot(aReader->ReadIdent());
  } catch (...) {
    aReader->SetPosition(position);
    throw;
  }
  aReader->SetPosition(position);
  return result;
}

// Adds "name=ident" for each direct child that has the property as an identifier; deeper
// descendants are skipped, not searched. It must start within the parent's property list.
void TkwHReaderUtils::ExtractChildIdentValues(TReader* aReader, const String& aPropName, TStrings* aValues) {
  const Int64 position = aReader->Position();
  try {
    SkipToNextObject(aReader);
    while (!aReader->EndOfList()) {
      TFilerFlags flags;
      Integer pos = 0;
      aReader->ReadPrefix(flags, pos);
      aReader->ReadStr();
      const String name = aReader->ReadStr();
      if (FindPropName(aReader, aPropName)) {
        if (aReader->NextValue() == vaIdent) {
          String ident = AfterLastDot(aReader->ReadIdent());
          if (aValues) aValues->Add(name + u"=" + ident);
        } else {
          // The value has to be consumed even when it is unusable, or the next skip would take it
          // for a property name.
          aReader->SkipValue();
        }
      }
      // Finishes the child's remaining properties; if the search already ran to the end, this
      // reads only the end marker.
      SkipToNextObject(aReader);
      while (!aReader->EndOfList()) SkipChildObjects(aReader);
      aReader->ReadListEnd();
    }
    aReader->ReadListEnd();
  } catch (...) {
    aReader->SetPosition(position);
    throw;
  }
  aReader->SetPosition(position);
}

// Leaves the reader at the first child, or at the end marker of an empty child list.
void TkwHReaderUtils::SkipToNextObject(TReader* aReader) {
  while (!aReader->EndOfList()) SkipProperty(aReader);
  aReader->ReadListEnd();
}

void TkwHReaderUtils::SkipChildObjects(TReader* aReader) {
  SkipObject(aReader, 0);
}

void TkwHReaderUtils::SkipProperty(TReader* aReader) {
  aReader->ReadStr();
  aReader->SkipValue();
}

Integer kwReadIntegerPropValue(TReader* aReader) {
  if (aReader->NextValue() == vaExtended) {
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
    Extended v = std::trunc(aReader->ReadFloat());
    // Written as a negated range test so that NaN, which fails both comparisons, is refused before
    // the cast.
    if (!(v >= INT32_MIN && v <= INT32_MAX)) throw EReadError(u"Invalid property value");
    return static_cast<Integer>(v);
  }
  return aReader->ReadInteger();
}

bool kwCheckPropInfo(const TObject* aObject, const String& aPropName) {
  return aObject && GetPropInfo(aObject, aPropName);
}

// A result of 0 can mean a missing property as well as a stored 0; kwCheckPropInfo tells them
// apart.
Integer kwGetOrdPropValue(const TObject* aObject, const String& aPropName) {
  if (!kwCheckPropInfo(aObject, aPropName)) return 0;
  return static_cast<Integer>(GetOrdProp(aObject, GetPropInfo(aObject, aPropName)));
}

String kwGetStringPropValue(const TObject* aObject, const String& aPropName) {
  if (!kwCheckPropInfo(aObject, aPropName)) return String();
  return GetStrProp(aObject, GetPropInfo(aObject, aPropName));
}

void kwSetOrdPropValue(TObject* aObject, const String& aPropName, Integer aValue) {
  if (kwCheckPropInfo(aObject, aPropName)) SetOrdProp(aObject, GetPropInfo(aObject, aPropName), aValue);
}

void kwSetStringPropValue(TObject* aObject, const String& aPropName, const String& aValue) {
  if (kwCheckPropInfo(aObject, aPropName)) SetStrProp(aObject, GetPropInfo(aObject, aPropName), aValue);
}

void kwSetMethodPropValue(TObject* aObject, const String& aPropName, const TMethod& aMethod) {
  if (kwCheckPropInfo(aObject, aPropName)) SetMethodProp(aObject, GetPropInfo(aObject, aPropName), aMethod);
}

// Data is set even when no method is found, so callers must test Code.
TMethod kwFindMethod(TObject* aObject, const String& aMethodName) {
  TMethod m;
  m.Data = aObject;
  m.Code = aObject ? MethodAddress(&aObject->ClassType(), aMethodName) : nullptr;
  return m;
}

// Replaces the stream's content with the bare characters, without length or terminator, and leaves
// the position at the end. A null argument leaves the stream untouched.
void kwStringsToStream(TStrings* aStrings, TMemoryStream* aStream) {
  if (!aStrings || !aStream) return;
  aStream->Clear();
  const String text = aStrings->Text();
  // The size is in bytes: three 16-bit characters write 6.
  aStream->WriteBuffer(text.data(), static_cast<Int64>(text.size() * sizeof(Char)));
}

}  // namespace quillary
