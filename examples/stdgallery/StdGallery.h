// The gallery of the standard controls: one form that shows every control
// of platform/stdctrls in a typical state (a focused edit with a selection,
// a selected list item, checked boxes, a stay-down speed button, raised and
// lowered panels, disabled controls ...), for the demo and for looking at
// the classic painting.
#pragma once

#include "platform/ui/Forms.h"

namespace stdgallery {

// A new form (owned by `owner`) named "StandardControls", 640 x 480 client
// pixels, with all the controls on it; the form is not shown yet.
plat::TForm* CreateStandardControlsGallery(plat::TComponent* owner);

// Fills `page` (a form, panel or tab page) with the controls of the gallery.
void BuildStandardControlsPage(plat::TWinControl* page);

}  // namespace stdgallery
