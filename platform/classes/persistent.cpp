/*
 * Assign and AssignTo form a double dispatch: the receiver is asked first, then the source, so
 * either class can supply the copy, and if neither does the call ends in an EConvertError.
 */
#include "platform/classes/persistent.h"

#include "platform/base/exceptions.h"

namespace quillary {

namespace {

constexpr const Char* SAssignError = u"Cannot assign a %s to a %s";

}  // namespace

void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
  String sourceName = Source ? Source->ClassName() : String(u"nil");
  throw EConvertError(SAssignError, {sourceName, ClassName()});
}

void TPersistent::DefineProperties(TFiler* Filer) {}

// An owner whose path is A.B makes class C answer A.B.C.
String TPersistent::GetNamePath() const {
  String result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    String ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) result = ownerPath + u"." + result;
  }
  return result;
}

}  // namespace quillary
