/*
 * Writes a component tree to a stream in binary form. WriteDescendent sets the roots and the
 * ancestor, then starts the recursion: WriteComponent hands over to the component's WriteState,
 * and WriteData stores one record (flags, class, name, properties, children). Properties are
 * stored as differences from the ancestor object, or from a default where there is no matching
 * ancestor property. FAncestor, FPropPath and FChildPos describe the object being written, so
 * nested writes save and restore them. Bytes pass through Write into FBuffer and reach the stream
 * in order, when the buffer fills or is flushed.
 */
#include "platform/classes/writer.h"

#include <algorithm>
#include <cstring>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/collection.h"
#include "platform/classes/streams.h"
#include "platform/text/variant.h"

namespace quillary {

namespace {

// Nesting of components and sub-objects beyond this is taken for a cycle.
constexpr Integer MaxWriteDepth = 256;

// Counts one level for as long as it lives. A constructor that throws gets no destructor call, so
// it takes back its own increment first. Level 256 is accepted, level 257 raises.
struct DepthGuard {
  explicit DepthGuard(Integer& aDepth) : depth(aDepth) {
    if (++depth > MaxWriteDepth) {
      --depth;
      throw EWriteError(SysConst::SWriteError);
    }
  }
  ~DepthGuard() { --depth; }
  Integer& depth;
};

// Kinds that WriteProperty reads with GetOrdProp and compares with the declared Default. tkInt64
// is not among them: it has its own branch, where zero is the default.
bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet;
}

bool IsString(TTypeKind k) {
  return k == tkString || k == tkLString || k == tkWString || k == tkUString;
}

// Dates are of kind tkFloat too, so they are told apart by the identity of their type info. A
// float type with any other type info is written as a plain number.
bool IsDateType(PPropInfo p) {
  return p->PropType == &DateTimeTypeInfo() || p->PropType == &DateTypeInfo() ||
         p->PropType == &TimeTypeInfo();
}

// Whether every surrogate of aValue stands in a pair, so that UTF-8 can carry the text unchanged.
bool IsWellFormedUtf16(const String& aValue) {
  // A high surrogate followed by a low one is stepped over as a pair by the extra ++i. D83D DE00
  // passes; DE00 D83D fails at its first unit.
  for (size_t i = 0; i < aValue.size(); ++i) {
    const Char c = aValue[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < aValue.size() && aValue[i + 1] >= 0xDC00 &&
        aValue[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return false;
  }
  return true;
}

// The ancestor's property of the same name and kind, if the ancestor has it.
PPropInfo AncestorProp(TPersistent* aAncestor, PPropInfo aPropInfo) {
  // A null result makes WriteProperty fall back to defaults. Kind and FloatType must agree because
  // the ancestor's value is read with the getter chosen for the instance's property.
  if (!aAncestor) return nullptr;
  PPropInfo p = GetPropInfo(aAncestor, aPropInfo->Name);
  if (!p || p->Kind != aPropInfo->Kind || p->FloatType != aPropInfo->FloatType) return nullptr;
  return p;
}

}  // namespace

TWriter::TWriter(TStream* aStream, Integer aBufSize) : TFiler(aStream, aBufSize) {
  if (!aStream || aBufSize <= 0) throw EWriteError(SysConst::SWriteError);
  // Reserves at most 65536 bytes up front, however large aBufSize is. The limit at which Write
  // flushes is still FBufSize.
  FBuffer.reserve(static_cast<size_t>(std::min(aBufSize, 1 << 16)));
}

// FlushBuffer empties FBuffer before it writes, so if an earlier flush failed, this one does not
// send the same bytes again.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // Destructors never throw; Free() and FlushBuffer() report the failure.
  }
}

// Flushes while an exception can still reach the caller, which the destructor does not allow.
void TWriter::BeforeDestruction() {
  FlushBuffer();
  TFiler::BeforeDestruction();
}

// The logical position, counting bytes not yet sent: a stream at 100 with 20 bytes buffered gives
// 120.
Int64 TWriter::Position() const {
  return FStream->GetPosition() + static_cast<Int64>(FBuffer.size());
}

