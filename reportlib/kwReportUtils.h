// Report library helpers: the component factory and lookup lists.
#pragma once

#include "core/corelib.h"

namespace quillary {

// Makes a component of aClass for aComponent: owned by aComponent's owner, or by aComponent itself
// when it has none (nil gives an owner-less component), and named by its class with the first
// number that is free among the owner's components (TkwTestLabel gives kwTestLabel1). Raises
// EQuillaryError for a class that is no component class.
TComponent* kwComponentCreate(TComponent* aComponent, TClass aClass);
template <class T>
T* kwComponentCreate(TComponent* aComponent) {
  return static_cast<T*>(kwComponentCreate(aComponent, &T::StaticClass()));
}

// How a lookup list is shown: the names (the default) or the values of its name=value lines.
class TkwLookupSettings : public TPersistent {
  QUILLARY_CLASS(TkwLookupSettings, TPersistent)
 public:
  TkwLookupSettings() = default;
  bool DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(bool aValue) { FDisplayValues = aValue; }
  void Assign(TPersistent* Source) override;

  QUILLARY_PUBLISHED(b) { QUILLARY_PROPERTY(b, DisplayValues).Default(0); }

 protected:
  ~TkwLookupSettings() override = default;

 private:
  bool FDisplayValues = false;
};

// A list of choices, plain lines or name=value pairs.
class TkwLookupList : public TStringList {
  QUILLARY_CLASS(TkwLookupList, TStringList)
 public:
  TkwLookupList();
  ~TkwLookupList() override;

  // Whether any line is a name=value pair.
  bool HasNameValuePairs() const;
  TkwLookupSettings* LookupSettings() const { return FLookupSettings.get(); }

 private:
  TOwned<TkwLookupSettings> FLookupSettings;
};

}  // namespace quillary
