// Owner-drawn items of list and combo boxes (OwnerDraw.h): carrying out the
// draw request that comes back to the control as CN_DRAWITEM.
#include "platform/stdctrls/OwnerDraw.h"

#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/OwnerDrawPrivate.h"

namespace plat::stdctrls {

void DrawOwnerDrawItem(TWinControl& control, TControlCanvas& canvas, const TDrawItemStruct& item,
                       const TDrawOwnerItem& drawItem) {
  TOwnerDrawState state = OwnerDrawStateOf(item.itemState);
  TObjectGuard guard(&control);
  canvas.SetHandle(item.hDC);
  try {
    TCanvasStateGuard saved(canvas);
    canvas.Font()->Assign(control.Font());
    canvas.Brush()->Assign(control.Brush());
    auto id = static_cast<int32_t>(item.itemID);
    if (id >= 0 && state.Contains(odSelected)) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.Font()->SetColor(clHighlightText);
    }
    if (id >= 0)
      drawItem(id, item.rcItem, state);
    else
      canvas.FillRect(item.rcItem);
    if (!guard.Destroyed() && state.Contains(odFocused)) canvas.DrawFocusRect(item.rcItem);
  } catch (...) {
    if (!guard.Destroyed()) canvas.SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) canvas.SetHandle(0);
}

}  // namespace plat::stdctrls
