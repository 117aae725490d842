// vqClsMan: the scripting side's one door to the type bridge. Every question about a member of a
// host class (what it is, reading it, writing it, calling it) goes through TvqClassManager, and
// the four call values that stand for host methods live here.
//
// Values travel to and from type classes in a zeroed buffer of the member record's own data type;
// the class manager converts between that and the script value's type, so a record that changed
// type since the script was compiled is converted or refused, never overrun. Objects are checked
// to be alive before any use.
#pragma once

#include "core/kwRTTIClasses.h"
#include "script/binding/vqClsVal.h"

namespace quillary {

class TvqClassManager {
 public:
  TvqClassManager() = delete;

  static bool IsValidEvent(TClass aClass, const String& aEventName);
  static bool IsValidProp(TClass aClass, const String& aPropName);
  static void GetPropList(TClass aClass, TvqPropList* aPropList);
  static void GetEventList(TClass aClass, TvqPropList* aPropList);
  // Published members with a known data type first, then the class's type class. The caller
  // frees aPropRec.Params.
  static bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec);
  // A new value for the member (compile time).
  static bool GetPropAccessValue(TClass aClass, const String& aPropName, TOwned<TvqValue>& aValue);
  // Reads the member into aValue, or calls it when it is a method. aCache (optional) keeps the
  // member record of a call site between uses.
  static bool GetPropValue(TObject* aObject, const String& aPropName, TvqValue* aValue,
                           TvqMemberCache* aCache = nullptr);
  // Writes aValue into the member, or performs the indexed write of an access specifier.
  static bool SetPropValue(TObject* aObject, const String& aPropName, TvqValue* aValue,
                           TvqMemberCache* aCache = nullptr);
  static bool CallMethod(const TvqPropRec& aPropRec, TObject* aObject, TvqValue* aValue, bool aGet);

  // The conversion matrix: one source type each, into a property of type aDataType.
  static void SetCompatiblePropValueFromInteger(Integer aValue, TvqDataType aDataType, TObject* aObject,
                                                const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromInt64(Int64 aValue, TvqDataType aDataType, TObject* aObject,
                                              const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromSingle(Single aValue, TvqDataType aDataType, TObject* aObject,
                                               const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromDouble(Double aValue, TvqDataType aDataType, TObject* aObject,
                                               const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromExtended(Extended aValue, TvqDataType aDataType, TObject* aObject,
                                                 const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromDateTime(TDateTime aValue, TvqDataType aDataType, TObject* aObject,
                                                 const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromBoolean(bool aValue, TvqDataType aDataType, TObject* aObject,
                                                const String& aPropName, const TvqRTTI* aRTTIClass);
  static void SetCompatiblePropValueFromVariant(const Variant& aValue, TvqDataType aDataType,
                                                TObject* aObject, const String& aPropName,
                                                const TvqRTTI* aRTTIClass);

  static bool CreateValueFromPropRec(const TvqPropRec& aPropRec, TOwned<TvqValue>& aValue);
  static bool CreateVariableValueFromParamRec(const TvqParamRec* aParamRec,
                                              TOwned<TvqVariableValue>& aVariable);
  // A new call value for a method record; False (no value) when a formal parameter has a data
  // type that no script value holds.
  static bool CreateMethodValueFromPropRec(const TvqPropRec& aPropRec, TOwned<TvqValue>& aValue);

  static String GetEditorTextForMethod(TClass aClass, const String& aPropName);
  static String GetMethodSignature(TClass aClass, const String& aPropName);

 private:
  static void SetCompatiblePropValueFromCurrency(Int64 aRaw, TvqDataType aDataType, TObject* aObject,
                                                 const String& aPropName, const TvqRTTI* aRTTIClass);
};

class TvqMethodCall : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqMethodCall, TvqProgramCallValue)
 public:
  TvqMethodCall();
  void ChildListChanged() override;

 protected:
  ~TvqMethodCall() override = default;
};

class TvqMethodFunctionCall : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqMethodFunctionCall, TvqProgramCallValue)
 public:
  TvqMethodFunctionCall();
  void ChildListChanged() override;

 protected:
  ~TvqMethodFunctionCall() override = default;
};

// An indexed member: List[0], List.Strings[0].
class TvqAccessSpecifier : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqAccessSpecifier, TvqProgramCallValue)
 public:
  TvqAccessSpecifier();

 protected:
  ~TvqAccessSpecifier() override = default;
};

class TvqConstructor : public TvqMethodFunctionCall {
  QUILLARY_CLASS(TvqConstructor, TvqMethodFunctionCall)
 public:
  TvqConstructor() : TvqConstructor(nullptr) {}
  explicit TvqConstructor(TClass aClass);

  TClass ClassRef() const { return FClassRef; }

 protected:
  ~TvqConstructor() override = default;

 private:
  TClass FClassRef;
};

}  // namespace quillary
