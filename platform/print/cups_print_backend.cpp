/*
 * Drives IPP printers through libcups: lists them, turns their attributes into papers, bins and
 * default device modes, and sends finished PDF jobs. Rebuild fills the printer list, and
 * Capabilities asks a printer for its attributes, has them parsed and caches the result under the
 * device name. The paper and bin lists, the default device mode and new contexts are all drawn
 * from that cached entry. Platform codes are handed out in the order of the printer's own lists,
 * so Submit translates a code back to a keyword with those same lists. Public methods that touch
 * the shared members take FLock, and the private helpers rely on the caller holding it.
 */
#include "platform/print/cups_print_backend.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/print/pdf_device_context.h"

namespace quillary {
namespace {

struct TCodeName {
  const char* Name;
  Word Code;
};

// PWG media names of the papers that have a platform code.
constexpr TCodeName kMediaCodes[] = {
    {"na_letter_8.5x11in", 1},         {"na_ledger_11x17in", 3},         {"na_legal_8.5x14in", 5},
    {"na_invoice_5.5x8.5in", 6},       {"na_executive_7.25x10.5in", 7},  {"iso_a3_297x420mm", 8},
    {"iso_a4_210x297mm", 9},           {"iso_a5_148x210mm", 11},         {"jis_b4_257x364mm", 12},
    {"jis_b5_182x257mm", 13},          {"na_foolscap_8.5x13in", 14},     {"na_10x14_10x14in", 16},
    {"na_number-9_3.875x8.875in", 19}, {"na_number-10_4.125x9.5in", 20}, {"na_number-11_4.5x10.375in", 21},
    {"na_number-12_4.75x11in", 22},    {"na_number-14_5x11.5in", 23},    {"iso_dl_110x220mm", 27},
    {"iso_c5_162x229mm", 28},          {"iso_c3_324x458mm", 29},         {"iso_c4_229x324mm", 30},
    {"iso_c6_114x162mm", 31},          {"iso_c6c5_114x229mm", 32},       {"iso_b4_250x353mm", 42},
    {"na_monarch_3.875x7.5in", 37},    {"na_personal_3.625x6.5in", 38},  {"jpn_hagaki_100x148mm", 43},
    {"iso_a2_420x594mm", 66},
};

// Keywords may share a code here, as "main" and "top" do. AssignCodes settles the clash when one
// printer lists both.
constexpr TCodeName kSourceCodes[] = {
    {"main", 1},   {"top", 1},      {"bottom", 2}, {"alternate", 2}, {"middle", 3},
    {"manual", 4}, {"envelope", 5}, {"auto", 7},   {"tractor", 8},   {"large-capacity", 11},
};

// Exact, case-sensitive match. 0 is the answer for "not found", so no table entry may use 0 as its
// code.
Word CodeOf(const TCodeName* aBegin, const TCodeName* aEnd, const std::string& aName) {
  for (const TCodeName* e = aBegin; e != aEnd; ++e)
    if (aName == e->Name) return e->Code;
  return 0;
}

// Gives every keyword its fixed code, or the next driver code from 257 when it has none or an
// earlier keyword took it already.
template <class F>
std::vector<Word> AssignCodes(const std::vector<std::string>& aKeywords, F aFixed) {
  std::vector<Word> codes;
  // The fixed codes in both tables lie below 257, so the counter cannot run into them. Bins use
  // the same start as papers.
  Word next = DMPAPER_USER + 1;
  for (const auto& k : aKeywords) {
    Word c = aFixed(k);
    // The sources "main", "top", "auto", "rear" get 1, 257, 7, 258: "top" finds its 1 taken and
    // "rear" has no fixed code. The result depends on the order of the list, which is why codes
    // are only meaningful together with the list they came from.
    if (c == 0 || std::find(codes.begin(), codes.end(), c) != codes.end()) c = next++;
    codes.push_back(c);
  }
  return codes;
}

struct TCupsPrinter {
  String Name;
  // Empty when libcups reports no printer-uri-supported for the destination; Capabilities then
  // raises instead of connecting.
  std::string Uri;
  bool IsNetwork = true;
};

// What a printer's attributes say, read once.
struct TCupsCapabilities {
  // Media, PaperNames, Papers, PaperSizes and Margins run in parallel: one index is one paper in
  // all five.
  std::vector<std::string> Media;
  std::vector<String> PaperNames;
  std::vector<Word> Papers;
  std::vector<TPoint> PaperSizes;  // tenths of a millimetre
  std::vector<TRect> Margins;      // hundredths of a millimetre
  // Sources, BinNames and Bins run in parallel in the same way.
  std::vector<std::string> Sources;
  std::vector<String> BinNames;
  std::vector<Word> Bins;
  // Stays 0 only when the printer lists no usable paper.
  Word DefaultPaper = 0;
  Word DefaultBin = DMBIN_AUTO;
  SmallInt Orientation = DMORIENT_PORTRAIT;
  SmallInt Duplex = DMDUP_SIMPLEX;
  SmallInt Copies = 1;
  SmallInt Color = DMCOLOR_MONOCHROME;
  // Dots per inch, kept when the printer gives no usable resolution.
  TPoint Resolution{300, 300};
};

std::string Keyword(ipp_attribute_t* aAttr, int aIndex = 0) {
  // A missing attribute or a value that is not a string ends as an empty string, so callers can
  // compare without testing for null.
  const char* s = aAttr ? ippGetString(aAttr, aIndex, nullptr) : nullptr;
  return s ? s : "";
}

ipp_attribute_t* Find(ipp_t* aIpp, const char* aName) {
  // IPP_TAG_ZERO accepts an attribute of whatever value type; the typed getters used on the result
  // give 0 or null when the type does not fit.
  return ippFindAttribute(aIpp, aName, IPP_TAG_ZERO);
}

// The margins that the media database gives for a size, in hundredths of a millimetre.
TRect MarginsOf(ipp_t* aResponse, int aWidth, int aLength) {
  ipp_attribute_t* db = Find(aResponse, "media-col-database");
  for (int i = 0; db && i < ippGetCount(db); ++i) {
    ipp_t* col = ippGetCollection(db, i);
    ipp_attribute_t* size = Find(col, "media-size");
    ipp_t* sizeCol = size ? ippGetCollection(size, 0) : nullptr;
    if (!sizeCol) continue;
    // Both sides are in hundredths of a millimetre, so they are compared exactly, without
    // rounding. The first entry of that size decides the margins, even if the database has more
    // entries for it.
    if (ippGetInteger(Find(sizeCol, "x-dimension"), 0) != aWidth ||
        ippGetInteger(Find(sizeCol, "y-dimension"), 0) != aLength)
      continue;
    return {ippGetInteger(Find(col, "media-left-margin"), 0), ippGetInteger(Find(col, "media-top-margin"), 0),
            ippGetInteger(Find(col, "media-right-margin"), 0),
            ippGetInteger(Find(col, "media-bottom-margin"), 0)};
  }
  // Without a matching entry the margins are zero, and MetricsOf then treats the whole sheet as
  // printable.
  return {};
}

TCupsCapabilities ParseCapabilities(ipp_t* aResponse) {
  // Attributes that the printer leaves out keep the initial values of the struct. The lists and
  // their codes have to be complete before the defaults are looked up, because the defaults are
  // stored as codes.
  TCupsCapabilities c;
  ipp_attribute_t* media = Find(aResponse, "media-supported");
  for (int i = 0; media && i < ippGetCount(media); ++i) {
    const std::string name = Keyword(media, i);
    pwg_media_t* pwg = pwgMediaForPWG(name.c_str());
    // Ranges for custom sizes ("custom_min_...") are no paper.
    if (!pwg || pwg->width <= 0 || pwg->length <= 0 || name.starts_with("custom_")) continue;
    // The five paper lists grow only after the filter above, all in the same pass, which keeps
    // their indexes aligned.
    c.Media.push_back(name);
    // Prefers the short name that libcups has for the size, such as "A4", and falls back to the
    // PWG name.
    c.PaperNames.push_back(UTF8ToString(pwg->ppd ? pwg->ppd : name));
    // Rounds hundredths to tenths of a millimetre: executive paper of 18415 x 26670 becomes 1842 x
    // 2667.
    c.PaperSizes.push_back({(pwg->width + 5) / 10, (pwg->length + 5) / 10});
    c.Margins.push_back(MarginsOf(aResponse, pwg->width, pwg->length));
  }
  c.Papers = AssignCodes(c.Media, CupsPaperCodeOfMedia);

  ipp_attribute_t* sources = Find(aResponse, "media-source-supported");
  for (int i = 0; sources && i < ippGetCount(sources); ++i) {
    c.Sources.push_back(Keyword(sources, i));
    c.BinNames.push_back(UTF8ToString(c.Sources.back()));
  }
  c.Bins = AssignCodes(c.Sources, CupsBinCodeOfSource);

  const std::string defaultMedia = Keyword(Find(aResponse, "media-default"));
  for (size_t i = 0; i < c.Media.size(); ++i)
    if (c.Media[i] == defaultMedia) c.DefaultPaper = c.Papers[i];
  // Reached when the default media is missing or was filtered out above; the first listed paper
  // then stands in.
  if (c.DefaultPaper == 0 && !c.Papers.empty()) c.DefaultPaper = c.Papers.front();

  // Without a listed default source, DefaultBin remains DMBIN_AUTO even if the printer has no
  // "auto" source. Submit finds no keyword for such a code and sends no source.
  if (ipp_attribute_t* col = Find(aResponse, "media-col-default"))
    if (ipp_t* mc = ippGetCollection(col, 0)) {
      const std::string source = Keyword(Find(mc, "media-source"));
      for (size_t i = 0; i < c.Sources.size(); ++i)
        if (c.Sources[i] == source) c.DefaultBin = c.Bins[i];
    }
  if (ippGetInteger(Find(aResponse, "orientation-requested-default"), 0) == IPP_ORIENT_LANDSCAPE)
    c.Orientation = DMORIENT_LANDSCAPE;
  const std::string sides = Keyword(Find(aResponse, "sides-default"));
  if (sides == "two-sided-long-edge") c.Duplex = DMDUP_VERTICAL;
  if (sides == "two-sided-short-edge") c.Duplex = DMDUP_HORIZONTAL;
  // Kept within 1 to 32767 so that the cast to SmallInt cannot change the value: 0 becomes 1 and
  // 40000 becomes 32767.
  if (ipp_attribute_t* copies = Find(aResponse, "copies-default"))
    c.Copies = static_cast<SmallInt>(std::clamp(ippGetInteger(copies, 0), 1, 32767));
  const std::string color = Keyword(Find(aResponse, "print-color-mode-default"));
  if (color == "color" || color == "auto") c.Color = DMCOLOR_COLOR;
  if (ipp_attribute_t* res = Find(aResponse, "printer-resolution-default")) {
    ipp_res_t units;
    int y = 0;
    int x = ippGetResolution(res, 0, &y, &units);
    if (units == IPP_RES_PER_CM) {
      // Dots per centimetre to dots per inch in whole numbers: 118 becomes 118 * 254 / 100 = 299.
      x = x * 254 / 100;
      y = y * 254 / 100;
    }
    // A zero resolution would make every measure in MetricsOf zero, so the 300 x 300 default stays
    // instead.
    if (x > 0 && y > 0) c.Resolution = {x, y};
  }
  return c;
}

// What a context measures for a device mode: the paper of the device mode when the printer has
// it, else its default.
TPrintDeviceMetrics MetricsOf(const TCupsCapabilities& c, const TDevMode* aDevMode) {
  Word code = c.DefaultPaper;
  // Letter paper in tenths of a millimetre, used when neither the printer's list nor the device
  // mode gives a size.
  TPoint size{2159, 2794};
  bool landscape = c.Orientation == DMORIENT_LANDSCAPE;
  // A null or incomplete device mode is passed over as a whole, and the printer's defaults hold.
  // In a complete one a field counts here only if its bit is set.
  if (aDevMode && aDevMode->IsComplete()) {
    if (aDevMode->HasFieldBits(DM_PAPERSIZE)) code = aDevMode->GetWord(TDevMode::oPaperSize);
    if (aDevMode->HasFieldBits(DM_ORIENTATION))
      landscape = aDevMode->GetShort(TDevMode::oOrientation) == DMORIENT_LANDSCAPE;
  }
  TRect margins{};
  // When the code is not listed, this is the length of the list, which fails the bounds test
  // below.
  const auto at = std::find(c.Papers.begin(), c.Papers.end(), code) - c.Papers.begin();
  if (static_cast<size_t>(at) < c.PaperSizes.size()) {
    size = c.PaperSizes[at];
    margins = c.Margins[at];
  } else if (aDevMode && aDevMode->IsComplete() && aDevMode->GetShort(TDevMode::oPaperWidth) > 0) {
    // A size carried by the device mode itself, in the same tenths of a millimetre as PaperSizes.
    // The margins stay zero because no database entry belongs to it.
    size = {aDevMode->GetShort(TDevMode::oPaperWidth), aDevMode->GetShort(TDevMode::oPaperLength)};
  }
  if (landscape) {
    std::swap(size.X, size.Y);
    // The margins turn with the sheet, a quarter turn clockwise: the bottom edge becomes the left
    // one. Left 300, top 500, right 300, bottom 1200 turn into left 1200, top 300, right 500,
    // bottom 300.
    margins = {margins.Bottom, margins.Left, margins.Top, margins.Right};
  }
  // An inch is 2540 hundredths of a millimetre. The product is formed in 64 bits so that a large
  // sheet at a high resolution does not overflow, and the division cuts off: A4 width at 300 dpi
  // is 21000 * 300 / 2540 = 2480.
  const auto px = [](Integer aHundredths, Integer aPPI) {
    return static_cast<Integer>(static_cast<Int64>(aHundredths) * aPPI / 2540);
  };
  TPrintDeviceMetrics m;
  m.PixelsPerInch = c.Resolution;
  m.PhysicalWidth = px(size.X * 10, c.Resolution.X);
  m.PhysicalHeight = px(size.Y * 10, c.Resolution.Y);
  m.PhysicalOffsetX = px(margins.Left, c.Resolution.X);
  m.PhysicalOffsetY = px(margins.Top, c.Resolution.Y);
  // The printable width is what remains between the two side margins. A4 at 300 dpi with margins
  // of 635 gives 2480 - 75 - 75 = 2330.
  m.HorzRes = m.PhysicalWidth - m.PhysicalOffsetX - px(margins.Right, c.Resolution.X);
  m.VertRes = m.PhysicalHeight - m.PhysicalOffsetY - px(margins.Bottom, c.Resolution.Y);
  m.NumColors = c.Color == DMCOLOR_COLOR ? 256 : 2;
  return m;
}

// A connection to the printer at aUri, with the resource part of the address; raises when the
// address is not valid or the printer does not answer.
http_t* Connect(const std::string& aUri, Integer aTimeout, std::string& aResource) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // Statuses below OK are errors, among them a part too long for its buffer. Those above OK are
  // mere warnings, and the address is still used.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, aUri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    throw EOSError(u"The printer's address is not valid: " + UTF8ToString(aUri));
  // "ipps" encrypts from the first byte; other schemes switch to encryption only if the server
  // asks for it.
  const http_encryption_t encryption =
      std::strcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
  // A blocking connection over IPv4 or IPv6, with the timeout in milliseconds. The caller owns the
  // handle and must close it with httpClose.
  http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1, aTimeout, nullptr);
  if (!http) throw EOSError(u"The printer does not answer: " + UTF8ToString(aUri));
  aResource = resource;
  return http;
}

