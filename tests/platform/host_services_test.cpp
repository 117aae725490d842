// The host services under the file and host helpers: XDG folders, whole-file replacing writes,
// directory searches, the shell's argument vectors and the HTTP transport.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "file_size_limit.h"
#include "http_test_server.h"
#include "platform/platform.h"
#include "test_home.h"

namespace quillary {
namespace {

using testing::FileSizeLimit;
using testing::HttpTestServer;
using testing::TestHome;

// A file that is missing or cannot be opened reads as an empty string, since the iterator over a
// failed stream equals the end iterator at once. The wait for the started program's output further
// down relies on this.
std::string ReadText(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream closes at the end of its statement, so the text is in the file before the
// caller's next line. An existing file is truncated and rewritten in place.
void WriteText(const std::filesystem::path& aPath, const std::string& aText) {
  std::filesystem::create_directories(aPath.parent_path());
  std::ofstream(aPath, std::ios::binary) << aText;
}

TEST(UserFolders, FollowTheEnvironmentOnEachCall) {
  TestHome home;
  std::string h = home.Home().string();
  EXPECT_EQ(UserFolder(TUserFolder::Home), h);
  EXPECT_EQ(UserFolder(TUserFolder::Config), h + "/.config");
  EXPECT_EQ(UserFolder(TUserFolder::Temp), (home.Root() / "tmp").string());
  EXPECT_EQ(UserFolder(TUserFolder::CommonData), (home.Root() / "usr/share").string());

  // Unset or relative base directories fall back below home.
  home.Set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(UserFolder(TUserFolder::Data), h + "/.local/share");
  home.Set("XDG_STATE_HOME", std::filesystem::path("relative/state"));
  EXPECT_EQ(UserFolder(TUserFolder::State), h + "/.local/state");
  // The first absolute entry wins: "relative" is skipped, "/opt/share/" is taken without its
  // trailing slash, and "/usr/share" is not reached.
  home.Set("XDG_DATA_DIRS", std::filesystem::path("relative:/opt/share/:/usr/share"));
  EXPECT_EQ(UserFolder(TUserFolder::CommonData), "/opt/share");
  home.Set("TMPDIR", std::nullopt);
  EXPECT_EQ(UserFolder(TUserFolder::Temp), "/tmp");
}

TEST(UserFolders, UserDirectoriesFromUserDirsFile) {
  TestHome home;
  std::string h = home.Home().string();
  EXPECT_EQ(UserFolder(TUserFolder::Desktop), h + "/Desktop");
  EXPECT_EQ(UserFolder(TUserFolder::Documents), h);
  // Each entry tests one rule. $HOME is expanded, an absolute path loses its trailing slash, and
  // an unquoted value is ignored, so PublicShare keeps its default below home. $HOMEX must not be
  // read as $HOME followed by an X, so Music falls back to home itself.
  WriteText(home.Home() / ".config/user-dirs.dirs",
            "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
            "XDG_PUBLICSHARE_DIR=unquoted\nXDG_MUSIC_DIR=\"$HOMEX/m\"\n");
  EXPECT_EQ(UserFolder(TUserFolder::Desktop), h + "/Schreibtisch");
  EXPECT_EQ(UserFolder(TUserFolder::Documents), "/srv/docs");
  EXPECT_EQ(UserFolder(TUserFolder::PublicShare), h + "/Public");
  EXPECT_EQ(UserFolder(TUserFolder::Music), h);
}

TEST(WriteFileReplacing, ReplacesAndKeepsTheOldFileWhenAWriteFails) {
  TestHome home;
  auto file = home.Root() / "data/file.txt";
  WriteText(file, "old");
  ::chmod(file.c_str(), 0640);
  WriteFileReplacing(file.string(), "new");
  EXPECT_EQ(ReadText(file), "new");
  struct stat st {};
  ::stat(file.c_str(), &st);
  // The mask drops the file-type bits. The 0640 set above must carry over to the new file; the
  // usual mode for a new file, 0644 under a umask of 022, would show up here.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A write cut short (a file-size limit, which binds root too) and a folder that cannot be written.
  {
    // The ten characters of the new text exceed the limit, so the write fails partway. The old
    // content must survive whole, which rules out truncating the target before the new text is
    // complete.
    FileSizeLimit limit(2);
    EXPECT_THROW(WriteFileReplacing(file.string(), "much newer"), EFCreateError);
  }
  EXPECT_EQ(ReadText(file), "new");
  // Root is not bound by folder permissions, so the write would succeed and the expected error
  // would not come. Mode 0500 still allows lookups but no new entries; 0700 is put back before the
  // file is read again.
  if (::geteuid() != 0) {
    ::chmod(file.parent_path().c_str(), 0500);
    EXPECT_THROW(WriteFileReplacing(file.string(), "newer"), EFCreateError);
    ::chmod(file.parent_path().c_str(), 0700);
    EXPECT_EQ(ReadText(file), "new");
  }
  // One entry means that the failed writes left no temporary file beside file.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(WriteFileReplacing, ReplacesALinkInsteadOfWritingThroughIt) {
  TestHome home;
  auto target = home.Root() / "outside.txt";
  WriteText(target, "outside");
  auto link = home.Root() / "link.txt";
  std::filesystem::create_symlink(target, link);
  // The replacement works on the folder entry link.txt itself: the link gives way to a regular
  // file and the file it pointed to keeps its text.
  WriteFileReplacing(link.string(), "mine");
  EXPECT_EQ(ReadText(target), "outside");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(link), "mine");
}

TEST(FindEntries, MatchesPatternsIgnoringCaseInNameOrder) {
  TestHome home;
  auto dir = home.Root() / "list";
  // b.RTM is created before a.rtm, so a listing in order of creation would fail the checks on the
  // names.
  WriteText(dir / "b.RTM", "x");
  WriteText(dir / "a.rtm", "xy");
  WriteText(dir / "noext", "");
  std::filesystem::create_directories(dir / "sub.rtm");
  std::vector<TSearchRec> found;
  ASSERT_TRUE(FindEntries(dir.string(), "*.rtm", found));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Name, u"a.rtm");
  EXPECT_EQ(found[0].Size, 2);
  EXPECT_EQ(found[1].Name, u"b.RTM");
  EXPECT_TRUE(found[2].Attr & faDirectory);
  // "*.*" also matches names without a dot, which adds noext to the three earlier matches. The
  // vector still holds those three, so a size of 4 also shows that a search replaces old results.
  ASSERT_TRUE(FindEntries(dir.string(), "*.*", found));
  EXPECT_EQ(found.size(), 4u);
  EXPECT_FALSE(FindEntries((dir / "missing").string(), "*", found));
}

TEST(ShellArguments, NeverACommandLine) {
  TestHome home;
  // The script has to exist and be executable, because that is what lets its row below run it
  // directly with parameters instead of handing its name to xdg-open.
  auto tool = home.Root() / "tool.sh";
  WriteText(tool, "#!/bin/sh\n");
  ::chmod(tool.c_str(), 0700);
  using Args = std::vector<std::string>;
  struct Case {
    TShellRequest Request;
    Args Expected;
  };
  // Backslashes become slashes, and characters special to a shell stay inside one argument. A name
  // with a leading dash gets "./" so that xdg-open does not take it for an option. The "print"
  // verb and an empty file name yield no arguments at all.
  const Case cases[] = {
      {{u"open", u"report.pdf", u"", u"", 1}, {"xdg-open", "report.pdf"}},
      {{u"", u"a\\b.pdf; rm -rf ~", u"", u"", 1}, {"xdg-open", "a/b.pdf; rm -rf ~"}},
      {{u"open", u"-version", u"", u"", 1}, {"xdg-open", "./-version"}},
      {{u"open", u"https://example.org/?a=1&b=2", u"", u"", 1}, {"xdg-open", "https://example.org/?a=1&b=2"}},
      {{u"open", Str(tool.string()), u"-x \"two words\" $(id)", u"", 1},
       {tool.string(), "-x", "two words", "$(id)"}},
      // Parameters for something that is not a program are not passed to xdg-open.
      {{u"open", u"report.pdf", u"--print", u"", 1}, {"xdg-open", "report.pdf"}},
      {{u"print", u"report.pdf", u"", u"", 1}, {}},
      {{u"open", u"", u"", u"", 1}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TDefaultShellService::ArgumentsFor(c.Request), c.Expected) << UTF8Encode(c.Request.FileName);
  // Inside quotes a doubled quote stands for one quote character, a backslash is an ordinary
  // character, and a lone pair of quotes gives an empty argument. Runs of blanks give none.
  EXPECT_EQ(SplitParameters(u"  a \"b \"\"c\"\" d\"  e\\f \"\""), (Args{"a", "b \"c\" d", "e\\f", ""}));
}

TEST(ShellExecute, StartsAProgramInItsFolder) {
  TestHome home;
  auto tool = home.Root() / "tool.sh";
  WriteText(tool, "#!/bin/sh\npwd > \"$1\"\n");
  ::chmod(tool.c_str(), 0700);
  auto out = home.Root() / "out.txt";
  TDefaultShellService shell;
  ASSERT_TRUE(shell.Execute({u"open", Str(tool.string()), Str(out.string()), Str(home.Root().string()), 1}));
  // The program runs on its own after Execute returns, so its output is polled for up to 200 times
  // 10 ms, about two seconds.
  for (int i = 0; i < 200 && ReadText(out).empty(); ++i) ::usleep(10000);
  EXPECT_EQ(ReadText(out), home.Root().string() + "\n");
}

TEST(CurlHttpTransport, AnswersFromALocalServer) {
  HttpTestServer server({
      {"/ok", {200, "", "hello"}},
      {"/empty", {200, "", ""}},
      {"/moved", {302, "Location: /ok\r\n", ""}},
      {"/tofile", {302, "Location: file:///etc/passwd\r\n", ""}},
      {"/loop", {302, "Location: /loop\r\n", ""}},
      {"/big", {200, "", std::string(5000, 'x')}},
  });
  TCurlHttpTransport http;
  // The default cap of 1 MiB is far above the bodies served here, so the cap matters just for the
  // /big request, which passes its own.
  auto get = [&](const std::string& aPath, std::size_t aMax = 1 << 20) {
    THttpRequest request;
    request.Url = Str(server.Url(aPath));
    request.Headers.emplace_back(u"User-Agent", u"QuillaryTest");
    request.MaxBodySize = aMax;
    return http.Get(request);
  };
  THttpResponse r = get("/ok");
  EXPECT_TRUE(r.Completed);
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "hello");
  // This looks at the latest request the server saw, so it has to come before the next get.
  EXPECT_NE(server.Requests().back().find("User-Agent: QuillaryTest\r\n"), std::string::npos);

  r = get("/empty");
  EXPECT_TRUE(r.Completed);
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "");
  EXPECT_EQ(get("/missing").Status, 404);
  r = get("/moved");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "hello");
  // Redirects leave neither http nor https, and end after a few rounds.
  EXPECT_FALSE(get("/tofile").Completed);
  EXPECT_FALSE(get("/loop").Completed);
  // The 5000-byte body exceeds the cap of 4000. The request then counts as not completed, and the
  // part already received is dropped instead of being returned as a shortened body.
  r = get("/big", 4000);
  EXPECT_FALSE(r.Completed);
  EXPECT_TRUE(r.Body.empty());

  THttpRequest file;
  file.Url = u"file:///etc/passwd";
  EXPECT_FALSE(http.Get(file).Completed);
}

}  // namespace
}  // namespace quillary
