/*
 * Looks up named constants such as clRed, dtPDF, nil and Null through vqIsSystemConstant, and
 * checks the list of names offered to the editor. Both draw on providers registered with
 * TvqConstantTypeManager, which keeps a list of classes and a matching list of instances. The
 * maker for nil is registered separately. Registrations are shared between tests, so a test that
 * adds a provider or changes the maker has to undo it before it ends.
 */
#include <gtest/gtest.h>

#include "platform/base/strings.h"
#include "platform/graphics/colors.h"
#include "script/values/vqConsts.h"
#include "script/values/vqValue.h"

using namespace quillary;

namespace {

std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

// "Class value" for a constant, or "none".
std::string Lookup(const char* aName) {
  TOwned<TvqValue> value;
  // A refused lookup must also leave the pointer null. If it does not, the odd text returned here
  // makes each row that expects none fail.
  if (!vqIsSystemConstant(Str(aName), value)) return value ? "value without answer" : "none";
  return Text(value->ClassName()) + " " + Text(value->AsString());
}

// A provider of one constant, "Answer".
class TAnswerConstants : public TvqConstantTypeInfo {
  QUILLARY_CLASS(TAnswerConstants, TvqConstantTypeInfo)
 public:
  void AddLangInfo(TvqLangInfoList* aList) override {
    aList->AddLangInfo(vqlkConst, u"Test", u"Answer", u"The answer", u"Answer");
  }
  bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) override {
    // The comparison ignores case, which is why a lookup of answer finds Answer. On a mismatch
    // aValue stays untouched, so the search can go on with other providers.
    if (!AnsiSameText(aName, u"Answer")) return false;
    aValue.reset(TvqIntegerValue::CreateValue(42));
    return true;
  }
};

TvqValue* MakeNil() {
  return TvqEnumValue::CreateValue(u"nil", 0);
}

std::vector<std::string> EditorNames() {
  // A new list is built on each call, so the names reflect the providers registered at that
  // moment.
  TOwned<TvqConstantInfoList> list(NewObject<TvqConstantInfoList>());
  std::vector<std::string> names;
  for (Integer i = 0; i < list->Count(); ++i) names.push_back(Text(list->Strings(i)));
  return names;
}

}  // namespace

// Names match in any case, but the answer keeps its own spelling: DTPDF gives PDF. A name must be
// the one in the table, so Screen is found and dtScreen is not. clSystemColor has no value
// although the editor list offers it.
TEST(VqConsts, EveryProviderAnswersItsNames) {
  const struct {
    const char* Name;
    const char* Answer;
  } cases[] = {
      {"clRed", "TvqIntegerValue 255"},
      {"clred", "TvqIntegerValue 255"},
      {"CLRED", "TvqIntegerValue 255"},
      {"clDkGray", "TvqIntegerValue 8421504"},
      {"CLLTGRAY", "TvqIntegerValue 12632256"},
      {"clBtnFace", "TvqIntegerValue -16777201"},
      {"clSystemColor", "none"},
      {"DTPDF", "TvqStringValue PDF"},
      {"Screen", "TvqStringValue Screen"},
      {"htmlfile", "TvqStringValue HTMLFile"},
      {"dtArchive", "TvqStringValue ArchiveFile"},
      {"dtMetaFile", "TvqStringValue MetaFile"},
      {"dtScreen", "none"},
      {"null", "TvqVariantValue "},
      {"Nothing", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.Name), c.Answer) << c.Name;
  TOwned<TvqValue> null;
  ASSERT_TRUE(vqIsSystemConstant(u"NULL", null));
  // Null has an empty text, so the variant itself is asked whether it holds Null.
  EXPECT_TRUE(static_cast<TvqVariantValue*>(null.get())->Value().IsNull());
}

TEST(VqConsts, NilComesFromTheRegisteredMaker) {
  const TvqNilValueMaker before = vqNilValueMaker();
  // Without a maker nil is an unknown name and not an error.
  vqRegisterNilValueMaker(nullptr);
  EXPECT_EQ(Lookup("nil"), "none");
  vqRegisterNilValueMaker(MakeNil);
  EXPECT_EQ(Lookup("NIL"), "TvqEnumValue ");
  vqRegisterNilValueMaker(before);
}

