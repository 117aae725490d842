// kwDesignEventHub: the design event hub, a communicator with six groups of multicast events to
// which the designer's tools subscribe, and the parameter objects that travel with those events.
// Report objects reach the hub through the design messages and property-change notices of their
// topmost communicator.
#pragma once

#include "core/kwComm.h"
#include "core/kwMulticast.h"
#include "platform/classes/input_types.h"
#include "platform/classes/stringlist.h"

namespace quillary {

// One multicast event of a group: the field FmcX and its reader mcX().
#define QUILLARY_MC_EVENT(E)     \
 public:                         \
  TkwMulticastEvent* E() const { \
    return F##E;                 \
  }                              \
                                 \
 private:                        \
  TkwMulticastEvent* const F##E = Adopt(NewObject<TkwMulticastEvent>());

// The base of the event groups: owns the events of its descendants and frees them, in the order
// they were made, while the group is still whole.
class TkwDesignEventGroup : public TObject {
  QUILLARY_CLASS(TkwDesignEventGroup, TObject)
 public:
  // A descendant that overrides this must still call it; otherwise the events would go only with
  // FEvents, after the descendant's own part is destroyed.
  void BeforeDestruction() override;

 protected:
  TkwDesignEventGroup() = default;
  // Protected here and in the classes below, so outside code can neither delete such an object
  // directly nor put one on the stack; the hub holds its groups through TOwned.
  ~TkwDesignEventGroup() override = default;
  // Takes ownership and answers the same pointer, which lets QUILLARY_MC_EVENT create, register
  // and store an event in one field initializer. Events are therefore adopted in the order in
  // which a group declares them.
  TkwMulticastEvent* Adopt(TkwMulticastEvent* aEvent);

 private:
  // The sole owner of the events; the fields in the descendants are plain pointers to the same
  // objects. It sits in the base because base members are constructed first, so it is ready when
  // the first descendant field calls Adopt.
  std::vector<TOwned<TkwMulticastEvent>> FEvents;
};

// The hub raises the height, control-create, add, remove and destroy events from messages 1125 and
// 1137 to 1140. The three mouse events have no message there and must be raised on the event
// itself.
class TkwDesignBandEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwDesignBandEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcAdd)
  QUILLARY_MC_EVENT(mcDesignControlCreate)
  QUILLARY_MC_EVENT(mcDesignControlMouseDown)
  QUILLARY_MC_EVENT(mcDesignControlMouseMove)
  QUILLARY_MC_EVENT(mcDesignControlMouseUp)
  QUILLARY_MC_EVENT(mcDestroy)
  QUILLARY_MC_EVENT(mcHeightChange)
  QUILLARY_MC_EVENT(mcRemove)
 protected:
  ~TkwDesignBandEvents() override = default;
};

// Names one property of one object. The object is only pointed to, while the name is held as the
// object's own String.
class TkwPropertyChangeEventParams : public TObject {
  QUILLARY_CLASS(TkwPropertyChangeEventParams, TObject)
 public:
  TObject* Component() const { return FComponent; }
  const String& PropertyName() const { return FPropertyName; }
  // Sets both values together, so a reader does not see the object of one change with the property
  // name of another.
  void Update(TObject* aComponent, const String& aPropName) {
    FComponent = aComponent;
    FPropertyName = aPropName;
  }

 protected:
  ~TkwPropertyChangeEventParams() override = default;

 private:
  // Not owned, and not cleared when the notification is over, so read it while the event runs and
  // do not rely on it later.
  TObject* FComponent = nullptr;
  String FPropertyName;
};

