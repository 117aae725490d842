/*
 * Checks the in-memory print backend: the page metrics a device context derives from printer and
 * device mode, the injected failures and the call log, and the choice of backend from the
 * environment. The first two tests each fill a TMemoryPrintBackend of their own. The last one
 * changes the global backend, so it ends with the in-memory one installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"

namespace quillary {
namespace {

TEST(MemoryPrintBackend, ContextsMeasureThePaperOfTheDeviceMode) {
  TMemoryPrintBackend spooler;
  TMemoryPrinter p = MakeMemoryPrinter(u"Office");
  p.Resolution = {300, 600};
  // Left, top, right and bottom in thousandths of a millimetre: 2540 is 0.1 inch, so 30 dots at
  // 300 per inch, and the top 5080 is 120 dots at 600.
  p.Margins = {2540, 5080, 2540, 0};
  spooler.AddPrinter(p);
  TDevMode a4 = *p.DefaultDevMode;
  // Paper 9 is A4, 210 x 297 mm. Landscape makes 297 mm the width: 297 / 25.4 * 300 = 3507.9,
  // which is cut to 3507, not rounded.
  a4.SetShort(TDevMode::oPaperSize, 9);
  a4.SetShort(TDevMode::oOrientation, DMORIENT_LANDSCAPE);
  struct Case {
    const char* What;
    const TDevMode* Mode;
    Integer Width, Height;
  };
  const TDevMode shortBlock(100);
  const Case cases[] = {
      {"the driver's default: Letter", nullptr, 2550, 6600},
      {"landscape A4", &a4, 3507, 4960},
      {"a short block counts as none", &shortBlock, 2550, 6600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    String error;
    auto dc = spooler.CreateDC(u"", u"Office", u"", c.Mode, true, error);
    ASSERT_NE(dc, nullptr);
    const TPrintDeviceMetrics m = dc->Metrics();
    EXPECT_EQ(m.PixelsPerInch, (TPoint{300, 600}));
    EXPECT_EQ(m.PhysicalWidth, c.Width);
    EXPECT_EQ(m.PhysicalHeight, c.Height);
    EXPECT_EQ(m.PhysicalOffsetX, 30);
    EXPECT_EQ(m.PhysicalOffsetY, 120);
    EXPECT_EQ(m.HorzRes, c.Width - 60);
    EXPECT_EQ(m.VertRes, c.Height - 120);
  }
}

TEST(MemoryPrintBackend, InjectedFailuresAndTheCallLog) {
  TMemoryPrintBackend spooler;
  TMemoryPrinter p = MakeMemoryPrinter(u"Office");
  p.RefuseContext = true;
  p.FailCapabilities = true;
  spooler.AddPrinter(p);
  String error;
  EXPECT_EQ(spooler.CreateDC(u"", u"Office", u"", nullptr, false, error), nullptr);
  EXPECT_EQ(error, u"The printer refused the context.");
  EXPECT_THROW(spooler.GetPapers(u"Office", u""), EOSError);
  EXPECT_FALSE(spooler.GetDefaultPrinter().has_value());
  EXPECT_EQ(spooler.OpenPrinter(u"Nowhere"), 0u);
  const TPrinterHandle h = spooler.OpenPrinter(u"Office");
  EXPECT_NE(h, 0u);
  EXPECT_EQ(spooler.GetDefaultDevMode(h, u"Office")->Size(), TDevMode::FixedSize + 16);
  // Forms: added once, then only changed.
  const TPrinterForm form{u"Custom", {100000, 150000}, {0, 0, 100000, 150000}};
  EXPECT_TRUE(spooler.AddForm(h, form));
  EXPECT_FALSE(spooler.AddForm(h, form));
  EXPECT_EQ(spooler.GetForm(h, u"Custom"), form);
  spooler.ClosePrinter(h);
  // Refused and failed calls are logged too, and ClosePrinter appears under the printer's name
  // although it is given only the handle.
  EXPECT_EQ(
      spooler.CallLog(),
      (std::vector<String>{u"CreateDC Office", u"GetPapers Office", u"GetDefaultPrinter",
                           u"OpenPrinter Nowhere", u"OpenPrinter Office", u"GetDefaultDevMode Office",
                           u"AddForm Custom", u"AddForm Custom", u"GetForm Custom", u"ClosePrinter Office"}));
}

TEST(PrintBackend, TheEnvironmentChoosesTheBackendAtStartUp) {
  ::setenv("QUILLARY_PRINT_BACKEND", "cups", 1);
  // The variable is read when InitializePrintBackend runs, so each change to it needs a new call.
  InitializePrintBackend();
  EXPECT_EQ(dynamic_cast<TMemoryPrintBackend*>(&PrintBackend()), nullptr);
  ::unsetenv("QUILLARY_PRINT_BACKEND");
  InitializePrintBackend();
  EXPECT_NE(dynamic_cast<TMemoryPrintBackend*>(&PrintBackend()), nullptr);
}

}  // namespace
}  // namespace quillary
