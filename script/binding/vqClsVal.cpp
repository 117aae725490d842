/*
 * Script values that stand for host objects, classes, their members and calls are parsed,
 * evaluated and assigned here. While a program is built, a class value or call hangs the next
 * member under itself as a property link, and that link is replaced by a call value when the
 * member turns out to be callable. At run time the request goes down this chain: a link asks its
 * parent for the live object, lets TvqClassManager read or write the member, and passes the rest
 * on. Object references are found again by name through the program, or kept as a plain pointer
 * when there is no name. Parent links carry ownership and AddChild sorts children by their child
 * type, so that type has to be set before SetParent. InitializeVqClsVal registers the factories
 * through which the rest of the program makes these values.
 */
#include "script/binding/vqClsVal.h"

#include <algorithm>

#include "core/kwEnum.h"
#include "core/kwRTTIClasses.h"
#include "core/kwTypes.h"
#include "platform/base/strings.h"
#include "platform/base/typeinfo.h"
#include "platform/classes/component.h"
#include "script/binding/vqClsMan.h"
#include "script/binding/vqClsValBuffer.h"
#include "script/compiler/vqClassNames.h"
#include "script/compiler/vqClassProgram.h"
#include "script/statements/vqExpr.h"
#include "script/values/vqConsts.h"

namespace quillary {

namespace {

// Tokens that can begin an argument; TvqProgramCallValue::Build expects one of them after the
// opening bracket and after a comma.
constexpr TvqTokens cExpressionStart{ttIdentifier, ttNumber, ttString, ttType,
                                     ttLParen,     ttMinus,  ttPlus,   ttNot};
// Tokens that carry a finished value on into an index or a member.
constexpr TvqTokens cChainStart{ttLBracket, ttPeriod};

bool IsNilName(const String& aName) {
  return SameText(aName, u"nil");
}

// A name through which an object is found again: neither empty nor the nil constant's.
bool IsLookupName(const String& aName) {
  return !aName.empty() && aName != u"nil";
}

// A number is an object reference only when it designates a live object; 0 and anything else is nil.
TObject* ObjectFromNumber(Int64 aNumber) {
  // The number is turned into an address first, but nothing is read through it before IsLiveObject
  // has accepted it.
  auto* object = reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(aNumber));
  return aNumber != 0 && IsLiveObject(object) ? object : nullptr;
}

// Unwraps one level of variable. A null argument stays null and the value of a variable may be
// missing, so callers test the result.
TvqValue* LookThrough(TvqValue* aValue) {
  return aValue && aValue->Kind() == vkVariable ? aValue->GetValue() : aValue;
}

// A value found by name, taken over: variables stand in by their resolving value.
TvqValue* TakeFound(TvqFound& aFound, bool& aOwned) {
  if (auto* variable = vqCast<TvqVariableValue>(aFound.Get())) {
    TvqValue* standIn = vqVariableToValue(variable);
    if (standIn != variable) {
      aFound.Reset();
      aOwned = true;
      return standIn;
    }
  }
  // Ownership is asked for before Release gives the value up; Build relies on it to decide between
  // adopting the operand and merely linking to it.
  aOwned = aFound.Owned();
  return aFound.Release();
}

}  // namespace

// Nil passes through unchanged, so callers still test for it. A pointer to a dead object raises an
// error that begins with aWhat, for example "as: the object no longer exists".
TObject* vqCheckedObject(TObject* aObject, const String& aWhat) {
  if (aObject && !IsLiveObject(aObject)) throw ECodeError(aWhat + u": the object no longer exists");
  return aObject;
}

// -------------------------------------------------------------------------------------------
// Parameter copying

void vqAssignParamToValue(TvqParamRec* aParamRec, TvqValue* aValue) {
  // Host to script: the raw storage behind the record is copied into a typed buffer, and the
  // script value is then set from that buffer. A missing record, storage or value makes this a
  // no-op.
  if (!aParamRec || !aParamRec->Value || !aValue) return;
  TvqTypedBuffer buffer(aParamRec->DataType, aParamRec->EnumTypeName);
  if (!buffer.Usable()) return;
  // Strings and variants manage their own memory and are copied by assignment. Plain types are
  // copied as bytes, limited to the smaller of the type's size and the raw buffer; a type without
  // a size ends the transfer with aValue untouched.
  if (aParamRec->DataType == daString)
    buffer.Text = *static_cast<const String*>(aParamRec->Value);
  else if (aParamRec->DataType == daVariant)
    buffer.Var = *static_cast<const Variant*>(aParamRec->Value);
  else if (Integer size = kwDataTypeSize(aParamRec->DataType, aParamRec->EnumTypeName); size > 0)
    std::memcpy(buffer.Raw, aParamRec->Value,
                static_cast<size_t>(std::min<Integer>(size, sizeof(buffer.Raw))));
  else
    return;
  // A signed one-byte ordinal of -1 is stored as FF. Read back as an Integer from the zeroed
  // buffer it would be 255; taking it out as ShortInt and putting it back as Integer gives -1.
  // Unsigned kinds need no step, because the upper bytes are already zero.
  if (aParamRec->DataType == daEnum) {
    // Signed ordinal kinds widen with their sign.
    switch (vqEnumOrdType(aParamRec->EnumTypeName)) {
      case otSByte:
        buffer.Put<Integer>(buffer.Get<ShortInt>());
        break;
      case otSWord:
        buffer.Put<Integer>(buffer.Get<SmallInt>());
        break;
      default:
        break;
    }
  }
  // The value is set only when its data type shares its storage form with the buffer; otherwise it
  // silently keeps what it had.
  if (vqSharesStorage(vqDataTypeOfValue(aValue), buffer.Tag)) vqSetValueFromBuffer(aValue, buffer);
}

// Script to host, the reverse of vqAssignParamToValue. The conversion happens in the buffer, so a
// value that cannot be converted leaves the host's storage as it was.
void vqAssignValueToParam(TvqValue* aValue, TvqParamRec* aParamRec) {
  if (!aParamRec || !aParamRec->Value || !aValue) return;
  TvqTypedBuffer buffer(aParamRec->DataType, aParamRec->EnumTypeName);
  if (!buffer.Usable() || !vqGetBufferFromValue(aValue, buffer)) return;
  if (aParamRec->DataType == daString)
    *static_cast<String*>(aParamRec->Value) = buffer.Text;
  else if (aParamRec->DataType == daVariant)
    *static_cast<Variant*>(aParamRec->Value) = buffer.Var;
  else if (Integer size = kwDataTypeSize(aParamRec->DataType, aParamRec->EnumTypeName); size > 0)
    std::memcpy(aParamRec->Value, buffer.Raw,
                static_cast<size_t>(std::min<Integer>(size, sizeof(buffer.Raw))));
}

// -------------------------------------------------------------------------------------------
// TvqObjectResolver

