// Shared by the list and combo boxes (OwnerDraw.h): the one way an owner-draw
// request is carried out.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/Geometry.h"
#include "platform/stdctrls/OwnerDraw.h"
#include "platform/ui/Controls.h"

namespace plat::stdctrls {

using TDrawOwnerItem = std::function<void(int32_t index, TRect rect, TOwnerDrawState state)>;

// Carries out a CN_DRAWITEM request of `control` on its canvas: binds the
// canvas to the request's device context with the control's font and brush
// (the highlight colours for a selected item), calls `drawItem` for an item
// or fills the rectangle when there is none, draws the focus rectangle of a
// focused one, and unbinds the canvas again, also when `drawItem` throws.
// Once the control is freed inside `drawItem`, nothing of it is touched.
void DrawOwnerDrawItem(TWinControl& control, TControlCanvas& canvas, const TDrawItemStruct& item,
                       const TDrawOwnerItem& drawItem);

}  // namespace plat::stdctrls
