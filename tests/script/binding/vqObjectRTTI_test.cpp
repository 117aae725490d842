/*
 * Checks the adapters that describe platform classes to scripts. The tests go from choosing an
 * adapter through the registry, to the names and records it reports, to reading, writing and
 * calling members on real objects. Most cases call an adapter's class directly, so they test that
 * adapter and not the registry's choice. The registered adapters are shared by the whole process,
 * so the test that shuts them down must start them again before it ends.
 */
#include "script/binding/vqObjectRTTI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/kwEnum.h"
#include "core/kwUtilsPersistent.h"
#include "platform/base/strings.h"
#include "platform/classes/forms.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "platform/os/dialogs.h"
#include "reportlib/kwReportUtils.h"
#include "script/binding/vqClsMan.h"
#include "script/binding/vqClsVal.h"
#include "script/values/vqConsts.h"
#include "test_home.h"

using namespace quillary;

namespace {

// A space follows each name, the last one included, which is why the expected texts below end in a
// space. With aFrom equal to the count the result is empty.
std::string Names(TvqPropList* aList, Integer aFrom) {
  std::string text;
  for (Integer i = aFrom; i < aList->Count(); ++i) text += UTF8Encode(aList->Strings(i)) + " ";
  return text;
}

// The names an adapter adds after its base type class's.
std::string AddedNames(TvqRTTIClass aAdapter, TvqRTTIClass aBase, TClass aClass) {
  TOwned<TvqPropList> base(NewObject<TvqPropList>());
  TOwned<TvqPropList> all(NewObject<TvqPropList>());
  aBase->GetPropList(aClass, base.get());
  aAdapter->GetPropList(aClass, all.get());
  // The base names must come first and in the same order, since the added names are taken by
  // position: with 5 base names, the added ones start at index 5. The text returned on a mismatch
  // matches no expected list, so it shows up in the failure message.
  for (Integer i = 0; i < base->Count(); ++i)
    if (all->Strings(i) != base->Strings(i)) return "base names changed";
  return Names(all.get(), base->Count());
}

// Classes without an adapter of their own get that of their nearest served ancestor: TClassList
// resolves to the TList adapter, TMetafile to the TGraphic one and TkwPageBorder to the TkwBorder
// one.
TEST(VqObjectRTTI, MostDerivedAdapterServesEachClass) {
  const struct {
    TClass Class;
    TvqRTTIClass Adapter;
  } kCases[] = {
      {&TList::StaticClass(), TvqTListRTTI::Class()},
      {&TClassList::StaticClass(), TvqTListRTTI::Class()},
      {&TObjectList::StaticClass(), TvqObjectListRTTI::Class()},
      {&TStringList::StaticClass(), TvqTStringListRTTI::Class()},
      {&TvqPropList::StaticClass(), TvqTStringListRTTI::Class()},
      {&TkwLookupList::StaticClass(), TvqTkwLookupListRTTI::Class()},
      {&TFont::StaticClass(), TvqTFontRTTI::Class()},
      {&TPicture::StaticClass(), TvqTPictureRTTI::Class()},
      {&TMetafile::StaticClass(), TvqTGraphicRTTI::Class()},
      {&TBitmap::StaticClass(), TvqTBitmapRTTI::Class()},
      {&TBrush::StaticClass(), TvqTBrushRTTI::Class()},
      {&TPen::StaticClass(), TvqTPenRTTI::Class()},
      {&TForm::StaticClass(), TvqTCustomFormRTTI::Class()},
      {&TkwBorder::StaticClass(), TvqTkwBorderRTTI::Class()},
      {&TkwPageBorder::StaticClass(), TvqTkwBorderRTTI::Class()},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(c.Class), c.Adapter) << UTF8Encode(c.Class->ClassName());
}

TEST(VqObjectRTTI, RegistrationOrderAndStartUpCounter) {
  std::string order;
  // TBitmap comes before its ancestor TGraphic here, yet each class still gets its own adapter
  // above, so the lookup does not depend on ancestors being registered first.
  for (TvqRTTIClass adapter : kvqObjectAdapters) order += UTF8Encode(adapter->RefClass()->ClassName()) + " ";
  EXPECT_EQ(
      order,
      "TBitmap TFont TGraphic TList TObjectList TPicture TStrings TStringList TCustomForm TkwLookupList "
      "TkwBorder TBrush TPen ");

  // The library's start-up ran once; a second start-up and its shut-down leave the adapters.
  InitializeVqObjectRTTI();
  // The count goes from 1 to 2 and back to 1, so this call must not remove anything.
  FinalizeVqObjectRTTI();
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TStringList::StaticClass()), TvqTStringListRTTI::Class());

  // The last shut-down removes the thirteen; the enumerated types stay.
  FinalizeVqObjectRTTI();
  // With the specific adapters gone, a lookup falls back to what is still registered further up:
  // the TObject adapter for a string list, the component adapter for a form.
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TStringList::StaticClass()), TvqTObjectRTTI::Class());
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TForm::StaticClass()), TvqTComponentRTTI::Class());
  EXPECT_NE(vqEnumTypeInfo(u"TDuplicates"), nullptr);
  EXPECT_EQ(vqEnumNameForValue(u"TDuplicates", 2), u"dupError");
  // Brings the count back to 1, so that tests running later in the same process find the adapters
  // registered.
  InitializeVqObjectRTTI();
  EXPECT_EQ(TvqRTTIClassRegistry::GetRTTIClass(&TkwLookupList::StaticClass()), TvqTkwLookupListRTTI::Class());
}

