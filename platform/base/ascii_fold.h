// Hashing and equality of names with ASCII letters folded ('a'..'z' = 'A'..'Z', nothing else), for
// hashed registries whose names compare the SameText way. Both are transparent, so a lookup by
// std::u16string_view builds no key.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/types.h"

namespace quillary {

constexpr Char AsciiFold(Char c) {
  return c >= u'a' && c <= u'z' ? static_cast<Char>(c - (u'a' - u'A')) : c;
}

struct TAsciiFoldHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const {
    std::size_t h = 14695981039346656037ull;  // FNV-1a
    for (Char c : s) h = (h ^ AsciiFold(c)) * 1099511628211ull;
    return h;
  }
};

struct TAsciiFoldEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (AsciiFold(a[i]) != AsciiFold(b[i])) return false;
    return true;
  }
};

// Letters, digits and underscores of ASCII only: for such names the locale-aware case-insensitive
// comparison and ASCII folding agree, so a hashed lookup answers what a collator scan would.
constexpr bool IsPlainName(std::u16string_view s) {
  for (Char c : s)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
      return false;
  return true;
}

}  // namespace quillary
