/*
 * Lets scripts describe, read, write and call the members of printer setups and printers by name.
 * For a setup, GetPropRec answers from the table kSetupMembers, while ReadSetup, WriteSetup and
 * CallMethod do the access through name chains of their own, so a new member needs a row and the
 * matching branches. Values cross as untyped buffers, so the type a row declares must agree with
 * the type its branches copy. Names match ignoring case, and a name not handled here goes on to a
 * base class.
 */
#include "printing/kwPrintrRTTI.h"

#include <cstring>

#include "platform/base/strings.h"
#include "printing/kwPrintr.h"
#include "printing/kwPrintrSetup.h"

namespace quillary {

namespace {

// How a member of the setup looks to scripts.
enum class TMemberKind { Data, Class, Enum, Method, MethodWithParams };

// One row of the member table. Class is filled only for Class rows and EnumType only for Enum
// rows; method rows keep daUnknown, as they carry no value.
struct TSetupMember {
  const Char* Name;
  TMemberKind Kind;
  TvqDataType DataType = daUnknown;
  bool ReadOnly = false;
  // A function, not a class reference: building the table only stores its address, and StaticClass
  // is first called when GetPropRec needs it.
  TClass (*Class)() = nullptr;
  const Char* EnumType = nullptr;
};

template <class T>
TClass ClassOf() {
  return &T::StaticClass();
}

// The fourth column is ReadOnly, and it only describes. What keeps a script from writing such a
// member here is that WriteSetup has no branch for it, so the column and those branches must be
// changed together.
const TSetupMember kSetupMembers[] = {
    {u"Active", TMemberKind::Data, daBoolean, true},
    {u"Bin", TMemberKind::Data, daInteger, true},
    {u"BinNames", TMemberKind::Class, daClass, true, ClassOf<TStrings>},
    {u"PaperNames", TMemberKind::Class, daClass, true, ClassOf<TStrings>},
    {u"PrinterNames", TMemberKind::Class, daClass, true, ClassOf<TStrings>},
    {u"PrinterDescription", TMemberKind::Data, daString, true},
    {u"PrinterInfo", TMemberKind::Class, daClass, true, ClassOf<TkwPrinterInfo>},
    {u"PageDef", TMemberKind::Class, daClass, true, ClassOf<TkwPageDef>},
    {u"PrintableHeight", TMemberKind::Data, daSingle, true},
    {u"PrintableWidth", TMemberKind::Data, daSingle, true},
    {u"Units", TMemberKind::Enum, daEnum, false, nullptr, u"TkwUnitType"},
    {u"BinName", TMemberKind::Data, daString},
    {u"DocumentName", TMemberKind::Data, daString},
    {u"PaperName", TMemberKind::Data, daString},
    {u"PrinterName", TMemberKind::Data, daString},
    {u"Collation", TMemberKind::Data, daBoolean},
    {u"DelegateCopies", TMemberKind::Data, daBoolean},
    {u"Copies", TMemberKind::Data, daInteger},
    {u"Duplex", TMemberKind::Enum, daEnum, false, nullptr, u"TkwDuplexType"},
    {u"Orientation", TMemberKind::Enum, daEnum, false, nullptr, u"TPrinterOrientation"},
    {u"MarginBottom", TMemberKind::Data, daSingle},
    {u"MarginLeft", TMemberKind::Data, daSingle},
    {u"MarginRight", TMemberKind::Data, daSingle},
    {u"MarginTop", TMemberKind::Data, daSingle},
    {u"PaperHeight", TMemberKind::Data, daSingle},
    {u"PaperWidth", TMemberKind::Data, daSingle},
    {u"EditDeviceSettings", TMemberKind::Method},
    {u"LoadDeviceSettingsFromFile", TMemberKind::MethodWithParams},
    {u"SaveDeviceSettingsToFile", TMemberKind::MethodWithParams},
};

// Nil when no row has the name. The result points into the static table, so it stays valid and
// must not be freed.
const TSetupMember* FindSetupMember(const String& aName) {
  for (const TSetupMember& m : kSetupMembers)
    if (SameText(aName, m.Name)) return &m;
  return nullptr;
}

bool IsOneOf(const String& aName, std::initializer_list<const Char*> aNames) {
  for (const Char* n : aNames)
    if (SameText(aName, n)) return true;
  return false;
}

// A new parameter list of one string parameter.
TvqParamList* StringParam(const Char* aName) {
  // Nothing here keeps a reference to the new list; it passes to the caller of GetParams.
  auto* params = NewObject<TvqParamList>();
  params->AddParam(aName, daString, nullptr, String(), false, false);
  return params;
}

// Parameter 0 as text; False when the call brought no string there.
bool StringArgument(TvqParamList* aParams, String& aText) {
  // The order of the tests matters: the count comes before parameter 0 is touched, and its type
  // and value before the copy, because GetParamValue gets only an untyped address and cannot tell
  // that a String waits there.
  if (!aParams || aParams->Count() < 1 || aParams->GetParam(0)->DataType != daString ||
      !aParams->GetParam(0)->Value)
    return false;
  aParams->GetParamValue(0, &aText);
  return true;
}

// Copies bytes, so the buffer needs no particular alignment. The template argument named at the
// call sets how many are written: Put<Byte> of a true bool stores the single byte 1, Put<Integer>
// stores 32 bits.
template <class T>
void Put(void* aBuffer, T aValue) {
  std::memcpy(aBuffer, &aValue, sizeof(T));
}

// The counterpart of Put: it reads exactly sizeof(T) bytes, so an enumeration taken as Byte
// depends on the first byte of the buffer alone.
template <class T>
T Take(const void* aBuffer) {
  T value;
  std::memcpy(&value, aBuffer, sizeof(T));
  return value;
}

// The parameter type converts a derived pointer to TObject before its bytes are stored, which is
// the form a reader of the slot expects. A nil object is stored as nil.
void PutObject(void* aBuffer, const TObject* aObject) {
  Put<TObject*>(aBuffer, const_cast<TObject*>(aObject));
}

// Writes the member's value; False for a name that is no setup member.
bool ReadSetup(TkwPrinterSetup* s, const String& n, void* v) {
  // String members are assigned, not copied as bytes, so for them v must point to a constructed
  // String; for the others it is raw storage at least as wide as the type named in the Put.
  if (SameText(n, u"Active"))
    Put<Byte>(v, s->GetActive());
  else if (SameText(n, u"Bin"))
    Put<Integer>(v, s->GetBin());
  // The lists and records stay the printer list's; a script only borrows them.
  else if (SameText(n, u"BinNames"))
    PutObject(v, s->GetBinNames().get());
  else if (SameText(n, u"PaperNames"))
    PutObject(v, s->GetPaperNames().get());
  else if (SameText(n, u"PrinterNames"))
    PutObject(v, s->GetPrinterNames());
  else if (SameText(n, u"PrinterDescription"))
    *static_cast<String*>(v) = s->GetPrinterDescription();
  else if (SameText(n, u"PrinterInfo"))
    PutObject(v, s->GetPrinterInfo().get());
  else if (SameText(n, u"PageDef"))
    PutObject(v, s->PageDef());
  else if (SameText(n, u"PrintableHeight"))
    Put<Single>(v, s->PrintableHeight());
  else if (SameText(n, u"PrintableWidth"))
    Put<Single>(v, s->PrintableWidth());
  else if (SameText(n, u"MarginBottom"))
    Put<Single>(v, s->MarginBottom());
  else if (SameText(n, u"MarginLeft"))
    Put<Single>(v, s->MarginLeft());
  else if (SameText(n, u"MarginRight"))
    Put<Single>(v, s->MarginRight());
  else if (SameText(n, u"MarginTop"))
    Put<Single>(v, s->MarginTop());
  else if (SameText(n, u"PaperHeight"))
    Put<Single>(v, s->PaperHeight());
  else if (SameText(n, u"PaperWidth"))
    Put<Single>(v, s->PaperWidth());
  else if (SameText(n, u"PaperName"))
    *static_cast<String*>(v) = s->GetPaperName();
  else if (SameText(n, u"Units"))
    Put<Byte>(v, static_cast<Byte>(s->Units()));
  else if (SameText(n, u"BinName"))
    *static_cast<String*>(v) = s->BinName();
  else if (SameText(n, u"Collation"))
    Put<Byte>(v, s->Collation());
  else if (SameText(n, u"Copies"))
    Put<Integer>(v, s->Copies());
  else if (SameText(n, u"DelegateCopies"))
    Put<Byte>(v, s->DelegateCopies());
  else if (SameText(n, u"DocumentName"))
    *static_cast<String*>(v) = s->DocumentName();
  else if (SameText(n, u"Duplex"))
    Put<Byte>(v, static_cast<Byte>(s->Duplex()));
  else if (SameText(n, u"Orientation"))
    Put<Byte>(v, static_cast<Byte>(s->Orientation()));
  else if (SameText(n, u"PrinterName"))
    *static_cast<String*>(v) = s->PrinterName();
  else
    return false;
  return true;
}

// Runs the member's setter; False for a name that scripts cannot write this way.
bool WriteSetup(TkwPrinterSetup* s, const String& n, const void* v) {
  // Read as text only for the string members.
  auto text = [v]() -> const String& { return *static_cast<const String*>(v); };
  // The boolean members take any nonzero byte as True, so 1 and 255 mean the same. The
  // enumerations are ordinals in one byte, as ReadSetup writes them.
  if (SameText(n, u"Units"))
    s->SetUnits(static_cast<TkwUnitType>(Take<Byte>(v)));
  else if (SameText(n, u"BinName"))
    s->SetBinName(text());
  else if (SameText(n, u"Collation"))
    s->SetCollation(Take<Byte>(v) != 0);
  else if (SameText(n, u"Copies"))
    s->SetCopies(Take<Integer>(v));
  else if (SameText(n, u"DelegateCopies"))
    s->SetDelegateCopies(Take<Byte>(v) != 0);
  else if (SameText(n, u"DocumentName"))
    s->SetDocumentName(text());
  else if (SameText(n, u"Duplex"))
    s->SetDuplex(static_cast<TkwDuplexType>(Take<Byte>(v)));
  else if (SameText(n, u"MarginBottom"))
    s->SetMarginBottom(Take<Single>(v));
  else if (SameText(n, u"MarginLeft"))
    s->SetMarginLeft(Take<Single>(v));
  else if (SameText(n, u"MarginRight"))
    s->SetMarginRight(Take<Single>(v));
  else if (SameText(n, u"MarginTop"))
    s->SetMarginTop(Take<Single>(v));
  else if (SameText(n, u"Orientation"))
    s->SetOrientation(static_cast<TPrinterOrientation>(Take<Byte>(v)));
  else if (SameText(n, u"PaperHeight"))
    s->SetPaperHeight(Take<Single>(v));
  else if (SameText(n, u"PaperName"))
    s->SetPaperName(text());
  else if (SameText(n, u"PaperWidth"))
    s->SetPaperWidth(Take<Single>(v));
  else if (SameText(n, u"PrinterName"))
    s->SetPrinterName(text());
  else
    return false;
  // True says that a setter was called, not that the setup took the value: a veto by the page
  // query is not reported here.
  return true;
}

}  // namespace

// ---- TvqTkwPrinterSetupRTTI

void TvqTkwPrinterSetupRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  // The base class fills the list first and these names are appended. A member need not be added
  // here to be reachable: PageDef is not, yet GetPropRec and GetPropValue answer for it.
  TvqTObjectRTTI::GetPropList(aClass, aPropList);
  aPropList->AddProp(u"Bin");
  aPropList->AddProp(u"Units");
  aPropList->AddProp(u"DelegateCopies");
  aPropList->AddMethod(u"EditDeviceSettings");
  aPropList->AddMethod(u"LoadDeviceSettingsFromFile");
  aPropList->AddMethod(u"SaveDeviceSettingsToFile");
}

