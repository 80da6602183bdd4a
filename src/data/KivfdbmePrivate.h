// The parts the memo and graphic field editors share: the scrolling tool
// strip, the bottom panel's button placement, the tool glyphs and the
// classes their form resources name.
#pragma once

#include <cstdint>

#include "controls/buttons/Kivbtn.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/ui/Controls.h"

namespace kiv::fieldedit {

// Width of one scroll step of the tool strip (and of each tool button).
constexpr int32_t kToolStep = 25;

// The tool strip of one editor: the two arrows, the strip and its offset in
// steps. FullWidth is the strip's width when nothing is hidden.
struct TToolStrip {
  TPicSpeedBtn* Left = nullptr;
  plat::TScrollBox* Strip = nullptr;
  TPicSpeedBtn* Right = nullptr;
  int32_t FullWidth = 0;
  int32_t* Offset = nullptr;
};

// The toolbar panel is `panelWidth` wide: the right arrow and the strip's
// width follow, and the arrows are updated (both disabled at full width).
void ToolbarResized(const TToolStrip& bar, int32_t panelWidth);
// The strip changed size: scrolls back to the start and updates the arrows.
void StripResized(const TToolStrip& bar);
// One step towards the start (left arrow, `towardsStart`) or the end.
void ScrollStrip(const TToolStrip& bar, bool towardsStart);
// Left arrow enabled while scrolled; right arrow while tools stay hidden.
void UpdateArrows(const TToolStrip& bar);

// Places OK (and Help, when visible) at the right of a panel `panelWidth` wide.
void PlaceBottomButtons(int32_t panelWidth, plat::TControl* ok, plat::TControl* help);

// Makes `owner` (when not nullptr) the owner of a dialog built without one,
// under the dialog's name or, when the owner already holds a component of
// that name (another dialog of the class), the name with _1, _2, ... added.
// So one owner can keep several editors of one class open at once.
void AdoptDialog(plat::TComponent* dialog, plat::TComponent* owner);

// Puts the package's bitmap `name` on `button` as its glyph.
void LoadToolGlyph(TCustomPicSpeedBtn* button, const char* name);

// The classes the editors' form resources name that their packages do not
// register themselves (the menus); taken out again by Unregister.
void RegisterFormClasses();
void UnregisterFormClasses();

}  // namespace kiv::fieldedit
