/*
 * Turns a tagged binary stream that starts with "TPF0" into a tree of live components, setting
 * their properties through type information. Bytes arrive through a read-ahead buffer, typed
 * readers such as ReadInt64 check the code in front of a value, and ReadProperty and ReadComponent
 * build objects on top of them. ReadComponent and ReadData call each other, by way of ReadState,
 * for nested children. References between components wait in FFixups and the components read so
 * far in FLoaded; both lists are shared by the whole nested read. They are settled when the
 * outermost ReadComponent ends: references are resolved first, then Loaded runs, then the loading
 * flags are cleared.
 */
#include "platform/classes/reader.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/collection.h"
#include "platform/classes/encoding.h"
#include "platform/classes/streams.h"
#include "platform/text/variant.h"

namespace quillary {

namespace {

constexpr const Char* SInvalidImage = u"Invalid stream format";
constexpr const Char* SInvalidPropertyValue = u"Invalid property value";
constexpr const Char* SUnknownProperty = u"Property %s does not exist";
constexpr const Char* SAncestorNotFound = u"Ancestor for '%s' not found";
// Filled with the component's name, a dot, the property path and the cause, as in "Error reading
// Button1.Width: ...". For an unnamed owner the first two are empty, so no stray dot appears.
constexpr const Char* SPropertyException = u"Error reading %s%s%s: %s";

// Nesting of components, sub-objects, lists and collections beyond this is refused.
constexpr Integer MaxReadDepth = 128;

bool IsIntegerCode(TValueType v) {
  return v == vaInt8 || v == vaInt16 || v == vaInt32 || v == vaInt64;
}

bool IsStringKind(TTypeKind k) {
  return k == tkString || k == tkLString || k == tkWString || k == tkUString;
}

}  // namespace

// Reading starts wherever the stream stands at this moment, not at its beginning.
TReader::TReader(TStream* aStream, Integer aBufSize) : TFiler(aStream, aBufSize) {
  if (!aStream || aBufSize <= 0) throw EReadError(SysConst::SReadError);
  FStreamPos = aStream->GetPosition();
}

TReader::~TReader() {
  try {
    FlushBuffer();
  } catch (...) {
    // Destructors never throw.
  }
}

// Called back from an object's DefineProperties while ReadProperty looks for FPropName. The first
// matching name wins, because FPropFound turns later calls into no-ops. The name is cleared while
// aReadData runs, so definitions made during the callback don't match it again. The callback must
// consume exactly the stored value, since the next property is read from wherever it stops.
void TReader::DefineProperty(const String& aName, TReaderProc aReadData, TWriterProc, bool) {
  if (FPropFound || FPropName.empty() || !aReadData || !SameText(aName, FPropName)) return;
  FPropFound = true;
  String saved = FPropName;
  FPropName.clear();
  aReadData(this);
  FPropName = saved;
}

// Works like DefineProperty, but copies the payload into a memory stream first. The callback
// therefore can't read past the value, and the reader stands just after it even if the callback
// reads less.
void TReader::DefineBinaryProperty(const String& aName, TStreamProc aReadData, TStreamProc, bool) {
  if (FPropFound || FPropName.empty() || !aReadData || !SameText(aName, FPropName)) return;
  FPropFound = true;
  if (ReadValue() != vaBinary) PropValueError();
  Integer count = ReadLength(1);
  TMemoryStream data;
  Byte chunk[4096];
  // ReadLength has already checked count against the data left. A payload of 10000 bytes is copied
  // as 4096, 4096 and 1808.
  for (Integer left = count; left > 0;) {
    Integer n = std::min<Integer>(left, sizeof chunk);
    Read(chunk, n);
    data.WriteBuffer(chunk, n);
    left -= n;
  }
  data.SetPosition(0);
  String saved = FPropName;
  FPropName.clear();
  aReadData(&data);
  FPropName = saved;
}

// FStreamPos marks the end of the buffer, so the unread bytes are subtracted. With FStreamPos at
// 4096, a buffer of 4096 bytes and FBufPos at 10, the result is 4096 - 4086 = 10.
Int64 TReader::Position() const {
  return FStreamPos - static_cast<Int64>(FBuffer.size() - FBufPos);
}

// The buffer has to be dropped together with the move: Position is computed from both, and kept
// bytes would belong to the old place.
void TReader::SetPosition(Int64 aValue) {
  FBuffer.clear();
  FBufPos = 0;
  FStreamPos = FStream->Seek(aValue, TSeekOrigin::soBeginning);
}

void TReader::FlushBuffer() {
  if (FBufPos < FBuffer.size()) SetPosition(Position());
  FBuffer.clear();
  FBufPos = 0;
}

Int64 TReader::Remaining() const {
  Int64 left = FStream->GetSize() - Position();
  return left < 0 ? 0 : left;
}

// Call it only when the buffer is used up, as its contents are overwritten. One fill takes at most
// 65536 bytes, however large FBufSize is. The seek beforehand makes the fill independent of where
// other users of the stream have left it. A short read is fine and just shrinks the buffer;
// reading nothing is an error.
void TReader::FillBuffer() {
  FBuffer.resize(static_cast<size_t>(std::min(FBufSize, 1 << 16)));
  FStream->Seek(FStreamPos, TSeekOrigin::soBeginning);
  Int64 n = FStream->Read(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
  if (n <= 0) {
    FBuffer.clear();
    FBufPos = 0;
    throw EReadError(SysConst::SReadError);
  }
  FBuffer.resize(static_cast<size_t>(n));
  FBufPos = 0;
  FStreamPos += n;
}

// The whole count is checked before the first byte is copied, so a request that is too long
// consumes nothing. A request may span refills: with 3 bytes buffered, reading 8 copies 3, fills
// the buffer and copies the other 5.
void TReader::Read(void* aBuffer, Int64 aCount) {
  if (aCount < 0 || aCount > Remaining()) throw EReadError(SysConst::SReadError);
  Byte* out = static_cast<Byte*>(aBuffer);
  while (aCount > 0) {
    if (FBufPos >= FBuffer.size()) FillBuffer();
    size_t n = std::min<size_t>(static_cast<size_t>(aCount), FBuffer.size() - FBufPos);
    std::memcpy(out, FBuffer.data() + FBufPos, n);
    FBufPos += n;
    out += n;
    aCount -= static_cast<Int64>(n);
  }
}

// The check comes before the increment, so a refused call leaves FDepth unchanged and needs no
// Leave. Callers set up their Exit guard only after this returns, which keeps the pairs matched. A
// nested component costs two levels, one in ReadComponent and one in ReadData, so 64 components
// inside each other use up all 128.
void TReader::Enter() {
  if (FDepth >= MaxReadDepth) throw EReadError(SysConst::SNestingTooDeep);
  ++FDepth;
}

void TReader::PropValueError() {
  throw EReadError(SInvalidPropertyValue);
}

// Returns units, not bytes. The product is formed in 64 bits because 0x40000000 units of 2 bytes
// would already overflow 32. Since the length is checked here, callers can allocate by it without
// reserving more than the stream could fill.
Integer TReader::ReadLength(Integer aUnitSize) {
  Integer len;
  Read(&len, 4);
  if (len < 0 || static_cast<Int64>(len) * aUnitSize > Remaining()) throw EReadError(SysConst::SReadError);
  return len;
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, "TPF0", 4) != 0) throw EReadError(SInvalidImage);
}