TEST(VqConsts, ProvidersJoinAndLeaveAfterTheFirstLookup) {
  const TClass answer = &TAnswerConstants::StaticClass();
  const Integer classes = TvqConstantTypeManager::GetClasses()->Count();
  EXPECT_EQ(Lookup("clRed"), "TvqIntegerValue 255");  // the instances exist
  EXPECT_EQ(Lookup("Answer"), "none");

  // Registering twice adds two entries to both lists, although instances were already made by the
  // lookup above. Each UnRegisterClass removes one entry, so the constant is still found after the
  // first removal and gone after the second.
  TvqConstantTypeManager::RegisterClass(answer);
  TvqConstantTypeManager::RegisterClass(answer);
  EXPECT_EQ(TvqConstantTypeManager::GetClasses()->Count(), classes + 2);
  EXPECT_EQ(TvqConstantTypeManager::GetInstances()->Count(), classes + 2);
  EXPECT_EQ(Lookup("answer"), "TvqIntegerValue 42");
  const std::vector<std::string> names = EditorNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Answer"), 2);

  TvqConstantTypeManager::UnRegisterClass(answer);
  EXPECT_EQ(Lookup("answer"), "TvqIntegerValue 42");
  TvqConstantTypeManager::UnRegisterClass(answer);
  EXPECT_EQ(Lookup("answer"), "none");
  EXPECT_EQ(TvqConstantTypeManager::GetInstances()->Count(), classes);
  // The built-in providers keep their places.
  EXPECT_EQ(TvqConstantTypeManager::GetClasses()->GetItemForIndex(0),
            &TvqConstantTypeInfo_Colors::StaticClass());

  // Not a provider: ignored.
  TvqConstantTypeManager::RegisterClass(&TvqIntegerValue::StaticClass());
  EXPECT_EQ(TvqConstantTypeManager::GetClasses()->Count(), classes);
}

TEST(VqConsts, TheEditorListFollowsTheProviders) {
  // The lists are compared in order: colours first, then the three extra colour names, the device
  // types, nil and Null. Moving a provider changes what the editor shows and fails here.
  std::vector<std::string> expected;
  GetColorValues([&](const String& aName) { expected.push_back(Text(aName)); });
  ASSERT_FALSE(expected.empty());
  // The colour enumeration must not supply this name itself, or the editor would list it twice.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), "clDkGray"), 0);
  for (const char* name : {"clDkGray", "clLtGray", "clSystemColor"}) expected.push_back(name);
  for (const TvqStringMapEntry& entry : cDeviceTypesMap) expected.push_back(Text(String(entry.Name)));
  expected.push_back("nil");
  expected.push_back("Null");
  EXPECT_EQ(EditorNames(), expected);

  TOwned<TvqConstantInfoList> list(NewObject<TvqConstantInfoList>());
  const struct {
    const char* Name;
    const char* Category;
    const char* Description;
  } rows[] = {
      {"clRed", "Colors", "Red"},
      {"clLtGray", "Colors", "Light Gray"},
      {"clSystemColor", "Colors", "SystemColor"},
      {"dtPDF", "DeviceTypes", "PDF"},
      {"Screen", "DeviceTypes", "Screen"},
      {"nil", "Object", "Empty reference"},
      {"Null", "Variant", "Unknown"},
  };
  // The text inserted by the editor equals the name for these rows, while category and description
  // are what the user reads.
  for (const auto& row : rows) {
    TvqLangInfoRec info;
    ASSERT_TRUE(list->GetLangInfoForName(Str(row.Name), info)) << row.Name;
    EXPECT_EQ(info.LangKind, vqlkConst);
    EXPECT_EQ(Text(info.Category), row.Category) << row.Name;
    EXPECT_EQ(Text(info.Description), row.Description) << row.Name;
    EXPECT_EQ(Text(info.EditorText), row.Name);
  }
}
