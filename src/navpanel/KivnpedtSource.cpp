// Kivnpedt: the data-source edit button; it opens a library view of a data
// source or an application view form named by FormName.
#include <map>
#include <string>

#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

// The base class registers no properties of its own. Only TnpDataSourceEdit publishes them.
KIV_BEGIN_CLASS(TnpCustomDataSourceEdit)
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpDataSourceEdit)
  using C = TnpDataSourceEdit;
  b.Prop("DataSource", &C::DataSource, &C::SetDataSource);
  b.Prop("DataView", &C::DataView, &C::SetDataView).Default(npvGrid);
  b.Prop("FormName", &C::FormName, &C::SetFormName);
  b.Publish("HelpContext");
  // The two defaults, mfaNone together with ReadOnly false, stay as they are only until the first
  // change. After that, SetModalAction and SetReadOnly keep the two values tied.
  b.Prop("ModalAction", &C::ModalAction, &C::SetModalAction).Default(mfaNone);
  b.Prop("ModalAutoPost", &C::ModalAutoPost, &C::SetModalAutoPost).Default(true);
  b.Prop("PopupFormStyle", &C::PopupFormStyle, &C::SetPopupFormStyle).Default(pfsNormal);
  b.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
  b.Prop("AfterFormCreate", &C::AfterFormCreate, &C::SetAfterFormCreate);
  b.Prop("AfterShowModal", &C::AfterShowModal, &C::SetAfterShowModal);
  b.Prop("BeforeShowForm", &C::BeforeShowForm, &C::SetBeforeShowForm);
KIV_END_CLASS

namespace {

// The map is a function-local static, so it is built on first use and can be filled from static
// initialisers in any unit. Forms are looked up by the address of their class info.
std::map<const TClassInfo*, TnpAutoFormFactory>& Factories() {
  static std::map<const TClassInfo*, TnpAutoFormFactory> factories;
  return factories;
}

}  // namespace

// Registering the same class again replaces its factory.
void RegisterAutoFormClass(const TClassInfo& formClass, TnpAutoFormFactory factory) {
  RegisterClass(formClass);
  Factories()[&formClass] = std::move(factory);
}

// The factory is dropped before the class is unregistered, so ShowCustomForm cannot find a builder
// for a class that FindClass no longer knows.
void UnRegisterAutoFormClass(const TClassInfo& formClass) {
  Factories().erase(&formClass);
  UnRegisterClass(formClass);
}

TnpCustomDataSourceEdit::TnpCustomDataSourceEdit(TComponent* owner) : TPicSpeedBtn(owner) {}

TnpCustomDataSourceEdit::~TnpCustomDataSourceEdit() {
  // The data source is unhooked so that its later removal does not notify a button that no longer
  // exists.
  if (fDataSource != nullptr) fDataSource->RemoveFreeNotification(this);
}

// The free notification moves from the old data source to the new one. Setting the same source
// again does nothing.
void TnpCustomDataSourceEdit::SetDataSource(TDataSource* value) {
  if (value == fDataSource) return;
  if (fDataSource != nullptr) fDataSource->RemoveFreeNotification(this);
  fDataSource = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TnpCustomDataSourceEdit::SetDataView(TnpDataView value) {
  if (value == fDataView) return;
  fDataView = value;
  // Modal display is kept only with npvRecord. For example, switching DataView to npvGrid while
  // PopupFormStyle is pfsModal drops the style to pfsNormal.
  if (value != npvRecord && fPopupFormStyle == pfsModal) fPopupFormStyle = pfsNormal;
}

void TnpCustomDataSourceEdit::SetModalAction(TnpModalFormAction value) {
  if (value == fModalAction) return;
  fModalAction = value;
  // mfaNone makes the button read-only and any other action makes it writable. In the other
  // direction, SetReadOnly(true) resets the action to mfaNone.
  fReadOnly = value == mfaNone;
}

void TnpCustomDataSourceEdit::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  fReadOnly = value;
  if (value) fModalAction = mfaNone;
}

// fForm counts only while it is still one of the button's own components. A pointer the button no
// longer owns is treated as absent.
bool TnpCustomDataSourceEdit::FormExists() const {
  if (fForm == nullptr) return false;
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i) == fForm) return true;
  return false;
}

TnpAutoForm* TnpCustomDataSourceEdit::Form() {
  // A pointer that fails the ownership check is cleared here, so callers get nullptr rather than a
  // stale form.
  if (!FormExists()) fForm = nullptr;
  return fForm;
}