TObject* TvqObjectResolver::GetObjectInstanceFromParent() {
  // Finds the object on which this link works, from the kind of its parent: the result of a call,
  // the instance of a class or object value, the object an expression produced, or the value of
  // the link before. Null means that there is nothing to work on.
  TvqRelative* parent = Parent();
  TObject* object = nullptr;
  if (auto* call = vqCast<TvqProgramCallValue>(parent)) {
    // Called for its effect, which is to run the call and leave a result. The returned value is
    // not used, because with a member chain attached it is the end of that chain and not the
    // object this link needs.
    call->GetValue();
    if (TvqValue* result = call->GetResultValue()) object = result->GetObjectInstance();
  } else if (Is<TvqClassValue>(parent) || Is<TvqObjectValue>(parent)) {
    object = static_cast<TvqValue*>(parent)->GetObjectInstance();
  } else if (auto* expression = vqCast<TvqExpression>(parent)) {
    if (Is<TvqObjectValue>(expression->ResultValue()))
      object = expression->ResultValue()->GetObjectInstance();
  } else if (auto* property = vqCast<TvqPropertyValue>(parent)) {
    if (property->Value()) object = property->Value()->GetObjectInstance();
  }
  if (!object) {
    // Last resort: a parent that holds no object but carries a name is looked up in the program.
    auto* resolver = vqCast<TvqObjectResolver>(parent);
    if (resolver && IsLookupName(resolver->FObjectName)) object = GetObjectFromProgram(resolver);
  }
  return object;
}

bool TvqObjectResolver::GetClassFromValue(TvqValue* aValue, TClass& aClass) {
  // The return value says whether aValue is a class value at all; aClass can still be null when it
  // is True.
  auto* classValue = vqCast<TvqClassValue>(LookThrough(aValue));
  aClass = classValue ? classValue->GetClass() : nullptr;
  return classValue != nullptr;
}

// True means that the value is of a kind that can refer to an object, and aObject may still be
// nil. The integer 0 gives True and nil, while a string gives False, which callers treat as an
// operand that does not fit.
bool TvqObjectResolver::GetObjectFromValue(TvqValue* aValue, TObject*& aObject) {
  aObject = nullptr;
  TvqValue* value = LookThrough(aValue);
  if (!value) return false;
  if (Is<TvqObjectValue>(value) || Is<TvqClassValue>(value)) {
    aObject = value->GetObjectInstance();
  } else if (value->Kind() == vkInteger) {
    aObject = ObjectFromNumber(static_cast<TvqIntegerValue*>(value)->Value());
  } else {
    return false;
  }
  auto* resolver = vqCast<TvqObjectResolver>(value);
  if (!aObject && resolver && IsLookupName(resolver->FObjectName)) {
    // When the variable that holds this value bears the name being looked up, the search would
    // lead back to that same variable, so it is skipped and the object stays nil.
    auto* holder = vqCast<TvqVariableValue>(Parent());
    if (!holder || !SameText(holder->VarName(), resolver->FObjectName))
      aObject = GetObjectFromProgram(resolver);
  }
  return true;
}

TObject* TvqObjectResolver::GetObjectFromProgram(TvqValue* aResolver) {
  auto* resolver = vqCast<TvqObjectResolver>(aResolver);
  TvqProgram* program = resolver ? GetProgram() : nullptr;
  if (!program) return nullptr;
  TvqFound found;
  if (!program->IsAssignable(resolver->FObjectName, found) || !found) return nullptr;
  // The name may lead back to aResolver itself. Its held object is then read directly, because
  // GetObjectInstance on a named value looks the name up again and the two would call each other
  // without end.
  TvqValue* value = found->GetValue();
  if (!value) return nullptr;
  // The answer is read now; a value made for the lookup goes with `found`.
  if (auto* object = vqCast<TvqObjectValue>(value))
    return object == aResolver ? object->HeldObject() : object->GetObjectInstance();
  // HeldObject reads the stored pointer without another lookup by name, which
  // TvqClassValue::GetObjectInstance would start if the instance were nil.
  if (auto* classValue = vqCast<TvqClassValue>(value)) {
    TvqValue* result = classValue->ResultValue();
    return result ? static_cast<TvqObjectValue*>(result)->HeldObject() : nullptr;
  }
  if (value->Kind() == vkInteger) return ObjectFromNumber(static_cast<TvqIntegerValue*>(value)->Value());
  return nullptr;
}

// Null reports operands that cannot be compared as objects. Operators other than =, <> and is
// reach the end with the result still False.
TvqValue* TvqObjectResolver::CompareObjects(TvqValue* aValue, TvqTokenType aOperator) {
  bool result = false;
  if (aOperator == ttEqual || aOperator == ttNe) {
    TObject* other = nullptr;
    TObject* own = nullptr;
    if (!GetObjectFromValue(aValue, other) || !GetObjectFromValue(this, own)) return nullptr;
    // One expression serves both operators. With two nil operands, = gives True == True, so True,
    // and <> gives True == False, so False.
    result = (other == own) == (aOperator == ttEqual);
  } else if (aOperator == ttIs) {
    TClass cls = nullptr;
    TObject* own = nullptr;
    if (!GetClassFromValue(aValue, cls) || !GetObjectFromValue(this, own)) return nullptr;
    // Nil is an instance of no class, so the answer is False without touching the object. A
    // non-nil object has to be alive before its class is asked for, or an error is raised.
    result = own && cls && vqCheckedObject(own, u"is")->InheritsFrom(cls);
  }
  return NewTemporary<TvqBooleanValue>(result);
}

// -------------------------------------------------------------------------------------------
// TvqObjectValue

TvqObjectValue::TvqObjectValue(TObject* aObject) : TvqObjectResolver(vkObject), FObject(aObject) {
  SetStartToken({ttLBracket, ttPeriod, ttAs});
}

void TvqObjectValue::Initialize() {
  TvqObjectResolver::Initialize();
  // The pointer is dropped but FObjectName stays, so a named value can still find its object
  // through the program afterwards.
  FObject = nullptr;
}

String TvqObjectValue::AsString() {
  TObject* object = vqCheckedObject(FObject, u"AsString");
  if (!object) return String();
  // A valid UserName property wins over the component name, and the class name is the answer for
  // objects that are not components. Nil has already given an empty string.
  if (TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(&object->ClassType());
      rtti && rtti->IsValidPropName(object, u"UserName"))
    return rtti->GetPropValueAsString(object, u"UserName");
  if (auto* component = vqCast<TComponent>(object)) return component->Name();
  return object->ClassName();
}

void TvqObjectValue::Clone(TvqValue* aSource) {
  TvqObjectResolver::Clone(aSource);
  if (auto* source = vqCast<TvqObjectValue>(aSource)) {
    // The copy refers to the same host object; the object itself is neither copied nor owned.
    FObject = source->FObject;
    FObjectName = source->FObjectName;
  }
}

TvqValue* TvqObjectValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  // The nil constant and the result of a cast compare as objects too, so nil = x and
  // (x as T) = y answer like x = nil.
  return CompareObjects(aValue, aOperator);
}

