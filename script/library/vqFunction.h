// The built-in functions: the process-wide registry of built-in classes by name, and the base of
// every built-in call. A built-in is a call value (TvqProgramCallValue) whose formal parameters and
// result come from its own Talvo declaration text, compiled when the call is built; at run time the
// evaluated arguments reach its native code through a parameter block bound to the formals' own
// storage, and var parameters and the result are copied back after it ran.
//
// A built-in class answers class-level questions (its category, declaration, whether it yields a
// value, whether it takes parameters) without an instance: its class reference is one immutable
// TvqSystemFunctionMeta per class, which also makes new call values of the class.
//
//   class TvqTwiceFunction : public TvqMathFunction {
//     QUILLARY_SYSTEM_FUNCTION(TvqTwiceFunction, TvqMathFunction)
//    public:
//     static String GetSignature() { return u"function Twice(X: Integer): Integer;"; }
//     void ExecuteFunction(TvqParamList* aParams) override;
//   };
//   vqRegisterFunction(u"Twice", TvqTwiceFunction::Class());
//
// Ownership: the registry holds class references only (never freed). A call value is a node of the
// compiled tree, owned by its parent; it owns its formals, its result and its parameter block.
#pragma once

#include <type_traits>

#include "core/kwRTTI.h"
#include "platform/text/variant.h"
#include "script/binding/vqClsVal.h"

namespace quillary {

class TStrings;
class TvqSystemFunction;
class TkwCustomReport;

// The class reference of a built-in: the class-level operations of one built-in class.
class TvqSystemFunctionMeta : public TObject {
  QUILLARY_CLASS(TvqSystemFunctionMeta, TObject)
 public:
  // The built-in's node class.
  virtual const MetaClass& FunctionClassType() const;
  const String& FunctionClassName() const { return FunctionClassType().ClassName(); }
  virtual String Category() const;
  virtual String GetSignature() const;
  virtual bool IsFunction() const { return true; }
  virtual bool HasParams() const { return true; }
  // A new call value of the class, written with parentheses when the class takes parameters.
  virtual TvqSystemFunction* CreateFunction() const;
  // The text the code editor inserts for a call (see TvqSystemFunction::EditorText).
  String GetEditorText() const;
  bool InheritsFrom(const MetaClass& aClass) const { return FunctionClassType().InheritsFrom(aClass); }

 protected:
  // A new instance made with the plain constructor; nil for an abstract class.
  virtual TvqSystemFunction* NewInstance() const { return nullptr; }
};
using TvqSystemFunctionClass = const TvqSystemFunctionMeta*;

// The class reference of the built-in class T, answering T's class-level statics.
template <class T>
class TvqSystemFunctionMetaOf final : public TvqSystemFunctionMeta {
 public:
  const MetaClass& FunctionClassType() const override { return T::StaticClass(); }
  String Category() const override { return T::Category(); }
  String GetSignature() const override { return T::GetSignature(); }
  bool IsFunction() const override { return T::IsFunction(); }
  bool HasParams() const override { return T::HasParams(); }

 protected:
  TvqSystemFunction* NewInstance() const override { return NewObject<T>(); }
};

// Declares a built-in class: its node class reference and its built-in class reference. Class
// references are never freed (unit shut-down still needs them).
#define QUILLARY_SYSTEM_FUNCTION(Self, Parent)                                 \
  QUILLARY_CLASS(Self, Parent)                                                 \
 public:                                                                       \
  static ::quillary::TvqSystemFunctionClass Class() {                          \
    static const auto* meta = new ::quillary::TvqSystemFunctionMetaOf<Self>(); \
    return meta;                                                               \
  }                                                                            \
  ::quillary::TvqSystemFunctionClass FunctionClass() const override {          \
    return Class();                                                            \
  }                                                                            \
                                                                               \
 protected:                                                                    \
  ~Self() override = default;                                                  \
                                                                               \
 public:

class TvqSystemFunction : public TvqProgramCallValue {
  QUILLARY_CLASS(TvqSystemFunction, TvqProgramCallValue)
 public:
  TvqSystemFunction() = default;

  void BeforeDestruction() override;

  // The signature compiled into formals and result (once per call value), the parameter block,
  // then the arguments.
  void Build(TvqProgram* aProgram, TvqToken* aToken) override;
  // Arguments into formals, the native code, var parameters back; the result's value (nil for a
  // procedure).
  TvqValue* Execute() override;

  // Class-level answers of this base; built-in classes hide them with their own.
  static String Category() { return u"Unknown"; }
  static String GetSignature() { return String(); }
  static bool IsFunction() { return true; }
  static bool HasParams() { return true; }
  // The class reference of the instance's class.
  virtual TvqSystemFunctionClass FunctionClass() const = 0;

  // The native code: reads the parameters by index, writes var parameters and the result (index =
  // parameter count).
  virtual void ExecuteFunction(TvqParamList* aParams) = 0;

  // Turns the declaration text into formals and a result; ECodeError for a text that does not
  // compile. aProgram is not used: the declaration compiles on its own.
  void CompileSignature(TvqProgram* aProgram);
  void BuildParamList();
  void VariableToParam(TvqVariableValue* aVariable);
  TvqParamList* ParamList() const { return FParamList.get(); }

  // For the native code: copies between entry aIndex of the block and the buffer aValue, by the
  // entry's data type.
  void GetParamValue(Integer aIndex, void* aValue) const;
  void SetParamValue(Integer aIndex, const void* aValue);

