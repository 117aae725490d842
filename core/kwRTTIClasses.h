// Type classes: one immutable instance per host class family describing its members to scripts
// and acting on its instances, and the registry that finds the most specific type class of an
// object's class.
//
// A type class is reached through its class reference (TvqRTTIClass, the shared instance) and
// declares itself with QUILLARY_RTTI_CLASS:
//
//   class TvqTkwShapeRTTI : public TvqTComponentRTTI {
//     QUILLARY_RTTI_CLASS(TvqTkwShapeRTTI, TvqTComponentRTTI)
//    public:
//     TClass RefClass() const override { return &TkwShape::StaticClass(); }
//     bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
//     ...
//   };
//   vqRegisterRTTI(TvqTkwShapeRTTI::Class());
//
// Type classes and their class references live until the process ends, past the libraries' shut-down.
// Inside a type class, inherited work is Base::Operation(...) on the same instance; an explicit
// call on another type class goes to its instance (TvqRTTI::Class()->GetPropRec(...)).
#pragma once

#include "core/kwRTTI.h"
#include "platform/base/object.h"
#include "platform/classes/published.h"

namespace quillary {

class TvqRTTI;
using TvqRTTIClass = const TvqRTTI*;

// The class reference of a type class: its name, its parent type class and its instance.
class TvqRTTIMetaClass : public MetaClass {
 public:
  TvqRTTIMetaClass(String aName, const MetaClass* aParent, TvqRTTIClass aRTTIClass)
      : MetaClass(std::move(aName), aParent, nullptr), FRTTIClass(aRTTIClass) {}
  TvqRTTIClass RTTIClass() const { return FRTTIClass; }

