// Device modes: a printer driver's settings block in the spooler's byte layout (a 220-byte fixed
// part with the device name first, then the driver's own bytes). The block is held as it came, so
// its bytes round-trip verbatim; every field is read or written only where it lies inside both the
// block and the block's own size field (dmSize), so a short or lying block never reads past its end.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/base/types.h"

namespace quillary {

// Bits of dmFields.
inline constexpr Cardinal DM_ORIENTATION = 0x00000001;
inline constexpr Cardinal DM_PAPERSIZE = 0x00000002;
inline constexpr Cardinal DM_PAPERLENGTH = 0x00000004;
inline constexpr Cardinal DM_PAPERWIDTH = 0x00000008;
inline constexpr Cardinal DM_SCALE = 0x00000010;
inline constexpr Cardinal DM_COPIES = 0x00000100;
inline constexpr Cardinal DM_DEFAULTSOURCE = 0x00000200;
inline constexpr Cardinal DM_PRINTQUALITY = 0x00000400;
inline constexpr Cardinal DM_COLOR = 0x00000800;
inline constexpr Cardinal DM_DUPLEX = 0x00001000;
inline constexpr Cardinal DM_YRESOLUTION = 0x00002000;
inline constexpr Cardinal DM_COLLATE = 0x00008000;
inline constexpr Cardinal DM_FORMNAME = 0x00010000;

inline constexpr SmallInt DMORIENT_PORTRAIT = 1;
inline constexpr SmallInt DMORIENT_LANDSCAPE = 2;
inline constexpr SmallInt DMDUP_SIMPLEX = 1;
inline constexpr SmallInt DMDUP_VERTICAL = 2;
inline constexpr SmallInt DMDUP_HORIZONTAL = 3;
inline constexpr SmallInt DMCOLOR_MONOCHROME = 1;
inline constexpr SmallInt DMCOLOR_COLOR = 2;
inline constexpr Word DMPAPER_USER = 256;
inline constexpr Word DMBIN_AUTO = 7;
inline constexpr Word DMBIN_MANUAL = 4;

// The spooler's version of the layout below.
inline constexpr Word DM_SPECVERSION = 0x0401;

class TDevMode {
 public:
  // Byte offsets of the fields.
  enum Offset : std::size_t {
    oDeviceName = 0,  // 32 UTF-16 units
    oSpecVersion = 64,
    oDriverVersion = 66,
    oSize = 68,
    oDriverExtra = 70,
    oFields = 72,
    oOrientation = 76,
    oPaperSize = 78,
    oPaperLength = 80,
    oPaperWidth = 82,
    oScale = 84,
    oCopies = 86,
    oDefaultSource = 88,
    oPrintQuality = 90,
    oColor = 92,
    oDuplex = 94,
    oYResolution = 96,
    oTTOption = 98,
    oCollate = 100,
    oFormName = 102,  // 32 UTF-16 units
    oLogPixels = 166,
  };
  static constexpr std::size_t FixedSize = 220;
  static constexpr std::size_t NameLength = 32;

  // A zero-filled block of aSize bytes.
  explicit TDevMode(std::size_t aSize = FixedSize);
  // The bytes as they are.
  explicit TDevMode(TBytes aBytes) : FBytes(std::move(aBytes)) {}
  // A fresh block of the full layout with aDriverExtra driver bytes: the device name (cut to 31
  // units), the version field and both size fields set, everything else zero.
  static TDevMode Make(const String& aDeviceName, Word aDriverExtra = 0);

  std::size_t Size() const { return FBytes.size(); }
  const TBytes& Bytes() const { return FBytes; }
  Byte* Data() { return FBytes.data(); }
  const Byte* Data() const { return FBytes.data(); }
  std::unique_ptr<TDevMode> Copy() const { return std::make_unique<TDevMode>(*this); }
  friend bool operator==(const TDevMode&, const TDevMode&) = default;

  // Whether aWidth bytes at aOffset lie inside the block and inside its size field.
  bool HasField(std::size_t aOffset, std::size_t aWidth) const;
  // A block a driver can be given: the whole fixed part is there, and the block holds the fixed
  // part and the driver bytes that its two size fields claim.
  bool IsComplete() const;

  // The size fields themselves are checked against the block only.
  Word dmSize() const;
  Word dmDriverExtra() const;

  // Fields outside the block read as 0 (names as empty) and are not written.
  Word GetWord(std::size_t aOffset) const;
  SmallInt GetShort(std::size_t aOffset) const { return static_cast<SmallInt>(GetWord(aOffset)); }
  Cardinal GetCardinal(std::size_t aOffset) const;
  bool SetWord(std::size_t aOffset, Word aValue);
  bool SetShort(std::size_t aOffset, SmallInt aValue) { return SetWord(aOffset, static_cast<Word>(aValue)); }
  bool SetCardinal(std::size_t aOffset, Cardinal aValue);
  // The characters up to the first null of a 32-unit name field.
  String GetName(std::size_t aOffset) const;
  // Cut to 31 units and null-filled.
  bool SetName(std::size_t aOffset, const String& aValue);

  Cardinal dmFields() const { return GetCardinal(oFields); }
  void SetFields(Cardinal aValue) { SetCardinal(oFields, aValue); }
  bool HasFieldBits(Cardinal aBits) const { return (dmFields() & aBits) == aBits; }
  void IncludeFields(Cardinal aBits) { SetFields(dmFields() | aBits); }
  void ExcludeFields(Cardinal aBits) { SetFields(dmFields() & ~aBits); }

 private:
  bool InBlock(std::size_t aOffset, std::size_t aWidth) const { return aOffset + aWidth <= FBytes.size(); }
  TBytes FBytes;
};

}  // namespace quillary