TClass TvqTkwPrinterSetupRTTI::RefClass() const {
  return &TkwPrinterSetup::StaticClass();
}

bool TvqTkwPrinterSetupRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  const TSetupMember* m = FindSetupMember(aPropName);
  // The table is asked first, so a row here wins over anything the base class would report under
  // the same name.
  if (!m) return TvqTObjectRTTI::GetPropRec(aClass, aPropName, aPropRec);
  // Each helper is given the name as the caller spelled it, not as the table does.
  switch (m->Kind) {
    case TMemberKind::Data:
      PropToRec(aPropName, m->DataType, m->ReadOnly, aPropRec);
      break;
    case TMemberKind::Class:
      // Calls the row's function, such as ClassOf<TStrings> for BinNames. A row of kind Class
      // without one would call through a nil pointer here.
      ClassPropToRec(aPropName, m->Class(), m->ReadOnly, aPropRec);
      break;
    case TMemberKind::Enum:
      EnumPropToRec(aPropName, m->EnumType, m->ReadOnly, aPropRec);
      break;
    case TMemberKind::Method:
      // The flag says whether the method takes parameters. The two file methods pass True below,
      // and GetParams has to know each of them.
      MethodToRec(aPropName, false, aPropRec);
      break;
    case TMemberKind::MethodWithParams:
      MethodToRec(aPropName, true, aPropRec);
      break;
  }
  return true;
}