// Pending bytes belong at the old position, so they must go out before the stream is moved.
void TWriter::SetPosition(Int64 aValue) {
  FlushBuffer();
  FStream->SetPosition(aValue);
}

void TWriter::FlushBuffer() {
  if (FBuffer.empty()) return;
  std::vector<Byte> pending;
  // FBuffer is emptied before the stream is written. If WriteBuffer raises, the pending bytes are
  // dropped rather than kept for a second, possibly duplicate, write.
  pending.swap(FBuffer);
  FBuffer.reserve(pending.capacity());
  FStream->WriteBuffer(pending.data(), static_cast<Int64>(pending.size()));
}

// Buffers small blocks and passes large ones straight on. With FBufSize 1024 and 1000 bytes
// waiting, a block of 24 still fits, a block of 100 flushes first and is then buffered, and a
// block of 2000 flushes and goes directly to the stream.
void TWriter::Write(const void* aBuffer, Int64 aCount) {
  if (aCount <= 0) return;
  if (static_cast<Int64>(FBuffer.size()) + aCount > FBufSize) FlushBuffer();
  // Anything still buffered has been flushed by the test above, since its size plus aCount exceeds
  // FBufSize. The direct write therefore cannot overtake earlier bytes.
  if (aCount >= FBufSize) {
    FStream->WriteBuffer(aBuffer, aCount);
    return;
  }
  const Byte* p = static_cast<const Byte*>(aBuffer);
  FBuffer.insert(FBuffer.end(), p, p + aCount);
}

void TWriter::WriteSignature() {
  Write("TPF0", 4);
}

void TWriter::WriteValue(TValueType aValue) {
  Byte b = aValue;
  Write(&b, 1);
}

// Takes the narrowest form that holds the value: 127 needs one byte after the type byte, 200 needs
// two, 40000 needs four. The declared width of the property is not kept.
void TWriter::WriteInteger(Int64 aValue) {
  if (aValue >= -128 && aValue <= 127) {
    WriteValue(vaInt8);
    auto v = static_cast<ShortInt>(aValue);
    Write(&v, 1);
  } else if (aValue >= -32768 && aValue <= 32767) {
    WriteValue(vaInt16);
    auto v = static_cast<SmallInt>(aValue);
    Write(&v, 2);
  } else if (aValue >= INT32_MIN && aValue <= INT32_MAX) {
    WriteValue(vaInt32);
    auto v = static_cast<Integer>(aValue);
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    Write(&aValue, 8);
  }
}

void TWriter::WriteBoolean(bool aValue) {
  WriteValue(aValue ? vaTrue : vaFalse);
}

void TWriter::WriteChar(Char aValue) {
  WriteString(String(1, aValue));
}

// Chooses the shorter encoding, with UTF-16 winning a tie. A single é takes two bytes either way
// and goes as UTF-16; "aé" takes three bytes against four and goes as UTF-8.
void TWriter::WriteString(const String& aValue) {
  const bool ascii = std::all_of(aValue.begin(), aValue.end(), [](Char c) { return c < 0x80; });
  if (ascii) {
    WriteUTF8Str(aValue);
    return;
  }
  // A lone surrogate has no UTF-8 form: such text goes as UTF-16, unit for unit.
  if (IsWellFormedUtf16(aValue) && UTF8Encode(aValue).size() < aValue.size() * 2)
    WriteUTF8Str(aValue);
  else
    WriteWideString(aValue);
}

void TWriter::WriteWideString(const String& aValue) {
  // Keeps the byte count, twice the number of units, within 32 bits. The stored length counts
  // units: "ab" stores 2, followed by four bytes.
  if (aValue.size() > static_cast<size_t>(INT32_MAX / 2)) throw EWriteError(SysConst::SWriteError);
  WriteValue(vaWString);
  auto len = static_cast<Integer>(aValue.size());
  Write(&len, 4);
  Write(aValue.data(), static_cast<Int64>(aValue.size()) * 2);
}

