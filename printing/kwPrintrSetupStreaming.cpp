// How a printer setup is stored in templates, and its device-settings files.
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/kwUtilsStreams.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/filer.h"
#include "platform/classes/reader.h"
#include "platform/classes/streams.h"
#include "platform/classes/writer.h"
#include "platform/text/numbers.h"
#include "printing/kwPrintrSetup.h"

namespace quillary {

// Each property name here is a key in stored templates, so its reader and writer must stay paired
// and the names must not change. The margins, paper height, paper width and PaperSize are offered
// for writing only where they differ from the ancestor's.
void TkwPrinterSetup::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  TkwPrinterSetup* ancestor =
      Is<TkwPrinterSetup>(Filer->Ancestor()) ? static_cast<TkwPrinterSetup*>(Filer->Ancestor()) : nullptr;
  TkwPageDef* page = FPageDef.get();
  TkwPageDef* base = ancestor ? ancestor->FPageDef.get() : nullptr;
  // With no ancestor every value counts as different. With one, a bottom margin of 6350 against an
  // inherited 6350 is left out, while 12700 against 6350 is written.
  const auto differs = [&](Integer (TkwPageDef::*aGet)() const) {
    return !base || (page->*aGet)() != (base->*aGet)();
  };
  Filer->DefineProperty(u"mmMarginBottom", TReaderProc::Bind<&TkwPrinterSetup::ReadMarginBottom>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WriteMarginBottom>(this),
                        differs(&TkwPageDef::mmMarginBottom));
  Filer->DefineProperty(u"mmMarginLeft", TReaderProc::Bind<&TkwPrinterSetup::ReadMarginLeft>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WriteMarginLeft>(this),
                        differs(&TkwPageDef::mmMarginLeft));
  Filer->DefineProperty(u"mmMarginRight", TReaderProc::Bind<&TkwPrinterSetup::ReadMarginRight>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WriteMarginRight>(this),
                        differs(&TkwPageDef::mmMarginRight));
  Filer->DefineProperty(u"mmMarginTop", TReaderProc::Bind<&TkwPrinterSetup::ReadMarginTop>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WriteMarginTop>(this),
                        differs(&TkwPageDef::mmMarginTop));
  Filer->DefineProperty(u"mmPaperHeight", TReaderProc::Bind<&TkwPrinterSetup::ReadPaperHeight>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WritePaperHeight>(this),
                        differs(&TkwPageDef::mmHeight));
  Filer->DefineProperty(u"mmPaperWidth", TReaderProc::Bind<&TkwPrinterSetup::ReadPaperWidth>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WritePaperWidth>(this),
                        differs(&TkwPageDef::mmWidth));
  // Paper codes are only asked for when a writer needs them: a reader has nothing to compare.
  const bool paperSizeDiffers =
      Is<TWriter>(Filer) && (!ancestor || GetPaperSize() != ancestor->GetPaperSize());
  Filer->DefineProperty(u"PaperSize", TReaderProc::Bind<&TkwPrinterSetup::ReadPaperSize>(this),
                        TWriterProc::Bind<&TkwPrinterSetup::WritePaperSize>(this), paperSizeDiffers);
  // FSaveDeviceSettings alone decides here; the ancestor's device mode is not compared.
  Filer->DefineBinaryProperty(u"DevMode", TStreamProc::Bind<&TkwPrinterSetup::ReadPropDevMode>(this),
                              TStreamProc::Bind<&TkwPrinterSetup::WritePropDevMode>(this),
                              FSaveDeviceSettings);
}

// The value goes through the setter of FPageDef, as do the other margins and the paper height and
// width below.
void TkwPrinterSetup::ReadMarginBottom(TReader* aReader) {
  FPageDef->SetmmMarginBottom(kwReadIntegerPropValue(aReader));
}
void TkwPrinterSetup::ReadMarginLeft(TReader* aReader) {
  FPageDef->SetmmMarginLeft(kwReadIntegerPropValue(aReader));
}
void TkwPrinterSetup::ReadMarginRight(TReader* aReader) {
  FPageDef->SetmmMarginRight(kwReadIntegerPropValue(aReader));
}
void TkwPrinterSetup::ReadMarginTop(TReader* aReader) {
  FPageDef->SetmmMarginTop(kwReadIntegerPropValue(aReader));
}
void TkwPrinterSetup::ReadPaperHeight(TReader* aReader) {
  FPageDef->SetmmHeight(kwReadIntegerPropValue(aReader));
}
void TkwPrinterSetup::ReadPaperWidth(TReader* aReader) {
  FPageDef->SetmmWidth(kwReadIntegerPropValue(aReader));
}
// The code is set aside in FReadPaperSize and not applied to FPageDef here. The cast keeps the low
// 16 bits, so 65537 would be held as 1.
void TkwPrinterSetup::ReadPaperSize(TReader* aReader) {
  FReadPaperSize = static_cast<Word>(kwReadIntegerPropValue(aReader));
}

