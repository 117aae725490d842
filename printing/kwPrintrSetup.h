// The printer setup: the print settings of one report (printer, paper, bin, margins, orientation,
// copies, collation, duplex, document name, output file, the units lengths are shown in) and the
// printer driver's device mode, kept in step with the settings both ways.
//
// Geometry changes follow one protocol: the candidate page goes to OnPageDefChangeQuery, which may
// veto it; an accepted change fires OnPageDefChange. Job settings fire OnPrintJobChange. None of
// this happens while the setup is inactive (Active False, or its owner loading a template): then
// setters only assign, and a paper code read from a template waits until the paper name is read.
//
// Everything runs under kwPrintLock, the lock of the printer list and the printers.
#pragma once

#include <memory>

#include "core/kwTypes.h"
#include "platform/base/method.h"
#include "platform/classes/component.h"
#include "platform/classes/persistent.h"
#include "platform/classes/published.h"
#include "platform/print/devmode.h"
#include "platform/print/printer_types.h"
#include "printing/kwPrintrList.h"
#include "printing/kwPrintrPageDef.h"

namespace quillary {

class TkwPrinter;
class TkwPrinterSetup;
class TStream;

using TkwGetPrinterEvent = Method<void(TObject* Sender, TkwPrinter*& aPrinter)>;

// What a setup asks of the print-job printer. The printer unit installs its link; without one the
// setup asks the print backend itself for the driver's default and its settings dialog, and
// printer pixels are the screen's.
class TkwSetupPrinterLink {
 public:
  virtual ~TkwSetupPrinterLink() = default;
  // The process-wide printer (nil when there is none).
  virtual TkwPrinter* DefaultPrinter() = 0;
  // The printer as the object that unit conversions ask for its pixels per inch.
  virtual const TObject* AsObject(TkwPrinter* aPrinter) = 0;
  // Points aPrinter at aPrinterName and answers a copy of the driver's default; nothing for
  // "Screen" or a driver that gives none.
  virtual std::unique_ptr<TDevMode> GetDefaultDevMode(TkwPrinter* aPrinter, const String& aPrinterName) = 0;
  // Runs the driver's settings dialog for aSetup through a printer of its own; when confirmed
  // aSetup takes the edited settings and the answer is True.
  virtual bool EditDeviceSettings(TkwPrinterSetup* aSetup) = 0;
};
// Nil puts the backend's own link back.
void kwSetSetupPrinterLink(TkwSetupPrinterLink* aLink);

class TkwPrinterSetup : public TPersistent {
  QUILLARY_CLASS(TkwPrinterSetup, TPersistent)
 public:
  // aOwner (the report) may be nil; while it loads, the setup is inactive.
  explicit TkwPrinterSetup(TComponent* aOwner = nullptr);
  ~TkwPrinterSetup() override;

  // Copies every setting, the page and (when the source stores them) the device settings, without
  // events. Other sources raise the platform's assignment error.
  void Assign(TPersistent* Source) override;
  // Assign, and take over the source's pending template paper code.
  void Transfer(TkwPrinterSetup* Source);
  // The printer name, bin name, collation, copies and duplex only, without events.
  void AssignJobDef(TkwPrinterSetup* aPrinterSetup);
  bool IsEqual(TkwPrinterSetup* aPrinterSetup);
  bool IsPrinterDefEqual(TkwPrinterSetup* aPrinterSetup);

  // Printer and lists.
  TkwPrinter* GetPrinter() { return DoGetPrinter(); }
  TkwPrinter* DoGetPrinter();
  // The list entry of the printer name, or kwNoPrinterInfo.
  TkwPrinterInfoRef GetPrinterInfo();
  String GetPrinterDescription();
  TStrings* GetPrinterNames();
  TkwPrinterStringsRef GetPaperNames();
  TkwPrinterStringsRef GetBinNames();

  // Paper.
  String GetPaperName();
  void SetPaperName(const String& aValue);
  Word GetPaperSize();
  bool PaperSizeToName(Word aPaperSize, String& aPaperName);
  void PaperDimensionsToName(TkwPageDef* aPageDef, String& aPaperName);
  void PaperNameToDimensions(const String& aPaperName, TkwPageDef* aPageDef);
  // In tenths of a millimetre, in the paper's portrait terms.
  TPoint GetPaperDimensions() { return GetPaperDimensions(FPageDef.get()); }
  TPoint GetPaperDimensions(TkwPageDef* aPageDef);

  // Bins.
  Integer GetBin();
  String GetDefaultBinName();
  void SetBinName(const String& aValue);

