/*
 * Hands out the object's IInterface part on request and refuses other identifiers with a null
 * pointer.
 */
#include "core/kwInterfacedObject.h"

namespace quillary {

HRESULT TkwInterfacedObject::QueryInterface(const TGUID& aIID, void** aObj) {
  if (aIID == IInterface::IID) {
    if (aObj) *aObj = static_cast<IInterface*>(this);
    return S_OK;
  }
  if (aObj) *aObj = nullptr;
  return E_NOINTERFACE;
}

}  // namespace quillary
