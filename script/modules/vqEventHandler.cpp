/*
 * Binds a script program to one event of a report component and runs it when that event arrives.
 * Setting the module or the component name leads to GetComponent, which finds the component,
 * registers the listener on it and calls SetEventName to open the listener for the event's id. An
 * arriving event parks its parameter list in FParams for the length of the delivery; Initialize
 * reads the list from there, and var parameters are written back after the run. The declaration
 * text is built from the same event record that supplies the id, which is why parameters can be
 * matched by position.
 */
#include "script/modules/vqEventHandler.h"

#include <algorithm>

#include "core/kwRTTI.h"
#include "script/binding/vqClsMan.h"
#include "script/binding/vqClsValBuffer.h"
#include "script/library/vqFunction.h"
#include "script/modules/vqCodeModule.h"
#include "script/values/vqClassValue.h"

namespace quillary {

namespace {

constexpr const Char* kCRLF = u"\r\n";

// Frees the parameter list of an event record when the scope ends, also when an exception leaves
// it. The record must outlive this guard, so declare it first.
struct TPropRecParams {
  explicit TPropRecParams(TvqPropRec& aRec) : Rec(aRec) {}
  ~TPropRecParams() {
    if (Rec.Params) Rec.Params->Free();
    Rec.Params = nullptr;
  }
  TvqPropRec& Rec;
};

}  // namespace

TvqEventHandler::TvqEventHandler() : FWalkieTalkie(NewObject<TkwCommunicator>(nullptr)) {
  // With an empty set no event gets through until SetListenedEvent puts one in.
  FWalkieTalkie->SetEventNotifies(TkwEvents());
  FWalkieTalkie->SetOnEventNotify(MakeMethod<&TvqEventHandler::WalkieTalkieEventNotifyEvent>(this));
  FWalkieTalkie->SetOnNotify(MakeMethod<&TvqEventHandler::WalkieTalkieNotifyEvent>(this));
}

TvqEventHandler::~TvqEventHandler() = default;

// The callbacks are taken off before the listener is released, so nothing that happens during its
// destruction can call into a handler that is itself going away.
void TvqEventHandler::BeforeDestruction() {
  if (FWalkieTalkie) {
    FWalkieTalkie->SetOnEventNotify(nullptr);
    FWalkieTalkie->SetOnNotify(nullptr);
    FWalkieTalkie.reset();
  }
  FComponent = nullptr;
  TvqProgram::BeforeDestruction();
}

// Replaces the whole set, so at most one event is listened to; -1 or any other id out of range
// switches listening off.
void TvqEventHandler::SetListenedEvent(Integer aEventID) {
  TkwEvents events;
  // The range is tested before the cast because a Byte would wrap: 256 would become 0 and select a
  // different event.
  if (aEventID >= 0 && aEventID <= 255) events.Include(static_cast<Byte>(aEventID));
  FWalkieTalkie->SetEventNotifies(events);
}

void TvqEventHandler::SetComponentName(const String& aValue) {
  FComponentName = aValue;
  if (Reading()) return;
  // "Label1" and "OnPrint" give the program name "Label1OnPrint". This has to come before
  // GetDeclaration, which writes the program name into the header line.
  SetProgramName(FComponentName + FEventName);
  // Forces GetComponent to search again; otherwise it would return the component still bound under
  // the old name.
  FComponentOutOfSync = true;
  GetComponent();
  // Without a declaration to put in its place the first line stays, so an unbound handler keeps
  // its header.
  const String declaration = GetDeclaration();
  if (!declaration.empty()) SetSource(declaration + GetBlock());
  SendNotify(this, kwopUserNameChange);
}

// On success the record may carry a parameter list that the caller has to free, which the callers
// here leave to TPropRecParams.
bool TvqEventHandler::EventPropRec(TvqPropRec& aPropRec) {
  if (!FComponent || FEventName.empty()) return false;
  return TvqClassManager::GetPropRec(&FComponent->ClassType(), FEventName, aPropRec);
}

// Listening to the previous event stops first. Without a component only the name is kept, and
// GetComponent calls this again once it has bound one. An event without a record is not an error;
// the handler just does not listen.
void TvqEventHandler::SetEventName(const String& aValue) {
  if (!FEventName.empty()) SetListenedEvent(-1);
  FEventName = aValue;
  if (FEventName.empty() || !FComponent) return;
  TvqPropRec rec;
  if (!EventPropRec(rec)) return;
  TPropRecParams params(rec);
  FEventID = rec.EventID;
  if (FEventID == -1)
    throw EQuillaryError(u"TvqEventHandler.SetEventName: No RTTI for event " + FEventName + u" exists.");
  SetListenedEvent(FEventID);
}

TkwCommunicator* TvqEventHandler::GetComponent() {
  if (Reading()) return nullptr;
  if (!FComponentOutOfSync && FComponent) return FComponent;
  // The old component must lose the listener before the new one gets it, or its events would still
  // run this handler.
  if (FComponent) FComponent->RemoveEventNotify(FWalkieTalkie.get());
  FComponent = nullptr;
  TkwCommunicator* found = CodeModule() ? CodeModule()->FindUserObject(FComponentName) : nullptr;
  if (found) {
    // The component is set before SetEventName is called, because that method looks up the event's
    // record through FComponent.
    FComponent = found;
    FComponentOutOfSync = false;
    found->AddEventNotify(FWalkieTalkie.get());
    SetEventName(FEventName);
  }
  return FComponent;
}

// The base call comes first, since GetComponent searches in the module it sets.
void TvqEventHandler::SetCodeModule(TkwCommunicator* aCodeModule) {
  TvqProgram::SetCodeModule(aCodeModule);
  GetComponent();
}

void TvqEventHandler::Loaded() {
  // While reading, SetComponentName stores the name and returns. Passing the stored name again
  // makes up for the renaming and binding skipped then.
  SetComponentName(FComponentName);
  TvqProgram::Loaded();
}

// Copies the event's parameters into the program's. FParams is null outside a delivery, and then
// the program starts without event values.
void TvqEventHandler::Initialize() {
  TvqProgram::Initialize();
  if (!FParams) return;
  // By position, for the positions both sides have; the declaration was made from the same record.
  const Integer count = std::min(GetParameterCount(), FParams->ParamCount());
  for (Integer i = 0; i < count; ++i) {
    TvqParamRec* rec = FParams->GetParam(i);
    TvqValue* value = GetParameterValue(i);
    if (!rec->Value || !value) continue;
    // A value of another type would be read from storage of the wrong size.
    if (!vqSharesStorage(vqDataTypeOfValue(value), rec->DataType))
      throw ECodeError(u"The handler declares parameter " + GetParameterForIndex(i)->VarName() +
                       u" with a type other than the event's " + vqGetDataTypeAsString(rec->DataType) + u".");
    vqAssignParamToValue(rec, value);
  }
}

// A handler that is not compiled, or not attached to a code module, lets the event pass without an
// error.
void TvqEventHandler::FireEvent(TObject* Sender, TkwCommunicator* aCommunicator, Integer aEventID) {
  if (!Compiled() || !Is<TvqCodeModule>(CodeModule())) return;
  static_cast<TvqCodeModule*>(CodeModule())->ExecuteProgram(this);
}

void TvqEventHandler::WalkieTalkieEventNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator,
                                                   Integer aEventID, TvqParamList* aParams) {
  // A handler that makes its own component fire the event again does not run inside itself.
  if (FBusy) return;
  // Marks the handler busy and lends it the parameter list. The destructor undoes both even after
  // an exception, so FParams never outlives the caller's list.
  struct TDelivery {
    explicit TDelivery(TvqEventHandler& aHandler, TvqParamList* aParams) : Handler(aHandler) {
      Handler.FBusy = true;
      Handler.FParams = aParams;
    }
    ~TDelivery() {
      Handler.FBusy = false;
      Handler.FParams = nullptr;
    }
    TvqEventHandler& Handler;
  };
  try {
    // The delivery must end inside the try block: its destructor writes to the handler, which may
    // be freed in the lines that follow.
    TDelivery delivery(*this, aParams);
    FireEvent(Sender, aCommunicator, aEventID);
    if (aParams) {
      const Integer count = std::min(GetParameterCount(), aParams->ParamCount());
      for (Integer i = 0; i < count; ++i) {
        TvqParamRec* rec = aParams->GetParam(i);
        // Only var parameters with storage are written back; the sender's other values stay as
        // they were.
        if (rec->IsVar && rec->Value) vqAssignValueToParam(GetParameterValue(i), rec);
      }
    }
  } catch (...) {
    // A removal noted during the run is carried out on the failing path too, before the exception
    // goes on to the sender.
    if (FFreePending) Free();
    throw;
  }
  if (FFreePending) Free();
}

