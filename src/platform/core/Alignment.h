// TAlignment: horizontal alignment of text in a control or a field's display,
// shared by the controls and the database layer.
#pragma once

#include <cstdint>

#include "platform/core/EnumInfo.h"

namespace plat {

KIV_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

}  // namespace plat
