// Kivfdbed: the form both field editors (the memo editor of Kivfdbme.h and
// the graphic editor of Kivfdbim.h) derive from. It holds what they have
// alike: the popup menu and the tool strip's panel, and the properties that
// reach them (PopupEnabled, OnPopup, ToolbarVisible).
#pragma once

#include "foundation/Kivforms.h"
#include "platform/core/Event.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

namespace kiv {

class TkivafFieldEdit : public TkivApplicationForm {
  KIV_CLASS(TkivafFieldEdit, TkivApplicationForm)
public:
  // Whether a right click opens the popup menu.
  bool PopupEnabled() const;
  void SetPopupEnabled(bool value);
  plat::TNotifyEvent OnPopup() const;
  void SetOnPopup(plat::TNotifyEvent value);
  // Whether the tool strip shows; while designing, hiding it also gives its
  // panel no height.
  bool ToolbarVisible() const;
  void SetToolbarVisible(bool value);

  // The popup menu of the form resource (bound by the derived constructor).
  plat::TPopupMenu* PopupMenu1 = nullptr;

protected:
  TkivafFieldEdit(plat::TComponent* owner, const plat::TClassInfo& formClass) : TkivApplicationForm(owner, formClass) {}
  // The tool strip's panel of the form resource (set by the derived constructor).
  void SetToolbarPanel(plat::TControl* panel) { fToolbarPanel = panel; }

private:
  plat::TControl* fToolbarPanel = nullptr;
};

}  // namespace kiv
