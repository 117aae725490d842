// kwEnum: the process-wide registry of the enumerated types that scripts may name, keyed by type
// name ignoring case, and operations over any enumerated type's information.
//
//   vqRegisterEnum(u"TkwUnitType", &TypeInfoOf<TkwUnitType>());
//   String typeName; Integer ord;
//   if (vqIsEnumValue(u"utInches", typeName, ord)) ...  // typeName "TkwUnitType", ord 1
#pragma once

#include "platform/base/object.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"
#include "platform/classes/stringlist.h"

namespace quillary {

// The object that a registry line carries: the registered type's information (not owned).
class TkwEnumTypeEntry : public TObject {
  QUILLARY_CLASS(TkwEnumTypeEntry, TObject)
 public:
  explicit TkwEnumTypeEntry(PTypeInfo aTypeInfo) : FTypeInfo(aTypeInfo) {}

  PTypeInfo TypeInfo() const { return FTypeInfo; }
  void SetTypeInfo(PTypeInfo aValue) { FTypeInfo = aValue; }

 protected:
  ~TkwEnumTypeEntry() override = default;

 private:
  PTypeInfo FTypeInfo;
};

// The registry, created when absent: one unsorted line per registered type, in registration
// order and in the spelling of its first registration; each line's object is its
// TkwEnumTypeEntry, owned by the list. Read it; change it through vqRegisterEnum and
// vqUnRegisterEnum.
TStringList* vqEnumTypes();

// Registers aName with aTypeInfo; a name already registered (ignoring case) keeps its line and
// spelling and takes the new type information.
void vqRegisterEnum(const String& aName, PTypeInfo aTypeInfo);
// Removes the line of aName, if any.
void vqUnRegisterEnum(const String& aName);

// The value name of aOrd in the registered type aTypeName; empty when the type is not
// registered or aOrd is outside its range.
String vqEnumNameForValue(const String& aTypeName, Integer aOrd);
// Whether aValueName is a value of some registered type; if so aEnumTypeName gets the type's
// registered name and aOrd its ordinal, otherwise they are empty and 0. When two types share a
// value name, the one registered first wins.
bool vqIsEnumValue(const String& aValueName, String& aEnumTypeName, Integer& aOrd);
// The type information of the registered type aTypeName, or nullptr.
PTypeInfo vqEnumTypeInfo(const String& aTypeName);
// The ordinal storage of the registered type aTypeName; unsigned byte for an unknown name.
TOrdType vqEnumOrdType(const String& aTypeName);

// The ordinal of aName in the type, ignoring case; -1 when the type has no such value.
Integer kwGetEnumValue(PTypeInfo aTypeInfo, const String& aName);
// The value name of aOrd; empty outside the type's range.
String kwGetEnumName(PTypeInfo aTypeInfo, Integer aOrd);
// Clears aStrings, then adds every value name from the lowest to the highest ordinal.
void kwGetEnumNames(PTypeInfo aTypeInfo, TStrings& aStrings);

// Unit start-up and shut-down: registers corelib's 44 types; unregisters them (but for
// TkwOutlineNodeType, which goes with the registry) and frees the registry.
void InitializeKwEnum();
void FinalizeKwEnum();

}  // namespace quillary
