/*
 * Describes parameters and properties at run time. A parameter list holds one record per parameter
 * with its type, its modifiers and the address of its value; it copies values through that address
 * according to the type, and builds call and signature texts from the records. A property list is
 * a string list whose lines can carry raw memory blocks, each wrapped in a holder object that
 * knows how to free it, and the holder is released before its line goes. A small parser splits
 * dotted names.
 */
#include "core/kwRTTI.h"

#include <cstring>

#include "core/kwEnum.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/text/variant.h"

namespace quillary {

// Gives the byte count for types that can be copied as raw memory, and 0 for the rest, which
// CopyValue takes as nothing to copy.
Integer kwDataTypeSize(TvqDataType aDataType, const String& aEnumTypeName) {
  switch (aDataType) {
    case daInteger:
    case daSingle:
      return 4;
    case daClass:
      return static_cast<Integer>(sizeof(Pointer));
    case daDouble:
    case daCurrency:
    case daDateTime:
    case daDate:
    case daTime:
    case daInt64:
      return 8;
    case daExtended:
      return static_cast<Integer>(sizeof(Extended));
    case daChar:
      return 2;
    case daBoolean:
      return 1;
    case daEnum:
      // An enumeration's size depends on how its type is stored, so it is looked up by type name.
      switch (vqEnumOrdType(aEnumTypeName)) {
        case otSByte:
        case otUByte:
          return 1;
        case otSWord:
        case otUWord:
          return 2;
        case otSLong:
        case otULong:
          return 4;
      }
      return 0;
    default:
      return 0;
  }
}

namespace {

void CopyValue(const TvqParamRec* aParam, void* aTarget, const void* aSource) {
  // A parameter without a value address is skipped silently and leaves the target as it was.
  if (!aTarget || !aSource) return;
  // Strings and variants manage memory of their own, so they are assigned; a raw copy would leave
  // two objects sharing the same storage.
  switch (aParam->DataType) {
    case daString:
      *static_cast<String*>(aTarget) = *static_cast<const String*>(aSource);
      return;
    case daVariant:
      *static_cast<Variant*>(aTarget) = *static_cast<const Variant*>(aSource);
      return;
    default:
      if (Integer size = kwDataTypeSize(aParam->DataType, aParam->EnumTypeName))
        std::memcpy(aTarget, aSource, static_cast<size_t>(size));
  }
}

String DataTypeName(TvqDataType aDataType) {
  String name = TypeInfoOf<TvqDataType>().Names[aDataType];
  // Drops the two-letter prefix of the element name, so daInteger reads Integer.
  return name.substr(2);
}

}  // namespace

// TvqParamList

TvqParamList::TvqParamList() {
  // With ownership on, deleting a line also frees its parameter record.
  FInnerList->SetOwnsObjects(true);
}

TvqParamList::~TvqParamList() {
  Clear();
}

Integer TvqParamList::AddParam(const String& aParamName, TvqDataType aDataType, TClass aClassType,
                               const String& aEnumTypeName, bool aIsConst, bool aIsVar) {
  auto* p = NewObject<TvqParamRec>();
  p->Name = aParamName;
  p->DataType = aDataType;
  p->ParamClassType = aClassType;
  p->EnumTypeName = aEnumTypeName;
  p->IsConst = aIsConst;
  p->IsVar = aIsVar;
  // The list owns the record only once Add has succeeded, so a failure has to free it here.
  try {
    return FInnerList->Add(p);
  } catch (...) {
    p->Free();
    throw;
  }
}

TvqParamRec* TvqParamList::GetParam(Integer aIndex) const {
  return static_cast<TvqParamRec*>(FInnerList->Items(aIndex));
}

Integer TvqParamList::IndexOf(const String& aParamName) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiSameText(GetParam(i)->Name, aParamName)) return i;
  return -1;
}

void TvqParamList::RemoveParam(const String& aParamName) {
  Integer i = IndexOf(aParamName);
  if (i >= 0) FInnerList->Delete(i);
}

void TvqParamList::SetValuePointer(Integer aIndex, Pointer aValuePointer) {
  GetParam(aIndex)->Value = aValuePointer;
}

void TvqParamList::SetParamClassType(Integer aIndex, TClass aClass) {
  GetParam(aIndex)->ParamClassType = aClass;
}

void TvqParamList::SetParamValue(Integer aIndex, const void* aValue) {
  TvqParamRec* p = GetParam(aIndex);
  // This writes through the stored address into the caller's variable, which must still exist and
  // have the declared type.
  CopyValue(p, p->Value, aValue);
}

void TvqParamList::GetParamValue(Integer aIndex, void* aValue) const {
  TvqParamRec* p = GetParam(aIndex);
  CopyValue(p, aValue, p->Value);
}

String TvqParamList::GetParamDataTypeDescription(Integer aIndex) const {
  TvqParamRec* p = GetParam(aIndex);
  // A class or method parameter without a class falls through to the plain type name.
  if ((p->DataType == daClass || p->DataType == daMethod) && p->ParamClassType)
    return p->ParamClassType->ClassName();
  if (p->DataType == daEnum) return p->EnumTypeName;
  return DataTypeName(p->DataType);
}

