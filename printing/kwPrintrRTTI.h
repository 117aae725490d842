// The type classes through which scripts reach printer setups and printers.
//
// A script changes a setup through the setup's own setters, so the change protocol (the page
// query that may veto, then the change events) runs as for any other caller. Scripts also load,
// save and edit a setup's device settings, and send raw escapes to a printer.
#pragma once

#include "core/kwRTTIClasses.h"

namespace quillary {

class TvqTkwPrinterSetupRTTI : public TvqTObjectRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwPrinterSetupRTTI, TvqTObjectRTTI)
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;
  TClass RefClass() const override;
  // Active, Bin, the name lists, PrinterDescription, PrinterInfo, PageDef and the printable sizes
  // are read-only.
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  // EditDeviceSettings (its answer is not passed on), LoadDeviceSettingsFromFile and
  // SaveDeviceSettingsToFile (parameter 0: the file name).
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
  // Lengths are in the setup's units; enumerations take one byte, Bin and Copies 32 bits,
  // lengths a Single, lists and records an object reference.
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;
};

class TvqTkwPrinterRTTI : public TvqTObjectRTTI {
  QUILLARY_RTTI_CLASS(TvqTkwPrinterRTTI, TvqTObjectRTTI)
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  // SendEscape and QueryEscapeSupport with the command text in parameter 0; the query's answer is
  // not passed back.
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
};

// Registers the printer's, then the setup's type class; removes them in the same order.
void kwRegisterPrinterRTTI();
void kwUnRegisterPrinterRTTI();

}  // namespace quillary
