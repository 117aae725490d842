// An object that answers the interface protocol without counting references: whoever created it
// frees it.
#pragma once

#include "platform/base/interface.h"
#include "platform/base/object.h"

namespace quillary {

class TkwInterfacedObject : public TObject, public IInterface {
  QUILLARY_CLASS(TkwInterfacedObject, TObject)
 public:
  // 0 with aObj set when the object has the interface, E_NOINTERFACE otherwise. Descendants with
  // more interfaces answer theirs and pass other requests on.
  HRESULT QueryInterface(const TGUID& aIID, void** aObj) override;
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

 protected:
  ~TkwInterfacedObject() override = default;
};

}  // namespace quillary
