/*
 * Converts between UTF-16 strings and byte arrays in UTF-8, UTF-16 of either byte order,
 * Windows-1252 and ASCII. GetBytes and GetString check sizes and ranges, then call the virtual
 * Encode or Decode of the concrete class; the counting methods and Convert are built on those two.
 * The encodings are shared objects made on first use and unchanged afterwards, so one encoding can
 * be told from another by its address. GetBufferEncoding picks one by the preamble at the start of
 * a buffer.
 */
#include "platform/classes/encoding.h"

#include <algorithm>
#include <limits>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {
namespace {

const Char* const SByteIndexOutOfBounds = u"Byte index out of bounds (%d)";
const Char* const SInvalidByteCount = u"Invalid byte count (%d)";
const Char* const SNoEncoding = u"Encoding must not be nil";
const Char* const STooLong = u"Text too long to encode";

// Container sizes are size_t, while the interface counts in Integer. A size beyond Integer's range
// raises here instead of turning into a wrong, possibly negative, count.
Integer CheckedCount(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<Integer>::max())) throw EEncodingError(String(STooLong));
  return static_cast<Integer>(n);
}

// An index equal to the size is accepted, but then only with count 0. The index has to be checked
// first, as the subtraction in the count check would wrap for an index past the end. With 10 bytes
// and index 8, a count of 2 passes and 3 raises.
void CheckRange(const TBytes& bytes, Integer index, Integer count) {
  if (index < 0 || static_cast<size_t>(index) > bytes.size())
    throw EEncodingError(SByteIndexOutOfBounds, {index});
  if (count < 0 || static_cast<size_t>(count) > bytes.size() - static_cast<size_t>(index))
    throw EEncodingError(SInvalidByteCount, {count});
}

class TUTF8Encoding final : public TEncoding {
 public:
  TBytes GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
  Cardinal CodePage() const override { return 65001; }
  bool IsSingleByte() const override { return false; }

 protected:
  void Encode(std::u16string_view chars, TBytes& out) const override {
    std::string utf8 = UTF8Encode(chars);  // a lone surrogate becomes U+FFFD
    out.assign(utf8.begin(), utf8.end());
  }
  void Decode(const Byte* bytes, size_t count, String& out) const override {
    out = UTF8ToString(std::string_view(reinterpret_cast<const char*>(bytes), count));
  }
};

class TUTF16Encoding final : public TEncoding {
 public:
  explicit TUTF16Encoding(bool bigEndian) : FBigEndian(bigEndian) {}
  TBytes GetPreamble() const override { return FBigEndian ? TBytes{0xFE, 0xFF} : TBytes{0xFF, 0xFE}; }
  Cardinal CodePage() const override { return FBigEndian ? 1201 : 1200; }
  bool IsSingleByte() const override { return false; }

 protected:
  void Encode(std::u16string_view chars, TBytes& out) const override {
    // Code units are copied one by one without looking at surrogates, so even a lone one survives
    // a round trip. U+20AC becomes AC 20, or 20 AC when big-endian.
    out.resize(chars.size() * 2);
    for (size_t i = 0; i < chars.size(); ++i) {
      Byte hi = static_cast<Byte>(chars[i] >> 8), lo = static_cast<Byte>(chars[i] & 0xFF);
      out[2 * i] = FBigEndian ? hi : lo;
      out[2 * i + 1] = FBigEndian ? lo : hi;
    }
  }
  void Decode(const Byte* bytes, size_t count, String& out) const override {
    // Five bytes give two characters from the whole pairs, then one U+FFFD for the byte left over.
    out.resize(count / 2);
    for (size_t i = 0; i < count / 2; ++i) {
      Byte a = bytes[2 * i], b = bytes[2 * i + 1];
      out[i] = FBigEndian ? static_cast<Char>((a << 8) | b) : static_cast<Char>((b << 8) | a);
    }
    if (count % 2) out += u'\uFFFD';  // half a code unit at the end
  }

 private:
  bool FBigEndian;
};

// Bytes 80..9F of Windows-1252. The five bytes the code page leaves undefined map to the
// control characters of the same number, both ways.
constexpr Char kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class TSingleByteEncoding final : public TEncoding {
 public:
  explicit TSingleByteEncoding(bool ascii) : FASCII(ascii) {}
  TBytes GetPreamble() const override { return {}; }
  Cardinal CodePage() const override { return FASCII ? 20127 : 1252; }
  bool IsSingleByte() const override { return true; }

 protected:
  void Encode(std::u16string_view chars, TBytes& out) const override {
    out.clear();
    out.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
      Char c = chars[i];
      // The test of i + 1 keeps a high surrogate at the very end from reading past the text. For a
      // pair, c stays the high surrogate, which ToByte finds in no range and turns into '?'.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 &&
          chars[i + 1] <= 0xDFFF)
        ++i;  // one character outside the code page: one '?'
      out.push_back(ToByte(c));
    }
  }
  // One character per byte, so positions in bytes and text agree. From A0 up, Windows-1252 bytes
  // equal their Unicode numbers; only 80..9F need the table.
  void Decode(const Byte* bytes, size_t count, String& out) const override {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
      Byte b = bytes[i];
      if (b < 0x80)
        out[i] = b;
      else if (FASCII)
        out[i] = u'?';
      else
        out[i] = b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<Char>(b);
    }
  }

 private:
  // The reverse of Decode. U+0152 stands at position 12 of the table and so gives 0x8C; a
  // character found nowhere gives '?'.
  Byte ToByte(Char c) const {
    if (c < 0x80) return static_cast<Byte>(c);
    if (FASCII) return '?';
    if (c >= 0xA0 && c <= 0xFF) return static_cast<Byte>(c);
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == c) return static_cast<Byte>(0x80 + k);
    return '?';
  }

  bool FASCII;
};