// Messages reach eight of these events. mcBeforePropertyChange, mcZOrderChange and the three mouse
// events have no case in the hub's switch. mcNameChange gets message 1124 only when the object
// does not descend from the parent class of TkwReport.
class TkwDesignComponentEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwDesignComponentEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcAdd)
  QUILLARY_MC_EVENT(mcBeforePropertyChange)
  QUILLARY_MC_EVENT(mcDataPipelineChange)
  QUILLARY_MC_EVENT(mcDesignControlCreate)
  QUILLARY_MC_EVENT(mcDesignControlMouseDown)
  QUILLARY_MC_EVENT(mcDesignControlMouseMove)
  QUILLARY_MC_EVENT(mcDesignControlMouseUp)
  QUILLARY_MC_EVENT(mcDestroy)
  QUILLARY_MC_EVENT(mcNameChange)
  QUILLARY_MC_EVENT(mcAfterPropertyChange)
  QUILLARY_MC_EVENT(mcRemove)
  QUILLARY_MC_EVENT(mcUpdate)
  QUILLARY_MC_EVENT(mcZOrderChange)
 public:
  // Fills the group's one shared parameter object and answers it.
  TkwPropertyChangeEventParams* GetPropertyChangeEventParams(TObject* aComponent,
                                                             const String& aPropertyName);
  // Answers the shared object as last filled, without changing it; before the first fill its
  // component is nil and its name empty.
  TkwPropertyChangeEventParams* PropertyChangeEventParams() const { return FPropertyChangeEventParams.get(); }

 protected:
  ~TkwDesignComponentEvents() override = default;

 private:
  // Made once with the group and reused for each property change, so a notice allocates no new
  // parameter object. It outlives the events, which BeforeDestruction frees before the members are
  // destroyed.
  TOwned<TkwPropertyChangeEventParams> FPropertyChangeEventParams = MakeOwned<TkwPropertyChangeEventParams>();
};

// From messages the hub raises just mcReportDestroy, mcDestroyComponent and mcGetDisplayFormats.
// The first two follow a report or component event of the same message, so their handlers run
// second and may find that an earlier handler has already freed the object.
class TkwDesignEndUserEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwDesignEndUserEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcAfterPreview)
  QUILLARY_MC_EVENT(mcAssignField)
  QUILLARY_MC_EVENT(mcBeforePreview)
  QUILLARY_MC_EVENT(mcCreateComponent)
  QUILLARY_MC_EVENT(mcCreateReport)
  QUILLARY_MC_EVENT(mcCustomOpenDoc)
  QUILLARY_MC_EVENT(mcCustomSaveDoc)
  QUILLARY_MC_EVENT(mcCustomSaveQueryDoc)
  QUILLARY_MC_EVENT(mcDestroyComponent)
  QUILLARY_MC_EVENT(mcFormDestroy)
  QUILLARY_MC_EVENT(mcGetAliasForField)
  QUILLARY_MC_EVENT(mcGetDataNames)
  QUILLARY_MC_EVENT(mcGetDisplayFormats)
  QUILLARY_MC_EVENT(mcGetFieldForAlias)
  QUILLARY_MC_EVENT(mcGetFields)
  QUILLARY_MC_EVENT(mcGetFieldAliases)
  QUILLARY_MC_EVENT(mcHelp)
  QUILLARY_MC_EVENT(mcPreview)
  QUILLARY_MC_EVENT(mcReportDestroy)
  QUILLARY_MC_EVENT(mcReportSelected)
  QUILLARY_MC_EVENT(mcTabChange)
  QUILLARY_MC_EVENT(mcTabChanged)
  QUILLARY_MC_EVENT(mcUpdateMRU)
  QUILLARY_MC_EVENT(mcUpdateWindowCaption)
  QUILLARY_MC_EVENT(mcValidateComponent)
 protected:
  ~TkwDesignEndUserEvents() override = default;
};

// Messages raise these events except the three for design layers. Messages 1142 and 1143 split by
// class: a TkwReport fires mcAdd or mcRemove, anything else, nil included, fires mcAddSubreport or
// mcRemoveSubreport.
class TkwDesignReportEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwDesignReportEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcAdd)
  QUILLARY_MC_EVENT(mcAddDesignLayer)
  QUILLARY_MC_EVENT(mcAddSubreport)
  QUILLARY_MC_EVENT(mcBeginUpdate)
  QUILLARY_MC_EVENT(mcCaptionChange)
  QUILLARY_MC_EVENT(mcDesignLayerIndexChange)
  QUILLARY_MC_EVENT(mcDestroy)
  QUILLARY_MC_EVENT(mcEndUpdate)
  QUILLARY_MC_EVENT(mcLoadEnd)
  QUILLARY_MC_EVENT(mcLoadStart)
  QUILLARY_MC_EVENT(mcNewEnd)
  QUILLARY_MC_EVENT(mcNewStart)
  QUILLARY_MC_EVENT(mcLanguageChange)
  QUILLARY_MC_EVENT(mcLayoutChange)
  QUILLARY_MC_EVENT(mcNameChange)
  QUILLARY_MC_EVENT(mcRemoveSubreport)
  QUILLARY_MC_EVENT(mcUnitsChange)
  QUILLARY_MC_EVENT(mcRemove)
  QUILLARY_MC_EVENT(mcRemoveDesignLayer)
  QUILLARY_MC_EVENT(mcSaveStart)
 protected:
  ~TkwDesignReportEvents() override = default;
};

