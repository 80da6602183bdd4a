// Kivforms: the base classes of the library's dialogs and the way a dialog
// is shown.
//
// Every dialog of the library derives from one of these forms. Dialog
// classes pass their class information down, so that the platform form reads
// their form resource (named after the class in upper case) before their own
// constructor body runs:
//
//   class TkivsfDSInfo : public TkivSystemForm {
//     KIV_CLASS(TkivsfDSInfo, TkivSystemForm)
//   public:
//     explicit TkivsfDSInfo(plat::TComponent* owner) : TkivSystemForm(owner, StaticClass()) { ... }
//   };
//
// TkivSystemForm, TkivApplicationForm and TnpApplicationForm set their font
// after the resource was read (resource first, then the forced font), so the
// font of the resource is replaced, and controls that follow the form's font
// take the new one over. TnpForm marks the forms whose focus changes the
// navigation panel follows without registration.
#pragma once

#include "platform/core/TypeInfo.h"
#include "platform/ui/Forms.h"

namespace kiv {

// How a library dialog is shown (ordinals 0 to 3).
KIV_ENUM(TkivPopupFormStyle, pfsNormal, pfsModal, pfsMDIChild, pfsStayOnTop)

// The common ancestor of the library's own dialogs.
class TkivForm : public plat::TForm {
  KIV_CLASS(TkivForm, plat::TForm)
public:
  // Built from the form resource of TkivForm itself (raises EResNotFound
  // when there is none, as every base form without a resource does).
  explicit TkivForm(plat::TComponent* owner) : TkivForm(owner, StaticClass()) {}
  TkivForm(plat::TComponent* owner, const plat::TClassInfo& formClass) : TForm(owner, formClass) {}
};

// Dialogs for the programmer or showing technical data: "MS Sans Serif" 8.
class TkivSystemForm : public TkivForm {
  KIV_CLASS(TkivSystemForm, TkivForm)
public:
  explicit TkivSystemForm(plat::TComponent* owner) : TkivSystemForm(owner, StaticClass()) {}
  TkivSystemForm(plat::TComponent* owner, const plat::TClassInfo& formClass);
};

// Dialogs for the end user: "Arial" 10.
class TkivApplicationForm : public TkivForm {
  KIV_CLASS(TkivApplicationForm, TkivForm)
public:
  explicit TkivApplicationForm(plat::TComponent* owner) : TkivApplicationForm(owner, StaticClass()) {}
  TkivApplicationForm(plat::TComponent* owner, const plat::TClassInfo& formClass);
};

// Forms whose focus changes the navigation panel follows.
class TnpForm : public plat::TForm {
  KIV_CLASS(TnpForm, plat::TForm)
public:
  explicit TnpForm(plat::TComponent* owner) : TnpForm(owner, StaticClass()) {}
  TnpForm(plat::TComponent* owner, const plat::TClassInfo& formClass) : TForm(owner, formClass) {}
};

// Navigation panel forms for the end user: "Arial" 10.
class TnpApplicationForm : public TnpForm {
  KIV_CLASS(TnpApplicationForm, TnpForm)
public:
  explicit TnpApplicationForm(plat::TComponent* owner) : TnpApplicationForm(owner, StaticClass()) {}
  TnpApplicationForm(plat::TComponent* owner, const plat::TClassInfo& formClass);
};

// The form style a dialog shown in `style` gets: fsNormal for pfsNormal and
// pfsModal, fsStayOnTop for pfsStayOnTop, and for pfsMDIChild fsMDIChild when
// the application has a main form that is an MDI parent, else fsNormal.
plat::TFormStyle kivFormStyleFor(TkivPopupFormStyle style);
// Applies kivFormStyleFor to `form` and shows it: modally for pfsModal
// (returns the modal result once it is closed), modelessly otherwise
// (returns mrNone at once, the form stays alive).
plat::TModalResult kivShowPopupForm(plat::TCustomForm& form, TkivPopupFormStyle style);

}  // namespace kiv
