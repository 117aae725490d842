#include "core/kwEnum.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/ascii_fold.h"
#include "platform/base/compression_types.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics_types.h"
#include "platform/print/printer_types.h"

namespace quillary {
namespace {

// What the lookups consult, built from the registry's lines under the registry's lock and dropped
// whenever the list changes (also through vqEnumTypes()), so it never outlives a line position.
struct TEnumIndex {
  struct TValue {
    Integer Ord;
    Integer TypeIndex;
  };
  // Whether every type and value name is plain: only then does a hashed answer equal the
  // locale-aware scan, which also matches full-width letters or ignorable characters.
  bool Plain = true;
  std::unordered_map<String, Integer, TAsciiFoldHash, TAsciiFoldEqual> Types;
  std::unordered_map<String, TValue, TAsciiFoldHash, TAsciiFoldEqual> Values;  // first registered wins
  // Every value name in registry order, for the scan.
  struct TScanEntry {
    String Name;
    Integer Ord;
    Integer TypeIndex;
  };
  std::vector<TScanEntry> Scan;
};

// Zero-initialised pointers: no start-up order between files to rely on.
TStringList* gEnumTypes = nullptr;
std::unique_ptr<TEnumIndex> gIndex;

// A lookup on a worker thread (a report printing) may meet a registration or a first lookup on
// another: the index is built, read and dropped only under this lock. Never freed, so it serves
// until the very end of the process.
std::recursive_mutex& EnumLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

void DropIndex(void*, TObject*) {
  gIndex.reset();
}

PTypeInfo EntryTypeInfo(TStringList* aTypes, Integer aIndex) {
  TObject* o = aTypes->Objects(aIndex);
  return Is<TkwEnumTypeEntry>(o) ? static_cast<TkwEnumTypeEntry*>(o)->TypeInfo() : nullptr;
}

// Call with the lock held.
TStringList* Types() {
  if (!gEnumTypes) {
    gEnumTypes = new TStringList(true);
    gEnumTypes->AfterConstruction();
    gEnumTypes->SetOnChange(TNotifyEvent(nullptr, &DropIndex));
  }
  return gEnumTypes;
}

// Call with the lock held.
const TEnumIndex& Index() {
  if (!gIndex) {
    auto index = std::make_unique<TEnumIndex>();
    TStringList* types = Types();
    for (Integer i = 0; i < types->Count(); ++i) {
      const String& name = types->Strings(i);
      index->Plain = index->Plain && IsPlainName(name);
      index->Types.emplace(name, i);
      if (PTypeInfo info = EntryTypeInfo(types, i))
        for (size_t k = 0; k < info->Names.size(); ++k) {
          const Integer ord = info->MinValue + static_cast<Integer>(k);
          index->Plain = index->Plain && IsPlainName(info->Names[k]);
          index->Values.emplace(info->Names[k], TEnumIndex::TValue{ord, i});
          index->Scan.push_back({info->Names[k], ord, i});
        }
    }
    gIndex = std::move(index);
  }
  return *gIndex;
}

// The line of aTypeName, or -1; call with the lock held.
Integer TypeLine(const String& aTypeName) {
  const TEnumIndex& index = Index();
  if (index.Plain && IsPlainName(aTypeName)) {
    auto it = index.Types.find(std::u16string_view(aTypeName));
    return it == index.Types.end() || it->second >= Types()->Count() ? -1 : it->second;
  }
  return Types()->IndexOf(aTypeName);
}

}  // namespace

TStringList* vqEnumTypes() {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  return Types();
}

void vqRegisterEnum(const String& aName, PTypeInfo aTypeInfo) {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  TStringList* types = Types();
  gIndex.reset();  // a changed entry's values are not a change of the list
  Integer i = types->IndexOf(aName);
  if (i >= 0) {
    if (Is<TkwEnumTypeEntry>(types->Objects(i)))
      static_cast<TkwEnumTypeEntry*>(types->Objects(i))->SetTypeInfo(aTypeInfo);
    else
      types->SetObjects(i, MakeOwned<TkwEnumTypeEntry>(aTypeInfo).release());
    return;
  }
  TOwned<TkwEnumTypeEntry> entry = MakeOwned<TkwEnumTypeEntry>(aTypeInfo);
  types->AddObject(aName, entry.get());
  entry.release();
}

void vqUnRegisterEnum(const String& aName) {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  TStringList* types = Types();
  Integer i = types->IndexOf(aName);
  if (i >= 0) types->Delete(i);
}

String vqEnumNameForValue(const String& aTypeName, Integer aOrd) {
  return kwGetEnumName(vqEnumTypeInfo(aTypeName), aOrd);
}

bool vqIsEnumValue(const String& aValueName, String& aEnumTypeName, Integer& aOrd) {
  aEnumTypeName.clear();
  aOrd = 0;
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  const TEnumIndex& index = Index();
  TStringList* types = Types();
  if (index.Plain && IsPlainName(aValueName)) {
    auto it = index.Values.find(std::u16string_view(aValueName));
    // A list held in an update (BeginUpdate through vqEnumTypes) drops the index only at its end.
    if (it == index.Values.end() || it->second.TypeIndex >= types->Count()) return false;
    aEnumTypeName = types->Strings(it->second.TypeIndex);
    aOrd = it->second.Ord;
    return true;
  }
  for (const TEnumIndex::TScanEntry& entry : index.Scan) {
    if (!AnsiSameText(entry.Name, aValueName)) continue;
    if (entry.TypeIndex >= types->Count()) return false;
    aEnumTypeName = types->Strings(entry.TypeIndex);
    // The ordinal of the name that matched: the locale-aware match also takes names that a plain
    // case fold would not (full-width letters, ignorable characters).
    aOrd = entry.Ord;
    return true;
  }
  return false;
}

PTypeInfo vqEnumTypeInfo(const String& aTypeName) {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  Integer i = TypeLine(aTypeName);
  return i >= 0 ? EntryTypeInfo(Types(), i) : nullptr;
}

TOrdType vqEnumOrdType(const String& aTypeName) {
  PTypeInfo info = vqEnumTypeInfo(aTypeName);
  return info ? info->OrdType : otUByte;
}

Integer kwGetEnumValue(PTypeInfo aTypeInfo, const String& aName) {
  return aTypeInfo ? GetEnumValue(*aTypeInfo, aName) : -1;
}

String kwGetEnumName(PTypeInfo aTypeInfo, Integer aOrd) {
  return aTypeInfo ? GetEnumName(*aTypeInfo, aOrd) : String();
}

void kwGetEnumNames(PTypeInfo aTypeInfo, TStrings& aStrings) {
  aStrings.BeginUpdate();
  try {
    aStrings.Clear();
    if (aTypeInfo)
      for (Integer ord = aTypeInfo->MinValue; ord <= aTypeInfo->MaxValue; ++ord)
        aStrings.Add(GetEnumName(*aTypeInfo, ord));
  } catch (...) {
    aStrings.EndUpdate();
    throw;
  }
  aStrings.EndUpdate();
}

// ---- unit start-up and shut-down

namespace {

struct TRegisteredEnum {
  const Char* Name;
  const TTypeInfo& (*Info)();
};

template <class T>
const TTypeInfo& InfoOf() {
  return TypeInfoOf<T>();
}

const TRegisteredEnum kCorelibEnums[] = {
    {u"Boolean", &BooleanTypeInfo},
    {u"TBrushStyle", &InfoOf<TBrushStyle>},
    {u"TPenStyle", &InfoOf<TPenStyle>},
    {u"TAlignment", &InfoOf<TAlignment>},
    {u"TkwBarCodeType", &InfoOf<TkwBarCodeType>},
    {u"TkwBarCodeOrientation", &InfoOf<TkwBarCodeOrientation>},
    {u"Tkw2DBarCodeType", &InfoOf<Tkw2DBarCodeType>},
    {u"TkwBreakType", &InfoOf<TkwBreakType>},
    {u"TkwCalcType", &InfoOf<TkwCalcType>},
    {u"TkwDataType", &InfoOf<TkwDataType>},
    {u"TkwDatabaseType", &InfoOf<TkwDatabaseType>},
    {u"TkwDBCalcType", &InfoOf<TkwDBCalcType>},
    {u"TkwDuplexType", &InfoOf<TkwDuplexType>},
    {u"TkwFileType", &InfoOf<TkwFileType>},
    {u"TkwFormatType", &InfoOf<TkwFormatType>},
    {u"TkwLanguageType", &InfoOf<TkwLanguageType>},
    {u"TkwLinePositionType", &InfoOf<TkwLinePositionType>},
    {u"TkwLineStyleType", &InfoOf<TkwLineStyleType>},
    {u"TkwOutlineNodeType", &InfoOf<TkwOutlineNodeType>},
    {u"TkwPassSettingType", &InfoOf<TkwPassSettingType>},
    {u"TkwPrintBehaviorType", &InfoOf<TkwPrintBehaviorType>},
    {u"TkwPrintHeightType", &InfoOf<TkwPrintHeightType>},
    {u"TkwRangeBeginType", &InfoOf<TkwRangeBeginType>},
    {u"TkwRangeEndType", &InfoOf<TkwRangeEndType>},
    {u"TkwSaveToType", &InfoOf<TkwSaveToType>},
    {u"TkwSearchOperatorType", &InfoOf<TkwSearchOperatorType>},
    {u"TkwPageSettingType", &InfoOf<TkwPageSettingType>},
    {u"TShapeType", &InfoOf<TShapeType>},
    {u"TkwSortOrderType", &InfoOf<TkwSortOrderType>},
    {u"TkwTextAlignment", &InfoOf<TkwTextAlignment>},
    {u"TkwUnitType", &InfoOf<TkwUnitType>},
    {u"TkwVarEventType", &InfoOf<TkwVarEventType>},
    {u"TkwVarType", &InfoOf<TkwVarType>},
    {u"TPrinterOrientation", &InfoOf<TPrinterOrientation>},
    {u"TkwDeviceStateType", &InfoOf<TkwDeviceStateType>},
    {u"TkwPageDisplayType", &InfoOf<TkwPageDisplayType>},
    {u"TkwCompressionLevel", &InfoOf<zlib::TCompressionLevel>},
    {u"TkwFontEncoding", &InfoOf<TkwFontEncoding>},
    {u"TkwPDFAFormatType", &InfoOf<TkwPDFAFormatType>},
    {u"TkwPDFPageLayoutType", &InfoOf<TkwPDFPageLayoutType>},
    {u"TkwPDFPageModeType", &InfoOf<TkwPDFPageModeType>},
    {u"TkwPDFAFRelationshipType", &InfoOf<TkwPDFAFRelationshipType>},
    {u"TkwKeyLengthType", &InfoOf<TkwKeyLengthType>},
    {u"TkwEncryptionType", &InfoOf<TkwEncryptionType>},
};
static_assert(std::size(kCorelibEnums) == 44);

// The one registered type that shut-down leaves to go with the registry.
const Char kKeptAtShutDown[] = u"TkwOutlineNodeType";

}  // namespace

void InitializeKwEnum() {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  for (const TRegisteredEnum& e : kCorelibEnums) vqRegisterEnum(e.Name, &e.Info());
}

void FinalizeKwEnum() {
  std::lock_guard<std::recursive_mutex> guard(EnumLock());
  for (const TRegisteredEnum& e : kCorelibEnums)
    if (String(e.Name) != kKeptAtShutDown) vqUnRegisterEnum(e.Name);
  gIndex.reset();
  FreeAndNil(gEnumTypes);
}

}  // namespace quillary