// The hub owns this group but routes no message to it, so its events run only when code calls
// Notify on them through SelectionEvents().
class TkwDesignSelectionEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwDesignSelectionEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcSelectBand)
  QUILLARY_MC_EVENT(mcBeforeRemove)
  QUILLARY_MC_EVENT(mcAfterAdd)
  QUILLARY_MC_EVENT(mcAfterChange)
  QUILLARY_MC_EVENT(mcAfterRemove)
  QUILLARY_MC_EVENT(mcBeforeAdd)
  QUILLARY_MC_EVENT(mcBeforeChange)
  QUILLARY_MC_EVENT(mcBeginUpdate)
  QUILLARY_MC_EVENT(mcSelectComponent)
  QUILLARY_MC_EVENT(mcEndUpdate)
  QUILLARY_MC_EVENT(mcSelectDesignLayer)
  QUILLARY_MC_EVENT(mcSelectReport)
 protected:
  ~TkwDesignSelectionEvents() override = default;
};

// Like the selection group, this one gets nothing from DesignEventNotify; its events are raised
// directly through WorkspaceEvents().
class TkwWorkspaceEvents : public TkwDesignEventGroup {
  QUILLARY_CLASS(TkwWorkspaceEvents, TkwDesignEventGroup)
  QUILLARY_MC_EVENT(mcDesignModeChanged)
  QUILLARY_MC_EVENT(mcDPIChanged)
  QUILLARY_MC_EVENT(mcDragDrop)
  QUILLARY_MC_EVENT(mcDragOver)
  QUILLARY_MC_EVENT(mcKeyDown)
  QUILLARY_MC_EVENT(mcKeyUp)
  QUILLARY_MC_EVENT(mcMouseDown)
  QUILLARY_MC_EVENT(mcMouseLeave)
  QUILLARY_MC_EVENT(mcMouseMove)
  QUILLARY_MC_EVENT(mcMouseUp)
  QUILLARY_MC_EVENT(mcPaint)
  QUILLARY_MC_EVENT(mcScaleChanged)
 protected:
  ~TkwWorkspaceEvents() override = default;
};

#undef QUILLARY_MC_EVENT

// The design messages that the hub routes to its groups.
inline constexpr Cardinal kwDesignMsgFirst = 1124;
// Inclusive: 1124 to 1156 spans 33 ids, of which 28 have a case in DesignEventNotify. A new id
// needs a case there as well as a place in this range.
inline constexpr Cardinal kwDesignMsgLast = 1156;

// Offers two separate ways to listen: the mutual links of a communicator, which report the hub's
// own end through kwopRemove, and the multicast events of the groups. A tool that keeps a pointer
// to the hub needs the link to know when to drop it.
class TkwDesignEventHub : public TkwCommunicator {
  QUILLARY_CLASS(TkwDesignEventHub, TkwCommunicator)
 public:
  // Builds the six groups with their events at once, so a tool can subscribe as soon as the hub
  // exists.
  explicit TkwDesignEventHub(TComponent* aOwner);
  // Tells its partners, then frees the six groups with their events.
  void BeforeDestruction() override;

  // Fires the events of message aEventID with the hub as sender; nothing while the hub is being
  // destroyed or for an id it does not route.
  void DesignEventNotify(Cardinal aEventID, TObject* aEventParams);

  // This and the five readers below lend the group without giving it away. They answer nil once
  // BeforeDestruction has released the groups, so do not keep the pointer beyond the hub's life.
  TkwDesignBandEvents* BandEvents() const { return FBandEvents.get(); }
  TkwDesignComponentEvents* ComponentEvents() const { return FComponentEvents.get(); }
  TkwDesignEndUserEvents* EndUserEvents() const { return FEndUserEvents.get(); }
  TkwDesignReportEvents* ReportEvents() const { return FReportEvents.get(); }
  TkwDesignSelectionEvents* SelectionEvents() const { return FSelectionEvents.get(); }
  TkwWorkspaceEvents* WorkspaceEvents() const { return FWorkspaceEvents.get(); }

