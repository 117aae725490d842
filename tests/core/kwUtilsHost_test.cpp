// The host helpers: counters and the main-thread test, dialogs, help routing, the debug log,
// registry routines, shell and HTTP, MIME types and the small ones.
#include "core/kwUtilsHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/corelib.h"
#include "http_test_server.h"
#include "test_home.h"

namespace quillary {
namespace {

using testing::HttpTestServer;
using testing::TestHome;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps the line ends as they were written.
std::string ReadText(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each puts a fake service in for one test and the default back afterwards.
struct DialogScope {
  // The service setter gets a pointer to this member. The destructor's body runs before members
  // are destroyed, so the default service is back before the fake goes away. The other scopes rely
  // on the same order.
  TRecordingDialogService Fake;
  DialogScope() { SetDialogService(&Fake); }
  ~DialogScope() { SetDialogService(nullptr); }
};
struct HelpScope {
  TRecordingHelpService Fake;
  HelpScope() { SetHelpService(&Fake); }
  ~HelpScope() { SetHelpService(nullptr); }
};
struct ShellScope {
  TRecordingShellService Fake;
  ShellScope() { SetShellService(&Fake); }
  ~ShellScope() { SetShellService(nullptr); }
};
struct HttpScope {
  TRecordingHttpTransport Fake;
  HttpScope() { SetHttpTransport(&Fake); }
  ~HttpScope() { SetHttpTransport(nullptr); }
};

// Asks from a new thread. The join comes before the answer is read, so the plain bool needs no
// lock.
bool InMainThreadElsewhere() {
  bool answer = false;
  std::thread([&] { answer = kwInMainThread(); }).join();
  return answer;
}

TEST(kwUtilsHost, CountersNeverGoBelowZero) {
  EXPECT_TRUE(kwInMainThread());
  EXPECT_FALSE(InMainThreadElsewhere());
  // Ending what never began must leave the counters at zero. If one fell to -1, the begin below
  // would merely bring it back to 0 and the worker thread would still be told false.
  kwEndBackgroundPrinting();
  kwEndOutlinePreviewing();
  EXPECT_FALSE(InMainThreadElsewhere());
  kwBeginBackgroundPrinting();
  EXPECT_TRUE(InMainThreadElsewhere());
  kwBeginOutlinePreviewing();
  // The two counters are independent: printing has ended here, but previewing still makes the
  // worker thread count as the main one.
  kwEndBackgroundPrinting();
  EXPECT_TRUE(InMainThreadElsewhere());
  kwEndOutlinePreviewing();
  EXPECT_FALSE(InMainThreadElsewhere());
}

TEST(kwUtilsHost, CountersAreSafeAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      // Each thread raises the counter before lowering it equally often, so the lower limit of
      // zero does not come into play and the sum must be zero. A lost decrement would leave it
      // above zero and turn the final answer to true.
      for (int i = 0; i < 1000; ++i) kwBeginBackgroundPrinting();
      for (int i = 0; i < 1000; ++i) kwEndBackgroundPrinting();
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(InMainThreadElsewhere());
}

TEST(kwUtilsHost, MessageDialogGoesThroughTheDialogService) {
  DialogScope dialogs;
  dialogs.Fake.Result = mrYes;
  // A custom type without a picture must reach the service as mtError, while the second call, with
  // type and picture given, passes through unchanged.
  EXPECT_EQ(kwMessageDlg(u"", u"Sure?", mtCustom, {mbYes, mbNo}, 0), mrYes);
  EXPECT_EQ(kwMessageDlg(u"Title", u"Look", mtInformation, {mbOK}, 77), mrYes);
  ASSERT_EQ(dialogs.Fake.Requests.size(), 2u);
  const TMessageDialogRequest& first = dialogs.Fake.Requests[0];
  EXPECT_EQ(first.DlgType, mtError);
  EXPECT_EQ(first.Picture, 0u);
  EXPECT_EQ(first.Caption, u"");
  EXPECT_TRUE(first.Buttons.Contains(mbNo));
  const TMessageDialogRequest& second = dialogs.Fake.Requests[1];
  EXPECT_EQ(second.Caption, u"Title");
  EXPECT_EQ(second.DlgType, mtInformation);
  EXPECT_EQ(second.Picture, 77u);
  EXPECT_TRUE(second.PictureTransparent);
  // Puts the default service back early to see its answer, mrNone; the scope's destructor later
  // does the same again without effect.
  SetDialogService(nullptr);
  EXPECT_EQ(kwMessageDlg(u"", u"headless", mtConfirmation, {mbYes, mbNo}, 0), mrNone);
}

TEST(kwUtilsHost, FormToScreenCenter) {
  DefaultScreen().SetResolution({1920, 1040});
  Integer left = -1, top = -1;
  // The height comes first, then the width: left is (1920 - 600) / 2 = 660 and top is (1040 - 400)
  // / 2 = 320.
  kwFormToScreenCenter(400, 600, left, top);
  EXPECT_EQ(left, 660);
  EXPECT_EQ(top, 320);
  // The difference is halved and the fraction dropped: 1319 / 2 gives 659 and 639 / 2 gives 319.
  kwFormToScreenCenter(401, 601, left, top);
  EXPECT_EQ(left, 659);
  EXPECT_EQ(top, 319);
  DefaultScreen().SetResolution({1920, 1080});
}

class TRecordingHelp2 : public TObject, public IkwHelp2 {
  QUILLARY_CLASS(TRecordingHelp2, TObject)
 public:
  // Static because the class, not an object, is registered; the test has no instance to ask for
  // its topics.
  static inline std::vector<String> Shown;
  HRESULT QueryInterface(const TGUID& aIID, void** aObj) override {
    if (aIID != IkwHelp2::IID) return E_NOINTERFACE;
    *aObj = static_cast<IkwHelp2*>(this);
    return S_OK;
  }
  // -1 is the usual answer of an object whose lifetime is not governed by reference counting.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ShowTopicHelp(const String& aKeyword) override { Shown.push_back(aKeyword); }
};

TEST(kwUtilsHost, HelpIsRoutedByDesignTimeAndExtension) {
  HelpScope help;
  SetApplicationHelpFile(u"app.hlp");
  // The extension is matched without regard to case. A keyword on a .chm file leads to two
  // requests, first the keyword lookup and then the index; without a keyword, as in the next call,
  // the contents are shown.
  kwDisplayHelp(u'K', u"/help/Quillon.CHM", u"Borders");
  ASSERT_EQ(help.Fake.HtmlRequests.size(), 2u);
  EXPECT_EQ(help.Fake.HtmlRequests[0].Command, HH_KEYWORD_LOOKUP);
  EXPECT_EQ(help.Fake.HtmlRequests[0].Link.pszKeywords, u"Borders");
  EXPECT_EQ(help.Fake.HtmlRequests[0].Link.cbStruct, 32);
  EXPECT_TRUE(help.Fake.HtmlRequests[0].Link.fIndexOnFail);
  EXPECT_EQ(help.Fake.HtmlRequests[1].Command, HH_DISPLAY_INDEX);
  EXPECT_EQ(help.Fake.HtmlRequests[1].Keyword, u"Borders");
  kwDisplayHelp(u"/help/Quillon.chm");
  EXPECT_EQ(help.Fake.HtmlRequests.back().Command, HH_DISPLAY_TOC);

  // Other extensions go to the application's help, as a partial key search with a keyword and as
  // the finder without one. The file given applies to that request alone: afterwards the
  // application's own help file is set again.
  kwDisplayHelp(u'K', u"/help/Quillon.hlp", u"Bands");
  kwDisplayHelp(u"/help/Other.txt");
  ASSERT_EQ(help.Fake.AppRequests.size(), 2u);
  EXPECT_EQ(help.Fake.AppRequests[0].HelpFile, u"/help/Quillon.hlp");
  EXPECT_EQ(help.Fake.AppRequests[0].Command, HELP_PARTIALKEY);
  EXPECT_EQ(help.Fake.AppRequests[0].Keyword, u"Bands");
  EXPECT_EQ(help.Fake.AppRequests[1].HelpFile, u"/help/Other.txt");
  EXPECT_EQ(help.Fake.AppRequests[1].Command, HELP_FINDER);
  EXPECT_EQ(ApplicationHelpFile(), u"app.hlp");

  TkwHelp2Manager::RegisterIHelp2(&TRecordingHelp2::StaticClass());
  // In design mode the topic goes to the registered help object, with its keyword adjusted, and
  // the count of HTML requests stays at 3. The flag is global and must be cleared before other
  // tests run.
  gbDesignTime = true;
  kwDisplayHelp(u'K', u"/help/Quillon.chm", u"TkwBorder_Color");
  kwDisplayAppHelp(u'K', u"/help/ignored.hlp", u"");
  gbDesignTime = false;
  EXPECT_EQ(TRecordingHelp2::Shown, std::vector<String>{u"TkwBorder.Color"});
  EXPECT_EQ(help.Fake.HtmlRequests.size(), 3u);
  // At design time the application's help file stays as it is.
  EXPECT_EQ(help.Fake.AppRequests.back().HelpFile, u"app.hlp");
  // Drops both the help object and the registered class, so no later test is routed to this
  // recorder.
  TkwHelp2Manager::ReleaseIHelp2();
  TkwHelp2Manager::RegisterIHelp2(nullptr);
  SetApplicationHelpFile(u"");
}

TEST(kwUtilsHost, Help2Keywords) {
  // The first underscore becomes a period and later ones stay, semicolons vanish, and the ending
  // "_Object" is cut off. That ending is case-sensitive, so "_object" is treated like any member
  // name.
  const std::pair<String, String> cases[] = {
      {u"TkwBorder_Object", u"TkwBorder"},        {u"TkwBorder_Color", u"TkwBorder.Color"},
      {u"Tkw;Border_Color", u"TkwBorder.Color"},  {u"A_b_c", u"A.b_c"},
      {u"TkwBorder_object", u"TkwBorder.object"}, {u"Plain", u"Plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(kwAdjustHelp2Keyword(in), out) << UTF8Encode(in);
}

TEST(kwUtilsHost, HelpFilesBelowTheEnvironmentsRoot) {
  TestHome home;
  EXPECT_EQ(kwGetHelpFilePath(), u"");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kwGetIDERegistryKey(), true));
  reg.WriteString(u"RootDir", u"/opt/studio/");
  EXPECT_EQ(kwGetIDEPath(), u"/opt/studio");
  EXPECT_EQ(kwGetQuillonHelpFileName(), u"/opt/studio/Quillon/Help/Quillon.chm");
  EXPECT_EQ(kwGetTalvoHelpFileName(), u"/opt/studio/Quillon/Help/Talvo.chm");
  // With or without a trailing slash in the registry, the path comes back without one.
  reg.WriteString(u"RootDir", u"/opt/studio");
  EXPECT_EQ(kwGetIDEPath(), u"/opt/studio");
}

TEST(kwUtilsHost, RegistryRootsAndProductValues) {
  TestHome home;
  EXPECT_EQ(kwGetIDERegistryKey(), u"\\SOFTWARE\\Quillon\\Studio\\9.0");
  EXPECT_EQ(kwGetRootForName(u"RootDir"), HKEY_LOCAL_MACHINE);  // no product key at all
  EXPECT_EQ(kwGetQYPath(), u"");
  // An update needs an existing product key and reports false without one.
  EXPECT_FALSE(kwUpdateQYRegistryValue(u"RootDir", u"/x"));

  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey(kwGetIDERegistryKey() + u"\\Quillary", true));
  machine.WriteString(u"RootDir", u"/opt/quillary");
  EXPECT_EQ(kwGetRootForName(u"RootDir"), HKEY_LOCAL_MACHINE);
  // A name that the machine's product key holds stays with the machine root; one that it lacks
  // falls to the user's root.
  EXPECT_EQ(kwGetRootForName(u"UserValue"), HKEY_CURRENT_USER);
  EXPECT_EQ(kwGetQYPath(), u"/opt/quillary");
  EXPECT_EQ(kwGetQYLibPath(), u"/opt/quillary/Lib/Win32");
  EXPECT_TRUE(kwUpdateQYRegistryValue(u"RootDir", u"/srv/quillary"));
  EXPECT_EQ(kwGetQYPath(), u"/srv/quillary");
  // The user's product key does not exist, and is not made.
  EXPECT_FALSE(kwUpdateQYRegistryValue(u"UserValue", u"v"));
  // A new TRegistry starts at the current user's root, so this makes the user's product key, after
  // which the same update succeeds.
  TRegistry user;
  ASSERT_TRUE(user.OpenKey(kwGetIDERegistryKey() + u"\\Quillary", true));
  EXPECT_TRUE(kwUpdateQYRegistryValue(u"UserValue", u"v"));
  EXPECT_EQ(kwGetQYRegistryValue(u"UserValue"), u"v");
}

TEST(kwDebugLog, KeepsEveryMessageInAPrivateFile) {
  TestHome home;
  FinalizeKwUtilsHost();  // a log of an earlier test would write elsewhere
  fs::path file = home.Home() / ".local/state/Quillon/debug.txt";
  TkwDebugLog* log = kwDebugLog();
  // One log object is shared until FinalizeKwUtilsHost ends it.
  EXPECT_EQ(kwDebugLog(), log);
  EXPECT_EQ(ReadText(file), "");
  log->WriteMessage(u"first");
  log->WriteMessage(u"zweite Nachricht ü");
  // The messages can be read while the log is still open, so nothing may wait in a buffer. Each is
  // stored as UTF-8 and ends with a line feed.
  EXPECT_EQ(ReadText(file), "first\nzweite Nachricht \xC3\xBC\n");
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::stat(file.parent_path().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  FinalizeKwUtilsHost();
}

TEST(kwDebugLog, RefusesAPlantedLink) {
  TestHome home;
  FinalizeKwUtilsHost();
  // The link leads to a file with content, so an opening that truncated it before noticing the
  // link would show up in the text read back.
  fs::path target = home.Root() / "victim.txt";
  std::ofstream(target) << "precious";
  fs::path folder = home.Home() / ".local/state/Quillon";
  fs::create_directories(folder);
  fs::create_symlink(target, folder / "debug.txt");
  EXPECT_THROW(kwDebugLog(), EFCreateError);
  EXPECT_EQ(ReadText(target), "precious");

  // A linked folder is refused too.
  fs::remove(folder / "debug.txt");
  // The folder must be empty to be removed, which frees its name for the link made below.
  fs::remove(folder);
  fs::create_directories(home.Root() / "elsewhere");
  fs::create_directory_symlink(home.Root() / "elsewhere", folder);
  EXPECT_THROW(kwDebugLog(), EFCreateError);
  EXPECT_FALSE(fs::exists(home.Root() / "elsewhere/debug.txt"));
  FinalizeKwUtilsHost();
}

TEST(kwUtilsHost, HttpRequestAgainstALocalServer) {
  HttpTestServer server({
      {"/ok", {200, "", "report data"}},
      {"/empty", {200, "", ""}},
      {"/tofile", {301, "Location: file:///etc/hostname\r\n", ""}},
  });
  TMemoryStream stream;
  // Bytes already in the stream show that the answer is appended after them and that the position
  // is then set back to the start.
  stream.WriteBuffer("ab", 2);
  ASSERT_TRUE(kwHttpRequest(Str(server.Url("/ok")), &stream));
  EXPECT_EQ(stream.Position(), 0);
  TBytes bytes = stream.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abreport data");
  EXPECT_NE(
      server.Requests().back().find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0\r\n"),
      std::string::npos);

  TMemoryStream untouched;
  untouched.WriteBuffer("xyz", 3);
  EXPECT_FALSE(kwHttpRequest(Str(server.Url("/missing")), &untouched));
  // A redirect to a file address is not followed. After a failure the stream keeps its content,
  // size and position.
  EXPECT_FALSE(kwHttpRequest(Str(server.Url("/tofile")), &untouched));
  EXPECT_EQ(untouched.Position(), 3);
  EXPECT_EQ(untouched.Size(), 3);

  // An empty body with status 200 counts as success, unlike a null stream, which fails even for a
  // good address.
  TMemoryStream empty;
  ASSERT_TRUE(kwHttpRequest(Str(server.Url("/empty")), &empty));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.Position(), 0);
  EXPECT_FALSE(kwHttpRequest(Str(server.Url("/ok")), nullptr));
}

TEST(kwUtilsHost, HttpRequestRefusesOtherSchemesAndBrokenAddresses) {
  HttpScope http;
  http.Fake.Responses[u"https://example.org/a"] = THttpResponse{true, 200, "x", u""};
  TMemoryStream stream;
  EXPECT_TRUE(kwHttpRequest(u"https://example.org/a", &stream));
  for (const Char* address : {u"https://example.org/a\r\nX-Injected: 1", u"https://example.org/a b",
                              u"https://example.org/\n", u"file:///etc/passwd", u"ftp://example.org/a", u""})
    EXPECT_FALSE(kwHttpRequest(address, &stream)) << UTF8Encode(address);
  // One request in all: the refused addresses were turned away before the transport saw them.
  EXPECT_EQ(http.Fake.Requests.size(), 1u);
  // A transport that worked is not enough; the status has to signal success too.
  http.Fake.Responses[u"http://example.org/teapot"] = THttpResponse{true, 418, "x", u""};
  EXPECT_FALSE(kwHttpRequest(u"http://example.org/teapot", &stream));
}

TEST(kwUtilsHost, ShellExecGoesThroughTheShellService) {
  ShellScope shell;
  EXPECT_TRUE(kwShellExec(u"/tmp/report.pdf", u"", u"/tmp", 1));
  // The service's result is passed on unchanged.
  shell.Fake.Result = false;
  EXPECT_FALSE(kwShellExec(u"mailto:a@example.org", u"", u"", 5));
  ASSERT_EQ(shell.Fake.Requests.size(), 2u);
  EXPECT_EQ(shell.Fake.Requests[0].Verb, u"open");
  EXPECT_EQ(shell.Fake.Requests[0].Directory, u"/tmp");
  EXPECT_EQ(shell.Fake.Requests[1].ShowCmd, 5);
}

TEST(kwUtilsHost, MimeTypes) {
  // The extension is matched without regard to case. An unknown or absent one gives an empty
  // string, and a period in a folder name, as in "a.b/noext", does not start an extension.
  const std::pair<const Char*, const Char*> cases[] = {
      {u"report.PDF", u"application/pdf"},
      {u"page.htm", u"text/html"},
      {u"noext", u""},
      {u"data.json", u""},
      {u"a.b/noext", u""},
      {u"x.SVG", u"image/svg+xml"},
      {u"sheet.xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(kwMimeTypeForFile(name), type) << UTF8Encode(name);
}

TEST(kwUtilsHost, SmallHelpers) {
  String guid = kwCreateGuidString();
  // 32 hexadecimal digits and four hyphens, without braces. The 4 at index 14 is the version digit
  // of a randomly generated GUID.
  ASSERT_EQ(guid.size(), 36u);
  for (std::size_t i : {8, 13, 18, 23}) EXPECT_EQ(guid[i], u'-');
  EXPECT_EQ(guid[14], u'4');
  EXPECT_NE(kwCreateGuidString(), guid);
  EXPECT_FALSE(kwWindowsUserName().empty());
  EXPECT_TRUE(kwValidSymbolCodepage());
  EXPECT_FALSE(kwIsWinXP());
}

}  // namespace
}  // namespace quillary
