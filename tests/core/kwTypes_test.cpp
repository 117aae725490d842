/*
 * Holds shared types to literal expectations: ordinals and names of enumerations, sizes and bits
 * of sets, the layout of packed values, and the exception hierarchy. Because the numbers and names
 * are written out, renumbering or renaming a listed value fails here even if everything still
 * compiles. Tables drive the type-information and small-point checks, and one template runs each
 * listed set type through the values of its element enumeration.
 */
#include "core/kwTypes.h"

#include <gtest/gtest.h>

#include "platform/base/strings.h"

namespace quillary {
namespace {

TEST(KwTypesEnums, OrdinalsOthersRelyOn) {
  // Inserting a value ahead of one of these shifts its ordinal and fails the test; adding one at
  // the end does not.
  EXPECT_EQ(kwopUserNameChange, 3);
  EXPECT_EQ(kwopSetValue, 7);
  EXPECT_EQ(kwpcPasting, 5);
  EXPECT_EQ(kwpcEmpty, 11);
  EXPECT_EQ(dtString, 10);
  EXPECT_EQ(utMMThousandths, 4);
  static_assert(sizeof(TkwShowComponent) == 1 && sizeof(TkwPreviewActionType) == 1);
}

// The type information must list every value name, in order, under the type's own name.
TEST(KwTypesEnums, TypeInformationCarriesAllValueNames) {
  // Ordinals start at 0, so a count of 19 means a MaxValue of 18.
  struct Case {
    const TTypeInfo& info;
    const char* name;
    int count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {TypeInfoOf<TkwDataType>(), "TkwDataType", 19, "dtBoolean", "dtGUID"},
      {TypeInfoOf<TkwDatabaseType>(), "TkwDatabaseType", 19, "dtAdvantage", "dtOther"},
      {TypeInfoOf<TkwShowComponent>(), "TkwShowComponent", 29, "scLabel", "scDBCheckbox"},
      {TypeInfoOf<TkwPreviewActionType>(), "TkwPreviewActionType", 25, "paPrint", "paSMTP"},
      {TypeInfoOf<TkwBarCodeECICharsetType>(), "TkwBarCodeECICharsetType", 16, "eciDefault", "eciCustom"},
      {TypeInfoOf<Tkw2DBarCodeUnitType>(), "Tkw2DBarCodeUnitType", 2, "buScreenPixels", "buReportUnits"},
      {TypeInfoOf<TkwConnectionStatusInfoType>(), "TkwConnectionStatusInfoType", 3, "csiStatusBar",
       "csiSuccessSplash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.info.Kind, tkEnumeration);
    EXPECT_EQ(c.info.Name, Str(c.name));
    EXPECT_EQ(c.info.OrdType, otUByte);
    EXPECT_EQ(c.info.MinValue, 0);
    EXPECT_EQ(c.info.MaxValue, c.count - 1);
    // Stops the test on a wrong count, since front and back are undefined on an empty list.
    ASSERT_EQ(static_cast<int>(c.info.Names.size()), c.count);
    EXPECT_EQ(c.info.Names.front(), Str(c.first));
    EXPECT_EQ(c.info.Names.back(), Str(c.last));
  }
  EXPECT_EQ(GetEnumName(TypeInfoOf<TkwDataType>(), dtString), u"dtString");
}

TEST(KwTypesSets, StoredWidths) {
  TkwEvents events;
  // Element 255 is bit 7 of byte 31 (31 * 8 + 7), hence 0x80; element 0 is the lowest bit of byte
  // 0.
  events.Include(0).Include(255);
  EXPECT_EQ(sizeof(events), 32u);
  EXPECT_TRUE(events.Contains(255));
  EXPECT_EQ(events.Bytes()[31], 0x80);
  EXPECT_EQ(events.Bytes()[0], 0x01);

  TkwDesignStates states{kwpcDesigning, kwpcEmpty};
  // Ordinal 11 needs a twelfth bit, which takes a second byte.
  EXPECT_EQ(sizeof(states), 2u);
  EXPECT_EQ(states.ToBits(), (1u << 0) | (1u << 11));
}

// Every member of an enumeration must have a bit in the sets built over it.
template <class S>
void ExpectSetHoldsItsEnum(const char* aName) {
  const TTypeInfo& info = TypeInfoOf<typename S::Element>();
  // The highest ordinal must lie below the bit count: 16 bits hold ordinals 0 to 15.
  EXPECT_LT(info.MaxValue, static_cast<Integer>(S::BitCount)) << aName;
  S all;
  for (Integer i = info.MinValue; i <= info.MaxValue; ++i) all.Include(static_cast<typename S::Element>(i));
  EXPECT_TRUE(all.Contains(static_cast<typename S::Element>(info.MaxValue))) << aName;
}

TEST(KwTypesSets, EveryEnumFitsItsSet) {
// #S turns the set's name into text, so a failure tells which set it was.
#define CHECK_SET(S) ExpectSetHoldsItsEnum<S>(#S)
  CHECK_SET(TkwDataTypeSet);
  CHECK_SET(TkwAnchors);
  CHECK_SET(TkwBandTypes);
  CHECK_SET(TkwBorderPositions);
  CHECK_SET(TkwBoundsLockStates);
  CHECK_SET(TkwDatabaseTypes);
  CHECK_SET(TkwDataPipelineStates);
  CHECK_SET(TkwDataEditTypes);
  CHECK_SET(TkwDesignerStates);
  CHECK_SET(TkwDesignStates);
  CHECK_SET(TkwEngineStates);
  CHECK_SET(TkwImageOutputTypes);
  CHECK_SET(TkwLocateOptions);
  CHECK_SET(TkwNoDataBehaviors);
  CHECK_SET(TkwPDFEmbedFontOptions);
  CHECK_SET(TkwPrintConditions);
  CHECK_SET(TkwSearchOperators);
  CHECK_SET(TkwShowComponents);
  CHECK_SET(TkwTalvoInterfaceOptions);
  CHECK_SET(TkwTalvoOptions);
  CHECK_SET(TkwLogicalOperatorTypes);
  CHECK_SET(TkwExportComponents);
  CHECK_SET(TkwOAuthStorageTypes);
  CHECK_SET(TkwConnectionStatusInfoTypes);
#undef CHECK_SET
}

TEST(KwTypeConverter, SmallPointAndPointerSizedValues) {
  struct Case {
    SmallInt x, y;
    NativeInt value;
  };
  // x fills the low 16 bits and y the high 16: (1, 2) is 2 * 65536 + 1 = 131073. The casts start
  // from unsigned values, so in a 64-bit NativeInt a negative y must not spread its sign into the
  // upper half.
  const Case cases[] = {
      {1, 2, 131073},
      {-1, 0, 65535},
      {0, 0, 0},
      {0, -1, static_cast<NativeInt>(0xFFFF0000u)},
      {-1, -1, static_cast<NativeInt>(0xFFFFFFFFu)},
      {-32768, 32767, static_cast<NativeInt>(0x7FFF8000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const TSmallPoint p{c.x, c.y};
    EXPECT_EQ(TkwTypeConverter::SmallPointToNativeInt(p), c.value);
    EXPECT_EQ(TkwTypeConverter::NativeIntToSmallPoint(c.value), p);
    // The pointer only carries the number and is not dereferenced.
    Pointer ptr = TkwTypeConverter::SmallPointToPointer(p);
    EXPECT_EQ(reinterpret_cast<NativeInt>(ptr), c.value);
    EXPECT_EQ(TkwTypeConverter::PointerToSmallPoint(ptr), p);
  }
  // Only the low four bytes carry the point.
  if constexpr (sizeof(NativeInt) == 8) {
    // The upper half, 0x12345678, is dropped; 0x00020001 gives y = 2 and x = 1.
    EXPECT_EQ(TkwTypeConverter::NativeIntToSmallPoint(static_cast<NativeInt>(0x1234567800020001ll)),
              (TSmallPoint{1, 2}));
  }
}

TEST(KwTypesRecords, Int64RecAlternativesShareTheirFirstBytes) {
  TkwInt64Rec rec;
  // 48 is 0x30, put into every byte. The point then overwrites the first four, so 0x30303030
  // remains as the upper half of the Int64.
  rec.Fill(48);
  rec.SetAsSmallPoint({1, 2});
  EXPECT_EQ(rec.SmallPointFiller(), (Tkw4Byte64Filler{48, 48, 48, 48}));
  EXPECT_EQ(rec.AsInt64(), 0x3030303000020001ll);
  rec.SetAsInt64(-1);
  EXPECT_EQ(rec.AsSmallPoint(), (TSmallPoint{-1, -1}));
}

TEST(KwTypesExceptions, HierarchyAndCodeErrorProperties) {
  // The exception carries a bare pointer to this object, so it has to outlive the handler.
  TOwned<TObject> owned = MakeOwned<TObject>();
  TObject* program = owned.get();
  try {
    ECodeError e(u"Could not compile program: %s", {String(u"Report.Detail")});
    e.SetTalvoProgram(program);
    e.SetProgramName(u"Report.Detail");
    e.SetProgramCode(u"begin\r\nend;");
    // Thrown by value, so the properties must survive the transfer into the exception object.
    throw e;
  } catch (const EQuillaryError& caught) {
    ASSERT_TRUE(Is<ECodeError>(&caught));
    const auto& code = static_cast<const ECodeError&>(caught);
    EXPECT_EQ(code.Message(), u"Could not compile program: Report.Detail");
    EXPECT_EQ(code.TalvoProgram(), program);
    EXPECT_EQ(code.ProgramName(), u"Report.Detail");
    EXPECT_EQ(code.ProgramCode(), u"begin\r\nend;");
    EXPECT_EQ(code.ClassName(), u"ECodeError");
  }

  // With no program set the pointer is null and the name empty, so a handler has to allow for
  // both.
  ECodeError running(String(u"Could not run program: Detail"));
  EXPECT_EQ(running.TalvoProgram(), nullptr);
  EXPECT_TRUE(running.ProgramName().empty());

  EBackgroundPrintTimeoutError timeout(String(u"timed out"));
  EXPECT_TRUE(timeout.InheritsFrom(EBackgroundPrintError::StaticClass()));
  EXPECT_TRUE(timeout.InheritsFrom(EQuillaryError::StaticClass()));
  EXPECT_TRUE(timeout.InheritsFrom(Exception::StaticClass()));
  EXPECT_FALSE(EQuillaryError::StaticClass().InheritsFrom(ECodeError::StaticClass()));
}

TEST(KwTypesConstants, InchPerMMIsSinglePrecision) {
  static_assert(std::is_same_v<decltype(InchPerMM), const Single>);
  EXPECT_EQ(InchPerMM, 0.03937f);
  // Widened to double, the Single differs from the double literal, so changing the constant's type
  // can change converted results.
  EXPECT_NE(static_cast<double>(InchPerMM), 0.03937);
  EXPECT_EQ(cNullGuid, TGUID{});
}

}  // namespace
}  // namespace quillary
