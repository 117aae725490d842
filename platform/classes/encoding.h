// Text encodings: UTF-8, UTF-16 little- and big-endian, the default single-byte code page
// (Windows-1252) and 7-bit ASCII, with their byte-order marks.
//
// The instances are process-wide and shared: TEncoding::UTF8() and the others are never freed
// by their callers.
//
//   TBytes bytes = TEncoding::UTF8()->GetBytes(u"Grüße");
//   TEncoding* found = nullptr;
//   Integer skip = TEncoding::GetBufferEncoding(buffer, found);  // found is set, skip = BOM length
#pragma once

#include <string_view>

#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TEncoding : public TObject {
  QUILLARY_CLASS(TEncoding, TObject)
 public:
  static TEncoding* ASCII();             // code page 20127; other characters become '?'
  static TEncoding* ANSI();              // the same instance as Default()
  static TEncoding* BigEndianUnicode();  // UTF-16 big-endian, mark FE FF
  static TEncoding* Default();           // Windows-1252; unmappable characters become '?'
  static TEncoding* Unicode();           // UTF-16 little-endian, mark FF FE
  static TEncoding* UTF8();              // mark EF BB BF

  // Whether aEncoding is one of the shared instances above.
  static bool IsStandardEncoding(const TEncoding* aEncoding);

  // The bytes decoded with aSource and encoded with aDestination. Raises EArgumentException for a
  // missing encoding and EEncodingError for a range outside the bytes.
  static TBytes Convert(const TEncoding* aSource, const TEncoding* aDestination, const TBytes& aBytes);
  static TBytes Convert(const TEncoding* aSource, const TEncoding* aDestination, const TBytes& aBytes,
                        Integer aStartIndex, Integer aCount);

  // With aEncoding null: finds the encoding whose byte-order mark begins aBuffer (UTF-8, UTF-16
  // little-endian, UTF-16 big-endian), stores it and answers the mark's length; without a mark,
  // stores aDefaultEncoding (Default() in the short form) and answers 0. With aEncoding given:
  // answers the length of its mark when aBuffer begins with it, else 0.
  static Integer GetBufferEncoding(const TBytes& aBuffer, TEncoding*& aEncoding);
  static Integer GetBufferEncoding(const TBytes& aBuffer, TEncoding*& aEncoding, TEncoding* aDefaultEncoding);

  Integer GetByteCount(std::u16string_view aChars) const;
  TBytes GetBytes(std::u16string_view aChars) const;
  // A range outside the bytes raises EEncodingError.
  Integer GetCharCount(const TBytes& aBytes) const;
  Integer GetCharCount(const TBytes& aBytes, Integer aByteIndex, Integer aByteCount) const;
  // Bytes that cannot be decoded become U+FFFD ('?' for the single-byte encodings). A byte-order
  // mark at the start is decoded like any other character; GetBufferEncoding tells how many
  // bytes to skip.
  String GetString(const TBytes& aBytes) const;
  String GetString(const TBytes& aBytes, Integer aByteIndex, Integer aByteCount) const;

  virtual TBytes GetPreamble() const = 0;
  virtual Cardinal CodePage() const = 0;
  virtual bool IsSingleByte() const = 0;

 protected:
  TEncoding() = default;
  ~TEncoding() override = default;

  virtual void Encode(std::u16string_view aChars, TBytes& aOut) const = 0;
  virtual void Decode(const Byte* aBytes, size_t aCount, String& aOut) const = 0;
};

}  // namespace quillary
