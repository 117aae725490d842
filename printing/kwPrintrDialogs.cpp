/*
 * Keeps a canvas in step with its printer's resolution and colour ability, and runs the
 * print-setup and font dialogs on a printer's behalf. Each dialog copies the current settings into
 * a request, lets the platform's dialog service edit it and, only when the user confirms, carries
 * the result back: to the printer in one case, to the dialog's own font in the other. Both need
 * their printer set first and answer False without one, just as they do on cancel.
 */
#include "platform/base/strings.h"
#include "printing/kwPrintr.h"

namespace quillary {
namespace {

// The device name of a DEVNAMES block: four 16-bit offsets in characters, then the names, each
// ending with a null. Empty when the block does not hold it.
String DeviceOfDevNames(const TBytes& aDevNames) {
  if (aDevNames.size() < 8) return {};
  // The second offset, at bytes 2 and 3, counts characters and is doubled to reach the byte: a 7
  // leads to byte 14. An offset past the end gives an empty name, since the loop never starts.
  const size_t at = size_t(aDevNames[2] | aDevNames[3] << 8) * 2;
  String name;
  for (size_t i = at; i + 1 < aDevNames.size(); i += 2) {
    const Char c = Char(aDevNames[i] | aDevNames[i + 1] << 8);
    if (c == 0) break;
    name += c;
  }
  return name;
}

bool IsGrey(TColor aColor) {
  return aColor != clBlack && aColor != clWhite;
}

}  // namespace

// ---- TkwPrinterCanvas

void TkwPrinterCanvas::UpdateDeviceContext() {
  if (!FPrinter) return;
  const TPoint ppi = FPrinter->GetPixelsPerInch();
  TFont* font = Font();
  if (ppi.Y != font->PixelsPerInch()) {
    // The same point size, in the device's pixels.
    const Integer size = font->Size();
    // The size is read before the resolution changes and set again after it; ten points are about
    // 13 pixels at 96 per inch and 83 at 600.
    font->SetPixelsPerInch(ppi.Y);
    font->SetSize(size);
  }
  if (!FPrinter->GetCanGrayScale()) {
    // Colours as stored: a system colour also becomes black.
    if (IsGrey(font->Color())) font->SetColor(clBlack);
    if (IsGrey(Pen()->Color())) Pen()->SetColor(clBlack);
    if (IsGrey(Brush()->Color())) Brush()->SetColor(clBlack);
  }
}

void TkwPrinterCanvas::CreateHandle() {
  UpdateDeviceContext();
  if (FPrinter) SetHandle(FPrinter->GetDC());
}

// The update is repeated here so that a colour or resolution set since the last one is corrected.
// Its setters are called only on a difference, so a canvas already in step is left alone.
void TkwPrinterCanvas::Changing() {
  TCanvas::Changing();
  UpdateDeviceContext();
}

// ---- the centring hook

NativeUInt kwCenterDialogHook(TDialogWindow& aWindow, Cardinal aMessage) {
  if (aMessage != WM_INITDIALOG) return 0;
  IPrintDialogService& desktop = PrintDialogs();
  HWND form = desktop.ActiveFormWindow();
  if (!form) form = desktop.MainFormWindow();
  const TRect monitor = desktop.MonitorOf(form);
  const TSize size = aWindow.Size();
  // A 600 x 400 dialog on a 1920 x 1080 monitor that starts at 0, 0 lands at 660, 226; Left and
  // Top are added because another monitor starts elsewhere.
  aWindow.MoveTo(
      TPoint{monitor.Left + (monitor.Width() - size.cx) / 2, monitor.Top + (monitor.Height() - size.cy) / 3});
  return 0;
}

// ---- TkwPrinterSetupDialog

TkwPrinterSetupDialog::TkwPrinterSetupDialog(TComponent*) : TCommonDialog(nullptr) {}

HWND TkwPrinterSetupDialog::GetApplicationMainHandle() {
  IPrintDialogService& desktop = PrintDialogs();
  const HWND main = desktop.MainFormWindow();
  return desktop.MainFormOnTaskBar() && main ? main : desktop.ApplicationWindow();
}

bool TkwPrinterSetupDialog::Execute() {
  if (!FPrinter) return false;
  TPrintSetupRequest request;
  request.Owner = GetApplicationMainHandle();
  request.DevMode = FPrinter->GetDevMode();
  if (TkwPrinterInfoRef info = FPrinter->GetPrinterInfo()) request.DevNames = info->GetDevNames();
  request.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK;
  request.Hook = kwCenterDialogHook;
  // The dialog is modal: it runs without the print lock, and the printer takes what was chosen.
  if (!PrintDialogs().PrintSetupDialog(request)) return false;
  if (!request.DevNames.empty()) {
    const String name = kwPrinters()->GetPrinterNameForDevice(DeviceOfDevNames(request.DevNames));
    // The description resolves "Default" to the real printer, so confirming that same printer
    // keeps "Default" instead of pinning its name. The name goes before the device mode, which was
    // chosen for the new printer.
    if (name != FPrinter->GetPrinterDescription()) FPrinter->SetPrinterName(name);
  }
  if (request.DevMode) FPrinter->SetDevMode(request.DevMode.get());
  return true;
}

// ---- TkwPrinterFontDialog

TkwPrinterFontDialog::TkwPrinterFontDialog(TComponent*) : TCommonDialog(nullptr), FFont(MakeOwned<TFont>()) {}

bool TkwPrinterFontDialog::Execute() {
  if (!FPrinter) return false;
  TChooseFontRequest request;
  request.Owner = PrintDialogs().ApplicationWindow();
  request.LogFont.Height = FFont->Height();
  request.LogFont.Weight = FFont->Style().Contains(fsBold) ? 700 : 400;
  request.LogFont.Italic = FFont->Style().Contains(fsItalic);
  request.LogFont.Underline = FFont->Style().Contains(fsUnderline);
  request.LogFont.StrikeOut = FFont->Style().Contains(fsStrikeOut);
  request.LogFont.CharSet = FFont->Charset();
  request.LogFont.FaceName = FFont->Name().substr(0, 31);
  request.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  const Cardinal offered = ColorToRGB(FFont->Color());
  request.Colors = offered;
  request.Hook = kwCenterDialogHook;
  {
    // The dialog lists the device's fonts: the printer keeps its context while it is open.
    TCriticalSectionLock guard(kwPrintLock());
    request.DC = FPrinter->GetDC();
    if (!PrintDialogs().ChooseFont(request)) return false;
  }
  const TLogFont& chosen = request.LogFont;
  const String face = chosen.FaceName.substr(0, 32);
  if (!AnsiSameText(face, FFont->Name())) {
    FFont->SetCharset(chosen.CharSet);
    FFont->SetName(face);
  }
  // Only a colour that differs from the offered RGB value is taken, so an untouched system colour
  // stays a system colour.
  if (request.Colors != offered) FFont->SetColor(static_cast<TColor>(request.Colors));
  FFont->SetHeight(chosen.Height);
  TFontStyles style;
  if (chosen.Weight > 400) style.Include(fsBold);
  if (chosen.Italic) style.Include(fsItalic);
  if (chosen.Underline) style.Include(fsUnderline);
  if (chosen.StrikeOut) style.Include(fsStrikeOut);
  FFont->SetStyle(style);
  return true;
}

}  // namespace quillary
