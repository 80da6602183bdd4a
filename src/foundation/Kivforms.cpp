// Kivforms: the base forms' forced fonts and the showing rule of the
// popup form styles.
#include "foundation/Kivforms.h"

#include "platform/ui/Application.h"

namespace kiv {

using namespace plat;

KIV_IMPLEMENT_CLASS(TkivForm)
KIV_IMPLEMENT_CLASS(TkivSystemForm)
KIV_IMPLEMENT_CLASS(TkivApplicationForm)
KIV_IMPLEMENT_CLASS(TnpForm)
KIV_IMPLEMENT_CLASS(TnpApplicationForm)

namespace {

// The font a base form forces after its resource was read.
void ForceFont(TCustomForm& form, const char* name, int32_t size) {
  TFont* font = form.Font();
  font->SetName(name);
  font->SetSize(size);
  // An empty style set drops any bold, italic or other style the form resource gave, so only the
  // name and size are forced, with a plain face.
  font->SetStyle({});
}

}  // namespace

TkivSystemForm::TkivSystemForm(TComponent* owner, const TClassInfo& formClass) : TkivForm(owner, formClass) {
  // The base constructor has already read the form resource, so this font replaces the resource's
  // font.
  ForceFont(*this, "MS Sans Serif", 8);
}

TkivApplicationForm::TkivApplicationForm(TComponent* owner, const TClassInfo& formClass)
    : TkivForm(owner, formClass) {
  ForceFont(*this, "Arial", 10);
}

TnpApplicationForm::TnpApplicationForm(TComponent* owner, const TClassInfo& formClass) : TnpForm(owner, formClass) {
  ForceFont(*this, "Arial", 10);
}

TFormStyle kivFormStyleFor(TkivPopupFormStyle style) {
  switch (style) {
    case pfsNormal:
    case pfsModal: return fsNormal;
    case pfsMDIChild: {
      // Without an application object or a main form there is no MDI parent, so the dialog falls
      // back to fsNormal.
      TCustomForm* main = Application ? Application->MainForm() : nullptr;
      return main != nullptr && main->FormStyle() == fsMDIForm ? fsMDIChild : fsNormal;
    }
    case pfsStayOnTop: return fsStayOnTop;
  }
  // Reached only for a value outside the four enumerators.
  return fsNormal;
}

TModalResult kivShowPopupForm(TCustomForm& form, TkivPopupFormStyle style) {
  form.SetFormStyle(kivFormStyleFor(style));
  // Every other style shows the form modelessly.
  if (style == pfsModal) return form.ShowModal();
  form.Show();
  return mrNone;
}

}  // namespace kiv