bool TvqObjectValue::SetValue(TvqValue* aValue) {
  TObject* object = nullptr;
  const bool accepted = GetObjectFromValue(aValue, object);
  // The assignment happens even when the value was refused, in which case the object is nil. The
  // old reference therefore does not outlive a failed assignment, and listeners are notified in
  // both cases.
  FObject = object;
  NotifySetValue();
  return accepted;
}

TObject* TvqObjectValue::GetObjectInstance() {
  // FObject counts only for values without a name. A named value is resolved through the program
  // at each request, so it follows the variable when that is assigned another object.
  if (FObjectName.empty()) return FObject;
  if (IsNilName(FObjectName)) return nullptr;
  return GetObjectFromProgram(this);
}

void TvqObjectValue::SetObjectInstance(TObject* aObject) {
  FObject = aObject;
}

// -------------------------------------------------------------------------------------------
// TvqClassValue

TvqClassValue::TvqClassValue(TClass aClass) : TvqObjectResolver(vkClass), FClass(aClass) {
  // The result value doubles as the holder of the instance; Instance() and GetObjectFromProgram
  // cast it to TvqObjectValue without a check, so it must not be replaced by another type.
  SetResultValue(NewObject<TvqObjectValue>(nullptr));
  SetStartToken({ttLParen, ttLBracket, ttPeriod, ttAs});
}

TvqObjectValue* TvqClassValue::Instance() const {
  return static_cast<TvqObjectValue*>(ResultValue());
}

void TvqClassValue::AddChild(TvqRelative* aChild) {
  // The chain and the cast operand live in fields of their own and not in the base class's child
  // list. A predecessor is removed first, and because that clears the flag through RemoveChild,
  // SetHasPropertyValue(true) has to come after it.
  if (aChild && aChild->ChildType() == vqctNextLink && Is<TvqValue>(aChild)) {
    if (FPropertyValue && FPropertyValue != aChild) FreeAndNil(FPropertyValue);
    FPropertyValue = static_cast<TvqValue*>(aChild);
    SetHasPropertyValue(true);
    return;
  }
  if (aChild && aChild->ChildType() == vqctCastOperand && Is<TvqValue>(aChild)) {
    if (FTypeCast != aChild) DropTypeCast();
    FTypeCast = static_cast<TvqValue*>(aChild);
    return;
  }
  TvqObjectResolver::AddChild(aChild);
}

Integer TvqClassValue::RemoveChild(TvqRelative* aChild) {
  // Clears the field of a departing child, whether it is being freed or only given another parent,
  // so no pointer to it stays behind.
  if (aChild && aChild == FPropertyValue) {
    FPropertyValue = nullptr;
    SetHasPropertyValue(false);
    return 0;
  }
  if (aChild && aChild == FTypeCast) {
    FTypeCast = nullptr;
    return 0;
  }
  return TvqObjectResolver::RemoveChild(aChild);
}

void TvqClassValue::DropTypeCast() {
  TvqValue* cast = FTypeCast;
  if (!cast) return;
  // A borrowed operand belongs to the program, so it is only unlinked and its notification
  // withdrawn; an owned one is freed.
  if (FTypeCastBorrowed) {
    FTypeCast = nullptr;
    FTypeCastBorrowed = false;
    RemoveNotify(cast);
  } else {
    cast->Free();  // leaves through RemoveChild
  }
}

void TvqClassValue::BeforeDestruction() {
  // Operand and chain go before the base class tears down, while RemoveChild of this class can
  // still clear their fields.
  DropTypeCast();
  FreeAndNil(FPropertyValue);
  TvqObjectResolver::BeforeDestruction();
}

void TvqClassValue::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqObjectResolver::Notify(aCommunicator, aOperation);
  // The program can free a borrowed variable while this value still points at it. Forgetting it
  // here keeps GetValue and DropTypeCast from using a dangling pointer.
  if (aOperation == kwopRemove && FTypeCastBorrowed && aCommunicator == FTypeCast) {
    FTypeCast = nullptr;
    FTypeCastBorrowed = false;
  }
}

// Reads the tokens behind a class or object name: a cast T(x), an "as T", and then members or
// indexes. `expected` holds what may come next, and the end tokens are accepted as well. A token
// that ends the value is pushed back for the caller.
void TvqClassValue::Build(TvqProgram* aProgram, TvqToken* aToken) {
  if (!aProgram) return;
  FreeAndNil(FPropertyValue);
  DropTypeCast();
  FParenTypeCast = false;
  TvqTokens expected = StartToken();
  bool inParens = false;
  bool afterAs = false;
  bool operandOwnsParen = false;
  TvqToken* previous = aToken;
  for (;;) {
    if (aProgram->GetSyntaxError()) return;
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, expected + EndToken(), -1)) return;
    const TvqTokenType type = token->TokenType();
    if (type == ttIdentifier || type == ttType) {
      TvqFound found;
      if (!aProgram->IsValue(token->AsString(), found) || !found) {
        aProgram->TokenToSyntaxError(token, expected, type == ttType ? 9 : 11);
        return;
      }
      bool owned = false;
      TvqValue* operand = TakeFound(found, owned);
      DropTypeCast();
      TvqTokens ends = operand->EndToken();
      // Remembered before ")" is added to the end tokens below: an operand that ends at ")" by
      // itself, such as a call with arguments, leaves that bracket to be read here, and it must
      // not be taken for the end of the cast.
      operandOwnsParen = ends.Contains(ttRParen);
      ends.Include(ttRParen);
      // Behind "as" there need be no closing bracket, so the operand may also end wherever this
      // whole value ends.
      if (afterAs) ends += EndToken();
      expected = ends;
      if (inParens) expected.Include(ttRParen);
      if (owned) {
        // The child type comes before the parent, because AddChild uses it to put the operand into
        // FTypeCast.
        operand->SetTheChildType(vqctCastOperand);
        operand->SetParent(this);
        operand->SetEndToken(ends);
        operand->Build(aProgram, token);
      } else {
        // A declaration of the program (a plain variable) is only linked, never owned.
        FTypeCast = operand;
        FTypeCastBorrowed = true;
        AddNotify(operand);
      }
    } else if (type == ttLParen) {
      inParens = true;
      FParenTypeCast = true;
      expected = TvqTokens{ttIdentifier};
    } else if (type == ttRParen) {
      // A ")" is claimed first by the operand, then by the open cast, and then by the construct
      // around this value, for which it is pushed back.
      if (operandOwnsParen) {
        operandOwnsParen = false;
      } else if (inParens) {
        inParens = false;
        // After T(x) a chain may follow. A value that can stand before ":=" continues with its
        // start tokens, others with their end tokens.
        expected = (EndToken().Contains(ttColonEqual) ? StartToken() : EndToken()) + cChainStart;
      } else if (EndToken().Contains(ttRParen)) {
        aProgram->PriorToken();
        return;
      } else {
        expected = cChainStart;
      }
    } else if (type == ttLBracket || type == ttPeriod) {
      FreeAndNil(FPropertyValue);
      auto* link = NewObject<TvqPropertyValue>();
      // The link has to stop wherever this value would, so it inherits the end tokens before it
      // builds.
      link->SetEndToken(link->EndToken() + EndToken());
      link->SetParent(this);
      // The link reads the bracket itself, as the start of an index, whereas after a period it
      // expects the member name next.
      if (type == ttLBracket) aProgram->PriorToken();
      link->Build(aProgram, token);  // may hand its place to a call value and free itself
      // `link` may no longer exist at this point, so the tokens come from FPropertyValue, which
      // AddChild and RemoveChild keep current.
      expected = FPropertyValue ? FPropertyValue->EndToken() : EndToken();
    } else if (type == ttAs) {
      afterAs = true;
      expected = TvqTokens{ttIdentifier, ttType};
    } else if (EndToken().Contains(type)) {
      aProgram->PriorToken();
      return;
    }
    previous = token;
  }
}