// The keyword that a platform code stands for in a printer's lists; empty when it has none.
std::string KeywordOf(const std::vector<std::string>& aKeywords, const std::vector<Word>& aCodes,
                      Word aCode) {
  // The reverse of AssignCodes. That function replaces a code already taken, so the first match is
  // the one meant.
  for (size_t i = 0; i < aCodes.size() && i < aKeywords.size(); ++i)
    if (aCodes[i] == aCode) return aKeywords[i];
  return {};
}

// Prints a job with the settings of its device mode: copies, sides, and the paper and source
// (a source travels in a media collection, with the paper's size when the paper is known).
bool Submit(const std::string& aUri, Integer aTimeout, const TCupsCapabilities& c, TPdfJob& aJob,
            String& aError) {
  std::string resource;
  http_t* http = nullptr;
  // A failed connection is reported through aError and the result, as a refused job is, rather
  // than as an exception.
  try {
    http = Connect(aUri, aTimeout, resource);
  } catch (const Exception& e) {
    aError = e.Message();
    return false;
  }
  // Attributes are sent in the order they are added, and IPP wants the operation group ahead of
  // the job group, so the job settings must follow these calls.
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, aUri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               UTF8Encode(aJob.DocumentName).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  // Without a device mode no job attributes are sent and the printer applies its own defaults.
  if (const TDevMode* d = aJob.DevMode.get()) {
    if (d->HasFieldBits(DM_COPIES) && d->GetShort(TDevMode::oCopies) > 1)
      ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", d->GetShort(TDevMode::oCopies));
    if (d->HasFieldBits(DM_DUPLEX)) {
      const SmallInt duplex = d->GetShort(TDevMode::oDuplex);
      // The counterpart of the sides mapping in ParseCapabilities. Values other than the two
      // duplex ones are sent as "one-sided", which also overrides a printer that defaults to two
      // sides.
      const char* sides = duplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                          : duplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                       : "one-sided";
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, sides);
    }
    const std::string media =
        d->HasFieldBits(DM_PAPERSIZE) ? KeywordOf(c.Media, c.Papers, d->GetWord(TDevMode::oPaperSize)) : "";
    const std::string source = d->HasFieldBits(DM_DEFAULTSOURCE)
                                   ? KeywordOf(c.Sources, c.Bins, d->GetWord(TDevMode::oDefaultSource))
                                   : "";
    // The paper travels either as a size within media-col or as the plain media keyword, never as
    // both, since IPP does not allow the two in one request.
    if (!source.empty()) {
      ipp_t* col = ippNew();
      // Null when the paper has no keyword in the printer's list; the collection then carries the
      // source alone.
      if (pwg_media_t* pwg = media.empty() ? nullptr : pwgMediaForPWG(media.c_str())) {
        ipp_t* size = ippNew();
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", pwg->width);
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", pwg->length);
        ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
        // ippAddCollection keeps its own reference, so this releases only the local one. The same
        // holds for col below.
        ippDelete(size);
      }
      ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, source.c_str());
      ippAddCollection(request, IPP_TAG_JOB, "media-col", col);
      ippDelete(col);
    } else if (!media.empty()) {
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media.c_str());
    }
  }
  // The length covers just the document; libcups adds that of the request. The PDF is written only
  // once the printer has agreed to go on.
  bool ok = cupsSendRequest(http, request, resource.c_str(), aJob.Pdf.size()) == HTTP_STATUS_CONTINUE &&
            cupsWriteRequestData(http, reinterpret_cast<const char*>(aJob.Pdf.data()), aJob.Pdf.size()) ==
                HTTP_STATUS_CONTINUE;
  // Read even after a failed send, so that the connection's last status and message are settled
  // before they are reported.
  ipp_t* response = cupsGetResponse(http, resource.c_str());
  // IPP success codes run up to OK_CONFLICTING, so a job whose attributes the printer ignored or
  // substituted still counts as taken.
  ok = ok && response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  if (!ok)
    aError = u"The printer did not take the job: " +
             UTF8ToString(cupsLastErrorString() ? cupsLastErrorString() : "no answer");
  // Success and failure both come through here. ippDelete accepts a null response, and the request
  // is still ours because cupsSendRequest does not free it.
  ippDelete(response);
  ippDelete(request);
  httpClose(http);
  return ok;
}

