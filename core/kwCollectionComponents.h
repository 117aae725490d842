// A base for typed lists of components that the components' own freeing keeps up to date.
#pragma once

#include "platform/classes/component.h"

namespace quillary {

class TkwComponentCollectionBase : public TObject {
  QUILLARY_CLASS(TkwComponentCollectionBase, TObject)
 public:
  TkwComponentCollectionBase();
  virtual void Clear();
  Integer Count() const { return FInnerList->Count(); }

 protected:
  ~TkwComponentCollectionBase() override;

  // Never owns its components; a component leaves the list when it is freed.
  TComponentList* FInnerList;
};

}  // namespace quillary
