/*
 * Wraps the shell and HTTP services so that callers get a plain yes or no, with exceptions turned
 * into false, and looks up MIME types by file extension in a fixed table.
 */
#include "core/kwUtilsNet.h"

#include "platform/base/strings.h"
#include "platform/classes/streams.h"
#include "platform/os/http.h"
#include "platform/os/shell.h"

namespace quillary {
namespace {

// Blanks and control characters are refused because they could break up the request line. An empty
// address fails the scheme test.
bool IsHttpAddress(const String& aAddress) {
  for (Char c : aAddress)
    if (c <= u' ' || c == 0x7F) return false;
  String lower = LowerCase(aAddress);
  return lower.starts_with(u"http://") || lower.starts_with(u"https://");
}

struct MimeType {
  const Char* Ext;
  const Char* Type;
};

constexpr MimeType kMimeTypes[] = {
    {u".bmp", u"image/bmp"},
    {u".csv", u"text/csv"},
    {u".doc", u"application/msword"},
    {u".docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u".gif", u"image/gif"},
    {u".htm", u"text/html"},
    {u".html", u"text/html"},
    {u".ico", u"image/vnd.microsoft.icon"},
    {u".jpg", u"image/jpeg"},
    {u".jpeg", u"image/jpeg"},
    {u".png", u"image/png"},
    {u".pdf", u"application/pdf"},
    {u".rtf", u"application/rtf"},
    {u".tif", u"image/tiff"},
    {u".tiff", u"image/tiff"},
    {u".txt", u"text/plain"},
    {u".xhtml", u"application/xhtml+xml"},
    {u".xls", u"application/vnd.ms-excel"},
    {u".xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {u".xml", u"application/xml"},
    {u".zip", u"application/zip"},
    {u".webp", u"image/webp"},
    {u".svg", u"image/svg+xml"},
};
// Has to be changed together with the table whenever a row is added or removed.
static_assert(std::size(kMimeTypes) == 23);

}  // namespace

bool kwShellExec(const String& aFileName, const String& aParameters, const String& aDirectory,
                 Word aShowCmd) {
  TShellRequest request{u"open", aFileName, aParameters, aDirectory, aShowCmd};
  try {
    return Shell().Execute(request);
  } catch (...) {
    return false;
  }
}

bool kwHttpRequest(const String& aAddress, TStream* aStream) {
  if (!aStream || !IsHttpAddress(aAddress)) return false;
  try {
    THttpRequest request;
    request.Url = aAddress;
    request.Headers.emplace_back(u"User-Agent", kwHttpUserAgent);
    THttpResponse response = Http().Get(request);
    // Everything that can fail in the transfer is settled before the stream is first touched,
    // which is what leaves it unchanged on failure.
    if (!response.Completed || response.Status != 200) return false;
    aStream->WriteBuffer(response.Body.data(), static_cast<Int64>(response.Body.size()));
    aStream->SetPosition(0);
    return true;
  } catch (...) {
    return false;
  }
}

String kwMimeTypeForFile(const String& aFileName) {
  // Searching for separators as well keeps a dot in a folder name from passing as an extension: in
  // a.b/report the last hit is the slash, so the answer is empty. For report.final.PDF the
  // extension is .PDF, which matches the .pdf row.
  std::size_t dot = aFileName.find_last_of(u"./\\");
  if (dot == String::npos || aFileName[dot] != u'.') return {};
  String ext = aFileName.substr(dot);
  for (const MimeType& m : kMimeTypes)
    if (SameText(ext, m.Ext)) return m.Type;
  return {};
}

}  // namespace quillary
