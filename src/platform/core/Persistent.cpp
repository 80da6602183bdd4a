// TPersistent: assignment between objects and the streaming hook for unpublished data.
#include "platform/core/Persistent.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TPersistent)

void TPersistent::Assign(TPersistent* source) {
  if (source != nullptr)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  std::string sourceName = source ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler&) {}

std::string TPersistent::GetNamePath() const {
  // Sub-objects are named by the property that holds them in their owner.
  TPersistent* owner = GetOwner();
  if (owner == nullptr) return ClassName();
  std::string path = owner->GetNamePath();
  for (const TPropInfo* p : owner->ClassType().Published)
    if ((p->Kind == pkClass) && GetObjectProp(owner, *p) == this) return path.empty() ? p->Name : path + "." + p->Name;
  return path.empty() ? std::string(ClassName()) : path + "." + ClassName();
}

}  // namespace plat
