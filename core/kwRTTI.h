// The data that travels between scripts and host objects: data types, member records, parameter
// blocks of calls and events, member-name lists and dotted-path splitting.
//
// A parameter list never owns its values: each parameter points at storage the caller provides,
// of the width its data type says (see kwDataTypeSize).
#pragma once

#include <string_view>

#include "core/kwCollectionBase.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/classes/stringlist.h"

namespace quillary {

QUILLARY_ENUM(TvqDataType, daUnknown, daInteger, daSingle, daDouble, daExtended, daCurrency, daChar, daString,
              daDateTime, daDate, daTime, daBoolean, daVariant, daObject, daClass, daEnum, daMethod, daInt64)
using TvqDataTypeSet = Set<TvqDataType, 32>;

class TvqParamList;

// One member of a class: a property, method, constructor, indexed access or event.
struct TvqPropRec {
  String Name;
  TClass ClassType = nullptr;
  String EnumTypeName;
  TvqDataType DataType = daUnknown;
  bool IsPublished = false;
  bool IsReadOnly = false;
  bool IsConstructor = false;
  bool IsAccessSpecifier = false;
  Integer EventID = -1;
  // Formal parameters, the result last under the name Result; freed by whoever asked for the record.
  TvqParamList* Params = nullptr;
};

class TvqParamRec : public TObject {
  QUILLARY_CLASS(TvqParamRec, TObject)
 public:
  String Name;
  TvqDataType DataType = daUnknown;
  // The class for daClass. Named apart from ClassType(), the parameter object's own class.
  TClass ParamClassType = nullptr;
  String EnumTypeName;
  bool IsConst = false;
  bool IsVar = false;
  Pointer Value = nullptr;  // the caller's storage; never freed here

 protected:
  ~TvqParamRec() override = default;
  friend class TvqParamList;
};

// The bytes that a value of aDataType takes in a buffer; 0 for data types copied by assignment
// (strings, variants) or not at all. Enumerations take the ordinal size of their registered type.
Integer kwDataTypeSize(TvqDataType aDataType, const String& aEnumTypeName = String());

class TvqParamList : public TkwCollectionBase {
  QUILLARY_CLASS(TvqParamList, TkwCollectionBase)
 public:
  TvqParamList();
  ~TvqParamList() override;

  Integer AddParam(const String& aParamName, TvqDataType aDataType, TClass aClassType,
                   const String& aEnumTypeName, bool aIsConst, bool aIsVar);
  // Index errors raise EListError.
  TvqParamRec* GetParam(Integer aIndex) const;
  TvqParamRec* Params(Integer aIndex) const { return GetParam(aIndex); }
  Integer GetParamCount() const { return Count(); }
  Integer ParamCount() const { return Count(); }
  // The first parameter of that name ignoring case; -1 when none.
  Integer IndexOf(const String& aParamName) const;
  void RemoveParam(const String& aParamName);

  void SetValuePointer(Integer aIndex, Pointer aValuePointer);
  template <class T>
  void CreateValuePointer(Integer aIndex, T& aValue) {
    SetValuePointer(aIndex, &aValue);
  }
  void SetParamClassType(Integer aIndex, TClass aClass);
  // Copy between the caller's buffer and the parameter's storage by the parameter's data type;
  // nothing happens when either pointer is nil.
  void SetParamValue(Integer aIndex, const void* aValue);
  void GetParamValue(Integer aIndex, void* aValue) const;

  String GetParamDataTypeDescription(Integer aIndex) const;
  static bool CompareParamTypes(const TvqParamRec* aParam1, const TvqParamRec* aParam2);
  // The call template after a method name: (a, b).
  String GetEditorText() const;
  // The declaration text: (a, b:Integer; var s:String):Boolean;
  String GetSignatureText() const;
};

// Member names for the code editor, in the order added. A line may carry a raw memory block that
// the list releases with the block's own free function when the line goes or the list is freed.
class TvqPropList : public TStringList {
  QUILLARY_CLASS(TvqPropList, TStringList)
 public:
  using TBlockFreeProc = void (*)(Pointer aBlock);

  ~TvqPropList() override;

  void AddProp(const String& aPropName) { Add(aPropName); }
  void AddMethod(const String& aMethodName) { Add(aMethodName); }
  void RemoveProp(const String& aPropName);
  void RemoveMethod(const String& aMethodName) { RemoveProp(aMethodName); }

  // Attaches aBlock to line aIndex, releasing a block attached before.
  void AttachBlock(Integer aIndex, Pointer aBlock, TBlockFreeProc aFree);
  Pointer Block(Integer aIndex) const;

  void Clear() override;
  void Delete(Integer aIndex) override;

 private:
  void ReleaseBlock(Integer aIndex);
};

class TvqPropertyStringParser {
 public:
  TvqPropertyStringParser() = delete;
  // Splits a dotted path into aStrings: Font.Name gives Font and Name; a..b gives a, an empty line
  // and b; a trailing dot adds nothing.
  static void Execute(std::u16string_view aString, TStrings* aStrings);
};

}  // namespace quillary