TValueType TReader::ReadValue() {
  Byte b;
  Read(&b, 1);
  if (b > vaMaxValue) throw EReadError(SInvalidImage);
  return static_cast<TValueType>(b);
}

// Stepping back one byte works even when Read had to refill, because the byte then sits at index 0
// and FBufPos is 1. At the end of the stream this raises EReadError, so loops over EndOfList stop
// on truncated data.
TValueType TReader::NextValue() {
  // Not checked: a component's prefix byte stands where a value code may.
  Byte b;
  Read(&b, 1);
  --FBufPos;  // the byte just read is still in the buffer
  return static_cast<TValueType>(b);
}

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) PropValueError();
}

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) PropValueError();
}

// Narrower values are widened to 64 bits. The bytes are copied as they lie in the stream, so the
// stored byte order has to be the machine's own.
Int64 TReader::ReadInt64() {
  switch (ReadValue()) {
    case vaInt8: {
      ShortInt v;
      Read(&v, 1);
      return v;
    }
    case vaInt16: {
      SmallInt v;
      Read(&v, 2);
      return v;
    }
    case vaInt32: {
      Integer v;
      Read(&v, 4);
      return v;
    }
    case vaInt64: {
      Int64 v;
      Read(&v, 8);
      return v;
    }
    default:
      PropValueError();
  }
}