// The size test must precede std::equal, which reads as many bytes of the buffer as the mark has.
bool StartsWith(const TBytes& buffer, const TBytes& mark) {
  return !mark.empty() && buffer.size() >= mark.size() &&
         std::equal(mark.begin(), mark.end(), buffer.begin());
}

}  // namespace

// The shared instances live for the whole process; nothing frees them.
TEncoding* TEncoding::UTF8() {
  static TEncoding* instance = new TUTF8Encoding();
  return instance;
}

TEncoding* TEncoding::Unicode() {
  static TEncoding* instance = new TUTF16Encoding(false);
  return instance;
}

TEncoding* TEncoding::BigEndianUnicode() {
  static TEncoding* instance = new TUTF16Encoding(true);
  return instance;
}

TEncoding* TEncoding::Default() {
  static TEncoding* instance = new TSingleByteEncoding(false);
  return instance;
}

// The same object as Default, which is why IsStandardEncoding has no test of its own for it.
TEncoding* TEncoding::ANSI() {
  return Default();
}

TEncoding* TEncoding::ASCII() {
  static TEncoding* instance = new TSingleByteEncoding(true);
  return instance;
}

// Compares addresses, not code pages: another object with the same code page does not count as
// standard.
bool TEncoding::IsStandardEncoding(const TEncoding* aEncoding) {
  return aEncoding && (aEncoding == UTF8() || aEncoding == Unicode() || aEncoding == BigEndianUnicode() ||
                       aEncoding == Default() || aEncoding == ASCII());
}

TBytes TEncoding::Convert(const TEncoding* aSource, const TEncoding* aDestination, const TBytes& aBytes) {
  return Convert(aSource, aDestination, aBytes, 0, CheckedCount(aBytes.size()));
}

TBytes TEncoding::Convert(const TEncoding* aSource, const TEncoding* aDestination, const TBytes& aBytes,
                          Integer aStartIndex, Integer aCount) {
  if (!aSource || !aDestination) throw EArgumentException(String(SNoEncoding));
  // The text passes through UTF-16, so what the destination cannot express is replaced there. Byte
  // 80 of Windows-1252 becomes U+20AC, then E2 82 AC in UTF-8. The destination's preamble is not
  // added.
  return aDestination->GetBytes(aSource->GetString(aBytes, aStartIndex, aCount));
}

Integer TEncoding::GetBufferEncoding(const TBytes& aBuffer, TEncoding*& aEncoding) {
  return GetBufferEncoding(aBuffer, aEncoding, Default());
}

Integer TEncoding::GetBufferEncoding(const TBytes& aBuffer, TEncoding*& aEncoding,
                                     TEncoding* aDefaultEncoding) {
  // aEncoding is read as well as written, so callers must set it, to nil for detection. An
  // encoding given is kept, and only its own preamble is measured.
  if (aEncoding) {
    TBytes mark = aEncoding->GetPreamble();
    return StartsWith(aBuffer, mark) ? static_cast<Integer>(mark.size()) : 0;
  }
  // The three marks differ in their first byte, so the order of trial does not matter. A buffer FF
  // FE 41 00 selects Unicode and answers 2, the offset where the text starts.
  for (TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
    TBytes mark = candidate->GetPreamble();
    if (StartsWith(aBuffer, mark)) {
      aEncoding = candidate;
      return static_cast<Integer>(mark.size());
    }
  }
  aEncoding = aDefaultEncoding;
  return 0;
}

Integer TEncoding::GetByteCount(std::u16string_view aChars) const {
  // Encodes the whole text just to measure it, so calling this before GetBytes doubles the work.
  return CheckedCount(GetBytes(aChars).size());
}

TBytes TEncoding::GetBytes(std::u16string_view aChars) const {
  CheckedCount(aChars.size());
  TBytes out;
  Encode(aChars, out);
  // The result needs its own check, since it can outgrow the text: UTF-16 takes two bytes per code
  // unit.
  CheckedCount(out.size());
  return out;
}

Integer TEncoding::GetCharCount(const TBytes& aBytes) const {
  return CheckedCount(GetString(aBytes).size());
}

Integer TEncoding::GetCharCount(const TBytes& aBytes, Integer aByteIndex, Integer aByteCount) const {
  return CheckedCount(GetString(aBytes, aByteIndex, aByteCount).size());
}

String TEncoding::GetString(const TBytes& aBytes) const {
  String out;
  Decode(aBytes.data(), aBytes.size(), out);
  return out;
}

String TEncoding::GetString(const TBytes& aBytes, Integer aByteIndex, Integer aByteCount) const {
  CheckRange(aBytes, aByteIndex, aByteCount);
  String out;
  // The offset is applied only after CheckRange. An index at the end with count 0 decodes nothing
  // and gives an empty string.
  Decode(aBytes.data() + aByteIndex, static_cast<size_t>(aByteCount), out);
  return out;
}

}  // namespace quillary
