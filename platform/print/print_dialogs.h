// The print dialogs as a replaceable service: the print-setup and font common dialogs, and what
// the desktop tells about its windows so that a dialog can be owned and placed. The headless
// default shows nothing: every dialog answers "cancelled", and there are no windows. A host puts
// in its own service; tests put in scripted answers.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/types.h"
#include "platform/classes/component.h"
#include "platform/graphics/device_context.h"
#include "platform/print/devmode.h"

namespace quillary {

// A window handle; 0 is none.
using HWND = NativeUInt;

inline constexpr Cardinal WM_INITDIALOG = 272;

// Flags of the print-setup dialog.
inline constexpr Cardinal PD_PRINTSETUP = 64;
inline constexpr Cardinal PD_ENABLESETUPHOOK = 8192;
// Flags of the font dialog.
inline constexpr Cardinal CF_SCREENFONTS = 1;
inline constexpr Cardinal CF_PRINTERFONTS = 2;
inline constexpr Cardinal CF_ENABLEHOOK = 8;
inline constexpr Cardinal CF_INITTOLOGFONTSTRUCT = 64;
inline constexpr Cardinal CF_EFFECTS = 256;

// A dialog's window as its hook sees it.
class TDialogWindow {
 public:
  virtual ~TDialogWindow() = default;
  virtual TSize Size() const = 0;
  // Moves the window without resizing, activating or changing its z-order.
  virtual void MoveTo(TPoint aTopLeft) = 0;
};

// Called by a dialog with its window and each message it handles; 0 lets the dialog's own
// processing go on.
using TDialogHook = std::function<NativeUInt(TDialogWindow& aWindow, Cardinal aMessage)>;

struct TPrintSetupRequest {
  HWND Owner = 0;
  // In and out: the device mode offered, and the one chosen (nil: none).
  std::unique_ptr<TDevMode> DevMode;
  // In and out: the printer's names in the DEVNAMES layout (empty: none).
  TBytes DevNames;
  Cardinal Flags = 0;
  TDialogHook Hook;
};

// A font as the font dialog describes it.
struct TLogFont {
  Integer Height = 0;
  Integer Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  Byte CharSet = 1;
  String FaceName;  // at most 31 characters
};

struct TChooseFontRequest {
  HWND Owner = 0;
  // The device whose fonts are offered besides the screen's.
  HDC DC = nullptr;
  TLogFont LogFont;  // in and out
  Cardinal Flags = 0;
  Cardinal Colors = 0;  // RGB; in and out
  TDialogHook Hook;
};

class IPrintDialogService {
 public:
  virtual ~IPrintDialogService() = default;
  // Modal dialogs: True when the user confirmed; the request then holds the choice.
  virtual bool PrintSetupDialog(TPrintSetupRequest& aRequest) = 0;
  virtual bool ChooseFont(TChooseFontRequest& aRequest) = 0;

  // The desktop.
  virtual HWND ApplicationWindow() = 0;
  virtual HWND MainFormWindow() = 0;
  virtual bool MainFormOnTaskBar() = 0;
  virtual HWND ActiveFormWindow() = 0;
  // The monitor that shows aWindow; for 0, or a window it does not know, the first monitor.
  virtual TRect MonitorOf(HWND aWindow) = 0;
};

class TDefaultPrintDialogService : public IPrintDialogService {
 public:
  bool PrintSetupDialog(TPrintSetupRequest&) override { return false; }
  bool ChooseFont(TChooseFontRequest&) override { return false; }
  HWND ApplicationWindow() override { return 0; }
  HWND MainFormWindow() override { return 0; }
  bool MainFormOnTaskBar() override { return false; }
  HWND ActiveFormWindow() override { return 0; }
  // The screen.
  TRect MonitorOf(HWND aWindow) override;
};

// The service in use; never null. SetPrintDialogService takes a service the caller keeps alive;
// nullptr goes back to the default.
IPrintDialogService& PrintDialogs();
void SetPrintDialogService(IPrintDialogService* aService);

// The base of the common dialogs: a component that runs modally.
class TCommonDialog : public TComponent {
  QUILLARY_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // True when the user confirmed.
  virtual bool Execute() = 0;

 protected:
  ~TCommonDialog() override = default;
};

}  // namespace quillary