// Judges the value rather than its code: a number stored as vaInt64 is accepted as long as it fits
// 32 bits.
Integer TReader::ReadInteger() {
  Int64 v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) PropValueError();
  return static_cast<Integer>(v);
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue:
      return true;
    case vaFalse:
      return false;
    default:
      PropValueError();
  }
}

// Accepts exactly one UTF-16 unit. An empty string is refused, and so is a character that needs a
// surrogate pair, because it has size 2.
Char TReader::ReadChar() {
  String s = ReadString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

// The code is only peeked at first, because ReadInt64 wants to read it itself. For the other codes
// it is consumed before the switch.
Extended TReader::ReadFloat() {
  TValueType v = NextValue();
  if (IsIntegerCode(v)) return static_cast<Extended>(ReadInt64());
  ReadValue();
  switch (v) {
    case vaExtended: {
      Byte bytes[10];
      Read(bytes, 10);
      return BytesToExtended(bytes);
    }
    case vaDouble:
    case vaDate: {
      Double d;
      Read(&d, 8);
      return d;
    }
    case vaSingle: {
      Single f;
      Read(&f, 4);
      return f;
    }
    case vaCurrency: {
      Int64 c;
      Read(&c, 8);
      return static_cast<Extended>(c) / Currency::Scale;
    }
    default:
      PropValueError();
  }
}

// Finite values beyond the range of a Single are refused, while infinities and NaN pass through as
// they are.
Single TReader::ReadSingle() {
  Extended v = ReadFloat();
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) PropValueError();
  return static_cast<Single>(v);
}

// Stored currency is taken over as its raw scaled integer, so it never goes through floating
// point. Integers are scaled only after a check that the product fits 64 bits. Other floats are
// scaled and then rounded to a whole raw unit.
Currency TReader::ReadCurrency() {
  TValueType v = NextValue();
  if (v == vaCurrency) {
    ReadValue();
    Int64 c;
    Read(&c, 8);
    return Currency::FromRaw(c);
  }
  if (IsIntegerCode(v)) {
    Int64 i = ReadInt64();
    if (i > INT64_MAX / Currency::Scale || i < INT64_MIN / Currency::Scale) PropValueError();
    return Currency::FromRaw(i * Currency::Scale);
  }
  Extended f = std::nearbyint(ReadFloat() * Currency::Scale);
  // The bounds are -2^63 inclusive and 2^63 exclusive, the exact range of Int64. Writing the test
  // as a negated "inside" makes NaN fail too, as its comparisons are false.
  if (!(f >= -9.2233720368547758e18 && f < 9.2233720368547758e18)) PropValueError();
  return Currency::FromRaw(static_cast<Int64>(f));
}

TDateTime TReader::ReadDate() {
  return ReadFloat();
}

// The length counts bytes for every code but vaWString, where it counts two-byte units. The
// vaString form has a one-byte length and so ends at 255 bytes; it shares its decoding through the
// default encoding with vaLString.
String TReader::ReadString() {
  const TValueType code = ReadValue();
  switch (code) {
    case vaString:
    case vaLString: {
      Integer len;
      if (code == vaString) {
        Byte b;
        Read(&b, 1);
        len = b;
      } else {
        len = ReadLength(1);
      }
      TBytes bytes(static_cast<size_t>(len));
      Read(bytes.data(), len);
      return TEncoding::Default()->GetString(bytes);
    }
    case vaWString: {
      Integer len = ReadLength(2);
      String s(static_cast<size_t>(len), u'\0');
      Read(s.data(), static_cast<Int64>(len) * 2);
      return s;
    }
    case vaUTF8String: {
      Integer len = ReadLength(1);
      std::string s(static_cast<size_t>(len), '\0');
      Read(s.data(), len);
      return UTF8ToString(s);
    }
    default:
      PropValueError();
  }
}

String TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return u"False";
    case vaTrue:
      return u"True";
    case vaNil:
      return u"nil";
    case vaNull:
      return u"Null";
    default:
      PropValueError();
  }
}

// No value code precedes this form, so callers must know that a name stands here. The one-byte
// length can't exceed the 255-byte buffer.
String TReader::ReadStr() {
  Byte len;
  Read(&len, 1);
  char bytes[255];
  Read(bytes, len);
  return UTF8ToString(std::string_view(bytes, len));
}