  // Device mode. GetPDeviceMode and GetDeviceSettings answer the block held (nil when none), with
  // the settings written into it; SetDeviceSettings copies aDevMode.
  TDevMode* GetPDeviceMode();
  TDevMode* GetDeviceSettings();
  void SetDeviceSettings(const TDevMode* aDevMode);
  void InitializeDeviceSettings();
  std::unique_ptr<TDevMode> GetDefaultDevMode();
  void FreeDevMode();
  void PropertiesToDevMode();
  void PropertiesFromDevMode();
  bool EditDeviceSettings();

  // Units.
  Single FromMMThousandths(Integer aValue, TkwResolutionType aResolution);
  Integer ToMMThousandths(Single aValue, TkwResolutionType aResolution);

  // Change protocol.
  bool GetActive();
  bool DoConfirmPageDefChange(TkwPageDef* aPageDef);
  void DoPageDefChange();
  void DoPrintJobChange();

  // Template conversions, called after loading.
  void Convert(Integer aVersionNo);
  void ConvertPrinterSetup();
  virtual void Loaded() {}

  // Device-settings files: the raw device-mode block, nothing else.
  void SaveDeviceSettingsToFile(const String& aFileName);
  void SaveDeviceSettingsToStream(TStream* aStream);
  void LoadDeviceSettingsFromFile(const String& aFileName);
  void LoadDeviceSettingsFromStream(TStream* aStream);