 protected:
  ~TkwDesignEventHub() override = default;

 private:
  // The groups are created in this order and released in the same order by BeforeDestruction,
  // which leaves nothing for the destructor to free.
  TOwned<TkwDesignBandEvents> FBandEvents;
  TOwned<TkwDesignComponentEvents> FComponentEvents;
  TOwned<TkwDesignEndUserEvents> FEndUserEvents;
  TOwned<TkwDesignReportEvents> FReportEvents;
  TOwned<TkwDesignSelectionEvents> FSelectionEvents;
  TOwned<TkwWorkspaceEvents> FWorkspaceEvents;
};

// ---------------------------------------------------------------------------------------------
// Event parameters, made and read by the designer and the report library.

class TkwMouseEventParams : public TObject {
  QUILLARY_CLASS(TkwMouseEventParams, TObject)
 public:
  TkwMouseEventParams() = default;
  // Goes through Update, so a new object and a reused one are filled by the same code.
  TkwMouseEventParams(TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY, Integer aWheelDelta) {
    Update(aButton, aShift, aX, aY, aWheelDelta);
  }
  // Replaces the whole state, so one object can serve a stream of mouse events. The last three
  // arguments share a type, and the compiler will not notice if they are swapped.
  void Update(TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY, Integer aWheelDelta) {
    FButton = aButton;
    FShift = aShift;
    FX = aX;
    FY = aY;
    FWheelDelta = aWheelDelta;
  }
  // Built from the stored pair on each call: after an Update with aX 12 and aY 30 it answers {12,
  // 30}.
  TPoint CursorPos() const { return TPoint{FX, FY}; }
  TMouseButton Button() const { return FButton; }
  TShiftState Shift() const { return FShift; }
  Integer WheelDelta() const { return FWheelDelta; }
  Integer X() const { return FX; }
  Integer Y() const { return FY; }

 protected:
  ~TkwMouseEventParams() override = default;

 private:
  // A default-made object already reports the left button, so this value alone does not show that
  // an event was recorded.
  TMouseButton FButton = mbLeft;
  TShiftState FShift;
  Integer FWheelDelta = 0;
  Integer FX = 0;
  Integer FY = 0;
};

class TkwKeyboardEventParams : public TObject {
  QUILLARY_CLASS(TkwKeyboardEventParams, TObject)
 public:
  // There are no separate setters, so a handler is not offered a way to hand back a changed key.
  void Update(Word aKey, TShiftState aShift) {
    FKey = aKey;
    FShift = aShift;
  }
  Word Key() const { return FKey; }
  TShiftState Shift() const { return FShift; }

 protected:
  ~TkwKeyboardEventParams() override = default;

 private:
  Word FKey = 0;
  TShiftState FShift;
};

class TkwDragEventParams : public TObject {
  QUILLARY_CLASS(TkwDragEventParams, TObject)
 public:
  // Keeps a plain pointer to the source, which must stay alive while handlers read it.
  void Update(TObject* aSource, Integer aX, Integer aY) {
    FSource = aSource;
    FX = aX;
    FY = aY;
  }
  TPoint CursorPos() const { return TPoint{FX, FY}; }
  TObject* Source() const { return FSource; }
  Integer X() const { return FX; }
  Integer Y() const { return FY; }

 protected:
  ~TkwDragEventParams() override = default;

 private:
  TObject* FSource = nullptr;
  Integer FX = 0;
  Integer FY = 0;
};

// Adds no data; its own class is what lets a receiver tell a drop from a drag-over.
class TkwDragDropEventParams : public TkwDragEventParams {
  QUILLARY_CLASS(TkwDragDropEventParams, TkwDragEventParams)
 protected:
  ~TkwDragDropEventParams() override = default;
};

