// Owner-drawn items of list and combo boxes: the item state a drawing
// handler gets and the handler types. The control sends WM_DRAWITEM /
// WM_MEASUREITEM to its parent, which reflects them back as CN_DRAWITEM /
// CN_MEASUREITEM; the control then calls OnDrawItem / OnMeasureItem.
#pragma once

#include <cstdint>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Controls.h"

namespace plat {

// The owner-draw state; each flag's ordinal is the bit of its ODS_ value.
KIV_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
         odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

using TDrawItemEvent = TEvent<void(TWinControl* Control, int32_t Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, int32_t Index, int32_t& Height)>;

// The owner-draw state of a DRAWITEMSTRUCT's itemState.
inline TOwnerDrawState OwnerDrawStateOf(uint32_t itemState) { return TOwnerDrawState::FromMask(itemState & 0x1FFF); }

}  // namespace plat
