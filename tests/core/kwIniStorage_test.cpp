/*
 * Checks the setting storages: how their classes are registered and chosen, what they read and
 * write, and when a file really reaches the disk. A storage is created through a class reference
 * or through the current plug-in class. The ini file is written when the storage is destroyed, and
 * only if it was modified and a designer is present, so tests use inner blocks to end a storage
 * before looking at its file. The class list, the plug-in class, the design-time flag and the
 * registered classes are shared by the whole process, and tests that change them put them back.
 */
#include "core/kwIniStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/corelib.h"
#include "file_size_limit.h"
#include "test_home.h"

namespace quillary {
namespace {

using testing::FileSizeLimit;
using testing::TestHome;
namespace fs = std::filesystem;

// Reads the bytes unchanged, so expectations cover the exact line ends. A file that doesn't exist
// reads as empty.
std::string ReadText(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using TStorage = TOwned<TkwIniStorage>;

// Creating through the class reference lets one helper serve all storage classes. The returned
// owner destroys the storage at the end of its scope, which is also the moment a changed ini file
// is saved.
TStorage Make(TkwIniStorageClass aClass, const String& aName) {
  return TStorage(aClass->Create(aName));
}

// Sets the design-time flag for one scope.
struct DesignTime {
  // exchange() sets the new value and returns the old one in one step, and the destructor puts the
  // old one back, so nested uses unwind correctly.
  explicit DesignTime(bool aOn) : FSaved(gbDesignTime.exchange(aOn)) {}
  ~DesignTime() { gbDesignTime = FSaved; }
  bool FSaved;
};

// Named as the designer's class, whose registration means a designer is present.
class TkwDesigner : public TComponent {
  // Only the registered name of this class matters; no object of it is created.
  QUILLARY_CLASS(TkwDesigner, TComponent)
};

class TBareStorage : public TkwIniStorage {
  // Overrides nothing but the description, so the read and write calls reach the base class, where
  // they raise.
  QUILLARY_INI_STORAGE_CLASS(TBareStorage, TkwIniStorage)
 public:
  using TkwIniStorage::TkwIniStorage;
  static String ClassDescription() { return u"Bare"; }
};

TEST(kwIniStoragePlugIns, StartUpListsTheThreeStorages) {
  TStringList list;
  // An entry already in the list shows that GetClasses appends. It also shifts the indexes: the
  // registry is at 2 in this list but at 1 among the registered classes.
  list.Add(u"already");
  TkwIniStoragePlugIns::GetClasses(&list);
  EXPECT_EQ(list.CommaText(), u"already,IniFile,Registry,IniNone");
  EXPECT_EQ(TkwIniStoragePlugIns::ClassOfObject(list.Objects(2)), &TkwRegistry::StaticClass());
  EXPECT_EQ(TkwIniStoragePlugIns::GetClassForName(u"INIFILE"), &TkwIniFile::StaticClass());
  // The whole name must match, apart from case. An unknown name answers null, while an index out
  // of range raises.
  EXPECT_EQ(TkwIniStoragePlugIns::GetClassForName(u"Ini"), nullptr);
  EXPECT_EQ(TkwIniStoragePlugIns::GetClassForIndex(2), &TkwIniNone::StaticClass());
  EXPECT_THROW(TkwIniStoragePlugIns::GetClassForIndex(3), EListError);
  EXPECT_THROW(TkwIniStoragePlugIns::GetClassForIndex(-1), EListError);
  EXPECT_EQ(TkwIniStoragePlugIn::GetStorageClass(), &TkwIniFile::StaticClass());
  EXPECT_EQ(TkwIniStoragePlugIn::GetStorageName(), u"($LocalAppData)\\Quillon\\Quillon.ini");
}

TEST(kwIniStoragePlugIns, DuplicatesAndUnRegister) {
  TkwIniStoragePlugIns::Register(&TkwRegistry::StaticClass());
  TStringList list;
  TkwIniStoragePlugIns::GetClasses(&list);
  EXPECT_EQ(list.CommaText(), u"IniFile,Registry,IniNone,Registry");
  // Register accepts a class twice, and UnRegister removes just the first entry found, which
  // leaves the later Registry behind IniNone.
  TkwIniStoragePlugIns::UnRegister(&TkwRegistry::StaticClass());
  list.Clear();
  TkwIniStoragePlugIns::GetClasses(&list);
  EXPECT_EQ(list.CommaText(), u"IniFile,IniNone,Registry");
  TkwIniStoragePlugIns::UnRegister(&TBareStorage::StaticClass());  // absent: nothing happens
  // Back to the start-up order for the other tests.
  TkwIniStoragePlugIns::UnRegister(&TkwIniNone::StaticClass());
  // Register adds at the end, so both classes are removed first and then added again with Registry
  // ahead of IniNone.
  TkwIniStoragePlugIns::UnRegister(&TkwRegistry::StaticClass());
  TkwIniStoragePlugIns::Register(&TkwRegistry::StaticClass());
  TkwIniStoragePlugIns::Register(&TkwIniNone::StaticClass());
}

TEST(kwIniStorage, AbstractOperationsRaise) {
  EXPECT_THROW(TkwIniStorage::ClassDescription(), EAbstractError);
  EXPECT_THROW(TkwCustomIniFileStorage::StaticClass().DefaultStorageName(), EAbstractError);
  EXPECT_THROW(TkwCustomIniFileStorage::StaticClass().Create(u"x"), EAbstractError);
  // Creating the object succeeds although its operations are abstract; the error comes only when
  // one of them is called.
  TStorage bare = Make(&TBareStorage::StaticClass(), u"x");
  EXPECT_EQ(bare->ClassType().ClassDescription(), u"Bare");
  EXPECT_THROW(bare->ReadBool(u"s", u"k", false), EAbstractError);
  EXPECT_THROW(bare->WriteRect(u"s", u"k", {}), EAbstractError);
  EXPECT_THROW(bare->UpdateIni(), EAbstractError);

  TkwIniStoragePlugIn::SetClass(nullptr);
  EXPECT_THROW(TkwIniStoragePlugIn::CreateInstance(), EInvalidOperation);
  // The plug-in class is shared, so the default goes back in for the tests that call
  // CreateInstance.
  TkwIniStoragePlugIn::SetClass(&TkwIniFile::StaticClass());
}

TEST(kwIniStorage, RectanglesUnderFourKeys) {
  TStorage none = Make(&TkwIniNone::StaticClass(), u"ignored");
  none->WriteRect(u"Win", u"Main", TRect{1, 2, 3, 4});
  // The cast is unchecked and relies on the IniNone storage being built on
  // TkwCustomIniFileStorage. It gives access to the keys behind the rectangle.
  auto* ini = static_cast<TkwCustomIniFileStorage*>(none.get());
  TStringList values;
  ini->CustomIniFile()->ReadSectionValues(u"Win", &values);
  EXPECT_EQ(values.CommaText(), u"MainLeft=1,MainTop=2,MainRight=3,MainBottom=4");
  ini->CustomIniFile()->DeleteKey(u"Win", u"MainTop");
  // The sides are read as separate keys, each with its own default. With MainTop deleted only the
  // top falls back to 8, and the other three keep their stored values.
  EXPECT_EQ(none->ReadRect(u"Win", u"Main", TRect{9, 8, 7, 6}), (TRect{1, 8, 3, 4}));
}

TEST(kwIniStorage, IniNoneRemembersOnlyWithinOneObject) {
  TStorage first = Make(&TkwIniNone::StaticClass(), u"Quillon");
  EXPECT_EQ(first->ReadString(u"ThemeInfo", u"ThemeName", u"Default"), u"Default");
  first->WriteString(u"ThemeInfo", u"ThemeName", u"Office2003");
  EXPECT_EQ(first->ReadString(u"ThemeInfo", u"ThemeName", u"Default"), u"Office2003");
  // The first storage is still alive and has the same name, yet nothing is shared: the values live
  // in the object and aren't written anywhere.
  TStorage second = Make(&TkwIniNone::StaticClass(), u"Quillon");
  EXPECT_EQ(second->ReadString(u"ThemeInfo", u"ThemeName", u"Default"), u"Default");
}

TEST(kwIniFile, WritesOnlyWhenModifiedAndADesignerIsPresent) {
  TestHome home;
  fs::path file = home.Home() / ".local/share/Quillon/Quillon.ini";
  {
    DesignTime design(true);
    // Reading a default doesn't count as a change, so not even the folder is created.
    TStorage read(TkwIniStoragePlugIn::CreateInstance());
    EXPECT_EQ(read->ReadInteger(u"S", u"K", 5), 5);
  }
  EXPECT_FALSE(fs::exists(file.parent_path()));
  {
    // The value is changed, but without a designer the storage is dropped without saving.
    DesignTime design(false);
    TStorage written(TkwIniStoragePlugIn::CreateInstance());
    written->WriteInteger(u"S", u"K", 1);
  }
  EXPECT_FALSE(fs::exists(file));
  {
    DesignTime design(true);
    TStorage written(TkwIniStoragePlugIn::CreateInstance());
    written->WriteInteger(u"S", u"K", 2);
  }
  EXPECT_EQ(ReadText(file), "[S]\nK=2\n");

  // A registered designer class counts as well.
  RegisterClass(TkwDesigner::StaticClass());
  {
    // The DesignTime scopes have ended, so here the registered class alone makes the storage save.
    TStorage written(TkwIniStoragePlugIn::CreateInstance());
    written->WriteInteger(u"S", u"K", 3);
  }
  UnRegisterClass(TkwDesigner::StaticClass());
  EXPECT_EQ(ReadText(file), "[S]\nK=3\n");
}

TEST(kwIniFile, AFailedWriteReachesTheCallerOfFreeAndKeepsTheOldFile) {
  TestHome home;
  DesignTime design(true);
  fs::path file = home.Home() / ".local/share/Quillon/Quillon.ini";
  // The storage is a temporary and is destroyed at the end of this statement, so the file is
  // complete before the next line reads it.
  TStorage(TkwIniStoragePlugIn::CreateInstance())->WriteString(u"S", u"K", u"old");
  ASSERT_EQ(ReadText(file), "[S]\nK=old\n");
  // Kept as a bare pointer so that Free() can be called inside EXPECT_THROW. The error arises
  // while saving during destruction, and a C++ destructor, noexcept by default, couldn't normally
  // pass it on to the test.
  TkwIniStorage* storage = TkwIniStoragePlugIn::CreateInstance();
  // A hundred characters are far more than the limit of 4 lets through, so saving must fail and
  // the old file has to remain whole.
  storage->WriteString(u"S", u"K", std::u16string(100, u'n'));
  {
    FileSizeLimit limit(4);
    EXPECT_THROW(storage->Free(), EFCreateError);
  }
  EXPECT_EQ(ReadText(file), "[S]\nK=old\n");
}

TEST(kwIniFile, StorageNamesResolveTheirToken) {
  TestHome home;
  struct Case {
    String Name;
    String File;
  };
  // Case matters for this token: ($WinSys) gives the Windows folder, while ($winsys) gives the
  // system folder, as the general path variables do. The rest of the name is appended unchanged,
  // which is why ($Temp), whose path already ends in a delimiter, is followed directly by the file
  // name.
  const Case cases[] = {
      {u"($WinSys)\\q.ini", TkwFileUtils::GetWindowsFilePath() + u"\\q.ini"},
      {u"($winsys)\\q.ini", TkwFileUtils::GetSystemFilePath() + u"\\q.ini"},
      {u"($Temp)q.ini", TkwFileUtils::GetTempFilePath() + u"q.ini"},
      {u"/plain/q.ini", u"/plain/q.ini"},
  };
  for (const Case& c : cases) {
    TStorage storage = Make(&TkwIniFile::StaticClass(), c.Name);
    EXPECT_EQ(static_cast<TkwCustomIniFileStorage*>(storage.get())->CustomIniFile()->FileName(), c.File);
  }
}

// Every kind of setting, written, the storage freed, and read back in a fresh storage.
class SettingsRoundTrip : public ::testing::TestWithParam<TkwIniStorageClass> {};

TEST_P(SettingsRoundTrip, EveryKindReadsBackUnchanged) {
  TestHome home;
  // Stays on for the whole test, because the ini file storage would otherwise discard the values
  // when the first block ends.
  DesignTime design(true);
  TkwIniStorageClass cls = GetParam();
  String name = cls->DefaultStorageName();
  // The comparisons below are exact, so a format that dropped the milliseconds or couldn't hold a
  // date as old as 1850 would fail.
  const TDateTime when = EncodeDateTime(2026, 12, 27, 21, 15, 30, 250);
  const TDateTime day = EncodeDate(1850, 6, 1);
  const TDateTime time = EncodeTime(23, 59, 58, 999);
  {
    TStorage s = Make(cls, name);
    s->WriteBool(u"Kinds", u"Bool", true);
    // The lowest 32-bit integer is written as a subtraction because 2147483648 doesn't fit an int
    // literal.
    s->WriteInteger(u"Kinds", u"Int", -2147483647 - 1);
    // 0.1 + 0.2 isn't the double nearest to 0.3 and needs 17 significant digits to come back
    // equal. 5e-324 is the smallest positive double, which a fixed number of decimals would turn
    // into 0.
    s->WriteFloat(u"Kinds", u"Float", 0.1 + 0.2);
    s->WriteFloat(u"Kinds", u"Tiny", 5e-324);
    // Quotes, a comma, spaces and an equals sign could all be mistaken for syntax in a key=value
    // line, and the umlaut tests the encoding.
    s->WriteString(u"Kinds", u"Text", u"Grüße, \"quoted\" = x");
    s->WriteDate(u"Kinds", u"Date", day);
    s->WriteDateTime(u"Kinds", u"DateTime", when);
    s->WriteTime(u"Kinds", u"Time", time);
    s->WriteRect(u"Kinds", u"Main", TRect{-1, 2, 300, 4000});
  }
  TStorage s = Make(cls, name);
  EXPECT_TRUE(s->ReadBool(u"Kinds", u"Bool", false));
  EXPECT_EQ(s->ReadInteger(u"Kinds", u"Int", 0), -2147483647 - 1);
  EXPECT_EQ(s->ReadFloat(u"Kinds", u"Float", 0), 0.1 + 0.2);
  EXPECT_EQ(s->ReadFloat(u"Kinds", u"Tiny", 0), 5e-324);
  EXPECT_EQ(s->ReadString(u"Kinds", u"Text", u""), u"Grüße, \"quoted\" = x");
  EXPECT_EQ(s->ReadDate(u"Kinds", u"Date", 0), day);
  EXPECT_EQ(s->ReadDateTime(u"Kinds", u"DateTime", 0), when);
  EXPECT_EQ(s->ReadTime(u"Kinds", u"Time", 0), time);
  EXPECT_EQ(s->ReadRect(u"Kinds", u"Main", {}), (TRect{-1, 2, 300, 4000}));
  // After the section is erased its keys answer the caller's default again, here 7.
  s->EraseSection(u"Kinds");
  EXPECT_EQ(s->ReadInteger(u"Kinds", u"Int", 7), 7);
}

// IniNone is left out because it forgets its values with the object. The class descriptions become
// part of the test names, where googletest accepts only letters, digits and underscores, so a
// description with a space couldn't be used here.
INSTANTIATE_TEST_SUITE_P(Storages, SettingsRoundTrip,
                         ::testing::Values(&TkwIniFile::StaticClass(), &TkwRegistry::StaticClass()),
                         [](const auto& aInfo) { return UTF8Encode(aInfo.param->ClassDescription()); });

}  // namespace
}  // namespace quillary