void TvqClassValue::Initialize() {
  TvqObjectResolver::Initialize();
  // A borrowed operand is a variable of the program; resetting it here would wipe a value that
  // this cast is about to read.
  if (FTypeCast && !FTypeCastBorrowed) FTypeCast->Initialize();
  if (auto* chain = vqCast<TvqStatement>(FPropertyValue)) chain->Initialize();
}

String TvqClassValue::AsString() {
  return FClass ? FClass->ClassName() : String();
}

void TvqClassValue::Clone(TvqValue* aSource) {
  TvqObjectResolver::Clone(aSource);
  if (auto* source = vqCast<TvqClassValue>(aSource)) {
    // Class, cast type, name and held object are taken over; the member chain and the cast operand
    // are not copied here.
    FClass = source->FClass;
    FSimpleTypeCast = source->FSimpleTypeCast;
    FObjectName = source->FObjectName;
    Instance()->SetObjectInstance(source->Instance() ? source->Instance()->HeldObject() : nullptr);
  }
}

TvqValue* TvqClassValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  const bool named = !FObjectName.empty();
  TObject* object = nullptr;
  // The roles depend on the name. A named value is the object and aValue the class, as in x as T;
  // without a name this value is the class and aValue the object, as in T(x).
  if (!GetObjectFromValue(named ? this : aValue, object)) return nullptr;
  TClass cls = nullptr;
  const bool simple = FSimpleTypeCast != daUnknown;
  if (!simple && !GetClassFromValue(named ? aValue : this, cls)) return nullptr;
  auto* answer = NewTemporary<TvqObjectValue>(nullptr);
  if (aOperator != ttAs) return answer;
  // A cast that does not fit gives an object value holding nil rather than an exception. Casts to
  // a simple type or to TObject take the object without asking for its class.
  if (simple || cls == &TObject::StaticClass() ||
      (object && cls && vqCheckedObject(object, u"as")->InheritsFrom(cls)))
    answer->SetObjectInstance(object);
  return answer;
}

TvqValue* TvqClassValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  return CompareObjects(aValue, aOperator);
}

TvqDataType TvqClassValue::DataType() {
  if (FPropertyValue) return FPropertyValue->DataType();
  if (FParenTypeCast && FTypeCast) return FTypeCast->DataType();
  return daClass;
}

Pointer TvqClassValue::GetPointerToValue() {
  return Instance()->GetPointerToValue();
}

TvqValue* TvqClassValue::GetValue() {
  // Working out the cast can ask this value for itself again. It then answers uncast, which ends
  // the recursion.
  if (FTypeCasting) return this;
  TvqValue* cast = nullptr;
  if (FTypeCast) {
    FTypeCasting = true;
    try {
      // A named value is the object, so the operand, being the class, does the combining.
      // Otherwise this value is the class and combines with what the operand evaluates to.
      if (!FObjectName.empty())
        cast = FTypeCast->CombineValue(this, ttAs);
      else
        cast = CombineValue(FTypeCast->GetValue(), ttAs);
      TObject* object = nullptr;
      // The cast object is stored as this value's instance, because the first link of the chain
      // gets its object from GetObjectInstance of its parent.
      if (cast && GetObjectFromValue(cast, object)) SetObjectInstance(object);
    } catch (...) {
      // Without this reset, one failed cast would make later calls return the uncast value.
      FTypeCasting = false;
      throw;
    }
    FTypeCasting = false;
  }
  if (FPropertyValue) return FPropertyValue->GetValue();
  if (FTypeCast) return cast;
  return this;
}

bool TvqClassValue::SetValue(TvqValue* aValue) {
  // With a chain attached the assignment is meant for the member at its end, not for the reference
  // held here.
  if (FPropertyValue) return FPropertyValue->SetValue(aValue);
  TObject* object = nullptr;
  const bool accepted = GetObjectFromValue(aValue, object);
  // As with TvqObjectValue, a refused value leaves the reference nil.
  SetObjectInstance(object);
  NotifySetValue();
  return accepted;
}

TObject* TvqClassValue::GetObjectInstance() {
  TObject* object = Instance()->GetObjectInstance();
  if (!object && IsLookupName(FObjectName)) object = GetObjectFromProgram(this);
  return object;
}

void TvqClassValue::SetObjectInstance(TObject* aObject) {
  if (!FObjectName.empty()) {
    if (TvqProgram* program = GetProgram()) {
      TvqFound found;
      if (program->IsVariable(FObjectName, found) && found) {
        // The object is written to the class value that the variable holds, so other users of the
        // variable see it too. `held != this` stops the recursion when that value is this one; it
        // then stores the object in its own instance below.
        if (auto* held = vqCast<TvqClassValue>(found->GetValue()); held && held != this) {
          held->SetObjectInstance(aObject);
          return;
        }
      }
    }
  }
  Instance()->SetObjectInstance(aObject);
}

// -------------------------------------------------------------------------------------------
// TvqPropertyValue

TvqPropertyValue::TvqPropertyValue(const String& aPropertyName, TvqValue* aValue)
    : FPropertyName(aPropertyName) {
  // Set in the constructor, so that a later SetParent lands in the parent's FPropertyValue.
  SetTheChildType(vqctNextLink);
  SetStartToken({ttIdentifier, ttNumber, ttString, ttType, ttLParen, ttLBracket});
  SetEndToken({ttSemiColon, ttPeriod});
  if (aValue) aValue->SetParent(this);
}

void TvqPropertyValue::AddChild(TvqRelative* aChild) {
  TvqObjectResolver::AddChild(aChild);
  if (Is<TvqValue>(aChild) && aChild->ChildType() != vqctResultValue) {
    // Freeing the old value clears FValue through RemoveChild, so the new pointer must be stored
    // afterwards.
    if (FValue && FValue != aChild) FValue->Free();
    FValue = static_cast<TvqValue*>(aChild);
  }
}