// The names come from the adapter that is asked, not from the class passed in. The TStrings
// adapter is given TStringList and still lists no Sorted or Find; those appear in the next row,
// where the TStringList adapter is asked.
TEST(VqObjectRTTI, ListedNamesFollowTheBaseClassNames) {
  const struct {
    TvqRTTIClass Adapter, Base;
    TClass Class;
    const char* Added;
  } kCases[] = {
      {TvqTListRTTI::Class(), TvqTObjectRTTI::Class(), &TList::StaticClass(),
       "Count Items Add Clear Delete Exchange IndexOf Insert Move Remove "},
      {TvqObjectListRTTI::Class(), TvqTListRTTI::Class(), &TObjectList::StaticClass(),
       "OwnsObjects Extract "},
      {TvqTStringsRTTI::Class(), TvqTPersistentRTTI::Class(), &TStringList::StaticClass(),
       "CommaText Count DelimitedText Delimiter Objects Strings Text Names QuoteChar Values ValueFromIndex "
       "Add "
       "AddObject AddStrings BeginUpdate Clear Delete EndUpdate Equals Exchange IndexOf IndexOfName "
       "IndexOfObject Insert InsertObject LoadFromFile Move SaveToFile "},
      {TvqTStringListRTTI::Class(), TvqTStringsRTTI::Class(), &TStringList::StaticClass(),
       "CaseSensitive Duplicates Sorted Find Sort "},
      {TvqTkwLookupListRTTI::Class(), TvqTStringListRTTI::Class(), &TkwLookupList::StaticClass(),
       "HasNameValuePairs LookupSettings "},
      {TvqTFontRTTI::Class(), TvqTPersistentRTTI::Class(), &TFont::StaticClass(),
       "Bold Italic Normal Underline Strikeout "},
      {TvqTPictureRTTI::Class(), TvqTPersistentRTTI::Class(), &TPicture::StaticClass(),
       "Bitmap Graphic MetaFile Height Width LoadFromFile SaveToFile "},
      {TvqTBitmapRTTI::Class(), TvqTGraphicRTTI::Class(), &TBitmap::StaticClass(),
       "TransparentColor TransparentMode "},
      {TvqTPenRTTI::Class(), TvqTPersistentRTTI::Class(), &TPen::StaticClass(), "Color Mode Style Width "},
      {TvqTCustomFormRTTI::Class(), TvqTComponentRTTI::Class(), &TForm::StaticClass(), "ModalResult "},
      {TvqTkwBorderRTTI::Class(), TvqTPersistentRTTI::Class(), &TkwBorder::StaticClass(),
       "Owner Left Top Right Bottom All None "},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(AddedNames(c.Adapter, c.Base, c.Class), c.Added) << UTF8Encode(c.Adapter->ClassName());
}

TEST(VqObjectRTTI, RecordsAndParameterLists) {
  const TClass strings = &TStringList::StaticClass();
  TvqPropRec rec;
  // The empty name is the default indexed member.
  ASSERT_TRUE(TvqTStringListRTTI::Class()->GetPropRec(strings, String(), rec));
  EXPECT_EQ(rec.Name, u"Strings");
  EXPECT_TRUE(rec.IsAccessSpecifier);
  ASSERT_NE(rec.Params, nullptr);
  // The signature shows the index as a parameter and the element type as the result.
  EXPECT_EQ(rec.Params->GetSignatureText(), u"(Index:Integer):String;");
  // The record holds a plain pointer to its parameter list, so the list is freed here before rec
  // is filled again.
  rec.Params->Free();

  // Find's Index is a var parameter, so the found position reaches the script.
  TOwned<TvqParamList> find(TvqTStringListRTTI::Class()->GetParams(u"find"));
  // The name is asked for in lower case and still finds Find, so matching ignores case.
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->GetSignatureText(), u"(String:String; var Index:Integer):Boolean;");

  // Unlisted names are still answered; unknown ones go to the base and are not found.
  EXPECT_TRUE(TvqTStringListRTTI::Class()->IsValidPropName(strings, u"Append"));
  EXPECT_TRUE(TvqTListRTTI::Class()->IsValidPropName(&TList::StaticClass(), u"First"));
  EXPECT_FALSE(TvqTStringListRTTI::Class()->IsValidPropName(strings, u"Nope"));
  // An unknown method gives null, not an empty list, so callers must test the pointer before using
  // it.
  EXPECT_EQ(TvqTStringListRTTI::Class()->GetParams(u"Nope"), nullptr);

  // The border's constructor takes its owner; the class and result records follow.
  ASSERT_TRUE(TvqTkwBorderRTTI::Class()->GetPropRec(&TkwBorder::StaticClass(), u"Create", rec));
  EXPECT_TRUE(rec.IsConstructor);
  ASSERT_NE(rec.Params, nullptr);
  // The owner at index 0 plus the class and result records make 3, so the count is larger than the
  // number of arguments a script writes.
  ASSERT_EQ(rec.Params->GetParamCount(), 3);
  EXPECT_EQ(rec.Params->GetParam(0)->Name, u"Owner");
  rec.Params->Free();

  // Enumerated members name their registered types.
  ASSERT_TRUE(TvqTStringListRTTI::Class()->GetPropRec(strings, u"Duplicates", rec));
  EXPECT_EQ(rec.DataType, daEnum);
  EXPECT_EQ(rec.EnumTypeName, u"TDuplicates");
  // Asked directly, the adapter reports Width as read-only; the class manager's answer below
  // differs, so the two routes are not interchangeable.
  ASSERT_TRUE(TvqTPenRTTI::Class()->GetPropRec(&TPen::StaticClass(), u"Width", rec));
  EXPECT_TRUE(rec.IsReadOnly);
  // The published Width beats the adapter's read-only record.
  ASSERT_TRUE(TvqClassManager::GetPropRec(&TPen::StaticClass(), u"Width", rec));
  EXPECT_TRUE(rec.IsPublished);
  EXPECT_FALSE(rec.IsReadOnly);
}

