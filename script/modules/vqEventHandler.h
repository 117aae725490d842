// Event handlers: Talvo programs bound to one event of one report component. A handler names its
// component by user name and its event by name; attached to a code module it finds the component,
// takes the event's id from the component's type class and listens to the component through a
// private communicator that lets that one event through. A delivery copies the event's parameters
// into the program's parameters, runs the program through the code module and copies var
// parameters back. The handler follows its component's renaming and goes when the component goes.
//
// Kept as they have always been, because stored templates rely on them:
// - A component name that finds nothing is tried once more without its last character, so a
//   handler stored for a missing "Label12" binds to "Label1" when the module fixes it up.
// - An exception class raised inside a script reaches the sender as ECodeError.
//
// Ownership: the code module owns the handler; the handler owns its listener. The component is not
// owned: its kwopRemove frees the handler, after the delivery in progress when there is one.
#pragma once

#include "core/kwComm.h"
#include "script/compiler/vqClassProgram.h"

namespace quillary {

struct TvqPropRec;
class TvqParamRec;
class TvqCodeModule;

class TvqEventHandler : public TvqProgram {
  QUILLARY_CLASS(TvqEventHandler, TvqProgram)
 public:
  TvqEventHandler();
  void BeforeDestruction() override;

  // Stores the name; outside stream reading also renames the program (component + event name),
  // binds again and rewrites the declaration line, keeping the body.
  void SetComponentName(const String& aValue);
  const String& ComponentName() const { return FComponentName; }
  // Stores the name and, with a bound component, takes the event's id from its type class.
  // EQuillaryError for an event whose record has no id.
  void SetEventName(const String& aValue);
  const String& EventName() const { return FEventName; }
  Integer EventID() const { return FEventID; }
  void SetEventID(Integer aValue) { FEventID = aValue; }
  // The bound component, binding first when the binding is out of date; nil while reading.
  TkwCommunicator* GetComponent();
  TkwCommunicator* Component() { return GetComponent(); }
  // The private listener (events of the component reach the handler through it).
  TkwCommunicator* Listener() const { return FWalkieTalkie.get(); }
  bool Busy() const { return FBusy; }

  void SetCodeModule(TkwCommunicator* aCodeModule) override;
  void Loaded() override;
  void Initialize() override;
  String GetDeclaration() override;
  void GenerateProgramShell() override;
  // Runs the program for the delivery in progress.
  virtual void FireEvent(TObject* Sender, TkwCommunicator* aCommunicator, Integer aEventID);

  String PropRecToDeclaration(const TvqPropRec& aPropRec);
  static String ParamToTypeString(const TvqParamRec* aParamRec);
  String ReadWriteParametersToCode();

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, ComponentName);
    QUILLARY_PROPERTY(b, EventName);
    QUILLARY_PROPERTY(b, EventID);
  }

 protected:
  ~TvqEventHandler() override;

 private:
  void WalkieTalkieEventNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator, Integer aEventID,
                                    TvqParamList* aParams);
  void WalkieTalkieNotifyEvent(TObject* Sender, TkwCommunicator* aCommunicator, TkwOperationType aOperation);
  // The component's type-class record of the event; False when there is none.
  bool EventPropRec(TvqPropRec& aPropRec);
  void SetListenedEvent(Integer aEventID);

  TkwCommunicator* FComponent = nullptr;
  String FComponentName;
  bool FComponentOutOfSync = false;
  String FDeclaration;
  String FEventName;
  Integer FEventID = 0;
  TvqParamList* FParams = nullptr;
  TOwned<TkwCommunicator> FWalkieTalkie;
  bool FBusy = false;
  // The component went while a delivery ran: the handler goes when the delivery ends.
  bool FFreePending = false;
};

}  // namespace quillary