Integer TvqPropertyValue::RemoveChild(TvqRelative* aChild) {
  if (aChild && aChild == FValue) FValue = nullptr;
  return TvqObjectResolver::RemoveChild(aChild);
}

TClass TvqPropertyValue::GetClassInstanceFromParent() {
  // The class in which the next member is looked up at compile time, taken from a class value or
  // from the class value a call returns. Other parents give null, which Build reports as a syntax
  // error.
  TvqRelative* parent = Parent();
  if (auto* classValue = vqCast<TvqClassValue>(parent)) return classValue->GetClass();
  if (auto* call = vqCast<TvqProgramCallValue>(parent))
    if (auto* result = vqCast<TvqClassValue>(call->GetResultValue())) return result->GetClass();
  return nullptr;
}

void TvqPropertyValue::Build(TvqProgram* aProgram, TvqToken* aToken) {
  if (!aProgram) return;
  TvqTokens expected = StartToken();
  bool replaced = false;
  TvqToken* previous = aToken;
  for (;;) {
    if (aProgram->GetSyntaxError()) break;
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, expected + EndToken(), -1)) break;
    const TvqTokenType type = token->TokenType();
    if (type == ttIdentifier || type == ttType || type == ttLBracket) {
      TClass cls = GetClassInstanceFromParent();
      // In Obj.Caption the token before is the period and this one is the name. In Obj[0] both are
      // the "[", which is pushed back so that the indexed call reads it as its opening bracket;
      // FPropertyName then stays as it was.
      if (previous && previous->TokenType() == ttPeriod)
        FPropertyName = token->AsString();
      else if (previous && previous->TokenType() == ttLBracket)
        aProgram->PriorToken();
      TOwned<TvqValue> made;
      if (!cls || !TvqClassManager::GetPropAccessValue(cls, FPropertyName, made)) {
        aProgram->TokenToSyntaxError(token, expected + EndToken(), -1);
        break;
      }
      TvqValue* value = made.release();
      // Kept before the end tokens are widened below: it decides afterwards whether the next token
      // closed the member itself or belongs to someone else.
      const TvqTokens own = value->EndToken();
      if (Is<TvqProgramCallValue>(value)) {
        // The call takes this node's place under the former parent.
        TvqRelative* former = Parent();
        // This node leaves its parent first. If the call were attached while the node still sat in
        // FPropertyValue, AddChild would free the node in the middle of its own Build.
        SetParent(nullptr);
        value->SetTheChildType(vqctNextLink);
        value->SetParent(former);
        replaced = true;
      } else {
        value->SetTheChildType(vqctNextLink);
        value->SetParent(this);
        // A value that is no object resolver has no members, so a period can no longer follow it.
        if (!Is<TvqObjectResolver>(value)) {
          TvqTokens ends = EndToken();
          ends.Exclude(ttPeriod);
          SetEndToken(ends);
        }
      }
      value->SetEndToken(own + EndToken());
      value->Build(aProgram, token);
      if (aProgram->GetSyntaxError()) break;
      TvqToken* next = aProgram->NextToken();
      // A token that closes the member, such as the ")" of its argument list, is used up here;
      // others go back to the reader.
      if (next && own.Contains(next->TokenType())) {
        expected = EndToken();
      } else {
        aProgram->PriorToken();
        expected = value->EndToken();
      }
      if (replaced) {
        FValue = nullptr;
        break;
      }
    } else if (type == ttRParen || type == ttRBracket) {
      if (EndToken().Contains(type)) {
        aProgram->PriorToken();
        break;
      }
      expected = EndToken();
    } else if (EndToken().Contains(type)) {
      aProgram->PriorToken();
      break;
    } else {
      aProgram->TokenToSyntaxError(token, expected, 13);
      break;
    }
    previous = token;
  }
  // Left to the very end because the loop still uses this node. After Build the caller must not
  // touch its pointer to the link and has to ask the parent again.
  if (replaced) Free();
}

void TvqPropertyValue::Initialize() {
  TvqObjectResolver::Initialize();
}

void TvqPropertyValue::Refresh(TObject* aObject) {
  // Brings FValue up to date from the host object; FCache spares the search for the member record
  // on later uses of this call site.
  if (FValue) TvqClassManager::GetPropValue(aObject, FPropertyName, FValue, &FCache);
}

TvqValue* TvqPropertyValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  TObject* object = GetObjectInstanceFromParent();
  if (!object || !FValue) return nullptr;
  Refresh(object);
  // When the member has a chain of its own, the operator applies to the value at the end of that
  // chain, as in Label1.Font.Size + 1, and not to the member itself.
  if (FValue->HasPropertyValue()) {
    TvqValue* end = FValue->GetValue();
    return end ? end->CombineValue(aValue, aOperator) : nullptr;
  }
  return FValue->CombineValue(aValue, aOperator);
}

TvqValue* TvqPropertyValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  TObject* object = GetObjectInstanceFromParent();
  if (!object || !FValue) return nullptr;
  Refresh(object);
  if (FValue->HasPropertyValue()) {
    TvqValue* end = FValue->GetValue();
    return end ? end->CompareValue(aValue, aOperator) : nullptr;
  }
  return FValue->CompareValue(aValue, aOperator);
}

TvqDataType TvqPropertyValue::DataType() {
  return FValue ? FValue->DataType() : daUnknown;
}

TvqValue* TvqPropertyValue::GetValue() {
  // The member is read again at each request, since the host may have changed it in the meantime.
  if (TObject* object = GetObjectInstanceFromParent()) Refresh(object);
  return FValue ? FValue->GetValue() : nullptr;
}

bool TvqPropertyValue::SetValue(TvqValue* aValue) {
  if (!FValue) return false;
  TObject* object = GetObjectInstanceFromParent();
  if (!object) return false;
  bool written;
  if (FValue->HasPropertyValue()) {
    // Label1.Font.Bold := True: the member is read and the assignment goes down its chain; a
    // read-only member still lets its own members be written.
    Refresh(object);
    written = FValue->SetValue(aValue);
  } else {
    // A refusal leaves before NotifySetValue, so listeners hear nothing of it.
    if (FValue->IsReadOnly()) return false;
    written = TvqClassManager::SetPropValue(object, FPropertyName, aValue, &FCache);
  }
  NotifySetValue();
  return written;
}

// -------------------------------------------------------------------------------------------
// TvqProgramCallValue

TvqProgramCallValue::TvqProgramCallValue() : TvqObjectResolver(vkValue) {
  // Formal parameters are found by their position among the children, and FParamRecIndex runs
  // parallel to them, so the order must be kept.
  SetOrderedChildren(true);
}

void TvqProgramCallValue::BeforeDestruction() {
  FreeRunParameters();
  FreeAndNil(FPropertyValue);
  TvqObjectResolver::BeforeDestruction();
}

void TvqProgramCallValue::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqObjectResolver::Notify(aCommunicator, aOperation);
  if (aOperation != kwopRemove) return;
  auto it = std::find(FRunParameters.begin(), FRunParameters.end(), aCommunicator);
  if (it != FRunParameters.end()) FRunParameters.erase(it);
}