// The element names follow one another until an empty one ends the set. Elements 0 and 3 give 1 |
// 8 = 9, and a repeated name changes nothing. Ordinals from 64 up are refused because the result
// has no bit for them.
UInt64 TReader::ReadSet(const TTypeInfo& aElementType) {
  if (ReadValue() != vaSet) PropValueError();
  UInt64 bits = 0;
  for (;;) {
    String name = ReadStr();
    if (name.empty()) break;
    Integer i = GetEnumValue(aElementType, name);
    if (i < 0 || i >= 64) PropValueError();
    bits |= UInt64(1) << i;
  }
  return bits;
}

TBytes TReader::ReadBinary() {
  if (ReadValue() != vaBinary) PropValueError();
  Integer len = ReadLength(1);
  TBytes bytes(static_cast<size_t>(len));
  Read(bytes.data(), len);
  return bytes;
}

// Only peeks at the code, since the readers it passes the value to consume the code themselves.
// vaNil and vaNull stay distinct: the first gives a default Variant, the second a Null one. Lists,
// sets, binaries, identifiers and collections are refused.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil:
      ReadValue();
      return Variant();
    case vaNull:
      ReadValue();
      return Variant::MakeNull();
    case vaInt8:
    case vaInt16:
    case vaInt32:
      return Variant(ReadInteger());
    case vaInt64:
      return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended:
    case vaDouble:
      return Variant(static_cast<double>(ReadFloat()));
    case vaSingle:
      return Variant(ReadSingle());
    case vaCurrency:
      return Variant(ReadCurrency());
    case vaDate:
      return Variant::FromDate(ReadDate());
    case vaFalse:
    case vaTrue:
      return Variant(ReadBoolean());
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      return Variant(ReadString());
    default:
      PropValueError();
  }
}

