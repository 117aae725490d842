// Interfaces: GUID-keyed QueryInterface. Reference counting only where a class counts; the
// system's communicators answer without counting.
#pragma once

#include "platform/base/types.h"

namespace quillary {

struct TGUID {
  LongWord D1 = 0;
  Word D2 = 0;
  Word D3 = 0;
  Byte D4[8] = {};
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

using HRESULT = Integer;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

class IInterface {
 public:
  static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT QueryInterface(const TGUID& aIID, void** aObj) = 0;
  virtual Integer _AddRef() = 0;
  virtual Integer _Release() = 0;

 protected:
  ~IInterface() = default;
};

// Asks aObj for the interface I (by I::IID); nullptr when it has none.
template <class I>
I* Supports(IInterface* aObj) {
  void* p = nullptr;
  if (aObj && aObj->QueryInterface(I::IID, &p) == S_OK) return static_cast<I*>(p);
  return nullptr;
}

}  // namespace quillary