class TkwDragOverEventParams : public TkwDragEventParams {
  QUILLARY_CLASS(TkwDragOverEventParams, TkwDragEventParams)
 public:
  using TkwDragEventParams::Update;
  // The using line keeps the three-argument Update visible, which this overload would otherwise
  // hide. That shorter form leaves the drag state and the answer as they were: after Update(src,
  // 5, 5, dsDragEnter, true), Update(src, 6, 5) moves X to 6 and Accept() is still true.
  void Update(TObject* aSource, Integer aX, Integer aY, TDragState aDragState, bool aAccept) {
    TkwDragEventParams::Update(aSource, aX, aY);
    FDragState = aDragState;
    FAccept = aAccept;
  }
  bool Accept() const { return FAccept; }
  // Lets a handler give its answer. The aAccept passed to Update stands if nobody calls this, and
  // with several handlers the last call wins.
  void SetAccept(bool aValue) { FAccept = aValue; }
  TDragState DragState() const { return FDragState; }

 protected:
  ~TkwDragOverEventParams() override = default;

 private:
  bool FAccept = false;
  TDragState FDragState = dsDragEnter;
};

class TkwCreatReportEventParams : public TObject {
  QUILLARY_CLASS(TkwCreatReportEventParams, TObject)
 public:
  const String& DataName() const { return FDataName; }
  void SetDataName(const String& aValue) { FDataName = aValue; }
  TObject* Report() const { return FReport; }
  // Stores the pointer without taking ownership. The type is TObject, so a reader has to check the
  // class before using it as a report.
  void SetReport(TObject* aValue) { FReport = aValue; }

 protected:
  ~TkwCreatReportEventParams() override = default;

 private:
  String FDataName;
  TObject* FReport = nullptr;
};

class TkwGetFieldAliasesEventParams : public TObject {
  QUILLARY_CLASS(TkwGetFieldAliasesEventParams, TObject)
 public:
  TStrings* FieldAliases() const { return FFieldAliases; }
  // Keeps the caller's list, not a copy, so strings added through FieldAliases() land in that
  // list. It is nil until set.
  void SetFieldAliases(TStrings* aValue) { FFieldAliases = aValue; }

 protected:
  ~TkwGetFieldAliasesEventParams() override = default;

 private:
  TStrings* FFieldAliases = nullptr;
};

class TkwGetFieldsEventParams : public TObject {
  QUILLARY_CLASS(TkwGetFieldsEventParams, TObject)
 public:
  const String& DataName() const { return FDataName; }
  void SetDataName(const String& aValue) { FDataName = aValue; }
  TStrings* FieldList() const { return FFieldList; }
  // The list is borrowed as well: what a handler adds goes straight to the list's owner, who must
  // keep it alive during the event.
  void SetFieldList(TStrings* aValue) { FFieldList = aValue; }

 protected:
  ~TkwGetFieldsEventParams() override = default;

 private:
  String FDataName;
  TStrings* FFieldList = nullptr;
};

class TkwHelpEventParams : public TObject {
  QUILLARY_CLASS(TkwHelpEventParams, TObject)
 public:
  TkwHelpEventParams() = default;
  // The initializers follow the order of the fields, which is the order C++ runs them in, and not
  // that of the arguments.
  TkwHelpEventParams(const String& aHelpFile, const String& aKeyPhrase, bool aCallHelp)
      : FCallHelp(aCallHelp), FHelpFile(aHelpFile), FKeyPhrase(aKeyPhrase) {}
  bool CallHelp() const { return FCallHelp; }
  void SetCallHelp(bool aValue) { FCallHelp = aValue; }
  const String& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const String& aValue) { FHelpFile = aValue; }
  const String& KeyPhrase() const { return FKeyPhrase; }
  void SetKeyPhrase(const String& aValue) { FKeyPhrase = aValue; }

 protected:
  ~TkwHelpEventParams() override = default;

 private:
  bool FCallHelp = false;
  String FHelpFile;
  String FKeyPhrase;
};

class TkwTabChangeEventParams : public TObject {
  QUILLARY_CLASS(TkwTabChangeEventParams, TObject)
 public:
  bool AllowChange() const { return FAllowChange; }
  void SetAllowChange(bool aValue) { FAllowChange = aValue; }
  Integer TabIndex() const { return FTabIndex; }
  void SetTabIndex(Integer aValue) { FTabIndex = aValue; }