void TWriter::WriteUTF8Str(const String& aValue) {
  std::string utf8 = UTF8Encode(aValue);
  if (utf8.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(SysConst::SWriteError);
  auto len = static_cast<Integer>(utf8.size());
  // Equal sizes mean pure ASCII, because well-formed text with any other character needs more
  // UTF-8 bytes than it has UTF-16 units. ASCII text has a one-byte length up to 255 characters
  // and a four-byte length from 256 on.
  if (utf8.size() == aValue.size()) {
    if (len <= 255) {
      WriteValue(vaString);
      Byte b = static_cast<Byte>(len);
      Write(&b, 1);
    } else {
      WriteValue(vaLString);
      Write(&len, 4);
    }
  } else {
    WriteValue(vaUTF8String);
    Write(&len, 4);
  }
  Write(utf8.data(), len);
}

// The four reserved words, matched without regard to case, shrink to a single type byte. Other
// identifiers follow vaIdent as a short string.
void TWriter::WriteIdent(const String& aIdent) {
  if (SameText(aIdent, u"False"))
    WriteValue(vaFalse);
  else if (SameText(aIdent, u"True"))
    WriteValue(vaTrue);
  else if (SameText(aIdent, u"nil"))
    WriteValue(vaNil);
  else if (SameText(aIdent, u"Null"))
    WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(aIdent);
  }
}

// A bare string without a type byte, used for names. The limit applies to UTF-8 bytes, not
// characters: 128 two-byte letters make 256 bytes and raise.
void TWriter::WriteStr(const String& aValue) {
  std::string utf8 = UTF8Encode(aValue);
  if (utf8.size() > 255) throw EWriteError(SysConst::SWriteError);
  Byte len = static_cast<Byte>(utf8.size());
  Write(&len, 1);
  Write(utf8.data(), len);
}

void TWriter::WriteFloat(Extended aValue) {
  Byte bytes[10];
  ExtendedToBytes(aValue, bytes);
  WriteValue(vaExtended);
  Write(bytes, 10);
}

void TWriter::WriteSingle(Single aValue) {
  WriteValue(vaSingle);
  Write(&aValue, 4);
}

void TWriter::WriteDouble(Double aValue) {
  WriteValue(vaDouble);
  Write(&aValue, 8);
}

void TWriter::WriteCurrency(Currency aValue) {
  WriteValue(vaCurrency);
  // The eight bytes of Value are copied as they stand, so no amount is rounded through a
  // floating-point form.
  Write(&aValue.Value, 8);
}

void TWriter::WriteDate(TDateTime aValue) {
  WriteValue(vaDate);
  Write(&aValue, 8);
}

// Stores the names of the set bits and ends the list with an empty string. Bits 5 (binary 101)
// write names 0 and 2; a bit that has no name is left out.
void TWriter::WriteSet(const TTypeInfo& aElementType, UInt64 aBits) {
  WriteValue(vaSet);
  for (size_t i = 0; i < aElementType.Names.size() && i < 64; ++i)
    if (aBits & (UInt64(1) << i)) WriteStr(aElementType.Names[i]);
  WriteStr(String());
}

void TWriter::WriteBinary(const void* aData, Integer aCount) {
  WriteValue(vaBinary);
  Write(&aCount, 4);
  Write(aData, aCount);
}

// The type byte follows from VarType, but integers go through WriteInteger, so a varInteger
// holding 5 is stored as vaInt8. A varDouble takes the ten-byte extended form. Types not listed
// raise.
void TWriter::WriteVariant(const Variant& aValue) {
  switch (aValue.VarType()) {
    case varEmpty:
      WriteValue(vaNil);
      break;
    case varNull:
      WriteValue(vaNull);
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      WriteInteger(aValue.AsInt64());
      break;
    case varUInt64:
      // Values above INT64_MAX would turn negative as Int64, so they are refused.
      if (aValue.AsUInt64() > UInt64(INT64_MAX)) throw EWriteError(SysConst::SWriteError);
      WriteInteger(aValue.AsInt64());
      break;
    case varSingle:
      WriteSingle(static_cast<Single>(aValue.AsDouble()));
      break;
    case varDouble:
      WriteFloat(aValue.AsDouble());
      break;
    case varCurrency:
      WriteCurrency(aValue.AsCurrency());
      break;
    case varDate:
      WriteDate(aValue.AsDateTime());
      break;
    case varBoolean:
      WriteBoolean(aValue.AsBoolean());
      break;
    case varString:
    case varUString:
    case varOleStr:
      WriteString(aValue.AsString());
      break;
    default:
      throw EWriteError(SysConst::SWriteError);
  }
}