  // Properties.
  String BinName() const { return FBinName; }
  bool Collation() const { return FCollation; }
  void SetCollation(bool aValue);
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer aValue);
  String DocumentName() const { return FDocumentName; }
  void SetDocumentName(const String& aValue);
  TkwDuplexType Duplex() const { return FDuplex; }
  void SetDuplex(TkwDuplexType aValue);
  Single MarginBottom() const { return Self()->FromMMThousandths(FPageDef->mmMarginBottom(), kwrtVertical); }
  Single MarginLeft() const { return Self()->FromMMThousandths(FPageDef->mmMarginLeft(), kwrtHorizontal); }
  Single MarginRight() const { return Self()->FromMMThousandths(FPageDef->mmMarginRight(), kwrtHorizontal); }
  Single MarginTop() const { return Self()->FromMMThousandths(FPageDef->mmMarginTop(), kwrtVertical); }
  void SetMarginBottom(Single aValue);
  void SetMarginLeft(Single aValue);
  void SetMarginRight(Single aValue);
  void SetMarginTop(Single aValue);
  Single PaperHeight() const { return Self()->FromMMThousandths(FPageDef->mmHeight(), kwrtVertical); }
  Single PaperWidth() const { return Self()->FromMMThousandths(FPageDef->mmWidth(), kwrtHorizontal); }
  void SetPaperHeight(Single aValue);
  void SetPaperWidth(Single aValue);
  Single PrintableHeight() const {
    return Self()->FromMMThousandths(FPageDef->GetPrintableHeight(), kwrtVertical);
  }
  Single PrintableWidth() const {
    return Self()->FromMMThousandths(FPageDef->GetPrintableWidth(), kwrtHorizontal);
  }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation aValue);
  String PaperName() const { return Self()->GetPaperName(); }
  String PrinterName() const { return FPrinterName; }
  void SetPrinterName(const String& aValue);
  bool SaveDeviceSettings() const { return FSaveDeviceSettings; }
  void SetSaveDeviceSettings(bool aValue) { FSaveDeviceSettings = aValue; }

  void SetActive(bool aValue) { FActive = aValue; }
  bool CanGrayScale() const { return FCanGrayScale; }
  void SetCanGrayScale(bool aValue) { FCanGrayScale = aValue; }
  Integer CurrentPPI() const { return FCurrentPPI; }
  void SetCurrentPPI(Integer aValue);
  String FileName() const { return FFileName; }
  void SetFileName(const String& aValue);
  TkwUnitType Units() const { return FUnits; }
  void SetUnits(TkwUnitType aValue);
  bool DelegateCopies() const { return FDelegateCopies; }
  void SetDelegateCopies(bool aValue);
  Integer DefaultBin() const { return FDefaultBin; }
  TkwPageDef* PageDef() const { return FPageDef.get(); }
  TComponent* Owner() const { return FOwner; }

  TkwGetPrinterEvent OnGetPrinter() const { return FOnGetPrinter; }
  void SetOnGetPrinter(TkwGetPrinterEvent aValue) { FOnGetPrinter = aValue; }
  TkwPageDefChangeQueryEvent OnPageDefChangeQuery() const { return FOnPageDefChangeQuery; }
  void SetOnPageDefChangeQuery(TkwPageDefChangeQueryEvent aValue) { FOnPageDefChangeQuery = aValue; }
  TNotifyEvent OnPageDefChange() const { return FOnPageDefChange; }
  void SetOnPageDefChange(TNotifyEvent aValue) { FOnPageDefChange = aValue; }
  TNotifyEvent OnPrintJobChange() const { return FOnPrintJobChange; }
  void SetOnPrintJobChange(TNotifyEvent aValue) { FOnPrintJobChange = aValue; }

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, BinName);
    QUILLARY_PROPERTY(b, Collation).Default(1);
    QUILLARY_PROPERTY(b, Copies).Default(1);
    QUILLARY_PROPERTY(b, DocumentName);
    QUILLARY_PROPERTY(b, Duplex).Default(dpDefault);
    // Lengths in Units are stored as thousandths of a millimetre by DefineProperties; older
    // templates that carry them are still read.
    QUILLARY_PROPERTY(b, MarginBottom).Stored(false);
    QUILLARY_PROPERTY(b, MarginLeft).Stored(false);
    QUILLARY_PROPERTY(b, MarginRight).Stored(false);
    QUILLARY_PROPERTY(b, MarginTop).Stored(false);
    QUILLARY_PROPERTY(b, PaperHeight).Stored(false);
    QUILLARY_PROPERTY(b, PaperWidth).Stored(false);
    QUILLARY_PROPERTY(b, Orientation).Default(poPortrait);
    QUILLARY_PROPERTY(b, PaperName);
    QUILLARY_PROPERTY(b, PrinterName);
    QUILLARY_PROPERTY(b, SaveDeviceSettings).NoDefault();
  }

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  // Streaming of the geometry and the device mode.
  void ReadMarginBottom(TReader* aReader);
  void ReadMarginLeft(TReader* aReader);
  void ReadMarginRight(TReader* aReader);
  void ReadMarginTop(TReader* aReader);
  void ReadPaperHeight(TReader* aReader);
  void ReadPaperWidth(TReader* aReader);
  void ReadPaperSize(TReader* aReader);
  void WriteMarginBottom(TWriter* aWriter);
  void WriteMarginLeft(TWriter* aWriter);
  void WriteMarginRight(TWriter* aWriter);
  void WriteMarginTop(TWriter* aWriter);
  void WritePaperHeight(TWriter* aWriter);
  void WritePaperWidth(TWriter* aWriter);
  void WritePaperSize(TWriter* aWriter);
  void ReadPropDevMode(TStream* aStream);
  void WritePropDevMode(TStream* aStream);

  bool OwnerReading() const;
  // Reading a length or the paper name takes the lock and may resolve the paper.
  TkwPrinterSetup* Self() const { return const_cast<TkwPrinterSetup*>(this); }
  // The capabilities of the setup's printer, kept alive by aInfo.
  TkwPrinterCapabilities* Capabilities(TkwPrinterInfoRef& aInfo);
  // Offers the candidate page (already changed by aChange) to the query; True when it was taken.
  template <class F>
  bool ChangePage(F aChange);
  void SetMargin(Single aValue, TkwResolutionType aResolution, void (TkwPageDef::*aSet)(Integer));
  void HoldDevMode(std::unique_ptr<TDevMode> aDevMode);

  bool FActive = true;
  String FBinName = u"Default";
  bool FCanGrayScale = true;
  bool FCollation = true;
  Integer FCopies = 1;
  Integer FCurrentPPI;
  String FDocumentName = u"Report";
  TkwDuplexType FDuplex = dpDefault;
  String FFileName;
  TOwned<TkwPageDef> FNewPageDef;
  TkwGetPrinterEvent FOnGetPrinter;
  TkwPageDefChangeQueryEvent FOnPageDefChangeQuery;
  TNotifyEvent FOnPageDefChange;
  TNotifyEvent FOnPrintJobChange;
  TPrinterOrientation FOrientation = poPortrait;
  TOwned<TkwPageDef> FPageDef;
  String FPaperName = u"Custom";
  String FPrinterName = u"Default";
  TComponent* FOwner;
  TkwUnitType FUnits = utInches;
  bool FDelegateCopies = false;
  std::unique_ptr<TDevMode> FDevMode;
  Integer FDefaultBin = -1;
  Integer FDefaultDuplex = -1;
  Word FReadPaperSize = 0;
  Single FOldPaperHeight = 0;
  Single FOldPaperWidth = 0;
  bool FSaveDeviceSettings = false;
};

}  // namespace quillary
