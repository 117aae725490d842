#include "core/kwEnum.h"

#include <iterator>
#include <memory>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/compression_types.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics_types.h"
#include "platform/print/printer_types.h"

namespace quillary {
namespace {

// One value name of a registered type, its ordinal and the registry line of that type.
struct TValueIndexEntry {
  String Name;
  Integer Ord;
  Integer TypeIndex;
};
using TValueIndex = std::vector<TValueIndexEntry>;

// Zero-initialised pointers: no start-up order between files to rely on.
TStringList* gEnumTypes = nullptr;
// Every value name of every registered type, in registry order, built on the first lookup.
// Dropped whenever the registry changes, so it never carries a line position that is gone.
TValueIndex* gValueIndex = nullptr;

void DropValueIndex() {
  delete gValueIndex;
  gValueIndex = nullptr;
}

PTypeInfo EntryTypeInfo(Integer aIndex) {
  TObject* o = vqEnumTypes()->Objects(aIndex);
  return Is<TkwEnumTypeEntry>(o) ? static_cast<TkwEnumTypeEntry*>(o)->TypeInfo() : nullptr;
}

const TValueIndex& ValueIndex() {
  if (!gValueIndex) {
    auto index = std::make_unique<TValueIndex>();
    TStringList* types = vqEnumTypes();
    for (Integer i = 0; i < types->Count(); ++i)
      if (PTypeInfo info = EntryTypeInfo(i))
        for (size_t k = 0; k < info->Names.size(); ++k)
          index->push_back({info->Names[k], info->MinValue + static_cast<Integer>(k), i});
    gValueIndex = index.release();
  }
  return *gValueIndex;
}

}  // namespace

TStringList* vqEnumTypes() {
  if (!gEnumTypes) {
    gEnumTypes = new TStringList(true);
    gEnumTypes->AfterConstruction();
  }
  return gEnumTypes;
}

void vqRegisterEnum(const String& aName, PTypeInfo aTypeInfo) {
  TStringList* types = vqEnumTypes();
  DropValueIndex();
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
  TStringList* types = vqEnumTypes();
  DropValueIndex();
  Integer i = types->IndexOf(aName);
  if (i >= 0) types->Delete(i);
}

String vqEnumNameForValue(const String& aTypeName, Integer aOrd) {
  return kwGetEnumName(vqEnumTypeInfo(aTypeName), aOrd);
}

bool vqIsEnumValue(const String& aValueName, String& aEnumTypeName, Integer& aOrd) {
  aEnumTypeName.clear();
  aOrd = 0;
  TStringList* types = vqEnumTypes();
  for (const TValueIndexEntry& entry : ValueIndex()) {
    if (!AnsiSameText(entry.Name, aValueName)) continue;
    // A line removed behind the registry's back (through vqEnumTypes) answers nothing.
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
  Integer i = vqEnumTypes()->IndexOf(aTypeName);
  return i >= 0 ? EntryTypeInfo(i) : nullptr;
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
  for (const TRegisteredEnum& e : kCorelibEnums) vqRegisterEnum(e.Name, &e.Info());
}

void FinalizeKwEnum() {
  for (const TRegisteredEnum& e : kCorelibEnums)
    if (String(e.Name) != kKeptAtShutDown) vqUnRegisterEnum(e.Name);
  DropValueIndex();
  FreeAndNil(gEnumTypes);
}

}  // namespace quillary