// Stores each item as a property list between its own begin and end marks. A null collection is
// written like an empty one.
void TWriter::WriteCollection(TCollection* aCollection) {
  DepthGuard guard(FDepth);
  WriteValue(vaCollection);
  if (aCollection) {
    String savedPath = FPropPath;
    TPersistent* savedAncestor = FAncestor;
    // Item property names start afresh instead of continuing the path of the owning object.
    // Without an ancestor, items are stored in full against their defaults, not as differences.
    FPropPath.clear();
    FAncestor = nullptr;
    try {
      for (Integer i = 0; i < aCollection->Count(); ++i) {
        WriteListBegin();
        WriteProperties(aCollection->Items(i));
        WriteListEnd();
      }
    } catch (...) {
      FPropPath = savedPath;
      FAncestor = savedAncestor;
      throw;
    }
    FPropPath = savedPath;
    FAncestor = savedAncestor;
  }
  WriteListEnd();
}

bool TWriter::CollectionsEqual(TCollection* aCollection, TCollection* aAncestor) {
  if (aCollection->Count() != aAncestor->Count()) return false;
  // Equal when both write the same bytes, each seen from its own root.
  TMemoryStream mine, theirs;
  {
    // The inner scope matters: the writer's destructor flushes the last bytes into the memory
    // stream, which must happen before the sizes are compared. FDepth is passed on so that nesting
    // stays limited across these temporary writers.
    TWriter writer(&mine, 1024);
    writer.FRoot = FRoot;
    writer.FLookupRoot = FLookupRoot;
    writer.FDepth = FDepth;
    writer.WriteCollection(aCollection);
  }
  {
    TWriter writer(&theirs, 1024);
    // Component references are named relative to the root. With its own root, the ancestor's
    // reference to its Edit1 yields the same text as the instance's reference to its Edit1.
    writer.FRoot = FAncestorRoot ? FAncestorRoot : FRoot;
    writer.FLookupRoot = FAncestorRoot ? FAncestorRoot : FLookupRoot;
    writer.FDepth = FDepth;
    writer.WriteCollection(aAncestor);
  }
  return mine.Size() == theirs.Size() && std::memcmp(mine.Memory(), theirs.Memory(), mine.Size()) == 0;
}

// Flags sit in the low bits under a fixed high half: inherited with a child position gives 0xF3,
// followed by the position. Without flags no byte is written.
void TWriter::WritePrefix(TFilerFlags aFlags, Integer aChildPos) {
  if (aFlags.Empty()) return;
  Byte prefix = 0xF0;
  if (aFlags.Contains(ffInherited)) prefix |= 1;
  if (aFlags.Contains(ffChildPos)) prefix |= 2;
  if (aFlags.Contains(ffInline)) prefix |= 4;
  Write(&prefix, 1);
  if (aFlags.Contains(ffChildPos)) WriteInteger(aChildPos);
}

// FPropPath is empty or ends with a dot, so "Font." and "Size" give "Font.Size". The whole path
// has to fit the limit of WriteStr.
void TWriter::WritePropName(const String& aName) {
  WriteStr(FPropPath + aName);
}

// The name goes out first and the callback then writes the value behind it. The reading callback
// is of no use here and stays unnamed.
void TWriter::DefineProperty(const String& aName, TReaderProc, TWriterProc aWriteData, bool aHasData) {
  if (!aHasData || !aWriteData) return;
  WritePropName(aName);
  aWriteData(this);
}

void TWriter::DefineBinaryProperty(const String& aName, TStreamProc, TStreamProc aWriteData, bool aHasData) {
  if (!aHasData || !aWriteData) return;
  // The length precedes the data in the stream, so the data is collected in memory first. The size
  // check comes before the name, so oversized data leaves no name behind.
  TMemoryStream data;
  aWriteData(&data);
  if (data.Size() > INT32_MAX) throw EWriteError(SysConst::SWriteError);
  WritePropName(aName);
  WriteBinary(data.Memory(), static_cast<Integer>(data.Size()));
}

