#include "core/kwEnum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/compression_types.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics_types.h"
#include "platform/print/printer_types.h"

namespace quillary {

// Two types that share the value name zzShared (hence one namespace each).
namespace first {
QUILLARY_ENUM(TTestFirst, zzShared, zzOnlyFirst);
}
namespace second {
QUILLARY_ENUM(TTestSecond, zzOnlySecond, zzShared);
}
using first::TTestFirst;
using second::TTestSecond;

namespace {

// corelib registers these when it loads, before any code of the host runs.
const char* const kCorelibTypes[] = {
    "Boolean",
    "TBrushStyle",
    "TPenStyle",
    "TAlignment",
    "TkwBarCodeType",
    "TkwBarCodeOrientation",
    "Tkw2DBarCodeType",
    "TkwBreakType",
    "TkwCalcType",
    "TkwDataType",
    "TkwDatabaseType",
    "TkwDBCalcType",
    "TkwDuplexType",
    "TkwFileType",
    "TkwFormatType",
    "TkwLanguageType",
    "TkwLinePositionType",
    "TkwLineStyleType",
    "TkwOutlineNodeType",
    "TkwPassSettingType",
    "TkwPrintBehaviorType",
    "TkwPrintHeightType",
    "TkwRangeBeginType",
    "TkwRangeEndType",
    "TkwSaveToType",
    "TkwSearchOperatorType",
    "TkwPageSettingType",
    "TShapeType",
    "TkwSortOrderType",
    "TkwTextAlignment",
    "TkwUnitType",
    "TkwVarEventType",
    "TkwVarType",
    "TPrinterOrientation",
    "TkwDeviceStateType",
    "TkwPageDisplayType",
    "TkwCompressionLevel",
    "TkwFontEncoding",
    "TkwPDFAFormatType",
    "TkwPDFPageLayoutType",
    "TkwPDFPageModeType",
    "TkwPDFAFRelationshipType",
    "TkwKeyLengthType",
    "TkwEncryptionType",
};

TEST(KwEnumStartUp, LibraryLoadRegistersCorelibTypesInOrder) {
  TStringList* types = vqEnumTypes();
  constexpr int kCount = static_cast<int>(std::size(kCorelibTypes));
  static_assert(kCount == 44);
  // Libraries that load after corelib may add their own lines behind these.
  ASSERT_GE(types->Count(), kCount);
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(types->Strings(i), Str(kCorelibTypes[i])) << i;
  for (int i = kCount; i < types->Count(); ++i)
    for (const char* name : kCorelibTypes) EXPECT_NE(types->Strings(i), Str(name));

  EXPECT_EQ(vqEnumTypeInfo(u"Boolean"), &BooleanTypeInfo());
  EXPECT_EQ(vqEnumTypeInfo(u"TkwDataType"), &TypeInfoOf<TkwDataType>());
  EXPECT_EQ(vqEnumTypeInfo(u"TPrinterOrientation"), &TypeInfoOf<TPrinterOrientation>());
  EXPECT_EQ(vqEnumTypeInfo(u"TkwCompressionLevel"), &TypeInfoOf<zlib::TCompressionLevel>());
}

TEST(KwEnumLookup, ValueNamesOfRegisteredTypes) {
  struct Case {
    const char16_t* value;
    bool found;
    const char16_t* type;
    Integer ord;
  };
  const Case cases[] = {
      {u"dtString", true, u"TkwDataType", 10},
      {u"DTSTRING", true, u"TkwDataType", 10},
      {u"\uFF44\uFF54String", true, u"TkwDataType", 10},  // full-width letters match the registry's way
      {u"dt\u00ADString", true, u"TkwDataType", 10},      // and so does an ignorable soft hyphen
      {u"utInches", true, u"TkwUnitType", 1},
      {u"true", true, u"Boolean", 1},
      {u"bsClear", true, u"TBrushStyle", 1},
      {u"psAlternate", true, u"TPenStyle", 8},
      {u"taCenter", true, u"TAlignment", 2},
      {u"stCircle", true, u"TShapeType", 5},
      {u"poLandscape", true, u"TPrinterOrientation", 1},
      {u"clMax", true, u"TkwCompressionLevel", 3},
      {u"kwetAES", false, u"", 0},
      {u"dtNothing", false, u"", 0},
      {u"", false, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.value));
    String type = u"stale";
    Integer ord = 99;
    EXPECT_EQ(vqIsEnumValue(c.value, type, ord), c.found);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(ord, c.ord);
  }
}

TEST(KwEnumLookup, NamesAndKindsByTypeName) {
  EXPECT_EQ(vqEnumNameForValue(u"Boolean", 1), u"True");
  EXPECT_EQ(vqEnumNameForValue(u"tkwunittype", 2), u"utMillimeters");
  EXPECT_EQ(vqEnumNameForValue(u"TkwUnitType", 5), u"");
  EXPECT_EQ(vqEnumNameForValue(u"TkwUnitType", -1), u"");
  EXPECT_EQ(vqEnumNameForValue(u"TNoSuchType", 0), u"");

  EXPECT_EQ(vqEnumTypeInfo(u"TNoSuchType"), nullptr);
  EXPECT_EQ(vqEnumOrdType(u"TNoSuchType"), otUByte);
  EXPECT_EQ(vqEnumOrdType(u"TkwDataType"), otUByte);
}

TEST(KwEnumTypeInfo, OperationsOverAnyEnumeratedType) {
  PTypeInfo info = &TypeInfoOf<TkwUnitType>();
  EXPECT_EQ(kwGetEnumValue(info, u"UTPRINTERPIXELS"), 3);
  EXPECT_EQ(kwGetEnumValue(info, u"utNone"), -1);
  EXPECT_EQ(kwGetEnumValue(nullptr, u"utInches"), -1);
  EXPECT_EQ(kwGetEnumName(info, 0), u"utScreenPixels");
  EXPECT_EQ(kwGetEnumName(info, 5), u"");
  EXPECT_EQ(kwGetEnumName(nullptr, 0), u"");

  TStringList names;
  names.Add(u"left over");
  kwGetEnumNames(info, names);
  EXPECT_EQ(names.Text(),
            u"utScreenPixels\r\nutInches\r\nutMillimeters\r\nutPrinterPixels\r\nutMMThousandths\r\n");
  kwGetEnumNames(nullptr, names);
  EXPECT_EQ(names.Count(), 0);
}

// Registers two test types behind corelib's and removes them again, whatever the test did.
class KwEnumRegistry : public testing::Test {
 protected:
  void TearDown() override {
    vqUnRegisterEnum(u"TTestFirst");
    vqUnRegisterEnum(u"TTestSecond");
    vqRegisterEnum(u"TkwUnitType", &TypeInfoOf<TkwUnitType>());
  }