TvqParamList* TvqTkwPrinterSetupRTTI::GetParams(const String& aMethodName) const {
  // EditDeviceSettings takes no parameters and is left to the base class like any foreign name.
  if (IsOneOf(aMethodName, {u"LoadDeviceSettingsFromFile", u"SaveDeviceSettingsToFile"}))
    return StringParam(u"aFileName");
  return TvqTObjectRTTI::GetParams(aMethodName);
}

bool TvqTkwPrinterSetupRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                        bool aGet) const {
  const bool edit = SameText(aMethodName, u"EditDeviceSettings");
  const bool load = SameText(aMethodName, u"LoadDeviceSettingsFromFile");
  const bool save = SameText(aMethodName, u"SaveDeviceSettingsToFile");
  // The name is settled before the object is looked at, so a foreign name reaches the base class
  // whatever aObject is. Only the three methods handled here answer False for an object of another
  // class.
  if (!edit && !load && !save) return TvqTObjectRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  // Objects from scripts are checked before use.
  if (!Is<TkwPrinterSetup>(aObject)) return false;
  auto* setup = static_cast<TkwPrinterSetup*>(aObject);
  if (edit) {
    setup->EditDeviceSettings();
    return true;
  }
  // Editing has returned by now, so it works without a parameter list. Loading and saving answer
  // False, with the setup untouched, when parameter 0 is missing, is no string or has no value.
  String fileName;
  if (!StringArgument(aParams, fileName)) return false;
  if (load)
    setup->LoadDeviceSettingsFromFile(fileName);
  else
    setup->SaveDeviceSettingsToFile(fileName);
  // True says that the call was made; how the loading or saving went is not part of the answer.
  return true;
}

bool TvqTkwPrinterSetupRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  // The tests run left to right, so the cast happens only for a real setup and a buffer that is
  // not nil. If either test fails, or ReadSetup does not know the name, the fallback below decides
  // the answer.
  if (Is<TkwPrinterSetup>(aObject) && aValue &&
      ReadSetup(static_cast<TkwPrinterSetup*>(aObject), aPropName, aValue))
    return true;
  // This names TvqRTTI, not the direct base TvqTObjectRTTI, so an override of GetPropValue in the
  // direct base would not run.
  return TvqRTTI::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTkwPrinterSetupRTTI::SetPropValue(TObject* aObject, const String& aPropName,
                                          const void* aValue) const {
  if (Is<TkwPrinterSetup>(aObject) && aValue &&
      WriteSetup(static_cast<TkwPrinterSetup*>(aObject), aPropName, aValue))
    return true;
  // Writes to read-only members end here too: for Bin, WriteSetup finds no branch and returns
  // False, and TvqRTTI gives the result.
  return TvqRTTI::SetPropValue(aObject, aPropName, aValue);
}

// ---- TvqTkwPrinterRTTI

TClass TvqTkwPrinterRTTI::RefClass() const {
  return &TkwPrinter::StaticClass();
}

bool TvqTkwPrinterRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  if (!IsOneOf(aPropName, {u"SendEscape", u"QueryEscapeSupport"}))
    return TvqTObjectRTTI::GetPropRec(aClass, aPropName, aPropRec);
  // Both methods take a command text, hence True; GetParams describes it as aCommandString.
  MethodToRec(aPropName, true, aPropRec);
  return true;
}

TvqParamList* TvqTkwPrinterRTTI::GetParams(const String& aMethodName) const {
  if (IsOneOf(aMethodName, {u"SendEscape", u"QueryEscapeSupport"})) return StringParam(u"aCommandString");
  return TvqTObjectRTTI::GetParams(aMethodName);
}

bool TvqTkwPrinterRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                   bool aGet) const {
  const bool send = SameText(aMethodName, u"SendEscape");
  // Past this test the name is one of the two, so send being False means QueryEscapeSupport.
  if (!send && !SameText(aMethodName, u"QueryEscapeSupport"))
    return TvqTObjectRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  String command;
  // The object is checked against TkwCustomPrinter, the class the cast below relies on, not
  // against the TkwPrinter that RefClass returns. StringArgument runs only once that check has
  // passed.
  if (!Is<TkwCustomPrinter>(aObject) || !StringArgument(aParams, command)) return false;
  auto* printer = static_cast<TkwCustomPrinter*>(aObject);
  if (send)
    printer->SendEscape(command);
  else
    printer->QueryEscapeSupport(command);
  return true;
}

void kwRegisterPrinterRTTI() {
  // Each type class registered here needs its counterpart in kwUnRegisterPrinterRTTI, or it stays
  // registered after that call.
  vqRegisterRTTI(TvqTkwPrinterRTTI::Class());
  vqRegisterRTTI(TvqTkwPrinterSetupRTTI::Class());
}

void kwUnRegisterPrinterRTTI() {
  vqUnRegisterRTTI(TvqTkwPrinterRTTI::Class());
  vqUnRegisterRTTI(TvqTkwPrinterSetupRTTI::Class());
}

}  // namespace quillary
