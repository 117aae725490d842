/*
 * Runs the CUPS print backend against a real ippeveprinter process on the loopback interface. The
 * suite starts that process once, installs a backend that knows it and a second address where
 * nothing listens, and refreshes the global printer list. The tests go through that list, a
 * printer setup, a device context and a whole job, and then ask the printer itself over IPP what
 * it received. Order matters: the job count assumes that no earlier test printed, and the last
 * test stops the shared printer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/corelib.h"
#include "temp_folder.h"

extern char** environ;

namespace quillary {
namespace {

using testing::TempFolder;

TEST(CupsBackend, PwgNamesToPlatformCodes) {
  EXPECT_EQ(CupsPaperCodeOfMedia("na_letter_8.5x11in"), 1);
  EXPECT_EQ(CupsPaperCodeOfMedia("iso_a4_210x297mm"), 9);
  EXPECT_EQ(CupsPaperCodeOfMedia("iso_dl_110x220mm"), 27);
  EXPECT_EQ(CupsPaperCodeOfMedia("om_small-photo_100x150mm"), 0);
  EXPECT_EQ(CupsBinCodeOfSource("auto"), 7);
  EXPECT_EQ(CupsBinCodeOfSource("manual"), 4);
  EXPECT_EQ(CupsBinCodeOfSource("by-pass-tray"), 0);
}

// Binds to port 0, so the kernel picks an unused port, and reads the choice back. The socket is
// closed so that the printer can bind the same number; a failed bind gives 0.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

bool Accepts(int aPort) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(aPort));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

std::string FindProgram(const std::string& aName) {
  std::string path = std::string(getenv("PATH") ? getenv("PATH") : "") + ":/usr/sbin:/usr/bin";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + aName).c_str(), X_OK) == 0) return dir + "/" + aName;
  return {};
}

// An IPP printer of our own on the loopback interface, stopped with the test.
class IppPrinter {
 public:
  ~IppPrinter() { Stop(); }

  bool Start(const std::string& aProgram, const std::string& aName, std::string& aError) {
    FPort = FreePort();
    const std::string port = std::to_string(FPort), spool = FFolder / "spool", log = FFolder / "printer.log";
    std::filesystem::create_directories(spool);
    std::vector<std::string> args = {aProgram, "-2",  "-f", "application/pdf", "-p", port, "-n", "localhost",
                                     "-d",     spool, aName};
    // The pointers refer into the strings of args, so args must stay unchanged until the process
    // is spawned. The same holds for env and envp below.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // An inherited LD_PRELOAD entry is left out, because the child must see a single one, naming
    // the stub. The test process keeps its own environment.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).substr(0, 11) != "LD_PRELOAD=") env.emplace_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + QUILLARY_AVAHI_STUB);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // File actions run in the order they are added: standard output goes to the log, then standard
    // error becomes a copy of it.
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const int rc = posix_spawn(&FPid, aProgram.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
      FPid = -1;
      aError = "cannot start " + aProgram;
      return false;
    }
    for (int i = 0; i < 200; ++i) {
      if (Accepts(FPort)) return true;
      int status = 0;
      // The child has ended and waitpid has reaped it, so its id may be reused; clearing FPid
      // keeps Stop from signalling it.
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(log);
    aError = "the IPP printer did not start: " + std::string(std::istreambuf_iterator<char>(in), {});
    Stop();
    return false;
  }

  // Asks with SIGTERM, waits up to 100 times 20 ms, about 2 seconds, then kills. A second call
  // does nothing.
  void Stop() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(FPid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the loop already reaped the child, this call gives -1 rather than 0 and the kill is
    // skipped.
    if (::waitpid(FPid, &status, WNOHANG) == 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
    }
    FPid = -1;
  }

  std::string Uri() const { return "ipp://127.0.0.1:" + std::to_string(FPort) + "/ipp/print"; }
  int Port() const { return FPort; }

 private:
  // Holds the spool and the log. Members are destroyed after the destructor's body, so the process
  // is stopped before the folder goes.
  TempFolder FFolder;
  pid_t FPid = -1;
  int FPort = 0;
};

class CupsBackendTest : public ::testing::Test {
 protected:
  // A missing program or a failed start is only noted in Skip or StartError; SetUp turns the note
  // into a skip or a failure of each test.
  static void SetUpTestSuite() {
    const std::string program = FindProgram("ippeveprinter");
    if (program.empty()) {
      Skip =
          "ippeveprinter is not installed (Debian package cups-ipp-utils; scripts/install-deps installs it)";
      return;
    }
    Printer = new IppPrinter;
    if (!Printer->Start(program, "QuillaryTest", StartError)) return;
    // Only the test's printers: whatever the machine has is left out.
    TCupsBackendOptions options;
    options.SystemDestinations = false;
    // Silent points to a free port with no listener, like a printer that is switched off.
    options.Printers = {{u"QuillaryTest", Printer->Uri()},
                        {u"Silent", "ipp://127.0.0.1:" + std::to_string(FreePort()) + "/ipp/print"}};
    options.DefaultPrinter = u"QuillaryTest";
    // SetPrintBackend hands back the backend it replaces. Saved owns it as a plain pointer until
    // the teardown wraps and reinstalls it.
    Saved = SetPrintBackend(MakeCupsPrintBackend(options)).release();
    kwPrinters()->Refresh();
  }
  static void TearDownTestSuite() {
    if (Saved) {
      SetPrintBackend(std::unique_ptr<TPrintBackend>(Saved));
      Saved = nullptr;
      kwPrinters()->Refresh();
    }
    delete Printer;
    Printer = nullptr;
  }
  void SetUp() override {
    if (!Skip.empty()) GTEST_SKIP() << Skip;
    ASSERT_TRUE(StartError.empty()) << StartError;
  }

  static inline std::string Skip, StartError;
  static inline IppPrinter* Printer = nullptr;
  static inline TPrintBackend* Saved = nullptr;
};

TEST_F(CupsBackendTest, ListsTheTestPrinterWithItsMedia) {
  TkwPrinterList* list = kwPrinters();
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->GetPrinterName(2), u"QuillaryTest");
  EXPECT_EQ(list->DefaultPrinterName(), u"QuillaryTest");
  TkwPrinterInfoRef info = list->GetPrinterInfo(u"QuillaryTest");
  EXPECT_FALSE(info->IsLocal());
  TkwPrinterCapabilities* caps = info->Capabilities();
  // The lists run in parallel: index 2 is code 9, name A4 and width 2100. Sizes are in tenths of a
  // millimetre, so Letter's 11 inches, 279.4 mm, give 2794.
  EXPECT_EQ(caps->PaperSizes()->CommaText(), u"1,5,9,20,27,256");
  EXPECT_EQ(caps->PaperNames()->Strings(0), u"Letter");
  EXPECT_EQ(caps->PaperNames()->Strings(2), u"A4");
  EXPECT_EQ(caps->PaperWidths()->Strings(2), u"2100");
  EXPECT_EQ(caps->PaperHeights()->Strings(0), u"2794");
  EXPECT_EQ(caps->BinNames()->CommaText(), u"Default,auto,main,manual,by-pass-tray");
  // Default and auto share code 7, main is 1 and manual 4; by-pass-tray has no platform code and
  // gets 257.
  EXPECT_EQ(caps->Bins()->CommaText(), u"7,7,1,4,257");
}

TEST_F(CupsBackendTest, TheDriverDefaultComesFromThePrintersAttributes) {
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  s->SetPrinterName(u"QuillaryTest");
  const TDevMode* d = s->GetDeviceSettings();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsComplete());
  EXPECT_EQ(d->GetName(TDevMode::oDeviceName), u"QuillaryTest");
  EXPECT_EQ(s->DefaultBin(), 1);  // the printer's "main" source
  EXPECT_EQ(s->GetDefaultBinName(), u"main");
  s->SetPaperName(u"A4");
  EXPECT_EQ(s->GetDeviceSettings()->GetShort(TDevMode::oPaperSize), 9);

  String error;
  std::unique_ptr<TPrintDeviceContext> ic =
      PrintBackend().CreateDC(u"", u"QuillaryTest", u"", d, true, error);
  ASSERT_NE(ic, nullptr) << UTF8Encode(error);
  const TPrintDeviceMetrics m = ic->Metrics();
  EXPECT_EQ(m.PixelsPerInch, (TPoint{600, 600}));
  // A4 at 600 pixels per inch, with the printer's margins of 3.4 and 6.35 mm.
  EXPECT_EQ(m.PhysicalWidth, 4960);
  // The width is 210 / 25.4 * 600 = 4960.6, cut to 4960. The side margin is 3.4 / 25.4 * 600 =
  // 80.3, cut to 80, and the top one 6.35 / 25.4 * 600 = 150.
  EXPECT_EQ(m.PhysicalOffsetX, 80);
  EXPECT_EQ(m.PhysicalOffsetY, 150);
  EXPECT_EQ(m.HorzRes, 4960 - 160);
}

TEST_F(CupsBackendTest, APrinterThatDoesNotAnswer) {
  TkwPrinterCapabilities* caps = kwPrinters()->GetPrinterInfo(u"Silent")->Capabilities();
  EXPECT_EQ(caps->PaperNames()->CommaText(), u"Custom");
  EXPECT_EQ(caps->BinNames()->CommaText(), u"Default");
  String error;
  EXPECT_EQ(PrintBackend().CreateDC(u"", u"Silent", u"", nullptr, true, error), nullptr);
  EXPECT_NE(UTF8Encode(error).find("does not answer"), std::string::npos) << UTF8Encode(error);
}

// The jobs the printer received, each as its attributes in "name=value" form.
std::vector<std::map<std::string, std::string>> JobsAt(const std::string& aUri) {
  std::vector<std::map<std::string, std::string>> jobs;
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_ALL, aUri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                  sizeof host, &port, resource, sizeof resource);
  http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  if (!http) return jobs;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, aUri.c_str());
  // Without this the printer lists only jobs not yet completed, and the job under test may have
  // finished by now.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  static const char* const kAttributes[] = {"job-name", "copies", "sides", "media-col", "document-format"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, kAttributes);
  // cupsDoRequest frees the request, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(http, request, resource);
  // Each job is a group of its own; a nameless attribute separates groups.
  bool next = true;
  for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a;
       a = ippNextAttribute(response)) {
    if (!ippGetName(a)) {
      next = true;
      continue;
    }
    if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
    // The first attribute after a separator opens a new job and clears the flag; the following
    // ones go into that same job. Two groups give two maps.
    if (std::exchange(next, false)) jobs.emplace_back();
    char value[1024];
    ippAttributeString(a, value, sizeof value);
    jobs.back()[ippGetName(a)] = value;
  }
  ippDelete(response);
  httpClose(http);
  return jobs;
}

// The settings made here are looked up in what the printer reports: vertical duplex as
// two-sided-long-edge, A4 as an x-dimension of 21000, in hundredths of a millimetre.
TEST_F(CupsBackendTest, AJobReachesThePrinterWithItsSettings) {
  TOwned<TkwPrinter> printer = MakeOwned<TkwPrinter>();
  TkwPrinterSetup* s = printer->PrinterSetup();
  s->SetPrinterName(u"QuillaryTest");
  s->SetPaperName(u"A4");
  s->SetBinName(u"manual");
  // Copies that the printer makes itself.
  s->SetDelegateCopies(true);
  s->SetCopies(2);
  s->SetDuplex(dpVertical);
  s->SetDocumentName(u"Quillary CUPS job");
  printer->BeginDoc();
  printer->StartPage();
  printer->Canvas()->TextOut(300, 300, u"Quillary on IPP");
  printer->EndPage();
  printer->EndDoc();

  const auto jobs = JobsAt(Printer->Uri());
  ASSERT_EQ(jobs.size(), 1u);
  const auto& job = jobs[0];
  EXPECT_EQ(job.at("job-name"), "Quillary CUPS job");
  EXPECT_EQ(job.at("copies"), "2");
  EXPECT_EQ(job.at("sides"), "two-sided-long-edge");
  EXPECT_NE(job.at("media-col").find("media-source=manual"), std::string::npos) << job.at("media-col");
  EXPECT_NE(job.at("media-col").find("x-dimension=21000"), std::string::npos) << job.at("media-col");
}

// The failure shows at EndDoc, which must raise and still leave the printing state. Stop clears
// FPid, so the stop in the teardown has nothing left to do.
TEST_F(CupsBackendTest, AJobThePrinterCannotTakeRaisesAtItsEnd) {
  TOwned<TkwPrinter> printer = MakeOwned<TkwPrinter>();
  printer->PrinterSetup()->SetPrinterName(u"QuillaryTest");
  printer->BeginDoc();
  printer->StartPage();
  printer->EndPage();
  // The printer goes away before the job reaches it.
  Printer->Stop();
  EXPECT_THROW(printer->EndDoc(), EPrintError);
  EXPECT_FALSE(printer->Printing());
}

}  // namespace
}  // namespace quillary