class TCupsPrintBackend final : public TPrintBackend {
 public:
  explicit TCupsPrintBackend(TCupsBackendOptions aOptions) : FOptions(std::move(aOptions)) {}

  std::vector<TPrinterEnumEntry> EnumPrinters() override {
    std::lock_guard guard(FLock);
    // Rebuilt on every call, so new printers show up here. Cached capabilities are left as they
    // are.
    Rebuild();
    std::vector<TPrinterEnumEntry> result;
    for (const auto& p : FPrinters) result.push_back({p.Name, p.IsNetwork});
    return result;
  }

  std::optional<String> GetDefaultPrinter() override {
    std::lock_guard guard(FLock);
    if (FPrinters.empty()) Rebuild();
    // The default reported by libcups wins over the one in the options.
    if (!FSystemDefault.empty()) return FSystemDefault;
    return FOptions.DefaultPrinter;
  }

  String GetProfileDevice() override { return {}; }

  // Paper names, codes and sizes come from one cached entry, so callers may match them by index
  // across separate calls. These list methods let the exception from Capabilities through when the
  // printer is unknown or silent.
  std::vector<String> GetPaperNames(const String& aDevice, const String&) override {
    std::lock_guard guard(FLock);
    return Capabilities(aDevice).PaperNames;
  }
  std::vector<Word> GetPapers(const String& aDevice, const String&) override {
    std::lock_guard guard(FLock);
    return Capabilities(aDevice).Papers;
  }
  std::vector<TPoint> GetPaperSizes(const String& aDevice, const String&) override {
    std::lock_guard guard(FLock);
    return Capabilities(aDevice).PaperSizes;
  }
  std::vector<String> GetBinNames(const String& aDevice, const String&) override {
    std::lock_guard guard(FLock);
    return Capabilities(aDevice).BinNames;
  }
  std::vector<Word> GetBins(const String& aDevice, const String&) override {
    std::lock_guard guard(FLock);
    return Capabilities(aDevice).Bins;
  }

