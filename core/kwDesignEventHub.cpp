/*
 * Turns numbered design messages into multicast events for the designer's tools. DesignEventNotify
 * takes an id and one object, picks an event from the band, component, report or end-user group,
 * and passes the object on unchanged with the hub as sender. The constructor builds the groups,
 * which own their events; BeforeDestruction frees them once the partners have been told, and no
 * message is routed after that.
 */
#include "core/kwDesignEventHub.h"

namespace quillary {

void TkwDesignEventGroup::BeforeDestruction() {
  // The loop fixes the order, first made first freed, which clear() alone does not promise. The
  // event fields of the descendants keep the old addresses, so the mcX() readers must not be used
  // from here on.
  for (auto& e : FEvents) e.reset();
  FEvents.clear();
  TObject::BeforeDestruction();
}

TkwMulticastEvent* TkwDesignEventGroup::Adopt(TkwMulticastEvent* aEvent) {
  FEvents.emplace_back(aEvent);
  return aEvent;
}

TkwPropertyChangeEventParams* TkwDesignComponentEvents::GetPropertyChangeEventParams(
    TObject* aComponent, const String& aPropertyName) {
  // The one object is overwritten, so a pointer kept from an earlier call now shows this change
  // instead; a nested property change does the same to the outer one.
  FPropertyChangeEventParams->Update(aComponent, aPropertyName);
  return FPropertyChangeEventParams.get();
}

TkwDesignEventHub::TkwDesignEventHub(TComponent* aOwner)
    : TkwCommunicator(aOwner),
      FBandEvents(NewObject<TkwDesignBandEvents>()),
      FComponentEvents(NewObject<TkwDesignComponentEvents>()),
      FEndUserEvents(NewObject<TkwDesignEndUserEvents>()),
      FReportEvents(NewObject<TkwDesignReportEvents>()),
      FSelectionEvents(NewObject<TkwDesignSelectionEvents>()),
      FWorkspaceEvents(NewObject<TkwWorkspaceEvents>()) {}

void TkwDesignEventHub::BeforeDestruction() {
  // Partners handle kwopRemove inside this call and can still reach the groups to unsubscribe;
  // with the resets first they would find nil groups.
  TkwCommunicator::BeforeDestruction();
  FBandEvents.reset();
  FComponentEvents.reset();
  FEndUserEvents.reset();
  FReportEvents.reset();
  FSelectionEvents.reset();
  FWorkspaceEvents.reset();
}

void TkwDesignEventHub::DesignEventNotify(Cardinal aEventID, TObject* aEventParams) {
  if (ComponentState().Contains(csDestroying)) return;
  TObject* p = aEventParams;
  // Looked up by name, so no report header is needed here. If the class is not registered, no
  // object counts as a report.
  const MetaClass* reportClass = GetClass(u"TkwReport");
  // The class tests need an object; a nil object fails them.
  auto descends = [p](const MetaClass* aClass) { return p && aClass && p->InheritsFrom(aClass); };
  // Tested before any handler runs: a handler may free the object.
  const bool isReport = descends(reportClass);
  TkwDesignBandEvents& band = *FBandEvents;
  TkwDesignComponentEvents& comp = *FComponentEvents;
  TkwDesignReportEvents& report = *FReportEvents;
  TkwDesignEndUserEvents& endUser = *FEndUserEvents;
  // A handler of the first of two events may free the hub.
  TWalkScope walk(this);
  switch (aEventID) {
    case 1124:
      // The test is against the parent of TkwReport, so a sibling class under that parent also
      // fires the report event. A nil object goes to the component event.
      if (reportClass && descends(reportClass->ClassParent()))
        report.mcNameChange()->Notify(this, p);
      else
        comp.mcNameChange()->Notify(this, p);
      break;
    case 1125:
      band.mcHeightChange()->Notify(this, p);
      break;
    case 1126:
      report.mcDestroy()->Notify(this, p);
      // endUser refers to a group that the hub owns, so Dead() must be asked before it is touched.
      if (!walk.Dead() && isReport) endUser.mcReportDestroy()->Notify(this, p);
      break;
    case 1127:
      report.mcLayoutChange()->Notify(this, p);
      break;
    case 1128:
      comp.mcDestroy()->Notify(this, p);
      if (!walk.Dead()) endUser.mcDestroyComponent()->Notify(this, p);
      break;
    case 1129:
      report.mcUnitsChange()->Notify(this, p);
      break;
    case 1131:
      comp.mcAfterPropertyChange()->Notify(this, p);
      break;
    case 1132:
      comp.mcDataPipelineChange()->Notify(this, p);
      break;
    case 1134:
      report.mcLanguageChange()->Notify(this, p);
      break;
    case 1135:
      endUser.mcGetDisplayFormats()->Notify(this, p);
      break;
    case 1136:
      comp.mcDesignControlCreate()->Notify(this, p);
      break;
    case 1137:
      band.mcDesignControlCreate()->Notify(this, p);
      break;
    case 1138:
      band.mcAdd()->Notify(this, p);
      break;
    case 1139:
      band.mcRemove()->Notify(this, p);
      break;
    case 1140:
      band.mcDestroy()->Notify(this, p);
      break;
    case 1142:
      if (isReport)
        report.mcAdd()->Notify(this, p);
      else
        report.mcAddSubreport()->Notify(this, p);
      break;
    case 1143:
      if (isReport)
        report.mcRemove()->Notify(this, p);
      else
        report.mcRemoveSubreport()->Notify(this, p);
      break;
    case 1145:
      report.mcCaptionChange()->Notify(this, p);
      break;
    case 1146:
      report.mcLoadStart()->Notify(this, p);
      break;
    case 1147:
      report.mcLoadEnd()->Notify(this, p);
      break;
    case 1148:
      report.mcBeginUpdate()->Notify(this, p);
      break;
    case 1149:
      report.mcEndUpdate()->Notify(this, p);
      break;
    case 1151:
      comp.mcAdd()->Notify(this, p);
      break;
    case 1152:
      comp.mcRemove()->Notify(this, p);
      break;
    case 1153:
      comp.mcUpdate()->Notify(this, p);
      break;
    case 1154:
      report.mcNewStart()->Notify(this, p);
      break;
    case 1155:
      report.mcNewEnd()->Notify(this, p);
      break;
    case 1156:
      report.mcSaveStart()->Notify(this, p);
      break;
    // Ids 1130, 1133, 1141, 1144 and 1150 lie inside the message range but have no case, so they
    // end here like ids outside it.
    default:
      break;
  }
}

}  // namespace quillary
