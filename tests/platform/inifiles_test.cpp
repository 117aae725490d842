// Ini files in memory and on disk, and the file-backed registry with its ini-file view.
#include "platform/classes/inifiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "test_home.h"

namespace quillary {
namespace {

using testing::TestHome;

// Answers the raw bytes, so that line ends and a byte-order mark count in comparisons. A missing
// file reads as empty.
std::string ReadText(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs aBody in a child process; its exit status is the answer.
template <class F>
int InChild(F&& aBody) {
  // The child leaves through _exit, which skips static destructors and exit handlers and does not
  // flush stdio buffers copied from the parent. Test failures recorded in the child do not reach
  // the parent, so aBody has to report through its return value, of which the low 8 bits arrive.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(aBody());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal answers -1, which no normal exit status can be.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IniTexts, ValuesReadBackAsWritten) {
  // The values must come back bit for bit. nextafter(1.0, 2.0) is the closest double above 1 and
  // reads back as 1 if the text carries too few digits.
  for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 1e20, 123456789.125, 0.0, std::nextafter(1.0, 2.0)}) {
    double back = -1;
    ASSERT_TRUE(IniTextToFloat(IniFloatToText(v), back)) << v;
    EXPECT_EQ(back, v);
  }
  // Exactness must not cost readability: the short form is written, not 0.10000000000000001.
  EXPECT_EQ(IniFloatToText(0.1), u"0.1");
  // 1899-12-30 is day zero of TDateTime, so the 1850 value is negative. The last value is the
  // final millisecond of year 9999, where rounding up would leave the range.
  for (TDateTime v :
       {EncodeDateTime(2026, 12, 27, 21, 5, 9, 123), EncodeDate(1899, 12, 30),
        EncodeDateTime(1850, 3, 4, 6, 0, 0, 1), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)}) {
    TDateTime back = -1;
    ASSERT_TRUE(IniTextToDateTime(IniDateTimeToText(v), back)) << UTF8Encode(IniDateTimeToText(v));
    EXPECT_EQ(back, v) << UTF8Encode(IniDateTimeToText(v));
  }
  EXPECT_EQ(IniDateTimeToText(EncodeDateTime(2026, 1, 2, 3, 4, 5, 6)), u"2026-01-02 03:04:05.006");
}

TEST(IniTexts, OlderLocaleFormsStillRead) {
  // FormatSettings() hands out shared settings, so they are saved here and put back at the end.
  // The checks between use EXPECT, because a failing ASSERT would return early and leave the
  // changed settings to later tests.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u',';
  FormatSettings().DateSeparator = u'.';
  FormatSettings().ShortDateFormat = u"dd.mm.yyyy";
  double f = 0;
  TDateTime d = 0;
  EXPECT_TRUE(IniTextToFloat(u"1,5", f));
  EXPECT_EQ(f, 1.5);
  EXPECT_TRUE(IniTextToDate(u"27.12.2026", d));
  EXPECT_EQ(d, EncodeDate(2026, 12, 27));
  EXPECT_TRUE(IniTextToDateTime(u"27.12.2026 10:30:00", d));
  EXPECT_EQ(d, EncodeDateTime(2026, 12, 27, 10, 30, 0, 0));
  // One stray character makes the whole text invalid; the leading 1.5 is not accepted alone.
  EXPECT_FALSE(IniTextToFloat(u"1.5x", f));
  FormatSettings() = saved;
}

