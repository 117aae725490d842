// A fresh in-memory spooler for one test: the printer list is rebuilt on it, and the backend the
// test found is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary::testing {

class MemorySpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto spooler = std::make_unique<TMemoryPrintBackend>();
    Spooler = spooler.get();
    FSaved = SetPrintBackend(std::move(spooler));
    FSavedSeparator = kwFormatSettings().DecimalSeparator;
  }
  void TearDown() override {
    SetPrintBackend(std::move(FSaved));
    kwPrinters()->Refresh();
    kwFormatSettings().DecimalSeparator = FSavedSeparator;
  }

  // Adds printers and makes the list see them.
  void Install(std::initializer_list<TMemoryPrinter> aPrinters,
               std::optional<String> aDefault = std::nullopt) {
    for (const auto& p : aPrinters) Spooler->AddPrinter(p);
    Spooler->SetDefaultPrinter(aDefault);
    kwPrinters()->Refresh();
  }

  static std::vector<String> Lines(TStrings* aStrings) {
    std::vector<String> lines;
    for (Integer i = 0; i < aStrings->Count(); ++i) lines.push_back(aStrings->Strings(i));
    return lines;
  }

  TMemoryPrintBackend* Spooler = nullptr;

 private:
  std::unique_ptr<TPrintBackend> FSaved;
  Char FSavedSeparator = u'.';
};

// Scripted print dialogs on a desktop of one monitor: each dialog runs its hook on a window of
// WindowSize, keeps the request it was given and answers through the script (none: cancelled).
class ScriptedDialogs : public IPrintDialogService {
 public:
  ScriptedDialogs() { SetPrintDialogService(this); }
  ~ScriptedDialogs() override { SetPrintDialogService(nullptr); }

  struct Window : TDialogWindow {
    TSize FSize;
    TPoint Position{-1, -1};
    TSize Size() const override { return FSize; }
    void MoveTo(TPoint aTopLeft) override { Position = aTopLeft; }
  };

  bool PrintSetupDialog(TPrintSetupRequest& aRequest) override {
    Run(aRequest.Hook);
    SetupFlags = aRequest.Flags;
    SetupOwner = aRequest.Owner;
    OfferedDevNames = aRequest.DevNames;
    OfferedDevMode = aRequest.DevMode ? aRequest.DevMode->Copy() : nullptr;
    return SetupAnswer && SetupAnswer(aRequest);
  }
  bool ChooseFont(TChooseFontRequest& aRequest) override {
    Run(aRequest.Hook);
    FontFlags = aRequest.Flags;
    FontDC = aRequest.DC;
    OfferedFont = aRequest.LogFont;
    OfferedColor = aRequest.Colors;
    return FontAnswer && FontAnswer(aRequest);
  }
  HWND ApplicationWindow() override { return 10; }
  HWND MainFormWindow() override { return MainForm; }
  bool MainFormOnTaskBar() override { return OnTaskBar; }
  HWND ActiveFormWindow() override { return ActiveForm; }
  TRect MonitorOf(HWND aWindow) override { return aWindow == 20 ? TRect{1920, 0, 3200, 1024} : Monitor; }

  std::function<bool(TPrintSetupRequest&)> SetupAnswer;
  std::function<bool(TChooseFontRequest&)> FontAnswer;
  HWND MainForm = 0, ActiveForm = 0;
  bool OnTaskBar = false;
  TRect Monitor{0, 0, 1920, 1080};
  TSize WindowSize{400, 300};
  // What the last dialog was given, and where its hook put it.
  Cardinal SetupFlags = 0, FontFlags = 0;
  HWND SetupOwner = 0;
  TBytes OfferedDevNames;
  std::unique_ptr<TDevMode> OfferedDevMode;
  HDC FontDC = nullptr;
  TLogFont OfferedFont;
  Cardinal OfferedColor = 0;
  TPoint Placed{-1, -1};

 private:
  void Run(const TDialogHook& aHook) {
    Window w;
    w.FSize = WindowSize;
    if (aHook) aHook(w, WM_INITDIALOG);
    Placed = w.Position;
  }
};

}  // namespace quillary::testing