  TPrinterHandle OpenPrinter(const String& aDevice) override {
    std::lock_guard guard(FLock);
    // Looks only at the printer list and does not contact the printer, so one that is switched off
    // can still be opened. 0 means failure, which is why handles start at 1.
    if (!Printer(aDevice)) return 0;
    const TPrinterHandle h = FNextHandle++;
    FOpen[h] = aDevice;
    return h;
  }

  void ClosePrinter(TPrinterHandle aHandle) override {
    std::lock_guard guard(FLock);
    // Closing an unknown or already closed handle does nothing.
    FOpen.erase(aHandle);
  }

  std::unique_ptr<TDevMode> GetDefaultDevMode(TPrinterHandle aHandle, const String& aDevice) override {
    std::lock_guard guard(FLock);
    // The handle only has to be open; the settings are those of the printer named by aDevice.
    if (!FOpen.contains(aHandle)) return nullptr;
    try {
      const TCupsCapabilities& c = Capabilities(aDevice);
      auto d = std::make_unique<TDevMode>(TDevMode::Make(aDevice));
      // The paper's width, length and form name are filled in below without their bits, which
      // leaves the paper code as the field that selects the sheet.
      d->SetFields(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLOR |
                   DM_PRINTQUALITY | DM_YRESOLUTION);
      d->SetShort(TDevMode::oOrientation, c.Orientation);
      d->SetShort(TDevMode::oPaperSize, static_cast<SmallInt>(c.DefaultPaper));
      const auto at = std::find(c.Papers.begin(), c.Papers.end(), c.DefaultPaper) - c.Papers.begin();
      // False only when the printer lists no papers; the dimensions and the form name then stay
      // zero.
      if (static_cast<size_t>(at) < c.PaperSizes.size()) {
        d->SetShort(TDevMode::oPaperWidth, static_cast<SmallInt>(c.PaperSizes[at].X));
        d->SetShort(TDevMode::oPaperLength, static_cast<SmallInt>(c.PaperSizes[at].Y));
        d->SetName(TDevMode::oFormName, c.PaperNames[at]);
      }
      d->SetShort(TDevMode::oCopies, c.Copies);
      d->SetShort(TDevMode::oDefaultSource, static_cast<SmallInt>(c.DefaultBin));
      d->SetShort(TDevMode::oDuplex, c.Duplex);
      d->SetShort(TDevMode::oColor, c.Color);
      d->SetShort(TDevMode::oPrintQuality, static_cast<SmallInt>(c.Resolution.X));
      d->SetShort(TDevMode::oYResolution, static_cast<SmallInt>(c.Resolution.Y));
      return d;
    } catch (const Exception&) {
      return nullptr;
    }
  }

