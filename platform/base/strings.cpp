/*
 * Converts text between UTF-8 and UTF-16, compares and case-folds it, formats integers and trims
 * blanks. Comparison has two routes: the plain functions work on code units and fold ASCII letters
 * only, while the Ansi ones go through Collate or IcuCase to ICU with a fixed en_US locale.
 * Collate obtains its collator from CollatorCompare, which keeps one per thread and strength and
 * turns to a locked, shared pair once the thread's own are destroyed. Order results are reduced to
 * -1, 0 or 1.
 */
#include "platform/base/strings.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>
#include <mutex>
#include <type_traits>

namespace quillary {

std::string UTF8Encode(std::u16string_view s) {
  std::string out;
  // One byte per unit is exact for ASCII; other text makes the string grow.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600. The extra ++i consumes the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes one sequence at a time. After an invalid one it emits U+FFFD and advances a single byte,
// so decoding resumes at the next possible lead byte: E2 82 41 gives two U+FFFD and then 'A'.
String UTF8ToString(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      len = 4;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // A sequence cut off by the end of the input fails here, before the loop could read past it.
    bool ok = i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Splits the value into two ten-bit halves: 0x1F600 leaves 0xF600, giving D83D and DE00.
      c -= 0x10000;
      out += static_cast<Char>(0xD800 + (c >> 10));
      out += static_cast<Char>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<Char>(c);
    }
    i += len;
  }
  return out;
}

// The sign of compare is reduced to -1, 0 or 1, since its magnitude is unspecified.
int CompareStr(std::u16string_view a, std::u16string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool SameStr(std::u16string_view a, std::u16string_view b) {
  return a == b;
}

static Char AsciiUpper(Char c) {
  return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
}
static Char AsciiLower(Char c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
}

// Folding is to upper case, which decides where the characters between 'Z' and 'a' sort: '_' comes
// after every letter. When one text is a prefix of the other, the shorter comes first.
int CompareText(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    Char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // The fold maps one unit to one unit, so texts of different length cannot match and the scan is
  // skipped.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

String UpperCase(std::u16string_view s) {
  String r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(std::u16string_view s) {
  String r(s);
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

namespace {

// Returns a new collator that the caller owns. Secondary strength ignores case but still tells
// accents apart; tertiary also tells case apart.
icu::Collator* NewCollator(bool ignoreCase) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("en", "US"), status));
  if (U_FAILURE(status) || !c) {
    // ICU calls return at once when handed a failed status, so it is reset before trying the root
    // locale.
    status = U_ZERO_ERROR;
    c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  c->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
  return c.release();
}

// Set once a thread's own collators are destroyed. Comparisons still come after that: the
// libraries' unit shut-down runs at exit, after the main thread's thread-local objects are gone.
thread_local bool tCollatorsGone = false;

// Its destructor marks the thread, so that later comparisons do not touch the destroyed slots.
struct TThreadCollators {
  std::unique_ptr<icu::Collator> Slots[2];
  ~TThreadCollators() { tCollatorsGone = true; }
};

// ICU collators are cloned per thread so that comparisons never share mutable state; once a
// thread's own are gone, it shares a pair that lives until the process ends, under a lock.
int CollatorCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase, UErrorCode& status) {
  const int kind = ignoreCase ? 1 : 0;
  auto compare = [&](icu::Collator& c) {
    return c.compare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                     reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()), status);
  };
  if (tCollatorsGone) {
    static_assert(std::is_trivially_destructible_v<std::mutex>, "the lock must outlive static destruction");
    static std::mutex lock;
    static icu::Collator* shared[2] = {};  // never freed: used until the very end of the process
    // Held through the comparison as well as the creation, because every caller on this path uses
    // the same collators.
    std::lock_guard<std::mutex> guard(lock);
    if (!shared[kind]) shared[kind] = NewCollator(ignoreCase);
    return compare(*shared[kind]);
  }
  thread_local TThreadCollators collators;
  auto& slot = collators.Slots[kind];
  // Each strength is created on the thread's first use of it and reused afterwards.
  if (!slot) slot.reset(NewCollator(ignoreCase));
  return compare(*slot);
}

int Collate(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  UErrorCode status = U_ZERO_ERROR;
  auto r = CollatorCompare(a, b, ignoreCase, status);
  // If ICU fails, the order falls back to code units, for both strengths.
  if (U_FAILURE(status)) return CompareStr(a, b);
  if (r == UCOL_EQUAL && !ignoreCase) return CompareStr(a, b);  // distinct texts never compare equal
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// The result may differ in length from the input, as full case mapping turns "ß" into "SS". The
// text is copied out before the ICU string goes away.
String IcuCase(std::u16string_view s, bool upper) {
  icu::UnicodeString u(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
  if (upper)
    u.toUpper(icu::Locale("en", "US"));
  else
    u.toLower(icu::Locale("en", "US"));
  return String(reinterpret_cast<const Char*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

}  // namespace

int AnsiCompareStr(std::u16string_view a, std::u16string_view b) {
  return Collate(a, b, false);
}
int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
  return Collate(a, b, true);
}
bool AnsiSameStr(std::u16string_view a, std::u16string_view b) {
  // Agrees with AnsiCompareStr, which returns 0 for identical texts only.
  return a == b;
}
namespace {
// Control characters are excluded because the collator can ignore them, which a unit-by-unit
// comparison would not. Empty text passes.
bool PrintableAscii(std::u16string_view s) {
  for (Char c : s)
    if (c < u' ' || c > u'~') return false;
  return true;
}
}  // namespace

bool AnsiSameText(std::u16string_view a, std::u16string_view b) {
  // Names are matched this way on every use. Printable ASCII has no ignorable characters,
  // contractions or expansions under the collator, and a letter differs from its other case at
  // the third level only, so for such texts the collator's answer is a plain ASCII case fold.
  if (PrintableAscii(a) && PrintableAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  // Other texts need the collator: "é" matches "É" but not "e".
  return Collate(a, b, true) == 0;
}
String AnsiUpperCase(std::u16string_view s) {
  return IcuCase(s, true);
}
String AnsiLowerCase(std::u16string_view s) {
  return IcuCase(s, false);
}

String UIntToStr(UInt64 value) {
  Char buf[24];
  int n = 0;
  // Digits come out lowest first and are reversed below. The body runs at least once so that 0
  // gives "0"; the largest value has 20 digits, which fits buf.
  do {
    buf[n++] = static_cast<Char>(u'0' + value % 10);
    value /= 10;
  } while (value);
  String r;
  while (n) r += buf[--n];
  return r;
}

String IntToStr(Int64 value) {
  // Negating as unsigned is defined even for the lowest Int64, whose magnitude,
  // 9223372036854775808, has no positive Int64.
  if (value < 0) return u"-" + UIntToStr(UInt64(0) - static_cast<UInt64>(value));
  return UIntToStr(static_cast<UInt64>(value));
}

// Covers the space and all control characters below it, but not U+00A0 or other Unicode spaces.
static bool IsTrimmed(Char c) {
  return c <= u' ';
}

String Trim(std::u16string_view s) {
  return TrimRight(TrimLeft(s));
}

String TrimLeft(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsTrimmed(s[i])) ++i;
  // For blank text i equals the size, which substr accepts, giving an empty string.
  return String(s.substr(i));
}

String TrimRight(std::u16string_view s) {
  size_t n = s.size();
  while (n > 0 && IsTrimmed(s[n - 1])) --n;
  return String(s.substr(0, n));
}

}  // namespace quillary
