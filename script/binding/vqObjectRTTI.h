// vqObjectRTTI: type classes that let scripts use platform and product classes whose published
// members alone serve them poorly: lists, object lists, string lists, lookup lists, fonts,
// pictures, graphics, bitmaps, brushes, pens, forms and borders. Each adds its members (indexed
// ones such as List[i] and Strings.Values['x'], style and side flags as Booleans, constructors)
// and hands every other name to its base type class, so published members and the inherited
// ClassName, Create, Free and Assign keep working. The registry picks the adapter of an object's
// nearest adapted ancestor class.
//
// Arguments are not checked beyond their types: a bad index or a missing file raises the
// platform's own error, which ends the script run. File names given by scripts (LoadFromFile,
// SaveToFile) are opened as given, with no path policy: templates carry trusted code, and their
// scripts may read and write files as the host user can. Images read that way go through the
// graphics layer's bounds-checked readers.
#pragma once

#include "core/kwRTTIClasses.h"

namespace quillary {

#define QUILLARY_VQ_ADAPTER_OPS                                                                  \
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;                        \
  TClass RefClass() const override;                                                              \
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;  \
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams, bool aGet) \
      const override;                                                                            \
  TvqParamList* GetParams(const String& aMethodName) const override;                             \
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;     \
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;

class TvqTListRTTI : public TvqTObjectRTTI {
  QUILLARY_RTTI_CLASS(TvqTListRTTI, TvqTObjectRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqObjectListRTTI : public TvqTListRTTI {
  QUILLARY_RTTI_CLASS(TvqObjectListRTTI, TvqTListRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTStringsRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTStringsRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTStringListRTTI : public TvqTStringsRTTI {
  QUILLARY_RTTI_CLASS(TvqTStringListRTTI, TvqTStringsRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTkwLookupListRTTI : public TvqTStringListRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwLookupListRTTI, TvqTStringListRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTFontRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTFontRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTPictureRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTPictureRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTGraphicRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTGraphicRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTBitmapRTTI : public TvqTGraphicRTTI {
  QUILLARY_RTTI_CLASS(TvqTBitmapRTTI, TvqTGraphicRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTBrushRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTBrushRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTPenRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTPenRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTCustomFormRTTI : public TvqTComponentRTTI {
  QUILLARY_RTTI_CLASS(TvqTCustomFormRTTI, TvqTComponentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

class TvqTkwBorderRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwBorderRTTI, TvqTPersistentRTTI)
  QUILLARY_VQ_ADAPTER_OPS
};

#undef QUILLARY_VQ_ADAPTER_OPS

// The thirteen type classes in registration order.
extern const TvqRTTIClass kvqObjectAdapters[13];

// Registers TDuplicates (with the pen-mode and transparent-mode types that adapter records name)
// and the adapters, once however often it runs; shut-down removes the adapters, the enumerated
// types stay.
void InitializeVqObjectRTTI();
void FinalizeVqObjectRTTI();

}  // namespace quillary