  // No user interface here: the dialog is always cancelled.
  bool EditDevMode(NativeUInt, TPrinterHandle, const String&, TDevMode&) override { return false; }

  std::unique_ptr<TPrintDeviceContext> CreateDC(const String&, const String& aDevice, const String&,
                                                const TDevMode* aDevMode, bool aInformationOnly,
                                                String& aError) override {
    std::lock_guard guard(FLock);
    try {
      const TCupsCapabilities& c = Capabilities(aDevice);
      // An information context only measures, so it gets its metrics at once and no way to submit.
      if (aInformationOnly) return std::make_unique<TInformationContext>(MetricsOf(c, aDevMode));
      const std::string uri = Printer(aDevice)->Uri;
      const Integer timeout = FOptions.TimeoutMilliseconds;
      // Both callbacks hold copies of the capabilities, the address and the timeout. They capture
      // neither the backend nor a pointer into its lists, so a later Rebuild does not affect them
      // and a job is sent without using FLock themselves.
      return std::make_unique<TPdfDeviceContext>(
          aDevMode, [c](const TDevMode* aMode) { return MetricsOf(c, aMode); },
          [c, uri, timeout](TPdfJob& aJob, String& aError) { return Submit(uri, timeout, c, aJob, aError); });
    } catch (const Exception& e) {
      aError = e.Message();
      return nullptr;
    }
  }