// The caller has already consumed the vaCollection code. The stored items replace the present ones
// instead of merging with them. An item is an optional integer, which is read and ignored,
// followed by a property list; a null code ends the collection. EndUpdate runs on success and on
// failure, so BeginUpdate is always matched.
void TReader::ReadCollection(TCollection* aCollection) {
  Enter();
  struct Exit {
    TReader* r;
    ~Exit() { r->Leave(); }
  } exit{this};
  aCollection->BeginUpdate();
  try {
    // References waiting for items about to go are dropped with them.
    std::unordered_set<const TPersistent*> items;
    // A fix-up holds a plain pointer to its instance. If the same collection is read twice in one
    // load, entries from the first pass would otherwise point at items that Clear has removed.
    for (Integer i = 0; i < aCollection->Count(); ++i) items.insert(aCollection->Items(i));
    if (!items.empty()) std::erase_if(FFixups, [&](const Fixup& f) { return items.count(f.Instance) != 0; });
    aCollection->Clear();
    while (!EndOfList()) {
      if (IsIntegerCode(NextValue())) ReadInteger();  // an item's stored order
      TCollectionItem* item = aCollection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    aCollection->EndUpdate();
    throw;
  }
  aCollection->EndUpdate();
}

// A prefix byte has its high half set to F. Any other byte is put back, as it is already the
// length byte of the class name. For example, F3 means inherited plus child position, and an
// integer with the position follows. Without that flag aChildPos is left untouched, so the caller
// must preset it.
void TReader::ReadPrefix(TFilerFlags& aFlags, Integer& aChildPos) {
  aFlags = TFilerFlags();
  Byte b;
  Read(&b, 1);
  if ((b & 0xF0) != 0xF0) {
    --FBufPos;
    return;
  }
  if (b & 1) aFlags.Include(ffInherited);
  if (b & 2) aFlags.Include(ffChildPos);
  if (b & 4) aFlags.Include(ffInline);
  if (aFlags.Contains(ffChildPos)) aChildPos = ReadInteger();
}

void TReader::SkipList() {
  while (!EndOfList()) SkipValue();
  ReadListEnd();
}

void TReader::SkipProperties() {
  while (!EndOfList()) {
    ReadStr();
    SkipValue();
  }
  ReadListEnd();
}

// Follows the same layout as ReadCollection, without creating items; a change to the format has to
// be made in both.
void TReader::SkipCollection() {
  while (!EndOfList()) {
    if (IsIntegerCode(NextValue())) ReadInteger();
    ReadListBegin();
    SkipProperties();
  }
  ReadListEnd();
}

// Lists and collections come back here through SkipList and SkipProperties, so the depth count
// bounds the recursion. Nothing is decoded: the code, or the length behind it, tells how far to
// move.
void TReader::SkipValue() {
  Enter();
  struct Exit {
    TReader* r;
    ~Exit() { r->Leave(); }
  } exit{this};
  auto skip = [this](Int64 n) {
    if (n > Remaining()) throw EReadError(SysConst::SReadError);
    // Within the bytes read ahead the buffer is kept, so that skipping many small values does not
    // read the stream again for each.
    if (static_cast<size_t>(n) <= FBuffer.size() - FBufPos)
      FBufPos += static_cast<size_t>(n);
    else
      SetPosition(Position() + n);
  };
  switch (ReadValue()) {
    case vaList:
      SkipList();
      break;
    case vaInt8:
      skip(1);
      break;
    case vaInt16:
      skip(2);
      break;
    case vaInt32:
    case vaSingle:
      skip(4);
      break;
    case vaExtended:
      skip(10);
      break;
    case vaString:
    case vaIdent: {
      Byte len;
      Read(&len, 1);
      skip(len);
      break;
    }
    case vaNull:  // a Null variant where a value stands
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
      skip(ReadLength(1));
      break;
    case vaWString:
      skip(static_cast<Int64>(ReadLength(2)) * 2);
      break;
    case vaSet:
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      SkipCollection();
      break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble:
      skip(8);
      break;
  }
}

// Walks a dotted path from aInstance. For "Font.Color", the part "Font" must be a published class
// property holding a TPersistent, and "Color" is then looked up on that object. Only the last part
// takes a value, and only the last part may be a property that the object defines itself.
void TReader::ReadProperty(TPersistent* aInstance) {
  Enter();
  struct Exit {
    TReader* r;
    ~Exit() { r->Leave(); }
  } exit{this};
  const String name = ReadStr();
  try {
    TPersistent* instance = aInstance;
    size_t start = 0;
    for (;;) {
      const size_t dot = name.find(u'.', start);
      const String part = name.substr(start, dot == String::npos ? String::npos : dot - start);
      PPropInfo p = GetPropInfo(instance, part);
      if (dot == String::npos) {
        if (p) {
          ReadPropValue(instance, p);
          return;
        }
        // Not published: perhaps the object stores it itself.
        String savedName = FPropName;
        // The search state is saved because a read callback may itself read properties and start
        // another search. FPropFound then tells whether DefineProperties took the value; if not,
        // the name is unknown.
        bool savedFound = FPropFound;
        FPropName = part;
        FPropFound = false;
        if (!part.empty()) instance->DefineProperties(this);
        bool found = FPropFound;
        FPropName = savedName;
        FPropFound = savedFound;
        if (!found) throw EReadError(SUnknownProperty, {name});
        return;
      }
      if (!p || p->Kind != tkClass) throw EReadError(SUnknownProperty, {name});
      TObject* sub = GetObjectProp(instance, p);
      if (!Is<TPersistent>(sub)) throw EReadError(SUnknownProperty, {name});
      instance = static_cast<TPersistent*>(sub);
      start = dot + 1;
    }
  } catch (const EFilerError&) {
    // Errors raised by the reader already say what is wrong, so they pass unchanged and aren't
    // wrapped again at each outer level.
    throw;
  } catch (const Exception& e) {
    // A setter that refuses the stored value.
    String owner = Is<TComponent>(aInstance) ? static_cast<TComponent*>(aInstance)->Name() : String();
    throw EReadError(SPropertyException, {owner, owner.empty() ? String() : String(u"."), name, e.Message()});
  }
}

void TReader::ReadPropValue(TPersistent* aInstance, PPropInfo p) {
  // A read-only class property is let through because the object it already holds can be filled in
  // place, as happens with collections. Cases that would have to assign it refuse it further down.
  if (p->IsReadOnly() && p->Kind != tkClass) PropValueError();
  switch (p->Kind) {
    case tkInteger: {
      if (NextValue() == vaIdent) {
        String ident = ReadIdent();
        TIdentToInt toInt = FindIdentToInt(p->PropType);
        Integer v;
        if (!toInt || !toInt(ident, v)) PropValueError();
        SetOrdProp(aInstance, p, v);
      } else {
        Int64 v = ReadInt64();
        // The range covers both signed and unsigned 32-bit properties: -1 and 4294967295 pass,
        // 4294967296 doesn't.
        if (p->Size <= 4 && (v < INT32_MIN || v > Int64(UINT32_MAX))) PropValueError();
        SetOrdProp(aInstance, p, v);
      }
      return;
    }
    case tkChar:
    case tkWChar:
      SetOrdProp(aInstance, p, ReadChar());
      return;
    case tkEnumeration:
      if (p->PropType == &BooleanTypeInfo()) {
        SetOrdProp(aInstance, p, ReadBoolean() ? 1 : 0);
      } else {
        Integer v = GetEnumValue(*p->PropType, ReadIdent());
        if (v < 0) PropValueError();
        SetOrdProp(aInstance, p, v);
      }
      return;
    case tkSet: {
      if (!p->PropType->CompType) PropValueError();
      UInt64 bits = ReadSet(*p->PropType->CompType);
      // Refuses elements that don't fit the property's storage. With Size 1 and element 8 set, 256
      // >> 8 is 1, hence an error. The size is tested first because shifting a 64-bit value by 64
      // is undefined.
      if (p->Size < 8 && (bits >> (p->Size * 8)) != 0) PropValueError();
      SetOrdProp(aInstance, p, static_cast<Int64>(bits));
      return;
    }
    case tkFloat:
      if (p->FloatType == ftCurr)
        SetCurrencyProp(aInstance, p, ReadCurrency());
      else if (p->FloatType == ftSingle)
        SetFloatProp(aInstance, p, ReadSingle());
      else
        SetFloatProp(aInstance, p, ReadFloat());
      return;
    case tkInt64:
      SetInt64Prop(aInstance, p, ReadInt64());
      return;
    case tkMethod: {
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(aInstance, p, TMethod{});
        return;
      }
      String name = ReadIdent();
      // Event handlers are looked up by name on the root's class and bound to the root, whichever
      // component owns the event. So FRoot must be set before such properties are read.
      void* code = FRoot ? MethodAddress(&FRoot->ClassType(), name) : nullptr;
      if (!code) PropValueError();
      SetMethodProp(aInstance, p, TMethod{code, FRoot});
      return;
    }
    case tkClass: {
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          if (p->IsReadOnly()) PropValueError();
          SetObjectProp(aInstance, p, nullptr);
          return;
        case vaCollection: {
          ReadValue();
          TObject* value = GetObjectProp(aInstance, p);
          if (!Is<TCollection>(value)) PropValueError();
          ReadCollection(static_cast<TCollection*>(value));
          return;
        }
        case vaIdent: {
          if (!p->PropClass || !p->PropClass->InheritsFrom(TComponent::StaticClass()) || p->IsReadOnly())
            PropValueError();
          String name = ReadIdent();
          // During a load the target may come later in the stream, so the reference is queued for
          // DoFixups, along with the component being read so that a failed read can withdraw it.
          // Outside a load nobody would process the queue, so the single reference is resolved at
          // once.
          if (FTopLevel > 0) {
            FFixups.push_back(Fixup{aInstance, p, name, FCurrent});
          } else {
            Fixup f{aInstance, p, name, nullptr};
            FFixups.clear();
            FFixups.push_back(f);
            DoFixups();
          }
          return;
        }
        default:
          PropValueError();
      }
    }
    case tkVariant:
      SetVariantProp(aInstance, p, ReadVariant());
      return;
    default:
      if (IsStringKind(p->Kind)) {
        SetStrProp(aInstance, p, ReadString());
        return;
      }
      PropValueError();
  }
}