void TkwPrinterSetup::WriteMarginBottom(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmMarginBottom());
}
void TkwPrinterSetup::WriteMarginLeft(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmMarginLeft());
}
void TkwPrinterSetup::WriteMarginRight(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmMarginRight());
}
void TkwPrinterSetup::WriteMarginTop(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmMarginTop());
}
void TkwPrinterSetup::WritePaperHeight(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmHeight());
}
void TkwPrinterSetup::WritePaperWidth(TWriter* aWriter) {
  aWriter->WriteInteger(FPageDef->mmWidth());
}
void TkwPrinterSetup::WritePaperSize(TWriter* aWriter) {
  aWriter->WriteInteger(GetPaperSize());
}

// Reads what WritePropDevMode stores: a four-byte count, low byte first, then that many bytes of
// device mode.
void TkwPrinterSetup::ReadPropDevMode(TStream* aStream) {
  TCriticalSectionLock guard(kwPrintLock());
  // The old device mode goes first, so an empty property, a zero count or a failed read leaves
  // none held.
  FreeDevMode();
  if (aStream->Size() == 0) return;
  uint8_t countBytes[4];
  aStream->ReadBuffer(countBytes, 4);
  // Assembled byte by byte, so the result does not depend on the machine's byte order: 10 02 00 00
  // in hex gives 16 + 512 = 528.
  const Cardinal count = Cardinal(countBytes[0]) | Cardinal(countBytes[1]) << 8 |
                         Cardinal(countBytes[2]) << 16 | Cardinal(countBytes[3]) << 24;
  // A zero count is what the writer stores when no device mode is held.
  if (count == 0) return;
  // The count is checked against what follows before anything is allocated.
  const Int64 available = aStream->Size() - aStream->Position();
  // With 100 bytes in the stream and the count already read, 96 follow, so a count of 528 raises
  // here.
  if (count > available)
    throw EReadError(String(SysConst::SReadError) + u": the stored device mode claims " + IntToStr(count) +
                     u" bytes, " + IntToStr(available) + u" follow");
  // Filled as a local and handed to HoldDevMode only after the whole read succeeds, so a short
  // stream cannot leave a half-filled device mode behind.
  TDevMode mode(count);
  aStream->ReadBuffer(mode.Data(), count);
  HoldDevMode(std::make_unique<TDevMode>(std::move(mode)));
}

void TkwPrinterSetup::WritePropDevMode(TStream* aStream) {
  // The lock spans the count and the data, so both describe the same device mode.
  TCriticalSectionLock guard(kwPrintLock());
  // Written as held: the settings are not first brought into it.
  const Cardinal count = FDevMode ? static_cast<Cardinal>(FDevMode->Size()) : 0;
  const uint8_t countBytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                 uint8_t(count >> 24)};
  aStream->WriteBuffer(countBytes, 4);
  if (count > 0) aStream->WriteBuffer(FDevMode->Data(), count);
}

void TkwPrinterSetup::SaveDeviceSettingsToFile(const String& aFileName) {
  // Written beside the file and renamed over it, so a failed save keeps the old file.
  static std::atomic<Cardinal> saveCount{0};
  // The process id keeps processes apart and the counter keeps saves within one process apart: the
  // third save of setup.dat in process 4711 uses setup.dat.~4711-3. Staying in the target's folder
  // matters, because a rename cannot cross file systems.
  const String tempName = aFileName + u".~" + IntToStr(::getpid()) + u"-" + IntToStr(++saveCount);
  const std::string temp = LocalFileName(tempName);
  try {
    {
      // The inner scope closes the file before the rename below.
      TFileStream file(tempName, fmCreate);
      SaveDeviceSettingsToStream(&file);
    }
    // The error names the file the caller asked for, not the temporary one.
    if (std::rename(temp.c_str(), LocalFileName(aFileName).c_str()) != 0)
      throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, Str(std::strerror(errno))});
  } catch (...) {
    ::unlink(temp.c_str());
    // Failed writes and failed renames both arrive here; the temporary file is removed and the
    // caller still gets the original exception.
    throw;
  }
}

// Writes the bare bytes with no count in front, unlike WritePropDevMode, so the two formats cannot
// be swapped. With no device mode nothing is written, and loading that empty result changes
// nothing.
void TkwPrinterSetup::SaveDeviceSettingsToStream(TStream* aStream) {
  TCriticalSectionLock guard(kwPrintLock());
  if (TDevMode* mode = GetPDeviceMode()) aStream->WriteBuffer(mode->Data(), static_cast<Int64>(mode->Size()));
}

void TkwPrinterSetup::LoadDeviceSettingsFromFile(const String& aFileName) {
  TFileStream file(aFileName, fmOpenRead);
  LoadDeviceSettingsFromStream(&file);
}

// The whole stream is taken as one device mode, from its start and whatever its current position,
// so it must hold nothing else.
void TkwPrinterSetup::LoadDeviceSettingsFromStream(TStream* aStream) {
  const Int64 size = aStream->Size();
  if (size == 0) return;
  TDevMode mode(static_cast<size_t>(size));
  aStream->SetPosition(0);
  aStream->ReadBuffer(mode.Data(), size);
  // Reached only once all the bytes are in, so a failed read leaves the present settings alone.
  SetDeviceSettings(&mode);
}

}  // namespace quillary