 private:
  TvqRTTIClass FRTTIClass;
};

#define QUILLARY_RTTI_CLASS(Self, Parent)                                                    \
 public:                                                                                     \
  using inherited = Parent;                                                                  \
  static const ::quillary::TvqRTTIMetaClass& StaticClass() {                                 \
    static const auto& meta =                                                                \
        *new ::quillary::TvqRTTIMetaClass(u"" #Self, &Parent::StaticClass(), Self::Class()); \
    return meta;                                                                             \
  }                                                                                          \
  const ::quillary::TvqRTTIMetaClass& ClassType() const override {                           \
    return StaticClass();                                                                    \
  }                                                                                          \
  static const Self* Class() {                                                               \
    static const Self* instance = new Self();                                                \
    return instance;                                                                         \
  }                                                                                          \
                                                                                             \
 protected:                                                                                  \
  Self() = default;                                                                          \
                                                                                             \
 public:

// The data type of each platform type kind, in the kinds' order.
extern const TvqDataType ctkDataTypeMap[22];
// The kinds left out of property lists; read at every GetPropList.
extern TTypeKinds ctkIgnoreProperties;

class TvqRTTI {
 public:
  static const TvqRTTIMetaClass& StaticClass();
  virtual const TvqRTTIMetaClass& ClassType() const { return StaticClass(); }
  static const TvqRTTI* Class();
  const String& ClassName() const { return ClassType().ClassName(); }
  // Whether this type class is aClass or descends from it.
  bool InheritsFrom(TvqRTTIClass aClass) const {
    return aClass && ClassType().InheritsFrom(aClass->ClassType());
  }

  TvqRTTI(const TvqRTTI&) = delete;
  TvqRTTI& operator=(const TvqRTTI&) = delete;

  // The class-level operations, in slot order.
  virtual void GetPropList(TClass aClass, TvqPropList* aPropList) const;
  virtual void GetEventList(TClass aClass, TvqPropList* aPropList) const;
  virtual TClass RefClass() const { return &TObject::StaticClass(); }
  virtual bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const;
  // aGet tells an indexed access whether it is read (True) or written (False).
  virtual bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                          bool aGet) const;
  // A new list the caller frees, or nil.
  virtual TvqParamList* GetParams(const String& aMethodName) const;
  // aValue: a buffer of the member's data type.
  virtual bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const;
  virtual String GetPropValueAsString(TObject* aObject, const String& aPropName) const;
  virtual bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const;

  void GetFilteredPropList(TClass aClass, TvqPropList* aPropList, TTypeKinds aPropFilter) const;
  bool IsValidPropName(TObject* aObject, const String& aPropName) const;
  bool IsValidPropName(TClass aClass, const String& aPropName) const;
  bool InheritsFromClassName(TClass aClass, const String& aAncestorClassName) const;
  bool InheritsFromClassName(TObject* aObject, const String& aAncestorClassName) const;
  // Conversion errors of malformed numbers and dates reach the caller.
  bool SetPropValueFromString(TObject* aObject, const String& aPropName, const String& aStringValue) const;
  TvqDataType PropInfoToDataType(PPropInfo aPropInfo) const;
  bool GetPublishedPropValue(TObject* aObject, PPropInfo aPropInfo, void* aValue) const;
  bool SetPublishedPropValue(TObject* aObject, PPropInfo aPropInfo, const void* aValue) const;

  // Record builders.
  void PropToRec(const String& aName, TvqDataType aDataType, bool aReadOnly, TvqPropRec& aPropRec) const;
  void ClassPropToRec(const String& aName, TClass aClass, bool aReadOnly, TvqPropRec& aPropRec) const;
  void EnumPropToRec(const String& aName, const String& aEnumTypeName, bool aReadOnly,
                     TvqPropRec& aPropRec) const;
  void MethodToRec(const String& aName, bool aFetchParams, TvqPropRec& aPropRec) const;
  void ConstructorToRec(const String& aName, TClass aClass, TvqPropRec& aPropRec) const;
  void AccessSpecifierToRec(const String& aName, TvqPropRec& aPropRec) const;
  void EventToRec(const String& aName, Integer aEventID, bool aFetchParams, TvqPropRec& aPropRec) const;

 protected:
  TvqRTTI() = default;
  virtual ~TvqRTTI() = default;
};

class TvqTObjectRTTI : public TvqRTTI {
  QUILLARY_RTTI_CLASS(TvqTObjectRTTI, TvqRTTI)
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;
  TClass RefClass() const override { return &TObject::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
};

class TvqTPersistentRTTI : public TvqTObjectRTTI {
  QUILLARY_RTTI_CLASS(TvqTPersistentRTTI, TvqTObjectRTTI)
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
};

class TvqTComponentRTTI : public TvqTPersistentRTTI {
  QUILLARY_RTTI_CLASS(TvqTComponentRTTI, TvqTPersistentRTTI)
  void GetPropList(TClass aClass, TvqPropList* aPropList) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const override;
  bool CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                  bool aGet) const override;
  TvqParamList* GetParams(const String& aMethodName) const override;
  bool GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const override;
  bool SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const override;
};

// Host class name -> type class. Registration, removal and lookups take one lock, because scripts
// compile and run on print threads while a host registers classes.
class TvqRTTIClassRegistry {
 public:
  TvqRTTIClassRegistry() = delete;
  static void Initialize();
  static void Finalize();
  // The first type class registered for a host class stays; later ones are ignored.
  static void Register(TvqRTTIClass aRTTIClass);
  // Removes the entry of aRTTIClass's host class when it holds aRTTIClass.
  static void UnRegister(TvqRTTIClass aRTTIClass);
  // The class the platform's class registry knows under aClassName, else the host class of the
  // type class registered under it, else nil.
  static TClass GetClass(const String& aClassName);
  // The type class of aClassType's name, else the most derived type class whose host class is
  // an ancestor of aClassType; nil when none (and for nil).
  static TvqRTTIClass GetRTTIClass(TClass aClassType);
  // Changes whenever a registration or removal changes what the registry answers, so that an
  // answer kept by a caller can be checked for staleness.
  static UInt64 Generation();
};

void vqRegisterRTTI(TvqRTTIClass aRTTIClass);
void vqUnRegisterRTTI(TvqRTTIClass aRTTIClass);

void InitializeKwRTTI();
void FinalizeKwRTTI();

}  // namespace quillary