// Resolves queued names against the lookup root, or FRoot when there is none, ignoring case.
// "Owner" stands for the root itself. "Panel1.Edit1" finds Panel1 among the root's components,
// then Edit1 through Panel1's own FindComponent. The queue is swapped out first, so entries added
// by a setter don't disturb the loop. With no root at all, the references are dropped.
void TReader::DoFixups() {
  std::vector<Fixup> fixups;
  fixups.swap(FFixups);
  TComponent* root = FLookupRoot ? FLookupRoot : FRoot;
  if (!root) return;
  // The root's components by name, so that many references resolve in linear time.
  std::unordered_map<String, TComponent*> byName;
  if (!fixups.empty())
    for (Integer i = root->ComponentCount(); i-- > 0;) {
      // Counting down lets a lower index overwrite a higher one, so among components with equal
      // names the first one wins.
      TComponent* c = root->Components(i);
      if (!c->Name().empty()) byName[UpperCase(c->Name())] = c;
    }
  for (const Fixup& f : fixups) {
    TComponent* target = nullptr;
    if (SameText(f.Name, u"Owner")) {
      target = root;
    } else {
      size_t start = 0;
      TComponent* scope = root;
      for (;;) {
        size_t dot = f.Name.find(u'.', start);
        String part = f.Name.substr(start, dot == String::npos ? String::npos : dot - start);
        TComponent* found = nullptr;
        if (scope == root) {
          auto it = byName.find(UpperCase(part));
          if (it != byName.end()) found = it->second;
          if (!found && start == 0 && SameText(part, root->Name())) found = root;
        } else {
          found = scope->FindComponent(part);
        }
        if (!found) break;
        if (dot == String::npos) {
          target = found;
          break;
        }
        scope = found;
        start = dot + 1;
      }
    }
    // A reference to something outside the stream's tree stays unset.
    if (!target || !target->InheritsFrom(f.PropInfo->PropClass)) continue;
    try {
      SetObjectProp(f.Instance, f.PropInfo, target);
    } catch (const EFilerError&) {
      throw;
    } catch (const Exception& e) {
      throw EReadError(SPropertyException, {String(), String(), f.PropInfo->Name, e.Message()});
    }
  }
}