void TnpCustomDataSourceEdit::SetParent(TWinControl* parent) {
  TPicSpeedBtn::SetParent(parent);
  if (ComponentState().Contains(csDestroying)) return;
  // Placing the button on a nav panel switches on the panel's automatic data source. This is
  // skipped while the button is being destroyed.
  if (auto* panel = ObjectCast<TCustomNavPanel>(parent)) panel->SetAutoDataSource(true);
}

void TnpCustomDataSourceEdit::Notification(TComponent* component, TOperation operation) {
  TPicSpeedBtn::Notification(component, operation);
  // Removal notices clear whichever pointer refers to the component going away, whether the data
  // source, the form or both.
  if (operation != opRemove || component == nullptr) return;
  if (component == fDataSource) fDataSource = nullptr;
  if (component == fForm) fForm = nullptr;
}

TNavPanel* TnpCustomDataSourceEdit::Panel() const { return ObjectCast<TNavPanel>(Parent()); }

void TnpCustomDataSourceEdit::ShowForm() {
  // The button only shows forms while its parent is a nav panel.
  if (ObjectCast<TCustomNavPanel>(Parent()) == nullptr) return;
  bool cancel = false;
  // BeforeShowForm can cancel the display or free the button. Either way, nothing more is done.
  if (fBeforeShowForm) {
    TObjectGuard guard(this);
    fBeforeShowForm(this, cancel);
    if (guard.Destroyed() || cancel) return;
  }
  // A form that is still open is restored and raised instead of a new one being built.
  if (FormExists()) {
    fForm->Show();
    if (fForm->WindowState() == wsMinimized) fForm->SetWindowState(wsNormal);
    fForm->BringToFront();
    return;
  }
  // An empty FormName shows the panel's library view; otherwise the class "T" followed by FormName
  // is built.
  if (!fFormName.empty())
    ShowCustomForm();
  else
    ShowDefaultForm();
}

void TnpCustomDataSourceEdit::ShowDefaultForm() {
  TNavPanel* panel = Panel();
  if (panel == nullptr) return;
  if (fPopupFormStyle == pfsModal) {
    // The result is reset first, so a call that throws leaves 0 and not the previous run's result.
    fModalResult = 0;
    fModalResult = panel->ShowModalDataSource(this, fDataSource, fReadOnly, HelpContext(), fModalAction, fModalAutoPost,
                                              fAfterFormCreate, fAfterShowModal);
  } else {
    fForm = panel->ShowDataSource(this, fDataSource, fDataView, fPopupFormStyle, fReadOnly, HelpContext(),
                                  fAfterFormCreate);
    // The free notification lets Notification clear fForm when that form goes away.
    fForm->FreeNotification(this);
  }
}

void TnpCustomDataSourceEdit::ShowCustomForm() {
  // For example, FormName "Orders" looks up the class "TOrders". It must descend from TnpAutoForm
  // and have a factory from RegisterAutoFormClass.
  const TClassInfo& formClass = FindClass("T" + fFormName);
  if (!formClass.InheritsFrom(TnpAutoForm::StaticClass())) throw ENavPanelEditException("FormClass is not TnpAutoForm");
  // A view form registered without its builder cannot be built by name.
  auto found = Factories().find(&formClass);
  if (found == Factories().end())
    throw ENavPanelEditException(std::string("FormClass ") + formClass.Name +
                                 " has no builder: register it with RegisterAutoForm");
  TnpAutoForm* form = found->second(this, ObjectCast<TCustomNavPanel>(Parent()), fDataSource, fPopupFormStyle,
                                    fReadOnly, fModalAutoPost, HelpContext(), fAfterFormCreate);
  // A modal form is never remembered in fForm. Only its ExecModal result is kept in fModalResult.
  if (fPopupFormStyle == pfsModal) {
    fForm = nullptr;
    fModalResult = 0;
    TObjectGuard guard(form);
    try {
      fModalResult = form->ExecModal(fAfterShowModal);
    } catch (...) {
      // A view whose modal run fails (a grid view refuses it) is freed now,
      // so that no hidden view stays with the button.
      if (!guard.Destroyed()) delete form;
      throw;
    }
    return;
  }
  // A non-modal form is kept so that the next click brings it forward. If Show throws, the form is
  // deleted unless the guard saw it already destroyed.
  fForm = form;
  fForm->FreeNotification(this);
  TObjectGuard guard(form);
  try {
    form->Show();
  } catch (...) {
    if (!guard.Destroyed()) delete form;
    throw;
  }
}

}  // namespace kiv
