// The parts the memo and graphic field editors share (KivfdbmePrivate.h):
// the scrolling tool strip, the bottom buttons, glyphs and form classes.
#include <memory>
#include <string>

#include "data/KivfdbmePrivate.h"
#include "platform/core/Object.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Menus.h"

namespace kiv::fieldedit {

using namespace plat;

// The left arrow is enabled once the strip has scrolled at least one step. The right arrow stays
// enabled while the visible width is less than the strip's full width minus the Offset steps
// already scrolled past. For example, with Offset 2 it stays on while Width < FullWidth - 2 *
// kToolStep.
void UpdateArrows(const TToolStrip& bar) {
  bar.Left->SetEnabled(*bar.Offset != 0);
  bar.Right->SetEnabled(bar.Strip->Width() < bar.FullWidth - *bar.Offset * kToolStep);
}

// When the panel is too narrow, the strip shrinks to the panel width minus 25 and the right arrow
// sits 13 pixels from the edge. For example, a 200-pixel panel gives the arrow Left 187 and a
// strip 175 wide. Otherwise the whole strip shows and neither arrow is needed.
void ToolbarResized(const TToolStrip& bar, int32_t panelWidth) {
  // Room for the strip and both 13-pixel arrows (plus a pixel each side).
  if (panelWidth < bar.FullWidth + 27) {
    bar.Right->SetLeft(panelWidth - 13);
    bar.Strip->SetWidth(panelWidth - 25);
    UpdateArrows(bar);
  } else {
    bar.Right->SetLeft(bar.FullWidth + 12);
    bar.Strip->SetWidth(bar.FullWidth);
    bar.Left->SetEnabled(false);
    bar.Right->SetEnabled(false);
  }
}

// Scrolls back by every step taken and zeroes Offset, so a resized strip starts again at its first
// tool before the arrows are rechecked.
void StripResized(const TToolStrip& bar) {
  if (*bar.Offset != 0) {
    bar.Strip->ScrollBy(*bar.Offset * kToolStep, 0);
    *bar.Offset = 0;
  }
  UpdateArrows(bar);
}

// Offset counts steps scrolled away from the start; nothing here bounds it, so callers rely on the
// arrows' enabled state from UpdateArrows.
void ScrollStrip(const TToolStrip& bar, bool towardsStart) {
  if (towardsStart) {
    bar.Strip->ScrollBy(kToolStep, 0);
    --*bar.Offset;
  } else {
    bar.Strip->ScrollBy(-kToolStep, 0);
    ++*bar.Offset;
  }
  UpdateArrows(bar);
}

// Buttons are right-aligned with 5-pixel gaps, with help to the right of ok. For example, a
// 400-pixel panel with two 75-pixel buttons puts help at 320 and ok at 240.
void PlaceBottomButtons(int32_t panelWidth, TControl* ok, TControl* help) {
  if (help != nullptr && help->Visible()) {
    help->SetLeft(panelWidth - help->Width() - 5);
    ok->SetLeft(help->Left() - ok->Width() - 5);
  } else {
    ok->SetLeft(panelWidth - ok->Width() - 5);
  }
}

// Appends _1, _2, … until the name is unused in the owner: "Dlg" with "Dlg" and "Dlg_1" taken
// becomes "Dlg_2". An empty name skips the search.
void AdoptDialog(TComponent* dialog, TComponent* owner) {
  if (owner == nullptr) return;
  const std::string base = dialog->Name();
  std::string name = base;
  for (int i = 1; !name.empty() && owner->FindComponent(name) != nullptr; ++i) name = base + "_" + std::to_string(i);
  dialog->SetName(name);
  owner->InsertComponent(dialog);
}

void LoadToolGlyph(TCustomPicSpeedBtn* button, const char* name) {
  TBitmap glyph;
  glyph.LoadFromResourceName(name);
  button->Picture()->SetBitmap(&glyph);
}

void RegisterFormClasses() { RegisterClasses({&TPopupMenu::StaticClass(), &TMenuItem::StaticClass()}); }

// Unregisters in the reverse order of RegisterFormClasses.
void UnregisterFormClasses() {
  UnRegisterClass(TMenuItem::StaticClass());
  UnRegisterClass(TPopupMenu::StaticClass());
}

}  // namespace kiv::fieldedit