// Writes the properties known from type information, then those the object defines itself. The end
// mark is left to the caller, because a sub-object's properties continue the list of the object
// that holds it.
void TWriter::WriteProperties(TPersistent* aInstance) {
  DepthGuard guard(FDepth);
  for (PPropInfo p : GetPropList(&aInstance->ClassType(), tkAny(), false)) WriteProperty(aInstance, p);
  aInstance->DefineProperties(this);
}

// Names a component as seen from aRoot: "Owner" for the root itself, "Table1" for a component it
// owns, "Data.Table1" for one owned by a component named Data. The result is empty when the
// component has no name.
String TWriter::ComponentReference(TComponent* aComponent, TComponent* aRoot) const {
  if (!aRoot) return aComponent->Name();
  if (aComponent == aRoot) return u"Owner";
  TComponent* owner = aComponent->Owner();
  if (owner == aRoot) return aComponent->Name();
  if (owner && !owner->Name().empty() && !aComponent->Name().empty())
    return owner->Name() + u"." + aComponent->Name();
  return aComponent->Name();
}

// Stores one property if its value differs from the ancestor's or, without a matching ancestor
// property, from its default. The name is written only after that decision, since a name must be
// followed by a value.
void TWriter::WriteProperty(TPersistent* aInstance, PPropInfo p) {
  if (!IsStoredProp(aInstance, p)) return;
  // A read-only object property goes on, because the contents of the object it refers to can still
  // be stored.
  if (p->IsReadOnly() && p->Kind != tkClass) return;
  PPropInfo ap = AncestorProp(FAncestor, p);
  TPersistent* ancestor = ap ? FAncestor : nullptr;

  if (IsOrdinal(p->Kind)) {
    Int64 value = GetOrdProp(aInstance, p);
    // A 32-bit integer is stored as its signed value, an unsigned one included (0xFFFFFFFF as -1).
    if (p->Kind == tkInteger && p->Size == 4) value = static_cast<Integer>(value);
    // With an ancestor the declared default plays no part: a value equal to Default is still
    // stored when the ancestor has another. Without one, a property marked NoDefault is stored
    // whatever its value.
    if (ap ? GetOrdProp(aInstance, p) == GetOrdProp(ancestor, ap)
           : (p->Default != TPropInfo::NoDefault && value == p->Default))
      return;
    WritePropName(p->Name);
    switch (p->Kind) {
      case tkInteger: {
        String ident;
        TIntToIdent toIdent = FindIntToIdent(p->PropType);
        // A value for which the type has a named constant is stored by name, otherwise as a
        // number.
        if (toIdent && toIdent(static_cast<Integer>(value), ident))
          WriteIdent(ident);
        else
          WriteInteger(value);
        break;
      }
      case tkChar:
      case tkWChar:
        WriteChar(static_cast<Char>(value));
        break;
      case tkEnumeration:
        if (p->PropType == &BooleanTypeInfo())
          WriteBoolean(value != 0);
        else
          WriteIdent(GetEnumName(*p->PropType, static_cast<Integer>(value)));
        break;
      default:
        WriteSet(*p->PropType->CompType, static_cast<UInt64>(value));
        break;
    }
    return;
  }
  if (p->Kind == tkFloat) {
    // Currency is read and compared through its own getter instead of as a floating-point value.
    if (p->FloatType == ftCurr) {
      Currency value = GetCurrencyProp(aInstance, p);
      if (ap ? value == GetCurrencyProp(ancestor, ap) : value.Value == 0) return;
      WritePropName(p->Name);
      WriteCurrency(value);
      return;
    }
    Extended value = GetFloatProp(aInstance, p);
    if (ap ? value == GetFloatProp(ancestor, ap) : value == 0) return;
    WritePropName(p->Name);
    if (p->FloatType == ftSingle)
      WriteSingle(static_cast<Single>(value));
    else if (IsDateType(p))
      WriteDate(value);
    else
      WriteFloat(value);
    return;
  }
  if (p->Kind == tkInt64) {
    Int64 value = GetInt64Prop(aInstance, p);
    if (ap ? value == GetInt64Prop(ancestor, ap) : value == 0) return;
    WritePropName(p->Name);
    WriteInteger(value);
    return;
  }
  if (IsString(p->Kind)) {
    String value = GetStrProp(aInstance, p);
    if (ap ? value == GetStrProp(ancestor, ap) : value.empty()) return;
    WritePropName(p->Name);
    WriteString(value);
    return;
  }
  if (p->Kind == tkMethod) {
    TMethod value = GetMethodProp(aInstance, p);
    // Only the code pointer is compared, not the object the method is bound to.
    if (ap ? value.Code == GetMethodProp(ancestor, ap).Code : !value.Code) return;
    // Reached only when the ancestor has a handler and this object has none. The explicit nil
    // records that difference.
    if (!value.Code) {
      WritePropName(p->Name);
      WriteValue(vaNil);
      return;
    }
    // Handlers are stored by their method name in the lookup root's class. One without a name
    // there is not stored.
    String name = FLookupRoot ? MethodName(&FLookupRoot->ClassType(), value.Code) : String();
    if (name.empty()) return;
    WritePropName(p->Name);
    WriteIdent(name);
    return;
  }
  if (p->Kind == tkClass) {
    TObject* value = GetObjectProp(aInstance, p);
    TObject* ancestorValue = ap ? GetObjectProp(ancestor, ap) : nullptr;
    // A null value is handled here too when the ancestor refers to a component, so that clearing
    // an inherited reference is stored as nil.
    if (Is<TComponent>(value) || (!value && Is<TComponent>(ancestorValue))) {
      // A reference that cannot be set again is not stored.
      if (p->IsReadOnly()) return;
      String name = value ? ComponentReference(static_cast<TComponent*>(value), FLookupRoot) : String();
      // The ancestor's reference, named from the ancestor's own root.
      String ancestorName = Is<TComponent>(ancestorValue)
                                ? ComponentReference(static_cast<TComponent*>(ancestorValue),
                                                     FAncestorRoot ? FAncestorRoot : FLookupRoot)
                                : String();
      // Names are compared, not pointers, because instance and ancestor refer to different objects
      // that play the same part under their own roots.
      if (name == ancestorName) return;
      WritePropName(p->Name);
      if (name.empty())
        WriteValue(vaNil);
      else
        WriteIdent(name);
      return;
    }
    if (Is<TCollection>(value)) {
      auto* collection = static_cast<TCollection*>(value);
      auto* ancestorCollection =
          Is<TCollection>(ancestorValue) ? static_cast<TCollection*>(ancestorValue) : nullptr;
      // A collection is stored whole or not at all. One that is empty while the ancestor's has
      // items counts as different and is written as an empty list.
      if (ancestorCollection ? CollectionsEqual(collection, ancestorCollection) : collection->Count() == 0)
        return;
      WritePropName(p->Name);
      WriteCollection(collection);
      return;
    }
    if (Is<TPersistent>(value)) {
      String savedPath = FPropPath;
      TPersistent* savedAncestor = FAncestor;
      // The sub-object gets no record of its own: its properties join the current list under
      // dotted names, and nothing is written if none of them differ.
      FPropPath = savedPath + p->Name + u".";
      FAncestor = Is<TPersistent>(ancestorValue) ? static_cast<TPersistent*>(ancestorValue) : nullptr;
      try {
        WriteProperties(static_cast<TPersistent*>(value));
      } catch (...) {
        FPropPath = savedPath;
        FAncestor = savedAncestor;
        throw;
      }
      FPropPath = savedPath;
      FAncestor = savedAncestor;
    }
  }
  if (p->Kind == tkVariant) {
    Variant value = GetVariantProp(aInstance, p);
    if (ap) {
      Variant ancestorValue = GetVariantProp(ancestor, ap);
      bool same = value.VarType() == ancestorValue.VarType();
      // Two empty or two null variants already count as equal by type, so only other values are
      // compared.
      if (same && !value.IsEmpty() && !value.IsNull()) {
        try {
          same = value == ancestorValue;
        } catch (const Exception&) {
          // Values whose comparison raises count as different and are therefore stored.
          same = false;
        }
      }
      // Without an ancestor only an empty variant is left out; a null one is stored.
      if (same) return;
    } else if (value.IsEmpty()) {
      return;
    }
    WritePropName(p->Name);
    WriteVariant(value);
  }
  // Other kinds are not stored.
}