  static std::pair<String, Integer> Lookup(const String& aValue) {
    String type;
    Integer ord = -1;
    if (!vqIsEnumValue(aValue, type, ord)) return {u"<none>", ord};
    return {type, ord};
  }
};

TEST_F(KwEnumRegistry, ReRegisteringKeepsTheLineAndTakesTheNewType) {
  TStringList* types = vqEnumTypes();
  const Integer count = types->Count();
  const Integer line = types->IndexOf(u"TkwUnitType");
  ASSERT_GE(line, 0);
  EXPECT_EQ(Lookup(u"utInches"), std::make_pair(String(u"TkwUnitType"), 1));

  vqRegisterEnum(u"TKWUNITTYPE", &TypeInfoOf<TTestSecond>());
  EXPECT_EQ(types->Count(), count);
  EXPECT_EQ(types->IndexOf(u"TkwUnitType"), line);
  EXPECT_EQ(types->Strings(line), u"TkwUnitType");
  EXPECT_EQ(vqEnumTypeInfo(u"TkwUnitType"), &TypeInfoOf<TTestSecond>());
  // The lookup follows the replacement at once.
  EXPECT_EQ(Lookup(u"zzOnlySecond"), std::make_pair(String(u"TkwUnitType"), 0));
  EXPECT_EQ(Lookup(u"utInches").first, u"<none>");
}

TEST_F(KwEnumRegistry, OrdinalKindComesFromTheRegisteredType) {
  static const TTypeInfo wide = [] {
    TTypeInfo t = TypeInfoOf<TTestFirst>();
    t.OrdType = otSWord;
    return t;
  }();
  vqRegisterEnum(u"TTestFirst", &wide);
  EXPECT_EQ(vqEnumOrdType(u"ttestfirst"), otSWord);
  vqUnRegisterEnum(u"TTestFirst");
  EXPECT_EQ(vqEnumOrdType(u"TTestFirst"), otUByte);
}

TEST_F(KwEnumRegistry, FirstRegisteredWinsAndLaterRegistrationsAreFound) {
  vqRegisterEnum(u"TTestFirst", &TypeInfoOf<TTestFirst>());
  EXPECT_EQ(Lookup(u"zzShared"), std::make_pair(String(u"TTestFirst"), 0));
  // Registered after the lookup above built the value-name index.
  vqRegisterEnum(u"TTestSecond", &TypeInfoOf<TTestSecond>());
  EXPECT_EQ(Lookup(u"zzShared"), std::make_pair(String(u"TTestFirst"), 0));
  EXPECT_EQ(Lookup(u"zzOnlySecond"), std::make_pair(String(u"TTestSecond"), 0));
}

TEST_F(KwEnumRegistry, IndexNeverPointsPastTheRegistryAfterUnregistering) {
  vqRegisterEnum(u"TTestFirst", &TypeInfoOf<TTestFirst>());
  vqRegisterEnum(u"TTestSecond", &TypeInfoOf<TTestSecond>());
  const Integer count = vqEnumTypes()->Count();
  EXPECT_EQ(Lookup(u"zzOnlySecond"), std::make_pair(String(u"TTestSecond"), 0));

  // TTestSecond moves up one line; an index kept from before would send its values to the
  // line past the end.
  vqUnRegisterEnum(u"ttestfirst");
  EXPECT_EQ(vqEnumTypes()->Count(), count - 1);
  EXPECT_EQ(Lookup(u"zzOnlySecond"), std::make_pair(String(u"TTestSecond"), 0));
  EXPECT_EQ(Lookup(u"zzShared"), std::make_pair(String(u"TTestSecond"), 1));
  EXPECT_EQ(Lookup(u"zzOnlyFirst").first, u"<none>");

  vqUnRegisterEnum(u"TTestSecond");
  EXPECT_EQ(Lookup(u"zzOnlySecond").first, u"<none>");
  EXPECT_EQ(Lookup(u"etAES"), std::make_pair(String(u"TkwEncryptionType"), 1));
  vqUnRegisterEnum(u"TNoSuchType");
  EXPECT_EQ(vqEnumTypes()->Count(), count - 2);
}

// A report printing on a worker thread and a script compiling on another may be the first to ask
// after a change: every thread must see one whole index and none may be left behind unfreed.
TEST_F(KwEnumRegistry, ConcurrentFirstLookupsAfterAChange) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    vqRegisterEnum(u"TTestFirst", &TypeInfoOf<TTestFirst>());  // drops the index
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        String type;
        Integer ord = -1;
        const bool plain = (t & 1) != 0;  // half take the hashed path, half the collator scan
        if (!vqIsEnumValue(plain ? u"utInches" : u"ut\u00ADInches", type, ord) || type != u"TkwUnitType" ||
            ord != 1)
          wrong.fetch_add(1);
        if (!vqIsEnumValue(u"zzOnlyFirst", type, ord) || type != u"TTestFirst") wrong.fetch_add(1);
        if (vqEnumTypeInfo(u"ttestfirst") != &TypeInfoOf<TTestFirst>()) wrong.fetch_add(1);
      });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0) << round;
    vqUnRegisterEnum(u"TTestFirst");
  }
}

TEST(KwEnumStartUp, ShutDownTakesEveryLineAndTheIndexWithTheRegistry) {
  String type;
  Integer ord = -1;
  ASSERT_TRUE(vqIsEnumValue(u"ntRoot", type, ord));  // builds the value-name index
  FinalizeKwEnum();
  // A registry used after shut-down starts empty: the line left behind went with the old one,
  // and no value of a former type is found.
  EXPECT_EQ(vqEnumTypes()->Count(), 0);
  EXPECT_FALSE(vqIsEnumValue(u"ntRoot", type, ord));
  EXPECT_FALSE(vqIsEnumValue(u"dtString", type, ord));
  EXPECT_EQ(vqEnumTypeInfo(u"TkwOutlineNodeType"), nullptr);

  InitializeKwEnum();
  EXPECT_EQ(vqEnumTypes()->Count(), 44);
  EXPECT_TRUE(vqIsEnumValue(u"ntRoot", type, ord));
  EXPECT_EQ(type, u"TkwOutlineNodeType");
}

}  // namespace
}  // namespace quillary