TEST(MemIniFile, KeepsSectionsCommentsAndTypedValues) {
  TestHome home;
  auto path = home.Root() / "a.ini";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF; top\r\n[Main]\r\n; note\r\nName=x=y\r\n"
                                           "Count=0x1F\r\nFlag=1\r\n\r\n[other]\r\nv=2\r\n";
  TMemIniFile ini(Str(path.string()));
  // Section and key names ignore case, and a line splits at its first '=', so the rest of
  // "Name=x=y" is the value "x=y".
  EXPECT_EQ(ini.ReadString(u"MAIN", u"name", u"?"), u"x=y");
  // The 0x prefix is read as hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger(u"Main", u"Count", 0), 31);
  EXPECT_TRUE(ini.ReadBool(u"Main", u"Flag", false));
  EXPECT_EQ(ini.ReadInteger(u"Main", u"Name", 7), 7);
  EXPECT_EQ(ini.ReadString(u"Missing", u"x", u"def"), u"def");
  ini.WriteFloat(u"Other", u"F", 0.1);
  ini.WriteInteger(u"New", u"N", -3);
  ini.UpdateFile();
  // Saving normalises the text: no byte-order mark, plain line feeds, and nothing from before the
  // first section, so "; top" is gone while "; note" stays. The write to "Other" lands in the
  // existing [other], and the new section goes last after a blank line.
  EXPECT_EQ(ReadText(path),
            "[Main]\n; note\nName=x=y\nCount=0x1F\nFlag=1\n\n[other]\nv=2\nF=0.1\n\n[New]\nN=-3\n");

  TStringList names;
  ini.ReadSection(u"Main", &names);
  EXPECT_EQ(names.CommaText(), u"Name,Count,Flag");
  ini.EraseSection(u"MAIN");
  ini.DeleteKey(u"other", u"V");
  // The list still holds the key names from above, so this result shows that ReadSections replaces
  // the old content.
  ini.ReadSections(&names);
  EXPECT_EQ(names.CommaText(), u"other,New");
  EXPECT_FALSE(ini.ValueExists(u"other", u"v"));

  TMemIniFile missing(Str((home.Root() / "none.ini").string()));
  EXPECT_EQ(missing.ReadString(u"a", u"b", u"d"), u"d");
}

TEST(Registry, ValuesOfEveryTypeReadBackInANewProcess) {
  TestHome home;
  // Writing in a child means this process holds none of the values in memory and has to get them
  // from the store file.
  int written = InChild([] {
    TRegistry reg;
    if (!reg.OpenKey(u"\\Software\\Quillary\\Test", true)) return 1;
    reg.WriteString(u"Text", u"a \"quoted\"\nline \\ é");
    reg.WriteInteger(u"Number", -42);
    reg.WriteFloat(u"Float", 0.1);
    reg.WriteBinaryData(u"Bytes", TBytes{0, 1, 0xFF});
    return 0;
  });
  ASSERT_EQ(written, 0);
  TRegistry reg;
  // Lookup ignores case and a trailing backslash. CurrentPath still answers the spelling used when
  // the key was created, without outer backslashes.
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"software\\QUILLARY\\test\\"));
  EXPECT_EQ(reg.CurrentPath(), u"Software\\Quillary\\Test");
  EXPECT_EQ(reg.ReadString(u"text"), u"a \"quoted\"\nline \\ é");
  EXPECT_EQ(reg.ReadInteger(u"Number"), -42);
  EXPECT_EQ(reg.ReadFloat(u"Float"), 0.1);
  EXPECT_EQ(reg.ReadBinaryData(u"Bytes"), (TBytes{0, 1, 0xFF}));
  EXPECT_EQ(reg.GetDataType(u"Number"), TRegDataType::rdInteger);
  // An absent string reads as empty, whereas an absent integer, or one stored as text, raises.
  EXPECT_EQ(reg.ReadString(u"Absent"), u"");
  EXPECT_THROW(reg.ReadInteger(u"Text"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger(u"Absent"), ERegistryException);
  // Read-only: no writes.
  EXPECT_THROW(reg.WriteString(u"Text", u"x"), ERegistryException);
  EXPECT_TRUE(std::filesystem::exists(home.Home() / ".config/Quillon/registry/HKEY_CURRENT_USER.reg"));

  TRegistry machine;
  // Another root key has its own contents, so the path just written under the current user is
  // unknown here.
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.OpenKeyReadOnly(u"\\Software\\Quillary\\Test"));
}