namespace {

// The components of the loads being finished on this thread that are still alive, innermost
// load first: a Loaded may free others of its stream, or read another stream.
struct TLivingComponents {
  std::unordered_set<const TComponent*> Components;
  TLivingComponents* Outer;
};
// Points at a local variable of a running EndTopLevel, so that method has to unlink its entry
// before it returns or throws.
thread_local TLivingComponents* tLiving = nullptr;

}  // namespace

// Searches the outer loads as well, because a component of an outer load may be freed while an
// inner one is finishing.
void detail::ForgetLoadingComponent(const TComponent* aComponent) {
  for (TLivingComponents* l = tLiving; l; l = l->Outer) l->Components.erase(aComponent);
}

// Nested ReadComponent calls only raise the count. The lists are cleared for the outermost one
// alone, since inner calls add to them.
void TReader::BeginTopLevel() {
  if (FTopLevel++ == 0) {
    FLoaded.clear();
    FFixups.clear();
  }
}

// Inner calls only lower the count. The outermost one resolves references before any Loaded runs,
// so Loaded sees them set. Components were recorded before their children were read, so a parent's
// Loaded comes first. After a failed read neither step happens and only the flags are cleared.
void TReader::EndTopLevel(bool aSucceeded) {
  if (--FTopLevel > 0) return;
  std::vector<Loading> loaded;
  loaded.swap(FLoaded);
  // A component's Loaded may free others of the stream (a module dropping what it cannot use);
  // only those still alive are reached: freeing one takes it out of this set.
  TLivingComponents living{{}, tLiving};
  for (const Loading& l : loaded) living.Components.insert(l.Component);
  tLiving = &living;
  // Flags are cleared after the last Loaded, so components still being finished keep csLoading
  // while others run theirs. This is needed on the error path as well, or the survivors would stay
  // marked as loading.
  auto endLoading = [&] {
    tLiving = living.Outer;
    for (const Loading& l : loaded)
      if (living.Components.contains(l.Component))
        l.Component->FComponentState -= TComponentState{csLoading, csReading};
  };
  try {
    if (aSucceeded) {
      DoFixups();
      for (const Loading& l : loaded)
        if (living.Components.contains(l.Component)) l.Component->Loaded();
    }
  } catch (...) {
    FFixups.clear();
    endLoading();
    throw;
  }
  FFixups.clear();
  endLoading();
}