void TvqEventHandler::WalkieTalkieNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator,
                                              TkwOperationType aOperation) {
  if (!FComponent || aCommunicator != FComponent) return;
  if (aOperation == kwopRemove) {
    // Cleared at once, so a handler that has to wait for its delivery to end holds no pointer to
    // the removed component.
    FComponent = nullptr;
    FComponentOutOfSync = true;
    // A running delivery still stands on the handler; it goes when the delivery ends.
    if (FBusy)
      FFreePending = true;
    else
      Free();
  } else if (aOperation == kwopUserNameChange) {
    SetComponentName(FComponent->UserName());
  }
}

// Texts.

String TvqEventHandler::ParamToTypeString(const TvqParamRec* aParamRec) {
  switch (aParamRec->DataType) {
    case daObject:
    case daClass:
      return aParamRec->ParamClassType ? aParamRec->ParamClassType->ClassName() : String();
    case daEnum:
      return aParamRec->EnumTypeName;
    default:
      return vqGetDataTypeAsString(aParamRec->DataType);
  }
}

// A parameter named Result makes the event a function and must be the last in the list, because
// the return type is read from there. With const A, var B and Result the count drops from 3 to 2,
// giving "function P(const A: T1; var B: T2):T3;".
String TvqEventHandler::PropRecToDeclaration(const TvqPropRec& aPropRec) {
  TvqParamList* params = aPropRec.Params;
  const bool isFunction = params && params->IndexOf(u"Result") >= 0;
  Integer count = params ? params->ParamCount() : 0;
  if (isFunction) --count;
  String text = (isFunction ? u"function " : u"procedure ") + ProgramName();
  if (count > 0) {
    text += u"(";
    for (Integer i = 0; i < count; ++i) {
      const TvqParamRec* rec = params->GetParam(i);
      if (i > 0) text += u"; ";
      if (rec->IsConst)
        text += u"const ";
      else if (rec->IsVar)
        text += u"var ";
      text += rec->Name + u": " + ParamToTypeString(rec);
    }
    text += u")";
  }
  if (isFunction) text += u":" + ParamToTypeString(params->GetParam(params->ParamCount() - 1));
  return text + u";";
}

