/*
 * Exercises the lookup of message texts by number: built-in defaults, per-language module files
 * that override them, and the filling of tagged parameters. Tests that need modules write small
 * string tables to a temporary directory, register the base names with the process-wide manager
 * and read the texts back through kwLoadStr. That manager is shared state, so the fixture puts in
 * a new instance before a test and replaces it afterwards. A module file has to exist before its
 * name is registered or its language is chosen, because loading happens at those moments.
 */
#include "core/kwUtilsLanguage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/os/resource_strings.h"

namespace quillary {
namespace {

namespace fs = std::filesystem;

// Opens the manager's state to the tests.
class TProbeResourceManager : public TkwResourceManager {
  QUILLARY_CLASS(TProbeResourceManager, TkwResourceManager)
 public:
  // Counts registered names whether or not a file was found for them, so it can exceed
  // LoadedModules.
  Integer ModuleLines() const { return FResourceModules->Count(); }
  Integer LoadedModules() const { return FResModuleCount; }
};

// A replacement class answers every text itself.
class TFixedResourceManager : public TkwResourceManager {
  QUILLARY_CLASS(TFixedResourceManager, TkwResourceManager)
 public:
  // Echoes the id it receives, which shows that kwLoadStr has already added its offset: 16 arrives
  // as 43016.
  String LoadStr(Integer aIdent) override { return u"fixed " + IntToStr(aIdent); }
};

class KwResourceManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/quillary-lang-XXXXXX";
    FDir = mkdtemp(pattern);
    // Registering a class creates a new instance, which drops the names an earlier test
    // registered.
    TkwResourceManager::RegisterResourceManagerClass(&TProbeResourceManager::StaticClass());
    TkwResourceManager::SetModulePath(UTF8ToString(FDir.string()) + u"/");
  }
  void TearDown() override {
    TkwResourceManager::RegisterResourceManagerClass(&TkwResourceManager::StaticClass());
    TkwResourceManager::SetModulePath(u"");
    fs::remove_all(FDir);
  }
  // The extension of aFile selects the language; tests register the name without it.
  void Module(const char* aFile, const std::vector<TStringTableLine>& aLines) {
    SaveResourceModule(UTF8ToString((FDir / aFile).string()), aLines);
  }
  // The cast holds only while the probe class is the registered one; tests that install another
  // class or shut the manager down use kwResourceManager() until it is back.
  TProbeResourceManager* Manager() { return static_cast<TProbeResourceManager*>(kwResourceManager()); }

  fs::path FDir;
};

TEST_F(KwResourceManager, BuiltInTextsAnswerByDefault) {
  EXPECT_EQ(Manager()->LanguageExt(), u"dft");
  EXPECT_EQ(Manager()->LanguageName(), u"");
  EXPECT_EQ(kwLoadStr(16), u"of");
  EXPECT_EQ(kwLoadStr(18), u"Page");
  EXPECT_EQ(kwLoadStr(1095), u"No printers are installed.");
  EXPECT_EQ(Manager()->LoadStr(43018), u"Page");  // kwLoadStr adds 43000
  // The offset cancels out: -42999 + 43000 = 1.
  EXPECT_EQ(kwLoadStr(-43000 + 1), u"");          // nothing holds id 1
}

TEST_F(KwResourceManager, LanguageModulesOverrideAndFallThrough) {
  // The first module has no 1095 and an empty 18: both pass on to the next module or the defaults.
  Module("first.deu", {{43016, u"von"}, {43018, u""}});
  // Id 43016 is in both modules and the one registered first wins, so "hidden" must never appear.
  // Id 44095 is 1095 plus the offset.
  Module("second.deu", {{43016, u"hidden"}, {43018, u"Seite"}, {44095, u"Keine Drucker"}});
  TkwResourceManager::RegisterFileName(u"first");
  TkwResourceManager::RegisterFileName(u"second");
  EXPECT_EQ(Manager()->LoadedModules(), 0);  // no .dft modules

  ASSERT_TRUE(Manager()->SetLanguage(u"German (Germany)", u"deu"));
  EXPECT_EQ(Manager()->LanguageExt(), u"deu");
  EXPECT_EQ(Manager()->LanguageName(), u"German (Germany)");
  EXPECT_EQ(Manager()->LoadedModules(), 2);
  EXPECT_EQ(kwLoadStr(16), u"von");
  EXPECT_EQ(kwLoadStr(18), u"Seite");
  EXPECT_EQ(kwLoadStr(1095), u"Keine Drucker");
  // Neither module has 44096, so the built-in English text answers even while German is in place.
  EXPECT_EQ(kwLoadStr(1096), u"The Screen printer cannot print.");

  // Names match regardless of case. With the second module gone, 18 finds only the empty entry of
  // the first and falls back to "Page".
  TkwResourceManager::UnregisterFileName(u"SECOND");
  EXPECT_EQ(Manager()->ModuleLines(), 1);
  EXPECT_EQ(Manager()->LoadedModules(), 1);
  EXPECT_EQ(kwLoadStr(18), u"Page");

  // Back to the defaults always succeeds and drops the modules.
  EXPECT_TRUE(Manager()->SetLanguage(u"Default", u"dft"));
  EXPECT_EQ(Manager()->LoadedModules(), 0);
  EXPECT_EQ(kwLoadStr(16), u"of");
}