void TvqProgramCallValue::AddChild(TvqRelative* aChild) {
  if (aChild && aChild->ChildType() == vqctNextLink && Is<TvqValue>(aChild)) {
    if (FPropertyValue && FPropertyValue != aChild) FreeAndNil(FPropertyValue);
    FPropertyValue = static_cast<TvqValue*>(aChild);
    SetHasPropertyValue(true);
    return;
  }
  // Arguments are kept apart from the child list, which leaves the child positions to the formal
  // parameters.
  if (aChild && aChild->ChildType() == vqctArgument && Is<TvqValue>(aChild)) {
    FRunParameters.push_back(static_cast<TvqValue*>(aChild));
    return;
  }
  TvqObjectResolver::AddChild(aChild);
}

Integer TvqProgramCallValue::RemoveChild(TvqRelative* aChild) {
  if (aChild && aChild == FPropertyValue) {
    FPropertyValue = nullptr;
    SetHasPropertyValue(false);
    return 0;
  }
  auto it = std::find(FRunParameters.begin(), FRunParameters.end(), aChild);
  if (it != FRunParameters.end()) {
    Integer index = static_cast<Integer>(it - FRunParameters.begin());
    FRunParameters.erase(it);
    return index;
  }
  // The entry at the same position goes with the formal, so the others keep their record numbers:
  // with {0, 2, 3}, removing child 1 leaves {0, 3}.
  Integer index = TvqObjectResolver::RemoveChild(aChild);
  if (index >= 0 && index < static_cast<Integer>(FParamRecIndex.size()))
    FParamRecIndex.erase(FParamRecIndex.begin() + index);
  return index;
}

Integer TvqProgramCallValue::GetAllChildCount() {
  return GetChildCount() + GetRunParameterCount() + (FPropertyValue ? 1 : 0);
}

TvqRelative* TvqProgramCallValue::GetAllChildForIndex(Integer aIndex) {
  // The order is formals, arguments, chain. With two formals, two arguments and a chain, index 3
  // becomes 1 and gives the second argument, and index 4 becomes 2, the argument count, and gives
  // the chain.
  if (aIndex < GetChildCount()) return GetChildForIndex(aIndex);
  aIndex -= GetChildCount();
  if (aIndex < GetRunParameterCount()) return FRunParameters[static_cast<size_t>(aIndex)];
  if (aIndex == GetRunParameterCount() && FPropertyValue) return FPropertyValue;
  return GetChildForIndex(aIndex + GetChildCount() + GetRunParameterCount());  // raises the index error
}

TvqVariableValue* TvqProgramCallValue::GetParameterForIndex(Integer aIndex) const {
  return vqCast<TvqVariableValue>(GetChildForIndex(aIndex));
}

void TvqProgramCallValue::AddParameter(TvqValue* aValue, Integer aRecordIndex) {
  if (!aValue) return;
  aValue->SetTheChildType(vqctStatement);
  // Has to run before SetParent: the count does not yet include the new formal and so equals its
  // position, 0 for the first one.
  FParamRecIndex.push_back(aRecordIndex < 0 ? GetParameterCount() : aRecordIndex);
  aValue->SetParent(this);
  SetStartToken(FDefaultStartToken);
  SetEndToken(EndToken() + FDefaultEndToken);
}

Integer TvqProgramCallValue::GetParameterRecordIndex(Integer aIndex) const {
  // A position without an entry stands for itself.
  return aIndex >= 0 && aIndex < static_cast<Integer>(FParamRecIndex.size())
             ? FParamRecIndex[static_cast<size_t>(aIndex)]
             : aIndex;
}

TvqValue* TvqProgramCallValue::GetRunParameterForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetRunParameterCount()) return nullptr;
  return FRunParameters[static_cast<size_t>(aIndex)];
}

void TvqProgramCallValue::AddRunParameter(TvqValue* aValue) {
  if (!aValue) return;
  aValue->SetTheChildType(vqctArgument);
  aValue->SetParent(this);
}

void TvqProgramCallValue::FreeRunParameters() {
  while (!FRunParameters.empty()) FRunParameters.back()->Free();  // leaves through RemoveChild
}

TvqStatement* TvqProgramCallValue::GetStatementForIndex(Integer aIndex) const {
  return vqCast<TvqStatement>(GetChildForIndex(aIndex));
}

void TvqProgramCallValue::RaiseMissingParameter() const {
  throw ECodeError(FProgramName + u": missing parameter value");
}

TvqValue* TvqProgramCallValue::EvaluateArgument(Integer aIndex) {
  // This is where a call compiled with too few arguments fails: the absent one comes back as null
  // and raises the missing parameter error.
  TvqValue* argument = GetRunParameterForIndex(aIndex);
  TvqValue* value = argument ? argument->GetValue() : nullptr;
  if (!value) RaiseMissingParameter();
  return value;
}

TvqValue* TvqProgramCallValue::GetParameterValue(Integer aIndex) {
  TvqValue* value = EvaluateArgument(aIndex);
  TvqVariableValue* variable = nullptr;
  if (value->Kind() == vkVariable) {
    variable = static_cast<TvqVariableValue*>(value);
    value = variable->GetValue();
    if (!value) RaiseMissingParameter();
  } else {
    // The argument's value may sit directly in a variable, which is then its parent; that variable
    // is needed for the link below.
    variable = vqCast<TvqVariableValue>(value->Parent());
  }
  TvqVariableValue* formal = GetParameterForIndex(aIndex);
  TvqValue* formalValue = formal ? formal->GetValue() : nullptr;
  // A value the formal does not accept must not leave an earlier call's value behind.
  if (!formalValue || !formalValue->SetValue(value)) RaiseMissingParameter();
  // Value parameters are read-only, so this link to the caller's variable is made only for
  // parameters that can hand a value back.
  if (!formalValue->IsReadOnly() && variable) formalValue->AddNotify(variable);
  return formalValue;
}

void TvqProgramCallValue::SetParameterValue(Integer aIndex) {
  // Copies the formal's value back into the argument, the opposite direction of GetParameterValue;
  // read-only formals have nothing to return.
  TvqVariableValue* formal = GetParameterForIndex(aIndex);
  TvqValue* formalValue = formal ? formal->GetValue() : nullptr;
  if (!formalValue || formalValue->IsReadOnly()) return;
  TvqValue* argument = GetRunParameterForIndex(aIndex);
  if (TvqValue* value = argument ? argument->GetValue() : nullptr) value->SetValue(formalValue);
}

TvqValue* TvqProgramCallValue::GetResultValue() const {
  TvqValue* result = ResultValue();
  return result ? result->GetValue() : nullptr;
}