  // Typed forms for the native code. The native type must fit the entry's storage (a mismatch is a
  // run-time error, never an overrun); Result writes the entry after the parameters.
  template <class T>
  T Param(Integer aIndex) const {
    T value{};
    CheckParamType(aIndex, NativeKindOf<T>());
    GetParamValue(aIndex, &value);
    return value;
  }
  template <class T>
  void SetParam(Integer aIndex, const T& aValue) {
    CheckParamType(aIndex, NativeKindOf<T>());
    SetParamValue(aIndex, &aValue);
  }
  template <class T>
  void SetResult(const T& aValue) {
    SetParam(GetParameterCount(), aValue);
  }

  // The name, then "(a, b);" or ";".
  String EditorText();

  // What the call runs for: the code module of its program, that module's report and main report.
  TkwCommunicator* GetCodeModule();
  TkwCustomReport* GetReport();
  TkwCustomReport* GetMainReport();

 protected:
  ~TvqSystemFunction() override = default;

 private:
  friend class TvqSystemFunctionMeta;
  // The storage a native type stands for: a byte size, or -1 for a text, -2 for a variant.
  template <class T>
  static constexpr Integer NativeKindOf() {
    if constexpr (std::is_same_v<T, String>)
      return -1;
    else if constexpr (std::is_same_v<T, Variant>)
      return -2;
    else
      return static_cast<Integer>(sizeof(T));
  }
  void CheckParamType(Integer aIndex, Integer aNativeKind) const;

  TOwned<TvqParamList> FParamList;
  bool FSignatureCompiled = false;
};

// The category classes.
#define QUILLARY_FUNCTION_CATEGORY(Self)    \
  class Self : public TvqSystemFunction {   \
    QUILLARY_CLASS(Self, TvqSystemFunction) \
   public:                                  \
    static String Category();               \
                                            \
   protected:                               \
    ~Self() override = default;             \
  };
QUILLARY_FUNCTION_CATEGORY(TvqStringFunction)
QUILLARY_FUNCTION_CATEGORY(TvqConversionFunction)
QUILLARY_FUNCTION_CATEGORY(TvqFormatFunction)
QUILLARY_FUNCTION_CATEGORY(TvqDateTimeFunction)
QUILLARY_FUNCTION_CATEGORY(TvqMathFunction)
QUILLARY_FUNCTION_CATEGORY(TvqUtilityFunction)
QUILLARY_FUNCTION_CATEGORY(TvqFilefunction)
QUILLARY_FUNCTION_CATEGORY(TvqGraphicsFunction)
#undef QUILLARY_FUNCTION_CATEGORY

// Declares a built-in class Tvq<Name>Function of category class Base with its declaration text;
// its native code is defined apart. Marks: procedure (IsFunction False), no parameters.
#define QUILLARY_BUILTIN(Name, Base, Signature, aIsFunction, aHasParams) \
  class Tvq##Name##Function : public Base {                              \
    QUILLARY_SYSTEM_FUNCTION(Tvq##Name##Function, Base)                  \
    static ::quillary::String GetSignature() { return u"" Signature; }   \
    static bool IsFunction() { return aIsFunction; }                     \
    static bool HasParams() { return aHasParams; }                       \
    void ExecuteFunction(::quillary::TvqParamList* aParams) override;    \
  };

// The registry of built-ins by name (case ignored), in the order of first registration.
class TvqFunctionRegistry {
 public:
  TvqFunctionRegistry() = delete;

  static void Lock();
  static void UnLock();
  static void Register(const String& aFunctionName, TvqSystemFunctionClass aClass);
  static void UnRegister(const String& aFunctionName);
  // Without the lock: for callers that hold it.
  static void AddFunction(const String& aFunctionName, TvqSystemFunctionClass aClass);
  static void RemoveFunction(const String& aFunctionName);
  // aList becomes the names in registry order, each with its class reference as its object
  // (vqFunctionClassOf reads it back).
  static void GetFunctionList(TStrings* aList);
  static TvqSystemFunctionClass GetFunctionClassForName(const String& aFunctionName);
  // A new call value when the name is a built-in that yields a value; nil otherwise.
  static TOwned<TvqSystemFunction> IsSystemFunction(const String& aName);
  // A new call value when the name is any built-in.
  static TOwned<TvqSystemFunction> IsSystemProcedure(const String& aName);
  static bool IsSystemFunction(const String& aName, TvqSystemFunction*& aProgramCall);
  static bool IsSystemProcedure(const String& aName, TvqSystemFunction*& aProgramCall);

  // The registry with the library's built-ins, and its release.
  static void Initialize();
  static void Finalize();
};

// The class reference kept as an entry's object by GetFunctionList.
TvqSystemFunctionClass vqFunctionClassOf(TObject* aObject);

void vqRegisterFunction(const String& aFunctionName, TvqSystemFunctionClass aClass);
void vqUnRegisterFunction(const String& aFunctionName);
// The data type's name without its two-letter prefix: Integer for daInteger.
String vqGetDataTypeAsString(TvqDataType aDataType);

// The library's built-ins in registration order (each category file adds its own).
void vqAddStringFunctions();
void vqAddConversionFunctions();
void vqAddFileFunctions();
void vqAddFormatFunctions();
void vqAddGraphicsFunctions();
void vqAddDateTimeFunctions();
void vqAddMathFunctions();
void vqAddUtilityFunctions();

void InitializeVqFunction();
void FinalizeVqFunction();

}  // namespace quillary
