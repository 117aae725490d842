/*
 * Checks how a printer setup travels through component streams and driver settings files. The
 * tests own a small host component, write it to bytes or text, search or edit the result, and read
 * it into a fresh host whose setup is then compared. Device settings take a second path, straight
 * to and from a file or stream. An in-memory printer named Office is installed before each fixture
 * test, so the expected bytes depend on its papers and its 236-byte device mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/corelib.h"
#include "print_fixtures.h"
#include "stream_round_trip.h"
#include "temp_folder.h"

namespace quillary {
namespace {

using testing::MemorySpoolerTest;
using testing::TempFolder;

// A report stand-in that owns a setup, as reports do.
class TSetupHost : public TComponent {
  // The setup is published read-only, so reading a stream fills the setup the host already has.
  // This is also why stream names start with "PrinterSetup.".
  QUILLARY_CLASS(TSetupHost, TComponent)
 public:
  explicit TSetupHost(TComponent* aOwner) : TComponent(aOwner), FSetup(MakeOwned<TkwPrinterSetup>(this)) {}
  TkwPrinterSetup* PrinterSetup() const { return FSetup.get(); }
  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY_READONLY(b, PrinterSetup); }

 private:
  TOwned<TkwPrinterSetup> FSetup;
};

// The bytes that follow a property's name in a component stream.
TBytes ValueOf(const TBytes& aStream, const std::string& aName, size_t aCount) {
  // The search key is the length byte followed by the full name, as in the stream. A longer name
  // that merely starts the same way has another length byte and does not match. A missing name
  // gives an empty result, and a value near the end of the stream comes back shorter than asked
  // for.
  std::string name = "PrinterSetup." + aName;
  TBytes key{static_cast<Byte>(name.size())};
  key.insert(key.end(), name.begin(), name.end());
  auto at = std::search(aStream.begin(), aStream.end(), key.begin(), key.end());
  if (at == aStream.end()) return {};
  at += static_cast<std::ptrdiff_t>(key.size());
  return TBytes(at, at + static_cast<std::ptrdiff_t>(std::min<size_t>(aCount, aStream.end() - at)));
}

bool Has(const TBytes& aStream, const std::string& aName) {
  // One byte is enough, because a value's kind byte follows its name.
  return !ValueOf(aStream, aName, 1).empty();
}

const char* const kGeometry[] = {"mmMarginBottom", "mmMarginLeft", "mmMarginRight", "mmMarginTop",
                                 "mmPaperHeight",  "mmPaperWidth", "PaperSize"};

class SetupStreamingTest : public MemorySpoolerTest {
 protected:
  void SetUp() override {
    MemorySpoolerTest::SetUp();
    Install({MakeMemoryPrinter(u"Office")}, u"Office");
  }
  // The host has no owner component, so the returned TOwned alone decides when it is freed.
  static TOwned<TSetupHost> Host() { return TOwned<TSetupHost>(NewObject<TSetupHost>(nullptr)); }
};

TEST_F(SetupStreamingTest, WhatATemplateHolds) {
  TOwned<TSetupHost> host = Host();
  TkwPrinterSetup* s = host->PrinterSetup();
  const TBytes plain = stream_test::WriteRoot(host.get());
  // Without an ancestor the geometry is always there, in the smallest integer kind.
  for (const char* name : kGeometry) EXPECT_TRUE(Has(plain, name)) << name;
  // Integers are little-endian: 0x18CE is 6350, a quarter inch in thousandths of a millimetre, and
  // fits 16 bits. The width on the next line is 0x00034B5C, 215900, which is past 32767 and so
  // needs the 32-bit kind.
  EXPECT_EQ(ValueOf(plain, "mmMarginBottom", 3), (TBytes{vaInt16, 0xCE, 0x18}));
  EXPECT_EQ(ValueOf(plain, "mmPaperWidth", 5), (TBytes{vaInt32, 0x5C, 0x4B, 0x03, 0x00}));
  EXPECT_EQ(ValueOf(plain, "PaperSize", 2), (TBytes{vaInt8, 1}));
  EXPECT_EQ(ValueOf(plain, "SaveDeviceSettings", 1), (TBytes{vaFalse}));
  EXPECT_FALSE(Has(plain, "Copies"));
  EXPECT_FALSE(Has(plain, "MarginBottom"));
  EXPECT_FALSE(Has(plain, "DevMode"));

  // Stored settings without a device mode are a count of 0.
  s->SetPrinterName(u"Screen");
  s->SetSaveDeviceSettings(true);
  const TBytes empty = stream_test::WriteRoot(host.get());
  // The first four bytes after the kind are the length of the binary value, 4. The next four are
  // that value, the block's own count of 0.
  EXPECT_EQ(ValueOf(empty, "DevMode", 9), (TBytes{vaBinary, 4, 0, 0, 0, 0, 0, 0, 0}));
  TOwned<TSetupHost> back = Host();
  // The reader asks for its settings before reading, so the null pointer below has to hold even
  // for a setup that has already looked for a device mode.
  back->PrinterSetup()->GetDeviceSettings();
  stream_test::ReadRoot(empty, back.get());
  EXPECT_EQ(back->PrinterSetup()->GetDeviceSettings(), nullptr);
  EXPECT_TRUE(back->PrinterSetup()->SaveDeviceSettings());

  // With an equal ancestor, none of the geometry is written.
  TOwned<TSetupHost> ancestor = Host();
  TOwned<TSetupHost> descendant = Host();
  TMemoryStream stream;
  {
    // The writer goes out of scope before the bytes are searched, so nothing is left behind in its
    // 64-byte buffer.
    TWriter writer(&stream, 64);
    writer.WriteDescendent(descendant.get(), ancestor.get());
  }
  for (const char* name : kGeometry) EXPECT_FALSE(Has(stream.Bytes(), name)) << name;
}

TEST_F(SetupStreamingTest, ASetupReadBackIsEqual) {
  TOwned<TSetupHost> host = Host();
  TkwPrinterSetup* s = host->PrinterSetup();
  s->SetPrinterName(u"Office");
  s->SetPaperName(u"A5");
  s->SetOrientation(poLandscape);
  s->SetCopies(3);
  s->SetCollation(false);
  s->SetDuplex(dpVertical);
  s->SetBinName(u"Manual Feed");
  s->SetDocumentName(u"Invoices");
  s->SetMarginLeft(1.25f);
  // The block is copied, changed in one byte of the driver's private area, and given back. No
  // property is derived from that byte here, so finding 0x77 after the round trip shows that the
  // raw block was stored. Giving a block also turns SaveDeviceSettings on, without which DevMode
  // would not be written.
  TDevMode given = *s->GetDeviceSettings();
  given.Data()[TDevMode::FixedSize + 3] = 0x77;
  s->SetDeviceSettings(&given);

  const TBytes bytes = stream_test::WriteRoot(host.get());
  const TBytes devMode = ValueOf(bytes, "DevMode", 9);
  ASSERT_EQ(devMode.size(), 9u);
  EXPECT_EQ(devMode[0], vaBinary);
  // The binary value is the 4-byte count and the whole block.
  EXPECT_EQ(TBytes(devMode.begin() + 1, devMode.end()), (TBytes{240, 0, 0, 0, 236, 0, 0, 0}));

  TOwned<TSetupHost> back = Host();
  stream_test::ReadRoot(bytes, back.get());
  TkwPrinterSetup* r = back->PrinterSetup();
  EXPECT_TRUE(r->IsEqual(s));
  EXPECT_EQ(r->GetPaperName(), u"A5");
  EXPECT_EQ(r->GetDeviceSettings()->Data()[TDevMode::FixedSize + 3], 0x77);
  // 1.25 inches times 25400 is 31750.
  EXPECT_EQ(r->PageDef()->mmMarginLeft(), 31750);
}

TEST_F(SetupStreamingTest, ThePaperCodeWaitsForThePaperName) {
  TOwned<TSetupHost> host = Host();
  host->PrinterSetup()->SetPrinterName(u"Office");
  host->PrinterSetup()->SetPaperName(u"A4");
  std::string text = stream_test::ToText(stream_test::WriteRoot(host.get()));
  // An older template names no paper, only its code.
  const size_t at = text.find("PrinterSetup.PaperName");
  ASSERT_NE(at, std::string::npos);
  // The extra 1 removes the line break too, so the text keeps one property per line.
  text.erase(at, text.find('\n', at) - at + 1);
  TOwned<TSetupHost> back = Host();
  stream_test::ReadRoot(stream_test::FromText(text), back.get());
  EXPECT_EQ(back->PrinterSetup()->GetPaperName(), u"A4");

  // The code wins over the size; a transfer takes the pending code along, a plain copy leaves it.
  const size_t code = text.find("PrinterSetup.PaperSize = 9");
  ASSERT_NE(code, std::string::npos);
  // 26 is the length of "PrinterSetup.PaperSize = 9". The text keeps A4's width and height, so
  // code and size now disagree.
  text.replace(code, 26, "PrinterSetup.PaperSize = 11");
  stream_test::ReadRoot(stream_test::FromText(text), back.get());
  // Both copies are made before back is asked for its paper name, while the code that was read is
  // still pending. Asking first would resolve it, and the two ways of copying could no longer be
  // told apart.
  TOwned<TkwPrinterSetup> transferred = MakeOwned<TkwPrinterSetup>();
  transferred->Transfer(back->PrinterSetup());
  TOwned<TkwPrinterSetup> assigned = MakeOwned<TkwPrinterSetup>();
  assigned->Assign(back->PrinterSetup());
  EXPECT_EQ(back->PrinterSetup()->GetPaperName(), u"A5");
  EXPECT_EQ(transferred->GetPaperName(), u"A5");
  EXPECT_EQ(assigned->GetPaperName(), u"A4");
}

TEST_F(SetupStreamingTest, BadDeviceModesAreReadErrors) {
  TOwned<TSetupHost> host = Host();
  host->PrinterSetup()->SetPrinterName(u"Office");
  host->PrinterSetup()->GetDeviceSettings();
  host->PrinterSetup()->SetSaveDeviceSettings(true);
  const TBytes good = stream_test::WriteRoot(host.get());
  const TBytes value = ValueOf(good, "DevMode", 9);
  // Index of the block's own count inside the stream: 1 kind byte and 4 length bytes lie before
  // it. countAt - 4 is therefore the low byte of the binary length, which is 240 in the good
  // stream with the other three bytes 0.
  const auto countAt = std::search(good.begin(), good.end(), value.begin(), value.end()) - good.begin() + 5;

  struct Case {
    const char* What;
    std::function<void(TBytes&)> Spoil;
  };
  // In the first case the length becomes 104, the 4-byte count plus 100 bytes. In the last it
  // becomes 2, too short to hold even the count.
  const Case cases[] = {
      // The value holds the count and 100 bytes where 236 are claimed.
      {"truncated", [&](TBytes& b) { b[countAt - 4] = 104; }},
      // A count far beyond the data must fail before anything is allocated.
      {"oversized", [&](TBytes& b) { std::fill(b.begin() + countAt, b.begin() + countAt + 4, Byte(0xFF)); }},
      {"count cut short", [&](TBytes& b) { b[countAt - 4] = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case spoils its own copy and reads into a new host, so one failure cannot influence the
    // next.
    TBytes bad = good;
    c.Spoil(bad);
    TOwned<TSetupHost> back = Host();
    EXPECT_THROW(stream_test::ReadRoot(bad, back.get()), EReadError);
  }
}

TEST_F(SetupStreamingTest, TemplateConversions) {
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  // The two calls pin the boundary: version 17000 leaves the duplex at its default, while 16999
  // turns it into dpNone.
  s->Convert(17000);
  EXPECT_EQ(s->Duplex(), dpDefault);
  s->Convert(16999);
  EXPECT_EQ(s->Duplex(), dpNone);

  // Single-precision sizes of older templates are remembered while reading, converted after.
  TOwned<TSetupHost> host = Host();
  std::string text = stream_test::ToText(stream_test::WriteRoot(host.get()));
  // The last "end" closes the root object, so lines inserted before it are read as properties of
  // the host.
  const size_t end = text.rfind("end");
  text.insert(end, "  PrinterSetup.PaperHeight = 11.5\n  PrinterSetup.PaperWidth = 8\n");
  TOwned<TSetupHost> back = Host();
  stream_test::ReadRoot(stream_test::FromText(text), back.get());
  back->PrinterSetup()->ConvertPrinterSetup();
  // 11.5 inches is exactly 292100 thousandths, but the conversion yields one more. The comparison
  // is exact, so a change in rounding shows up here.
  EXPECT_EQ(back->PrinterSetup()->PageDef()->mmHeight(), 292101);
  EXPECT_EQ(back->PrinterSetup()->PageDef()->mmWidth(), 203200);
}

TEST_F(SetupStreamingTest, DeviceSettingsFiles) {
  TempFolder folder;
  const String file = UTF8ToString(folder / "office.dev");
  TOwned<TkwPrinterSetup> s = MakeOwned<TkwPrinterSetup>();
  s->SetPrinterName(u"Office");
  s->SetDuplex(dpHorizontal);
  s->SaveDeviceSettingsToFile(file);
  std::ifstream in(folder / "office.dev", std::ios::binary);
  // The extra parentheses around the first iterator make this a variable; without them the line
  // would declare a function.
  const TBytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, s->GetDeviceSettings()->Bytes());

  TOwned<TkwPrinterSetup> loaded = MakeOwned<TkwPrinterSetup>();
  loaded->SetPrinterName(u"Office");
  loaded->LoadDeviceSettingsFromFile(file);
  EXPECT_TRUE(loaded->SaveDeviceSettings());
  EXPECT_EQ(loaded->Duplex(), dpHorizontal);
  EXPECT_EQ(loaded->GetDeviceSettings()->Bytes(), saved);

  // An empty stream is accepted without an error and leaves the loaded block as it was, whereas a
  // missing file raises.
  TMemoryStream nothing;
  loaded->LoadDeviceSettingsFromStream(&nothing);
  EXPECT_EQ(loaded->GetDeviceSettings()->Bytes(), saved);
  EXPECT_THROW(loaded->LoadDeviceSettingsFromFile(UTF8ToString(folder / "missing.dev")), EFOpenError);

  // The screen has no device mode: its file is empty, and loading that changes nothing.
  TOwned<TkwPrinterSetup> screen = MakeOwned<TkwPrinterSetup>();
  screen->SetPrinterName(u"Screen");
  EXPECT_EQ(screen->GetPDeviceMode(), nullptr);
  // The same path is used again, so the size of 0 also shows that saving replaces the earlier
  // contents.
  screen->SaveDeviceSettingsToFile(file);
  EXPECT_EQ(std::filesystem::file_size(folder / "office.dev"), 0u);
  loaded->LoadDeviceSettingsFromFile(file);
  EXPECT_EQ(loaded->GetDeviceSettings()->Bytes(), saved);
}

}  // namespace
}  // namespace quillary