 protected:
  ~TkwTabChangeEventParams() override = default;

 private:
  // Starts as a refusal: unless someone calls SetAllowChange(true), a reader sees that the change
  // is not allowed.
  bool FAllowChange = false;
  Integer FTabIndex = 0;
};

class TkwValidateComponentEventParams : public TObject {
  QUILLARY_CLASS(TkwValidateComponentEventParams, TObject)
 public:
  TObject* Component() const { return FComponent; }
  void SetComponent(TObject* aValue) { FComponent = aValue; }
  bool IsValid() const { return FIsValid; }
  void SetIsValid(bool aValue) { FIsValid = aValue; }

 protected:
  ~TkwValidateComponentEventParams() override = default;

 private:
  TObject* FComponent = nullptr;
  // False until set, so a component nobody has judged reads as not valid. SetComponent does not
  // reset it, so an object reused for a second component still carries the first verdict.
  bool FIsValid = false;
};

// Holds an alias and a field name side by side and translates nothing. Setting one leaves the
// other alone, so a reused object can pair a new alias with an old name.
class TkwFieldAliasEventParams : public TObject {
  QUILLARY_CLASS(TkwFieldAliasEventParams, TObject)
 public:
  TObject* DataPipeline() const { return FDataPipeline; }
  void SetDataPipeline(TObject* aValue) { FDataPipeline = aValue; }
  const String& FieldAlias() const { return FFieldAlias; }
  void SetFieldAlias(const String& aValue) { FFieldAlias = aValue; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& aValue) { FFieldName = aValue; }

 protected:
  ~TkwFieldAliasEventParams() override = default;

 private:
  TObject* FDataPipeline = nullptr;
  String FFieldAlias;
  String FFieldName;
};

class TkwGetDisplayFormatsEventParams : public TObject {
  QUILLARY_CLASS(TkwGetDisplayFormatsEventParams, TObject)
 public:
  TObject* Component() const { return FComponent; }
  void SetComponent(TObject* aValue) { FComponent = aValue; }
  TStrings* DisplayFormats() const { return FDisplayFormats; }
  // Borrowed like the other string lists here; formats added through DisplayFormats() go to the
  // list that was passed in.
  void SetDisplayFormats(TStrings* aValue) { FDisplayFormats = aValue; }

 protected:
  ~TkwGetDisplayFormatsEventParams() override = default;

 private:
  TObject* FComponent = nullptr;
  TStrings* FDisplayFormats = nullptr;
};

class TkwConfirmEventParams : public TObject {
  QUILLARY_CLASS(TkwConfirmEventParams, TObject)
 public:
  bool Result() const { return FResult; }
  void SetResult(bool aValue) { FResult = aValue; }

 protected:
  ~TkwConfirmEventParams() override = default;

 private:
  // Starts as no, and keeps the last answer if the object is used again without SetResult.
  bool FResult = false;
};

class TkwPageEventParams : public TObject {
  QUILLARY_CLASS(TkwPageEventParams, TObject)
 public:
  TObject* Page() const { return FPage; }
  void SetPage(TObject* aValue) { FPage = aValue; }

 protected:
  ~TkwPageEventParams() override = default;

 private:
  // Not owned; nil until a page is set.
  TObject* FPage = nullptr;
};

class TkwChangeScaleParams : public TObject {
  QUILLARY_CLASS(TkwChangeScaleParams, TObject)
 public:
  TkwChangeScaleParams() = default;
  TkwChangeScaleParams(Integer aM, Integer aD, bool aIsDPIChange) { Update(aM, aD, aIsDPIChange); }
  // Stores the values as given, with no reduction or range check, and sets the flag in the same
  // call so that it belongs to this pair.
  void Update(Integer aM, Integer aD, bool aIsDPIChange) {
    FM = aM;
    FD = aD;
    FIsDPIChange = aIsDPIChange;
  }
  Integer M() const { return FM; }
  Integer D() const { return FD; }
  bool IsDPIChange() const { return FIsDPIChange; }

 protected:
  ~TkwChangeScaleParams() override = default;

 private:
  Integer FM = 0;
  // A default-made object answers 0 here until the first Update, so do not divide by D() before
  // then.
  Integer FD = 0;
  bool FIsDPIChange = false;
};

}  // namespace quillary
