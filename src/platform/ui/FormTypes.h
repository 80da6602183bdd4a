// The modal result and the scroll bar kind: the vocabulary of forms that
// controls use without depending on forms (a button carries the modal result
// it gives its form; a scroll bar control has a kind).
#pragma once

#include <cstdint>

#include "platform/core/EnumInfo.h"
#include "platform/ui/WindowStyles.h"

namespace plat {

KIV_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

}  // namespace plat