void TvqProgramCallValue::Build(TvqProgram* aProgram, TvqToken* aToken) {
  if (!aProgram) return;
  FreeAndNil(FPropertyValue);
  FreeRunParameters();
  const Integer formals = GetParameterCount();
  Integer k = 0;
  // `chainMode` means that the argument list is over and only a member or index may follow. A call
  // without formal parameters starts there, since it reads no argument list.
  bool chainMode = formals == 0;
  bool chainBuilt = false;
  bool failed = false;
  bool opened = false;
  TvqTokens expected = formals > 0 ? StartToken() : EndToken() + cChainStart;
  TvqToken* previous = aToken;
  for (;;) {
    if (aProgram->GetSyntaxError()) {
      failed = true;
      break;
    }
    TvqToken* token = aProgram->NextToken();
    if (aProgram->CheckForError(token, previous, expected + EndToken(), -1)) {
      failed = true;
      break;
    }
    const TvqTokenType type = token->TokenType();
    if (chainMode) {
      if (type == ttLBracket || type == ttPeriod) {
        auto* link = NewObject<TvqPropertyValue>();
        link->SetEndToken(link->EndToken() + EndToken());
        link->SetParent(this);
        if (type == ttLBracket) aProgram->PriorToken();
        link->Build(aProgram, token);
        chainMode = false;
        chainBuilt = true;
      }
      break;
    }
    if (!opened && k == 0 && StartToken().Contains(type)) {
      // The opening "(" or "[" of the argument list, not a parenthesised first argument.
      opened = true;
      expected = cExpressionStart;
    } else if (cExpressionStart.Contains(type)) {
      auto* argument = NewObject<TvqExpression>();
      argument->SetAllowAssignment(false);
      if (k < formals)
        if (TvqVariableValue* formal = GetParameterForIndex(k))
          argument->SetReturnDataType(formal->DataType());
      // An argument before the last also ends at the closing bracket, so that fewer arguments
      // than parameters compile (the first absent one is an error when the call runs).
      const TvqTokens closing =
          StartToken() == TvqTokens{ttLParen} ? TvqTokens{ttRParen} : TvqTokens{ttRBracket};
      // With two parameters, argument 0 ends at a comma or the closing bracket, and argument 1 at
      // the end tokens of the call.
      argument->SetEndToken(k >= formals - 1 ? EndToken() : TvqTokens{ttComma} + closing);
      AddRunParameter(argument);
      argument->Build(aProgram, token);
      ++k;
      expected = k < formals
                     ? TvqTokens{ttComma}
                     : (StartToken() == TvqTokens{ttLParen} ? TvqTokens{ttRParen} : TvqTokens{ttRBracket});
    } else if (type == ttRParen || type == ttRBracket) {
      chainMode = true;
      expected = EndToken() + cChainStart;
    } else if (type == ttComma) {
      expected = cExpressionStart;
    } else {
      break;
    }
    previous = token;
  }
  if (failed) return;
  if (chainMode && formals > 0) {
    // In Foo(1); the loop stops after reading the ";". Going back two tokens makes the ")" the
    // next one again, because the builder above expects to read it as the end token of this call.
    aProgram->PriorToken();
    aProgram->PriorToken();
  } else if (!chainBuilt) {
    // Only the token read ahead goes back. After a chain there is nothing to return, since the
    // link has already pushed back its own end token.
    aProgram->PriorToken();
  }
}

void TvqProgramCallValue::Initialize() {
  TvqObjectResolver::Initialize();
  if (auto* chain = vqCast<TvqStatement>(FPropertyValue)) chain->Initialize();
  for (TvqValue* argument : FRunParameters) argument->Initialize();
}

String TvqProgramCallValue::AsString() {
  return GetEnumName(TypeInfoOf<TvqTokenType>(), FProgramType) + u": " + FProgramName;
}

TvqValue* TvqProgramCallValue::CombineValue(TvqValue* aValue, TvqTokenType aOperator) {
  // Only a function has a value to work with. GetValue below runs the call, so combining or
  // comparing executes it.
  if (FProgramType != ttFunction) return nullptr;
  TvqValue* value = GetValue();
  return value ? value->CombineValue(aValue, aOperator) : nullptr;
}

TvqValue* TvqProgramCallValue::CompareValue(TvqValue* aValue, TvqTokenType aOperator) {
  if (FProgramType != ttFunction) return nullptr;
  TvqValue* value = GetValue();
  return value ? value->CompareValue(aValue, aOperator) : nullptr;
}

TvqDataType TvqProgramCallValue::DataType() {
  if (FPropertyValue) return FPropertyValue->DataType();
  if (TvqValue* result = ResultValue()) return result->DataType();
  return daUnknown;
}

TObject* TvqProgramCallValue::GetObjectInstance() {
  // Reads the result that the last run left; the call is not run again.
  TvqValue* result = GetResultValue();
  return result ? result->GetObjectInstance() : nullptr;
}

TvqValue* TvqProgramCallValue::GetValue() {
  // The chain read at the end asks this call for its object and so comes back in here. Answering
  // null keeps the host method from running a second time, and GetObjectInstanceFromParent then
  // uses the stored result.
  if (FGettingValue) return nullptr;
  FGettingValue = true;
  // Clears the flag on exceptions too; otherwise one failed call would return null from then on.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FGettingValue};
  // A constructor has no object to work on yet, so the class manager gets none. Other calls go to
  // the parent's object, and without one the call executes itself.
  if (Is<TvqConstructor>(this)) {
    TvqClassManager::GetPropValue(nullptr, FProgramName, this, &FCache);
  } else if (TObject* object = GetObjectInstanceFromParent()) {
    TvqClassManager::GetPropValue(object, FProgramName, this, &FCache);
  } else {
    Execute();
  }
  if (FPropertyValue) return FPropertyValue->GetValue();
  return GetResultValue();
}

bool TvqProgramCallValue::SetValue(TvqValue* aValue) {
  TObject* object = GetObjectInstanceFromParent();
  if (object && Is<TvqPropertyValue>(Parent()))
    TvqClassManager::GetPropValue(object, FProgramName, this, &FCache);
  // In List[0].Name := x the element has been read above and the assignment goes on to its member.
  if (FPropertyValue) return FPropertyValue->SetValue(aValue);
  if (!object) return false;
  // For an indexed write the new value travels in the result of this call, and the call itself is
  // passed on, so that index arguments and value arrive together.
  if (TvqValue* result = GetResultValue()) result->SetValue(aValue);
  return TvqClassManager::SetPropValue(object, FProgramName, this, &FCache);
}

// -------------------------------------------------------------------------------------------
// TvqFunctionCallValue

TvqFunctionCallValue::TvqFunctionCallValue(TvqValue* aResultValue) {
  SetProgramType(ttFunction);
  if (aResultValue) SetResultValue(aResultValue);
}

// -------------------------------------------------------------------------------------------
// TvqTalvoProgramCallValue

TvqTalvoProgramCallValue::TvqTalvoProgramCallValue() {
  SetOrderedChildren(true);
}

TvqTalvoProgramCallValue::TvqTalvoProgramCallValue(TvqProgram* aProgram) : TvqTalvoProgramCallValue() {
  SetProgramObject(aProgram);
}

