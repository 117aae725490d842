/*
 * Creates named components for an owner and implements the lookup list with its settings.
 */
#include "reportlib/kwReportUtils.h"

namespace quillary {

TComponent* kwComponentCreate(TComponent* aComponent, TClass aClass) {
  if (!aClass || !aClass->InheritsFrom(TComponent::StaticClass()) || !aClass->CanCreateComponent())
    throw EQuillaryError(u"Cannot create a component of class %s",
                         {aClass ? aClass->ClassName() : String(u"nil")});
  // The owner's namespace decides the name, so siblings of aComponent are the ones checked.
  TComponent* owner = aComponent ? (aComponent->Owner() ? aComponent->Owner() : aComponent) : nullptr;
  TComponent* component = aClass->Create(owner);
  if (!owner) return component;
  try {
    const String prefix = kwGetStdNamingPrefix(component);
    // If the name found is taken, a prefix of kwTestLabel goes on to kwTestLabel_1, then
    // kwTestLabel_2, until FindComponent finds nothing.
    String name = kwUtilsRTL::kwGetUniqueName(owner, prefix, component);
    // Another class may use the same prefix.
    for (Integer n = 1; owner->FindComponent(name); ++n) name = prefix + u"_" + IntToStr(n);
    component->SetName(name);
  } catch (...) {
    // The caller has not received the component yet, so a naming failure must free it here.
    component->Free();
    throw;
  }
  return component;
}

void TkwLookupSettings::Assign(TPersistent* Source) {
  if (Is<TkwLookupSettings>(Source))
    FDisplayValues = static_cast<TkwLookupSettings*>(Source)->FDisplayValues;
  else
    TPersistent::Assign(Source);
}

TkwLookupList::TkwLookupList() : FLookupSettings(NewObject<TkwLookupSettings>()) {}

TkwLookupList::~TkwLookupList() = default;

// The separator counts at any position, so a line that starts with it is a pair too; an empty list
// has none.
bool TkwLookupList::HasNameValuePairs() const {
  for (Integer i = 0; i < Count(); ++i)
    if (Strings(i).find(NameValueSeparator()) != String::npos) return true;
  return false;
}

}  // namespace quillary