TEST_F(KwResourceManager, FailedSwitchKeepsTheCurrentLanguage) {
  Module("texts.deu", {{43016, u"von"}});
  TkwResourceManager::RegisterFileName(u"texts");
  ASSERT_TRUE(Manager()->SetLanguage(u"German (Germany)", u"deu"));

  // No .fra file exists for the registered name, so the switch is refused and the German module
  // stays loaded.
  EXPECT_FALSE(Manager()->SetLanguage(u"French (France)", u"fra"));
  EXPECT_EQ(Manager()->LanguageExt(), u"deu");
  EXPECT_EQ(Manager()->LanguageName(), u"German (Germany)");
  EXPECT_EQ(kwLoadStr(16), u"von");
  // Asking again for the language in place answers as before.
  EXPECT_TRUE(Manager()->SetLanguage(u"German (Germany)", u"deu"));
}

TEST_F(KwResourceManager, NamesRegisterOnceAndLoadAtOnce) {
  Module("texts.dft", {{43016, u"default module"}, {43018, String(1500, u'x')}});
  TkwResourceManager::RegisterFileName(u"texts");
  // Differs only in case, so it adds no second line; the two lines counted below are "texts" and
  // "absent".
  TkwResourceManager::RegisterFileName(u"TEXTS");
  TkwResourceManager::RegisterFileName(u"absent");  // kept registered without a module
  EXPECT_EQ(Manager()->ModuleLines(), 2);
  EXPECT_EQ(Manager()->LoadedModules(), 1);
  EXPECT_EQ(kwLoadStr(16), u"default module");
  // The module was given 1500 characters; a text beyond the limit is shortened, not rejected.
  EXPECT_EQ(kwLoadStr(18), String(TkwResourceManager::MaxModuleTextLength, u'x'));
  TkwResourceManager::UnregisterFileName(u"unknown");
  EXPECT_EQ(Manager()->ModuleLines(), 2);
}

TEST_F(KwResourceManager, RegisteringAClassReplacesTheInstance) {
  TkwResourceManager* before = kwResourceManager();
  // A null class is ignored and the instance stays.
  TkwResourceManager::RegisterResourceManagerClass(nullptr);
  EXPECT_EQ(kwResourceManager(), before);
  // TObject does not descend from the manager class. The error must come before the old instance
  // is freed, or the pointer compared next would be stale.
  EXPECT_THROW(TkwResourceManager::RegisterResourceManagerClass(&TObject::StaticClass()), EInvalidCast);
  EXPECT_EQ(kwResourceManager(), before);

  Module("texts.dft", {{43016, u"default module"}});
  TkwResourceManager::RegisterFileName(u"texts");
  TkwResourceManager::RegisterResourceManagerClass(&TFixedResourceManager::StaticClass());
  EXPECT_TRUE(Is<TFixedResourceManager>(kwResourceManager()));
  EXPECT_EQ(kwLoadStr(16), u"fixed 43016");
  // The names registered with the freed instance are gone.
  TkwResourceManager::RegisterResourceManagerClass(&TProbeResourceManager::StaticClass());
  // texts.dft is still on disk, but without a registered name nothing loads it, so 16 gives the
  // built-in text again.
  EXPECT_EQ(Manager()->ModuleLines(), 0);
  EXPECT_EQ(kwLoadStr(16), u"of");
}

TEST_F(KwResourceManager, MessagesWithParameters) {
  Module("texts.dft",
         {{43001, u"<page> of <pagecount>"}, {43002, u"Save as..."}, {43003, u"<name>: <count>%"}});
  TkwResourceManager::RegisterFileName(u"texts");
  const String three = u"3", seven = u"7";
  EXPECT_EQ(kwLoadStrWithParms(1, {three, seven}), u"3 of 7");
  // The text has two markers and gets one argument, which is an error, not a blank.
  EXPECT_THROW(kwLoadStrWithParms(1, {three}), EConvertError);
  // The argument count is right here; the text becomes "%s: %s%", and its last percent sign starts
  // a marker that never ends.
  EXPECT_THROW(kwLoadStrWithParms(3, {three, seven}), EConvertError);  // a bare % in the text
  // A text that already ends in dots gets no more; "Page" below gains them.
  EXPECT_EQ(kwLoadStrWithEllipses(2), u"Save as...");
  EXPECT_EQ(kwLoadStrWithEllipses(18), u"Page...");
}

// Each known tag becomes %s where it stands and its name is lost, so arguments are matched by
// position alone: for the second case a caller must pass the page count before the page. Tags are
// case-sensitive, and unknown or unclosed ones stay as they are.
TEST(KwMessageParameters, TagsBecomePositionalMarkers) {
  const struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"Page <page> of <pagecount>", u"Page %s of %s"},
      {u"<pagecount> pages, this is <page>", u"%s pages, this is %s"},
      {u"<name> and <name>", u"%s and %s"},
      {u"<Name> and <NAME>", u"<Name> and <NAME>"},
      {u"<documentname><printername><columnno><filename><minbarwidth><maxbarwidth>", u"%s%s%s%s%s%s"},
      {u"<character> <identifier> <count> <message> <length> <no> <paramname>", u"%s %s %s %s %s %s %s"},
      {u"<unknown> <page", u"<unknown> <page"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(kwSetMessageParameters(c.text), c.expected) << UTF8Encode(c.text);
}

// With no manager, lookups give empty texts and registering or unregistering a name does nothing,
// without creating an instance.
TEST_F(KwResourceManager, NothingAnswersAfterShutDown) {
  FinalizeKwUtilsLanguage();
  EXPECT_EQ(kwResourceManager(), nullptr);
  EXPECT_EQ(kwLoadStr(16), u"");
  EXPECT_EQ(kwLoadStrWithParms(16, {}), u"");
  TkwResourceManager::RegisterFileName(u"texts");
  TkwResourceManager::UnregisterFileName(u"texts");
  EXPECT_EQ(kwResourceManager(), nullptr);
  // Puts a manager back, since the rest of the process shares it.
  InitializeKwUtilsLanguage();
  EXPECT_EQ(kwLoadStr(16), u"of");
}

}  // namespace
}  // namespace quillary