TEST(Registry, KeysAreCreatedListedAndDeleted) {
  TestHome home;
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(u"\\A\\B", false));
  ASSERT_TRUE(reg.OpenKey(u"\\A\\B\\C", true));
  reg.WriteInteger(u"x", 1);
  ASSERT_TRUE(reg.OpenKey(u"\\A", false));
  TStringList names;
  reg.GetKeyNames(&names);
  EXPECT_EQ(names.CommaText(), u"B");
  ASSERT_TRUE(reg.OpenKey(u"B", false));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), u"A\\B");
  EXPECT_TRUE(reg.HasSubKeys());
  // The subtree goes with the key, including C and its value, while the parent A stays.
  EXPECT_TRUE(reg.DeleteKey(u"\\A\\B"));
  EXPECT_FALSE(reg.KeyExists(u"\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists(u"\\A"));
}

TEST(Registry, WritersInSeveralProcessesKeepEachOthersValues) {
  TestHome home;
  std::vector<pid_t> children;
  for (int c = 0; c < 4; ++c) {
    pid_t pid = ::fork();
    if (pid == 0) {
      TRegistry reg;
      for (int i = 0; i < 10; ++i) {
        // The child must not return from the test body: _exit leaves the destruction of home and
        // the rest of the test run to the parent.
        if (!reg.OpenKey(u"\\Shared", true)) ::_exit(1);
        // Names run from v0_0 to v3_9 and do not collide, so 4 * 10 = 40 values must remain. A
        // writer that saved a stale copy of the store would wipe out values of the others and
        // lower the count.
        reg.WriteInteger(Str("v" + std::to_string(c) + "_" + std::to_string(i)), i);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Shared"));
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 40);
}

TEST(Registry, AForeignOrDamagedStoreReadsAsEmpty) {
  TestHome home;
  std::string file = TRegistry::StoreFileName(HKEY_CURRENT_USER);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The first text lacks the header line; the second has it, but its key name has no closing
  // quote. Neither yields a key A.
  for (const char* text : {"not a store\nkey \"A\"\n",
                           "QuillonRegistry 1\nkey \"A\nvalue \"x\" integer 99999999999\n"
                           "value \"y\" binary 0g\nvalue \"z\" string \"ok\"\n"}) {
    std::ofstream(file, std::ios::binary) << text;
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"\\A"));
  }
  // With the key line intact, damage costs just the broken values: 99999999999 exceeds a 32-bit
  // integer and "0g" is not hexadecimal, yet z is still read.
  std::ofstream(file, std::ios::binary) << "QuillonRegistry 1\nkey \"A\"\nvalue \"x\" integer 99999999999\n"
                                           "value \"y\" binary 0g\nvalue \"z\" string \"ok\"\n";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\A"));
  EXPECT_FALSE(reg.ValueExists(u"x"));
  EXPECT_FALSE(reg.ValueExists(u"y"));
  EXPECT_EQ(reg.ReadString(u"z"), u"ok");
}

TEST(RegistryIniFile, SectionsAreSubkeysAndNumbersExact) {
  TestHome home;
  {
    TRegistryIniFile ini(u"Quillon");
    ini.WriteString(u"Theme", u"Name", u"Default");
    ini.WriteInteger(u"Theme", u"Scheme", 3);
    ini.WriteBool(u"Theme", u"On", true);
    ini.WriteFloat(u"Theme", u"Scale", 1.0 / 3.0);
    ini.WriteDateTime(u"Theme", u"When", 46000.123456789);
  }
  // The first object is gone by now, so this one has to read everything back from the store.
  TRegistryIniFile ini(u"Quillon");
  EXPECT_EQ(ini.ReadString(u"Theme", u"Name", u""), u"Default");
  EXPECT_EQ(ini.ReadInteger(u"Theme", u"Scheme", 0), 3);
  EXPECT_TRUE(ini.ReadBool(u"Theme", u"On", false));
  EXPECT_EQ(ini.ReadFloat(u"Theme", u"Scale", 0), 1.0 / 3.0);
  EXPECT_EQ(ini.ReadDateTime(u"Theme", u"When", 0), 46000.123456789);
  // Text that is no number gives the default here, unlike TRegistry::ReadInteger, which raises.
  EXPECT_EQ(ini.ReadInteger(u"Theme", u"Name", 9), 9);
  EXPECT_EQ(ini.ReadString(u"None", u"Name", u"d"), u"d");
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.CommaText(), u"Theme");
  ini.EraseSection(u"theme");
  EXPECT_EQ(ini.ReadString(u"Theme", u"Name", u"gone"), u"gone");
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(u"\\Quillon"));
}

}  // namespace
}  // namespace quillary