TEST(VqObjectRTTI, ReadingAPicturesBitmapKeepsItsGraphic) {
  TOwned<TPicture> picture(NewObject<TPicture>());
  TMetafile* metafile = picture->Metafile();
  // Starts as a non-null marker that is never dereferenced, so the null found afterwards proves
  // that the read stored a result.
  TObject* read = reinterpret_cast<TObject*>(1);
  ASSERT_TRUE(TvqTPictureRTTI::Class()->GetPropValue(picture.get(), u"Bitmap", &read));
  EXPECT_EQ(read, nullptr);
  // The graphic is still the same metafile, so asking for the bitmap did not replace it with an
  // empty one.
  EXPECT_EQ(picture->Graphic(), metafile);
  ASSERT_TRUE(TvqTPictureRTTI::Class()->GetPropValue(picture.get(), u"MetaFile", &read));
  EXPECT_EQ(read, metafile);
}

// Writes pass the whole style or side set through the object's setter, once per assignment.
TEST(VqObjectRTTI, FlagWritesGoThroughTheSetters) {
  TOwned<TFont> font(NewObject<TFont>());
  int changes = 0;
  // Counts the font's change notifications; it holds a pointer, so the total ends up in the local
  // variable above.
  struct TCounter {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter{&changes};
  font->SetOnChange(MakeMethod<&TCounter::Changed>(&counter));
  // Flags are handed over as the address of a Byte, 1 to set and 0 to clear.
  const Byte on = 1, off = 0;
  EXPECT_TRUE(TvqTFontRTTI::Class()->SetPropValue(font.get(), u"Italic", &on));
  EXPECT_TRUE(TvqTFontRTTI::Class()->SetPropValue(font.get(), u"bold", &on));
  EXPECT_TRUE(TvqTFontRTTI::Class()->SetPropValue(font.get(), u"Italic", &off));
  // The three writes take the style from italic to italic and bold, then to bold alone. Clearing
  // one flag must keep the others, and each write notifies once, giving 3.
  EXPECT_EQ(font->Style(), TFontStyles{fsBold});
  EXPECT_EQ(changes, 3);
  // The counter is declared after the font and so is destroyed before it; without this line the
  // font would outlive the object its handler points to.
  font->SetOnChange(nullptr);

  TOwned<TkwBorder> border(NewObject<TkwBorder>());
  EXPECT_TRUE(TvqTkwBorderRTTI::Class()->SetPropValue(border.get(), u"Top", &on));
  EXPECT_TRUE(TvqTkwBorderRTTI::Class()->SetPropValue(border.get(), u"Right", &on));
  // The second write adds its side to the one already set, and does not replace it.
  EXPECT_EQ(border->BorderPositions(), (TkwBorderPositions{bpTop, bpRight}));
  EXPECT_TRUE(border->Visible());
  // Setting None clears the sides set before, and the border stops being visible with them.
  EXPECT_TRUE(TvqTkwBorderRTTI::Class()->SetPropValue(border.get(), u"None", &on));
  EXPECT_TRUE(border->BorderPositions().Empty());
  EXPECT_FALSE(border->Visible());
}

// Members that scripts reach only through the adapters' records, written by callers that ignore
// the read-only flag, and enumerations outside their type.
TEST(VqObjectRTTI, ValueMembersWrittenPastTheirRecords) {
  // The form gets no owner, so the TOwned holder alone is responsible for freeing it.
  TOwned<TForm> form(NewObject<TForm>(nullptr));
  const Integer ok = mrOk;
  EXPECT_TRUE(TvqTCustomFormRTTI::Class()->SetPropValue(form.get(), u"ModalResult", &ok));
  // Starts at 0, which differs from mrOk, so a read that stored nothing would fail the comparison.
  Integer read = 0;
  EXPECT_TRUE(TvqTCustomFormRTTI::Class()->GetPropValue(form.get(), u"ModalResult", &read));
  EXPECT_EQ(read, mrOk);

  TOwned<TStringList> list(NewObject<TStringList>());
  // TDuplicates ends at dupError, which is 2, so 7 lies outside the type.
  const Byte error = dupError, beyond = 7;
  EXPECT_TRUE(TvqTStringListRTTI::Class()->SetPropValue(list.get(), u"Duplicates", &error));
  EXPECT_FALSE(TvqTStringListRTTI::Class()->SetPropValue(list.get(), u"Duplicates", &beyond));
  // The refused write returns false and leaves the earlier value in place.
  EXPECT_EQ(list->Duplicates(), dupError);

  // A brush's pattern takes bitmaps only.
  TOwned<TBrush> brush(NewObject<TBrush>());
  // Object members are written through the address of a TObject pointer, so nothing in the call's
  // types stops a string list from being passed; the adapter has to check the class at run time.
  TObject* notABitmap = list.get();
  EXPECT_FALSE(TvqTBrushRTTI::Class()->SetPropValue(brush.get(), u"Bitmap", &notABitmap));
  EXPECT_EQ(brush->Bitmap(), nullptr);
}

// Script files are in the host's default code page both ways.
TEST(VqObjectRTTI, StringListFilesUseTheDefaultCodePage) {
  quillary::testing::TestHome home;
  const std::filesystem::path dir = home.Root();
  const String file = UTF8ToString((dir / "lines.txt").string());
  TOwned<TStringList> lines(NewObject<TStringList>());
  lines->Add(u"Gr\u00FC\u00DFe");

  // The file name is taken by value because the parameter list is given its address: the copy
  // lives until the call returns, and the caller's string is out of reach.
  auto call = [](TStrings* aLines, const String& aMethod, String aFileName) {
    TOwned<TvqParamList> params(TvqTStringListRTTI::Class()->GetParams(aMethod));
    params->SetValuePointer(0, &aFileName);
    return TvqTStringListRTTI::Class()->CallMethod(aLines, aMethod, params.get(), true);
  };
  ASSERT_TRUE(call(lines.get(), u"SaveToFile", file));
  // Binary mode keeps the CR LF pair as written on platforms that translate line ends.
  std::ifstream in(dir / "lines.txt", std::ios::binary);
  // The extra parentheses around the first argument stop the compiler from reading this line as a
  // function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each accented letter is one byte here, where UTF-8 would need two. The literal is split
  // because a hex escape takes in every hex digit that follows, and the next letter, e, is one.
  EXPECT_EQ(bytes,
            "Gr\xFC\xDF"
            "e\r\n");

  // A fresh list, so the line can only have come from the file.
  TOwned<TStringList> back(NewObject<TStringList>());
  ASSERT_TRUE(call(back.get(), u"LoadFromFile", file));
  // The closing CR LF ends the line and does not start a second, empty one.
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Strings(0), u"Gr\u00FC\u00DFe");
}

TEST(VqObjectRTTI, NilIsAnObjectValueWithoutObject) {
  ASSERT_NE(vqNilValueMaker(), nullptr);
  // The first call returns the registered maker and the second runs it; the new value belongs to
  // the caller.
  TOwned<TvqValue> nil(vqNilValueMaker()());
  ASSERT_TRUE(Is<TvqObjectValue>(nil.get()));
  // The cast relies on the type check just above. The value exists and has a name although its
  // instance is null, so nil can be told apart from having no value at all.
  EXPECT_EQ(static_cast<TvqObjectValue*>(nil.get())->ObjectName(), u"nil");
  EXPECT_EQ(nil->GetObjectInstance(), nullptr);
}

}  // namespace