// Without both names and a bound component the last text built is returned, which is empty if
// there was none. The result ends in a line break, so callers append the body directly.
String TvqEventHandler::GetDeclaration() {
  if (FComponentName.empty() || FEventName.empty() || !GetComponent()) return FDeclaration;
  TvqPropRec rec;
  if (EventPropRec(rec)) {
    TPropRecParams params(rec);
    FDeclaration = PropRecToDeclaration(rec);
  } else {
    // An event the type class does not know gets a procedure without parameters.
    FDeclaration = u"procedure " + ProgramName() + u";";
  }
  FDeclaration += kCRLF;
  return FDeclaration;
}

// Writes one unfinished assignment, "  Name := ", for each var parameter, or nothing when there
// are none.
String TvqEventHandler::ReadWriteParametersToCode() {
  TvqPropRec rec;
  if (!GetComponent() || !EventPropRec(rec)) return String();
  TPropRecParams params(rec);
  if (!rec.Params) return String();
  // The return value is not a parameter to assign here, so it is taken out before the loop.
  rec.Params->RemoveParam(u"Result");
  String code;
  for (Integer i = 0; i < rec.Params->ParamCount(); ++i)
    if (rec.Params->GetParam(i)->IsVar) code += u"  " + rec.Params->GetParam(i)->Name + u" := " + kCRLF;
  if (!code.empty()) code += kCRLF;
  return code;
}

void TvqEventHandler::GenerateProgramShell() {
  SetSource(GetDeclaration() + u"begin" + kCRLF + kCRLF + ReadWriteParametersToCode() + u"end;");
}

}  // namespace quillary
