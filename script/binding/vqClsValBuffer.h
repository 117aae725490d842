// The typed buffers through which values travel between script values and type classes or
// parameter blocks. A buffer is tagged with the data type of the record it serves and starts
// zeroed, so a host that writes a narrower ordinal leaves the upper bytes 0 and nothing is ever
// read uninitialised. Moving between a buffer and a script value of another type converts through
// the value protocol, or is refused.
#pragma once

#include <cstring>

#include "core/kwRTTI.h"
#include "platform/text/variant.h"
#include "script/values/vqValue.h"

namespace quillary {

struct TvqTypedBuffer {
  explicit TvqTypedBuffer(TvqDataType aTag, String aEnumTypeName = String())
      : Tag(aTag), EnumTypeName(std::move(aEnumTypeName)) {}
  TvqTypedBuffer(const TvqTypedBuffer&) = delete;
  TvqTypedBuffer& operator=(const TvqTypedBuffer&) = delete;

  // Whether a type class can be handed this buffer at all.
  bool Usable() const { return Tag != daUnknown && Tag != daMethod && Tag != daObject; }
  void* Data() {
    if (Tag == daString) return &Text;
    if (Tag == daVariant) return &Var;
    return Raw;
  }
  template <class T>
  void Put(T aValue) {
    static_assert(sizeof(T) <= sizeof(Raw));
    std::memcpy(Raw, &aValue, sizeof(T));
  }
  template <class T>
  T Get() const {
    static_assert(sizeof(T) <= sizeof(Raw));
    T v;
    std::memcpy(&v, Raw, sizeof(T));
    return v;
  }

  TvqDataType Tag;
  String EnumTypeName;
  alignas(16) Byte Raw[16] = {};
  String Text;
  Variant Var;
};

// A value of this type can be read from and written to a buffer.
bool vqHoldsNativeType(TvqDataType aDataType);
// Whether values of the two types keep their content in one storage form (the float and date
// family, Integer and enumerations, class and object references), so no conversion is needed.
bool vqSharesStorage(TvqDataType a, TvqDataType b);
// aValue takes the buffer's content, converted when its type differs; False when not accepted.
// The typed setters send the set-value notice.
bool vqSetValueFromBuffer(TvqValue* aValue, const TvqTypedBuffer& aBuffer);
// The buffer takes aValue's native content when both share one storage form; False otherwise.
bool vqGetBufferFromValue(TvqValue* aValue, TvqTypedBuffer& aBuffer);
// As vqGetBufferFromValue, converting aValue to the buffer's type first when they differ.
bool vqConvertValueToBuffer(TvqValue* aValue, TvqTypedBuffer& aBuffer);

template <class T>
T* vqCast(TObject* aObject) {
  return Is<T>(aObject) ? static_cast<T*>(aObject) : nullptr;
}

}  // namespace quillary