  // IPP has no stored forms; they live for the process.
  std::optional<TPrinterForm> GetForm(TPrinterHandle aHandle, const String& aFormName) override {
    // The handle is only checked for being open. Forms are keyed by name alone, so one added
    // through one printer is found through another.
    std::lock_guard guard(FLock);
    auto it = FForms.find(aFormName);
    if (!FOpen.contains(aHandle) || it == FForms.end()) return std::nullopt;
    return it->second;
  }
  bool SetForm(TPrinterHandle aHandle, const TPrinterForm& aForm) override {
    std::lock_guard guard(FLock);
    // Replaces an existing form only; AddForm is the opposite and refuses a name already in use.
    if (!FOpen.contains(aHandle) || !FForms.contains(aForm.Name)) return false;
    FForms[aForm.Name] = aForm;
    return true;
  }
  bool AddForm(TPrinterHandle aHandle, const TPrinterForm& aForm) override {
    std::lock_guard guard(FLock);
    if (!FOpen.contains(aHandle) || FForms.contains(aForm.Name)) return false;
    FForms[aForm.Name] = aForm;
    return true;
  }

  TPrintPlatformFacts PlatformFacts() override { return {}; }

 private:
  // Replaces the whole list, so pointers that Printer returned earlier are no longer valid.
  void Rebuild() {
    FPrinters.clear();
    FSystemDefault.clear();
    if (FOptions.SystemDestinations) {
      cups_dest_t* dests = nullptr;
      const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
      for (int i = 0; i < n; ++i) {
        TCupsPrinter p;
        std::string name = dests[i].name;
        // A destination with saved options gets its own entry in the form "queue/instance".
        if (dests[i].instance) name += std::string("/") + dests[i].instance;
        p.Name = UTF8ToString(name);
        const char* uri = cupsGetOption("printer-uri-supported", dests[i].num_options, dests[i].options);
        p.Uri = uri ? uri : "";
        const char* type = cupsGetOption("printer-type", dests[i].num_options, dests[i].options);
        // The type is a decimal number holding a bit mask. A destination without one counts as
        // local.
        p.IsNetwork = type && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_REMOTE);
        if (dests[i].is_default) FSystemDefault = p.Name;
        FPrinters.push_back(std::move(p));
      }
      // The names and options belong to dests, so they had to be copied into FPrinters before this
      // call.
      cupsFreeDests(n, dests);
    }
    // A printer addressed by its URI is reached over IPP, so it counts as a network printer.
    for (const auto& a : FOptions.Printers) FPrinters.push_back({a.Name, a.Uri, true});
  }

  const TCupsPrinter* Printer(const String& aDevice) {
    if (FPrinters.empty()) Rebuild();
    // The first match wins. System destinations come before the printers from the options, so they
    // take precedence when names are equal.
    for (const auto& p : FPrinters)
      if (p.Name == aDevice) return &p;
    return nullptr;
  }

  // Raises when the printer is unknown or does not answer.
  const TCupsCapabilities& Capabilities(const String& aDevice) {
    auto cached = FCapabilities.find(aDevice);
    // Entries are never dropped, so changed printer settings are not seen during the backend's
    // life. Map references also survive later insertions, which lets callers keep using the result
    // under the lock.
    if (cached != FCapabilities.end()) return cached->second;
    const TCupsPrinter* p = Printer(aDevice);
    if (!p || p->Uri.empty()) throw EOSError(u"The printer name is invalid.");
    std::string resource;
    http_t* http = Connect(p->Uri, FOptions.TimeoutMilliseconds, resource);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, p->Uri.c_str());
    // "all" does not cover media-col-database, which IPP printers return only when asked by name.
    // MarginsOf depends on it.
    static const char* const kRequested[] = {"all", "media-col-database"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  kRequested);
    // Unlike cupsSendRequest in Submit, cupsDoRequest frees the request itself, so it must not be
    // deleted here.
    ipp_t* response = cupsDoRequest(http, request, resource.c_str());
    // Status and message are libcups' record of the last operation, so they are copied before
    // further calls can replace them.
    const ipp_status_t status = cupsLastError();
    const String error = UTF8ToString(cupsLastErrorString() ? cupsLastErrorString() : "");
    httpClose(http);
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
      ippDelete(response);
      throw EOSError(u"The printer did not give its attributes: " + error);
    }
    TCupsCapabilities c = ParseCapabilities(response);
    ippDelete(response);
    // Only a successful answer is stored. The failures above raise first, so the next call asks
    // the printer again.
    return FCapabilities.emplace(aDevice, std::move(c)).first->second;
  }

  std::recursive_mutex FLock;
  TCupsBackendOptions FOptions;
  std::vector<TCupsPrinter> FPrinters;
  String FSystemDefault;
  std::map<String, TCupsCapabilities> FCapabilities;
  std::map<TPrinterHandle, String> FOpen;
  TPrinterHandle FNextHandle = 1;
  std::map<String, TPrinterForm> FForms;
};

}  // namespace

Word CupsPaperCodeOfMedia(const std::string& aMedia) {
  return CodeOf(std::begin(kMediaCodes), std::end(kMediaCodes), aMedia);
}

Word CupsBinCodeOfSource(const std::string& aSource) {
  return CodeOf(std::begin(kSourceCodes), std::end(kSourceCodes), aSource);
}

std::unique_ptr<TPrintBackend> MakeCupsPrintBackend(TCupsBackendOptions aOptions) {
  // Nothing is contacted yet; the printers are looked up on first use.
  return std::make_unique<TCupsPrintBackend>(std::move(aOptions));
}

}  // namespace quillary