// Expects FAncestor to be the component's counterpart already, or null. csWriting is set for the
// duration of WriteState and removed on failure as well.
void TWriter::WriteComponent(TComponent* aComponent) {
  DepthGuard guard(FDepth);
  aComponent->FComponentState.Include(csWriting);
  try {
    aComponent->WriteState(this);
  } catch (...) {
    aComponent->FComponentState.Exclude(csWriting);
    throw;
  }
  aComponent->FComponentState.Exclude(csWriting);
}

// Starts a complete stream. With a null aAncestor the root is stored against its defaults and
// without the inherited flag. FChildPos of -1 means that no position is to be written.
void TWriter::WriteDescendent(TComponent* aRoot, TComponent* aAncestor) {
  FRoot = aRoot;
  FLookupRoot = aRoot;
  FAncestor = aAncestor;
  FAncestorRoot = aAncestor;
  FChildPos = -1;
  WriteSignature();
  WriteComponent(aRoot);
}

// Callback for GetChildren, which adds to whichever list FChildren points at.
void TWriter::AddChild(TComponent* aChild) {
  if (FChildren) FChildren->push_back(aChild);
}

void TWriter::WriteData(TComponent* aInstance) {
  TFilerFlags flags;
  auto* ancestor = Is<TComponent>(FAncestor) ? static_cast<TComponent*>(FAncestor) : nullptr;
  if (ancestor) flags.Include(ffInherited);
  if (aInstance->ComponentState().Contains(csInline)) flags.Include(ffInline);
  if (ancestor && FChildPos >= 0) flags.Include(ffChildPos);
  WritePrefix(flags, FChildPos);
  WriteStr(aInstance->ClassName());
  WriteStr(aInstance->Name());
  String savedPath = FPropPath;
  // Property names in this record are relative to aInstance, so any outer path is set aside while
  // they are written.
  FPropPath.clear();
  WriteProperties(aInstance);
  FPropPath = savedPath;
  WriteListEnd();

  if (!FIgnoreChildren) {
    std::vector<TComponent*> children, ancestorChildren;
    std::vector<TComponent*>* savedChildren = FChildren;
    TPersistent* savedAncestor = FAncestor;
    Integer savedPos = FChildPos;
    try {
      if (ancestor) {
        // Both GetChildren calls report through AddChild, so FChildren is pointed first at the
        // ancestor's list and then at the instance's. Both lists are complete before the first
        // child is written.
        FChildren = &ancestorChildren;
        ancestor->GetChildren(MakeMethod<&TWriter::AddChild>(this), FAncestorRoot);
      }
      FChildren = &children;
      aInstance->GetChildren(MakeMethod<&TWriter::AddChild>(this), FRoot);
      FChildren = savedChildren;
      for (size_t i = 0; i < children.size(); ++i) {
        TComponent* child = children[i];
        // A child without a namesake in the ancestor keeps these values and is stored in full, as
        // a new component.
        FAncestor = nullptr;
        FChildPos = -1;
        // Counterparts are found by name, ignoring case. With ancestor children A, B, C and
        // instance children A, C, B, A gets no position, C gets 1 and B gets 2.
        for (size_t j = 0; j < ancestorChildren.size(); ++j)
          if (SameText(ancestorChildren[j]->Name(), child->Name())) {
            FAncestor = ancestorChildren[j];
            // The position is stored only where it differs from the ancestor's.
            if (j != i) FChildPos = static_cast<Integer>(i);
            break;
          }
        WriteComponent(child);
      }
    } catch (...) {
      FChildren = savedChildren;
      FAncestor = savedAncestor;
      FChildPos = savedPos;
      throw;
    }
    FAncestor = savedAncestor;
    FChildPos = savedPos;
  }
  // Closes the child list. It is written even when children are ignored, so each record ends the
  // same way.
  WriteListEnd();
}

}  // namespace quillary
