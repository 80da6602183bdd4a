// Dragging controls (Controls.h): BeginDrag's drag runs in the drag manager
// (ControlsPrivate.h); here are its entry points and the drag object.
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace plat {

void CancelDrag() { TDragManager::Instance().Done(false); }

TDragObject* DragObject() { return TDragManager::Instance().Object(); }

TCursor TDragObject::GetDragCursor(bool accepted, int32_t, int32_t) {
  if (!accepted) return crNoDrop;
  return fControl ? fControl->DragCursor() : crDrag;
}

}  // namespace plat