bool TvqParamList::CompareParamTypes(const TvqParamRec* aParam1, const TvqParamRec* aParam2) {
  // Names and values are left out, since this decides which neighbours can share one type in the
  // signature.
  return aParam1->DataType == aParam2->DataType && aParam1->ParamClassType == aParam2->ParamClassType &&
         aParam1->EnumTypeName == aParam2->EnumTypeName && aParam1->IsConst == aParam2->IsConst &&
         aParam1->IsVar == aParam2->IsVar;
}

String TvqParamList::GetEditorText() const {
  String result;
  bool written = false;
  for (Integer i = 0; i < Count(); ++i) {
    TvqParamRec* p = GetParam(i);
    // A last parameter named exactly Result is the function's return value and is not listed: A,
    // B, Result gives (A, B), and Result alone gives an empty text.
    if (i == Count() - 1 && p->Name == u"Result") break;
    result += written ? u", " : u"(";
    result += p->Name;
    written = true;
  }
  if (written) result += u")";
  return result;
}

String TvqParamList::GetSignatureText() const {
  String result;
  const Integer count = Count();
  TvqParamRec* previous = nullptr;
  TvqParamRec* lastLooked = nullptr;
  // A type is written only when the next parameter differs, so the text runs one type behind.
  // Integers X and Y, a const String S and a Boolean Result give (X, Y:Integer; const
  // S:String):Boolean;
  for (Integer i = 0; i < count; ++i) {
    TvqParamRec* p = GetParam(i);
    lastLooked = p;
    if (i == count - 1 && p->Name == u"Result") break;
    bool same = i > 0 && CompareParamTypes(previous, p);
    if (i == 0)
      result += u"(";
    else if (same)
      result += u", ";
    else
      result += u":" + GetParamDataTypeDescription(i - 1) + u"; ";
    if (!same) {
      // The modifier is written once at the start of a group and holds for the names after it;
      // const wins if both flags are set.
      if (p->IsConst)
        result += u"const ";
      else if (p->IsVar)
        result += u"var ";
    }
    result += p->Name;
    previous = p;
  }
  // The type of the last group is still owed here. With Result as the only parameter there is no
  // group, and no parentheses are written.
  if (lastLooked && lastLooked->Name == u"Result") {
    if (count > 1) result += u":" + GetParamDataTypeDescription(count - 2) + u")";
    result += u":" + GetParamDataTypeDescription(count - 1);
  } else if (count > 0) {
    result += u":" + GetParamDataTypeDescription(count - 1) + u")";
  }
  result += u";";
  return result;
}

// TvqPropList

namespace {

// Carries a raw block on a line; never handed out as an object.
class TvqBlockHolder : public TObject {
  QUILLARY_CLASS(TvqBlockHolder, TObject)
 public:
  TvqBlockHolder(Pointer aBlock, TvqPropList::TBlockFreeProc aFree) : FBlock(aBlock), FFree(aFree) {}
  Pointer FBlock;
  TvqPropList::TBlockFreeProc FFree;

 protected:
  ~TvqBlockHolder() override {
    // Without a free function the block is left alone and stays with whoever made it.
    if (FBlock && FFree) FFree(FBlock);
  }
};

}  // namespace

TvqPropList::~TvqPropList() {
  for (Integer i = 0; i < Count(); ++i) ReleaseBlock(i);
}

void TvqPropList::RemoveProp(const String& aPropName) {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiSameText(Strings(i), aPropName)) {
      // Only the first match goes; leaving at once also avoids walking on with shifted indexes.
      Delete(i);
      return;
    }
}

void TvqPropList::ReleaseBlock(Integer aIndex) {
  TObject* o = Objects(aIndex);
  // Other objects on a line do not belong to this list and are not freed. A holder is detached
  // first, so the line never points to a freed object.
  if (Is<TvqBlockHolder>(o)) {
    PutObject(aIndex, nullptr);
    o->Free();
  }
}

void TvqPropList::AttachBlock(Integer aIndex, Pointer aBlock, TBlockFreeProc aFree) {
  // An earlier block is freed before the new one takes its place; a null block just removes the
  // old one.
  ReleaseBlock(aIndex);
  if (aBlock) PutObject(aIndex, NewObject<TvqBlockHolder>(aBlock, aFree));
}

Pointer TvqPropList::Block(Integer aIndex) const {
  TObject* o = Objects(aIndex);
  return Is<TvqBlockHolder>(o) ? static_cast<TvqBlockHolder*>(o)->FBlock : nullptr;
}

void TvqPropList::Clear() {
  for (Integer i = 0; i < Count(); ++i) ReleaseBlock(i);
  TStringList::Clear();
}

void TvqPropList::Delete(Integer aIndex) {
  // A bad index skips the release and is left for the base class to deal with.
  if (aIndex >= 0 && aIndex < Count()) ReleaseBlock(aIndex);
  TStringList::Delete(aIndex);
}

// TvqPropertyStringParser

void TvqPropertyStringParser::Execute(std::u16string_view aString, TStrings* aStrings) {
  // The text is only a view, so it must not point into a string held by aStrings, which is emptied
  // here.
  aStrings->Clear();
  size_t dot;
  // Empty parts between dots are kept but a trailing one is not: a..b gives a, an empty string and
  // b, while a. gives just a.
  while ((dot = aString.find(u'.')) != std::u16string_view::npos) {
    aStrings->Add(String(aString.substr(0, dot)));
    aString.remove_prefix(dot + 1);
  }
  if (!aString.empty()) aStrings->Add(String(aString));
}

}  // namespace quillary
