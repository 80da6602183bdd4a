// Kivfdbed: the popup-menu and tool-strip properties the field editors share.
#include "data/Kivfdbed.h"

namespace kiv {

using namespace plat;

KIV_IMPLEMENT_CLASS(TkivafFieldEdit)

bool TkivafFieldEdit::PopupEnabled() const { return PopupMenu1->AutoPopup(); }

// The value is written only when it differs from the menu's current AutoPopup.
void TkivafFieldEdit::SetPopupEnabled(bool value) {
  if (value != PopupMenu1->AutoPopup()) PopupMenu1->SetAutoPopup(value);
}

TNotifyEvent TkivafFieldEdit::OnPopup() const { return PopupMenu1->OnPopup(); }

void TkivafFieldEdit::SetOnPopup(TNotifyEvent value) { PopupMenu1->SetOnPopup(std::move(value)); }

bool TkivafFieldEdit::ToolbarVisible() const { return fToolbarPanel->Visible(); }

void TkivafFieldEdit::SetToolbarVisible(bool value) {
  fToolbarPanel->SetVisible(value);
  // At design time the panel's height follows the visibility (29 shown, 0 hidden); at run time
  // only the visibility changes.
  if (Designing()) fToolbarPanel->SetHeight(value ? 29 : 0);
}

}  // namespace kiv