// Takes the given component, finds an inherited one by name in FOwner, or creates one from the
// stored class name. A pending root is created even when it is flagged as inherited, as there is
// no instance to look up yet. With aComponent given, the stored class name is read but not used.
TComponent* TReader::ReadComponent(TComponent* aComponent) {
  Enter();
  struct Exit {
    TReader* r;
    ~Exit() { r->Leave(); }
  } exit{this};
  BeginTopLevel();
  TComponent* result = nullptr;
  bool created = false;
  try {
    TFilerFlags flags;
    Integer childPos = -1;
    ReadPrefix(flags, childPos);
    const String className = ReadStr();
    const String name = ReadStr();
    result = aComponent;
    if (!result) {
      if (flags.Contains(ffInherited) && !FRootPending) {
        result = FOwner && !name.empty() ? FOwner->FindComponent(name) : nullptr;
        if (!result) throw EReadError(SAncestorNotFound, {name});
      } else {
        const MetaClass& cls = FindClass(className);
        if (!cls.InheritsFrom(TComponent::StaticClass()) || !cls.CanCreateComponent())
          throw EReadError(SInvalidImage);
        result = cls.Create(FOwner);
        created = true;
      }
    }
    // Remembers where this component's entries begin in FLoaded. It is recorded before ReadState,
    // so its children land behind it and a failure can undo exactly this part.
    const size_t mark = FLoaded.size();
    FLoaded.push_back(Loading{result, created});
    try {
      result->FComponentState += TComponentState{csLoading, csReading};
      if (flags.Contains(ffInline)) result->SetInline(true);
      if (FRootPending) {
        // Must be reset before ReadState, or the first child would take itself for the root.
        FRootPending = false;
        FRoot = result;
        FLookupRoot = result;
      }
      if (created || (result == FRoot && !name.empty() && name != result->Name())) result->SetName(name);
      if (created && FParent) result->SetParentComponent(FParent);
      result->ReadState(this);
      // csReading ends with the component's own data, while csLoading stays until the outermost
      // read has finished.
      result->FComponentState.Exclude(csReading);
      if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
    } catch (...) {
      // Undo what this component brought: the components created while reading it, deepest first.
      std::unordered_set<TComponent*> createdHere;
      for (size_t i = mark; i < FLoaded.size(); ++i)
        if (FLoaded[i].Created) createdHere.insert(FLoaded[i].Component);
      // Goes before the freeing, while the references can still be matched by component, so that
      // none is left for an object about to go.
      std::erase_if(FFixups, [&](const Fixup& f) { return createdHere.count(f.Component) != 0; });
      // With mark at 2 and five entries, numbers 4, 3 and 2 are undone, and 0 and 1 are left to
      // the enclosing calls. Going backwards frees children before the components that contain
      // them. Components that existed before the read are kept and just lose their flags.
      for (size_t i = FLoaded.size(); i-- > mark;) {
        Loading l = FLoaded[i];
        FLoaded.pop_back();
        if (l.Created) {
          if (l.Component == FRoot) FRoot = FLookupRoot = nullptr;
          l.Component->Free();
        } else {
          l.Component->FComponentState -= TComponentState{csLoading, csReading};
        }
      }
      throw;
    }
  } catch (const EFilerError&) {
    EndTopLevel(false);
    throw;
  } catch (const Exception& e) {
    EndTopLevel(false);
    throw EReadError(e.Message());
  } catch (...) {
    EndTopLevel(false);
    throw;
  }
  // Kept outside the block above, whose handlers call EndTopLevel(false); a failure here would
  // otherwise lower FTopLevel twice.
  try {
    EndTopLevel(true);
  } catch (...) {
    // A failed fix-up or Loaded at the end of the stream: the component this read created goes
    // with it (what it owns goes with it).
    if (created && FTopLevel == 0) {
      if (result == FRoot) FRoot = FLookupRoot = nullptr;
      result->Free();
    }
    throw;
  }
  return result;
}

// The signature is checked before any state changes. A given aRoot is the root from the start,
// while with null the first ReadComponent creates it and sets FRoot. FRootPending is reset on
// failure too, so a later ReadComponent doesn't take its component for the root.
TComponent* TReader::ReadRootComponent(TComponent* aRoot) {
  ReadSignature();
  FRoot = aRoot;
  FLookupRoot = aRoot;
  FRootPending = aRoot == nullptr;
  FParent = nullptr;
  try {
    TComponent* result = ReadComponent(aRoot);
    FRootPending = false;
    return result;
  } catch (...) {
    FRootPending = false;
    throw;
  }
}

// Reads two lists, each ended by a null code: the properties, then the children. The guard
// restores current component, parent and owner even when an exception passes, so the next sibling
// is read under the enclosing component's values.
void TReader::ReadData(TComponent* aInstance) {
  Enter();
  TComponent* savedCurrent = FCurrent;
  TComponent* savedParent = FParent;
  TComponent* savedOwner = FOwner;
  struct Exit {
    TReader* r;
    TComponent *current, *parent, *owner;
    ~Exit() {
      r->FCurrent = current;
      r->FParent = parent;
      r->FOwner = owner;
      r->Leave();
    }
  } exit{this, savedCurrent, savedParent, savedOwner};
  FCurrent = aInstance;
  while (!EndOfList()) ReadProperty(aInstance);
  ReadListEnd();
  // Asked for only after the properties are in, so the instance can answer according to its loaded
  // state. Children without an owner of their own choosing go to the root, and FOwner is also
  // where inherited children are looked up.
  FParent = aInstance->GetChildParent();
  FOwner = aInstance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

}  // namespace quillary