void TvqTalvoProgramCallValue::BeforeDestruction() {
  // Signing off and clearing the field first keeps the base class's teardown from touching the
  // program.
  if (FProgramObject) RemoveNotify(FProgramObject);
  FProgramObject = nullptr;
  TvqProgramCallValue::BeforeDestruction();
}

void TvqTalvoProgramCallValue::SetProgramObject(TvqProgram* aProgram) {
  if (FProgramObject) RemoveNotify(FProgramObject);
  // Stored before CloneParameters, which reads the field. The parameters and arguments of the
  // former program go in either case, and without a new program the call is left without a name.
  FProgramObject = aProgram;
  FreeParameters();
  FreeRunParameters();
  if (aProgram) {
    AddNotify(aProgram);
    FProgramName = aProgram->ProgramName();
    FProgramType = aProgram->ProgramType();
    CloneParameters();
  } else {
    FProgramName.clear();
    FProgramType = ttFunction;
  }
}

// Frees from the last position down; each Free takes the child off the list, so the count falls
// and the loop ends.
void TvqTalvoProgramCallValue::FreeParameters() {
  while (GetParameterCount() > 0) GetChildForIndex(GetParameterCount() - 1)->Free();
  FParamRecIndex.clear();
}

void TvqTalvoProgramCallValue::CloneParameters() {
  if (!FProgramObject) return;
  for (Integer i = 0; i < FProgramObject->GetParameterCount(); ++i) {
    // The call gets copies of its own, so its formals can be freed and rebuilt without touching
    // the parameters of the program.
    TOwned<TvqValue> copy = vqCopyValue(FProgramObject->GetParameterForIndex(i));
    if (copy) AddParameter(copy.release());
  }
}

void TvqTalvoProgramCallValue::Notify(TvqCommunicator* aCommunicator, TkwOperationType aOperation) {
  TvqProgramCallValue::Notify(aCommunicator, aOperation);
  // Any word from the called program (a new source, its removal) means it must be looked up again.
  if (FProgramObject && aCommunicator == FProgramObject) SetProgramObject(nullptr);
}

TvqValue* TvqTalvoProgramCallValue::GetValue() {
  TvqProgram* program = FProgramObject;
  // After Notify has dropped the program, the call yields null until a program is set again.
  if (!program) return nullptr;
  const Integer count = GetParameterCount();
  std::vector<TvqValue*> arguments;
  arguments.reserve(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) {
    // Variables are looked through, so `arguments` keeps the value each one holds, and writing to
    // that value after the run changes the caller's variable.
    TvqValue* value = LookThrough(EvaluateArgument(i));
    if (!value) RaiseMissingParameter();
    arguments.push_back(value);
    // The parameter's value takes the copy: value parameters are read-only holders.
    if (TvqVariableValue* parameter = program->GetParameterForIndex(i); parameter && parameter->GetValue())
      parameter->GetValue()->SetValue(value);
  }
  // Raised only around Execute and lowered on both ways out, so an exception cannot leave it set
  // for a later run.
  program->SetParametersInitialized(true);
  try {
    program->Execute();
  } catch (...) {
    program->SetParametersInitialized(false);
    throw;
  }
  program->SetParametersInitialized(false);
  TvqValue* answer = nullptr;
  // The answer is a copy, because the program's own result may be overwritten by its next run: in
  // F(1) + F(2) both operands could otherwise be the same value.
  if (TvqValue* result = program->GetResultValue()) {
    TOwned<TvqValue> copy;
    if (vqDataTypeToValue(vqDataTypeOfValue(result) == daClass ? daClass : result->DataType(), copy) &&
        copy) {
      // The bin is fetched while `copy` still owns the value, so an error here or in SetValue
      // frees it. Once added, the value belongs to the bin and the caller must not free it.
      TvqThrowAwayBin* bin = RequireThrowAwayBin();
      copy->SetValue(result);
      answer = copy.get();
      bin->Add(copy.release());
    }
  }
  // Var parameters hand their final value back to the caller's variables.
  for (Integer i = 0; i < count && i < program->GetParameterCount(); ++i) {
    TvqVariableValue* parameter = program->GetParameterForIndex(i);
    if (!parameter || parameter->IsReadOnly()) continue;
    if (TvqValue* final = program->GetParameterValue(i)) arguments[static_cast<size_t>(i)]->SetValue(final);
  }
  return answer;
}

// -------------------------------------------------------------------------------------------
// Registration with name resolution

namespace {

TvqValue* MakeClassValue(TClass aClass) {
  return TvqClassValue::CreateValue(aClass);
}

TvqValue* MakeObjectValue(TObject* aObject, const String& aObjectName) {
  // The class is that of the actual object; without an object the value has no class.
  auto* value = TvqClassValue::CreateValue(aObject ? &aObject->ClassType() : nullptr);
  value->SetObjectName(aObjectName);
  value->SetObjectInstance(aObject);
  return value;
}

TvqValue* MakeSimpleTypeCast(TvqDataType aDataType) {
  // A simple cast has no class; the data type set below makes CombineValue skip the class check.
  auto* value = TvqClassValue::CreateValue(nullptr);
  value->SetSimpleTypeCast(aDataType);
  return value;
}

TvqValue* MakeVariableValue(TvqVariableValue* aVariable) {
  TvqValue* held = aVariable ? aVariable->GetValue() : nullptr;
  if (!Is<TvqClassValue>(held) && !Is<TvqObjectValue>(held)) return nullptr;
  auto* heldClass = vqCast<TvqClassValue>(held);
  auto* value = TvqClassValue::CreateValue(heldClass ? heldClass->GetClass() : nullptr);
  value->SetObjectName(aVariable->VarName());
  return value;
}

TvqTokenType CallProgramType(TvqValue* aCall) {
  auto* call = vqCast<TvqProgramCallValue>(aCall);
  return call ? call->ProgramType() : ttUnknown;
}

// Its address is registered, so it has to live as long as the registration does; the order of the
// entries must match the struct.
const TvqClassValueMakers kMakers{MakeObjectValue, MakeSimpleTypeCast, MakeVariableValue, CallProgramType};

}  // namespace

namespace {

// The nil constant: an object value without object, which compares as an object.
TvqValue* MakeNilValue() {
  TvqObjectValue* value = TvqObjectValue::CreateValue(nullptr);
  // GetObjectInstance recognises this name and answers null without searching the program.
  value->SetObjectName(u"nil");
  return value;
}

}  // namespace

void InitializeVqClsVal() {
  vqSetClassValueFactory(MakeClassValue);
  vqRegisterClassValueMakers(&kMakers);
  vqRegisterNilValueMaker(MakeNilValue);
}

void FinalizeVqClsVal() {
  // The registrations are withdrawn in the reverse of the order in which they were made.
  vqRegisterNilValueMaker(nullptr);
  vqRegisterClassValueMakers(nullptr);
  vqSetClassValueFactory(nullptr);
}

}  // namespace quillary
