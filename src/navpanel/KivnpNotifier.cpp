// TNavPanelNotifier: follows the keyboard focus on the navigation forms and
// re-binds the panels that asked for it (see the design note of Kivnp.h).
//
// The steps run in a fixed order that the navigation controls rely on: the
// active form is taken first, then the focused control is analysed (a
// control inside a navigation panel changes nothing; otherwise its
// "DataSource" and then its field), and the panels are told in the order
// they registered. Any handler called from here may free the notifier, a
// panel or the grid, so every loop re-checks what it walks.
#include <algorithm>

#include "grids/Kivhgrid.h"
#include "navpanel/Kivnp.h"
#include "platform/core/TypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Grids.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace kiv {

using plat::TComponent;
using plat::TCustomForm;
using plat::TDataSource;
using plat::TField;
using plat::TObject;
using plat::TWinControl;

// The class description lists GridHookOnColEnter by name, the handler that HookGrid puts into a
// grid's column-enter or row-enter event.
KIV_BEGIN_CLASS(TNavPanelNotifier)
  b.Method("GridHookOnColEnter", &TNavPanelNotifier::GridHookOnColEnter);
KIV_END_CLASS

namespace {

// Refuses a second notifier before anything of it is built.
TComponent* CheckSingleNotifier(TComponent* owner) {
  // Runs as the argument of the TComponent base initializer, so the EAbort is raised before any
  // part of the second notifier is built; the existing one keeps NavPanelNotifier and its screen
  // hooks.
  if (NavPanelNotifier != nullptr) plat::Abort();
  return owner;
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // Null and duplicate items are dropped and first registration order is kept, which is the order
  // TellDataSourcePanels and TellFieldPanels walk.
  if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveAll(std::vector<T*>& list, const TObject* item) {
  // Removes every copy; an item not in the list leaves it unchanged, so Notification can pass any
  // freed component.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The component published as "DataSource" when it is a data source.
TDataSource* PublishedDataSource(const TObject* control) {
  // Only a published component property named exactly "DataSource" is read; a value of another
  // class gives nullptr through ObjectCast.
  const plat::TPropInfo* prop = plat::GetPropInfo(control, "DataSource", plat::pkComponent);
  if (prop == nullptr) return nullptr;
  return plat::ObjectCast<TDataSource>(plat::GetObjectProp(control, *prop));
}

// The field of `dataSource`'s dataset named exactly by the control's published
// string "DataField"; nullptr without one.
TField* PublishedDataField(const TObject* control, TDataSource* dataSource) {
  const plat::TPropInfo* prop = plat::GetPropInfo(control, "DataField", plat::pkString);
  // The name must equal the field name byte for byte: DataField "name" does not find a field
  // "Name". The first match in field order wins.
  if (prop == nullptr || dataSource == nullptr || dataSource->DataSet() == nullptr) return nullptr;
  const std::string name = plat::GetStrProp(control, *prop);
  plat::TDataSet* dataSet = dataSource->DataSet();
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    if (dataSet->Fields(i)->FieldName() == name) return dataSet->Fields(i);
  return nullptr;
}

bool InsideNavPanel(const plat::TControl* control) {
  // The walk starts at the control itself, so a navigation panel that gets focus counts as inside
  // one.
  for (; control != nullptr; control = control->Parent())
    if (control->InheritsFrom(TCustomNavPanel::StaticClass())) return true;
  return false;
}

// The grid's current column-enter (data grid) or row-enter (record grid) event.
plat::TNotifyEvent GridEvent(TWinControl* grid) {
  // The DB grid test comes first; any other control gets an empty event.
  if (auto* g = plat::ObjectCast<plat::TCustomDBGrid>(grid)) return g->OnColEnter();
  if (auto* g = plat::ObjectCast<TCustomHDBGrid>(grid)) return g->OnRowEnter();
  return {};
}

void SetGridEvent(TWinControl* grid, plat::TNotifyEvent handler) {
  // A control of neither grid class is left untouched.
  if (auto* g = plat::ObjectCast<plat::TCustomDBGrid>(grid))
    g->SetOnColEnter(std::move(handler));
  else if (auto* g = plat::ObjectCast<TCustomHDBGrid>(grid))
    g->SetOnRowEnter(std::move(handler));
}

TField* GridSelectedField(TWinControl* grid) {
  if (auto* g = plat::ObjectCast<plat::TCustomDBGrid>(grid)) return g->SelectedField();
  if (auto* g = plat::ObjectCast<TCustomHDBGrid>(grid)) return g->SelectedField();
  return nullptr;
}

// Accepts exactly the two classes that GridEvent, SetGridEvent and GridSelectedField handle, so a
// hooked grid always has an event to swap and a selected field to read.
bool IsHookableGrid(const TObject* control) {
  return control->InheritsFrom(plat::TCustomDBGrid::StaticClass()) ||
         control->InheritsFrom(TCustomHDBGrid::StaticClass());
}

}  // namespace

// The global is set before the hooks are added. Without a Screen the hook ids stay 0, which Unhook
// and the hook handlers treat as no hook.
TNavPanelNotifier::TNavPanelNotifier(TComponent* owner) : TComponent(CheckSingleNotifier(owner)) {
  NavPanelNotifier = this;
  if (plat::Screen != nullptr) {
    fFormHook =
        plat::Screen->ActiveFormChangeHooks().Add(plat::TNotifyEvent(this, &TNavPanelNotifier::ScreenActiveFormChange));
    fControlHook = plat::Screen->ActiveControlChangeHooks().Add(
        plat::TNotifyEvent(this, &TNavPanelNotifier::ScreenActiveControlChange));
  }
}

TNavPanelNotifier::~TNavPanelNotifier() {
  // Unhook runs again here; it is harmless after BeforeDestruction because it zeroes both ids.
  FinishDestruction();
  Unhook();
  if (NavPanelNotifier == this) NavPanelNotifier = nullptr;
}

void TNavPanelNotifier::BeforeDestruction() {
  // The screen hooks go first, so no focus call reaches the notifier while its state is cleared
  // below.
  Unhook();
  // A grid that is being destroyed itself is forgotten, not written to.
  if (fHookedGrid != nullptr && !fHookedGrid->ComponentState().Contains(plat::csDestroying)) UnhookGrid();
  // Cleared in both cases: after UnhookGrid they are already null, and a destroying grid is
  // dropped without a write.
  fHookedGrid = nullptr;
  fGridHandler = nullptr;
  fDataSourcePanels.clear();
  fFieldPanels.clear();
  fForms.clear();
  fActiveControl = nullptr;
  fActiveDataSource = nullptr;
  fActiveField = nullptr;
  fActiveForm = nullptr;
  if (NavPanelNotifier == this) NavPanelNotifier = nullptr;
  TComponent::BeforeDestruction();
}

// The ids are zeroed even without a Screen, so a second call removes nothing.
void TNavPanelNotifier::Unhook() {
  if (plat::Screen != nullptr) {
    if (fFormHook != 0) plat::Screen->ActiveFormChangeHooks().Remove(fFormHook);
    if (fControlHook != 0) plat::Screen->ActiveControlChangeHooks().Remove(fControlHook);
  }
  fFormHook = 0;
  fControlHook = 0;
}

void TNavPanelNotifier::Watch(TComponent* component) {
  // Skipping this avoids registering the notifier for its own free notification.
  if (component != nullptr && component != this) component->FreeNotification(this);
}

void TNavPanelNotifier::Notification(TComponent* component, plat::TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != plat::opRemove || component == nullptr) return;
  // Each reference is compared on its own, since one component can fill several roles, such as a
  // form that is both active and registered.
  if (component == fActiveControl) fActiveControl = nullptr;
  if (component == fActiveDataSource) fActiveDataSource = nullptr;
  if (component == fActiveField) fActiveField = nullptr;
  if (component == fActiveForm) fActiveForm = nullptr;
  RemoveAll(fForms, component);
  RemoveAll(fDataSourcePanels, component);
  RemoveAll(fFieldPanels, component);
  // The grid's own handler is dropped with the grid: there is nothing left to write it back into.
  if (component == fHookedGrid) {
    fHookedGrid = nullptr;
    fGridHandler = nullptr;
  }
  // The grid's own handler must not be called once its object is gone.
  if (fGridHandler.Assigned() && fGridHandler.Data() == component) fGridHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Registration.

void TNavPanelNotifier::AddForm(TCustomForm* form) {
  // A null or already registered form is ignored, so the list holds each form once.
  if (form == nullptr || IsFormRegistered(form)) return;
  fForms.push_back(form);
  Watch(form);
}

void TNavPanelNotifier::RemoveForm(TCustomForm* form) {
  RemoveAll(fForms, form);
  // Whether or not the form was registered, the active data source is dropped and every
  // data-source panel is told; fActiveControl is kept.
  fActiveDataSource = nullptr;
  TellDataSourcePanels();
}

bool TNavPanelNotifier::IsFormRegistered(TCustomForm* form) const {
  return std::find(fForms.begin(), fForms.end(), form) != fForms.end();
}

void TNavPanelNotifier::AddDataSourcePanel(TCustomNavPanel* panel) {
  AddOnce(fDataSourcePanels, panel);
  Watch(panel);
}

void TNavPanelNotifier::RemoveDataSourcePanel(TCustomNavPanel* panel) { RemoveAll(fDataSourcePanels, panel); }

void TNavPanelNotifier::AddFieldPanel(TCustomNavPanel* panel) {
  AddOnce(fFieldPanels, panel);
  Watch(panel);
}

void TNavPanelNotifier::RemoveFieldPanel(TCustomNavPanel* panel) { RemoveAll(fFieldPanels, panel); }

// ---------------------------------------------------------------------------
// Focus tracking.

void TNavPanelNotifier::ScreenActiveFormChange(TObject* sender) {
  plat::TScreen* screen = plat::Screen;
  // The hook id and screen are copied first: a handler below may free the notifier, which zeroes
  // fFormHook, yet the chain must still be passed on from these locals.
  const int hook = fFormHook;
  plat::TObjectGuard guard(this);
  if (!ComponentState().Contains(plat::csDestroying)) {
    // While a focus change is being ignored, the previous active form is kept; the flag itself is
    // only reset by ProcessFocusChange.
    if (!fIgnoreNextFocus) {
      fActiveForm = screen != nullptr ? screen->ActiveCustomForm() : nullptr;
      Watch(fActiveForm);
    }
    if (fOnActiveFormChange) {
      // The handler is copied before the call, so the handler reassigning the event does not
      // change the call in progress.
      plat::TNotifyEvent handler = fOnActiveFormChange;
      handler(sender);
    }
  }
  if (screen != nullptr && hook != 0) screen->ActiveFormChangeHooks().CallBelow(hook, sender);
}

void TNavPanelNotifier::ScreenActiveControlChange(TObject* sender) {
  plat::TScreen* screen = plat::Screen;
  const int hook = fControlHook;
  plat::TObjectGuard guard(this);
  if (!ComponentState().Contains(plat::csDestroying)) {
    // Focus is followed only on forms derived from TnpForm or added with AddForm.
    if (fActiveForm != nullptr && (fActiveForm->InheritsFrom(TnpForm::StaticClass()) || IsFormRegistered(fActiveForm)))
      ProcessFocusChange();
    // ProcessFocusChange may reach panel code that frees the notifier, so the guard is checked
    // before the user event.
    if (!guard.Destroyed() && fOnActiveControlChange) {
      plat::TNotifyEvent handler = fOnActiveControlChange;
      handler(sender);
    }
  }
  if (screen != nullptr && hook != 0) screen->ActiveControlChangeHooks().CallBelow(hook, sender);
}

void TNavPanelNotifier::ProcessFocusChange() {
  // The flag covers exactly one followed change; on forms that are not followed it stays set until
  // the next followed one.
  if (fIgnoreNextFocus) {
    fIgnoreNextFocus = false;
    return;
  }
  TWinControl* control = plat::Screen != nullptr ? plat::Screen->ActiveControl() : nullptr;
  // A grid's in-place editor stands for its grid: editing a cell keeps the
  // grid's data source, field and hook.
  if (auto* editor = plat::ObjectCast<plat::TInplaceEdit>(control))
    if (editor->Grid() != nullptr) control = editor->Grid();
  // Example: a grid is active and its cell editor gets focus; control is replaced by the grid,
  // equals fActiveControl, and nothing changes.
  if (control == fActiveControl) return;
  fActiveControl = control;
  Watch(control);
  // The previous grid gets its handler back before the new control is looked at.
  if (fHookedGrid != nullptr) UnhookGrid();
  // With no focused control the data source is dropped and the panels told; the active field is
  // left as it was.
  if (control == nullptr) {
    fActiveDataSource = nullptr;
    TellDataSourcePanels();
  } else {
    AnalyseControl(control);
  }
}

void TNavPanelNotifier::AnalyseControl(TWinControl* control) {
  // fActiveControl is already the panel's control, but the panels keep the data source and field
  // they had.
  if (InsideNavPanel(control)) return;
  plat::TObjectGuard guard(this);
  plat::TObjectGuard controlGuard(control);
  TDataSource* dataSource = PublishedDataSource(control);
  if (dataSource != fActiveDataSource) {
    SetActiveDataSourceTo(dataSource);
    TellDataSourcePanels();
    // SetDataSource on a panel may free the notifier or the control, so both guards are checked
    // before the control is read again.
    if (guard.Destroyed() || controlGuard.Destroyed()) return;
  }
  TField* field = nullptr;
  if (IsHookableGrid(control)) {
    // The grid is hooked before its selected field is read, so later column or row moves are
    // followed through GridHookOnColEnter.
    HookGrid(control);
    field = GridSelectedField(control);
  } else {
    field = PublishedDataField(control, fActiveDataSource);
  }
  if (field != fActiveField) {
    SetActiveFieldTo(field);
    TellFieldPanels();
  }
}

void TNavPanelNotifier::SetActiveDataSourceTo(TDataSource* value) {
  fActiveDataSource = value;
  Watch(value);
}

void TNavPanelNotifier::SetActiveFieldTo(TField* value) {
  fActiveField = value;
  Watch(value);
}

// The grid's own handler is kept, and its object is watched so Notification clears fGridHandler
// when that object goes.
void TNavPanelNotifier::HookGrid(TWinControl* grid) {
  fHookedGrid = grid;
  Watch(grid);
  fGridHandler = GridEvent(grid);
  if (auto* owner = plat::ObjectCast<TComponent>(fGridHandler.Data())) Watch(owner);
  SetGridEvent(grid, plat::TNotifyEvent(this, &TNavPanelNotifier::GridHookOnColEnter));
}

void TNavPanelNotifier::UnhookGrid() {
  TWinControl* grid = fHookedGrid;
  plat::TNotifyEvent own = fGridHandler;
  // State is cleared before the write, so the grid is forgotten even if the write raises.
  fHookedGrid = nullptr;
  fGridHandler = nullptr;
  try {
    // Only the notifier's own hook is replaced; a handler the application
    // put in meanwhile stays.
    if (grid != nullptr && GridEvent(grid) == plat::TNotifyEvent(this, &TNavPanelNotifier::GridHookOnColEnter))
      SetGridEvent(grid, own);
  } catch (...) {
    // The grid is forgotten all the same.
  }
}

void TNavPanelNotifier::TellDataSourcePanels() {
  plat::TCustomForm* mainForm = plat::Application != nullptr ? plat::Application->MainForm() : nullptr;
  // Without a main form, or while it is being destroyed, no panel is told; TellFieldPanels has no
  // such check.
  if (mainForm == nullptr || mainForm->ComponentState().Contains(plat::csDestroying)) return;
  plat::TObjectGuard guard(this);
  // The loop walks a copy because SetDataSource may register or remove panels; a snapshot member
  // no longer in the live list is skipped.
  const std::vector<TCustomNavPanel*> panels = fDataSourcePanels;
  for (TCustomNavPanel* panel : panels) {
    // A panel freed or unregistered by an earlier one is skipped.
    if (std::find(fDataSourcePanels.begin(), fDataSourcePanels.end(), panel) == fDataSourcePanels.end()) continue;
    panel->SetDataSource(fActiveDataSource);
    if (guard.Destroyed()) return;
  }
}

void TNavPanelNotifier::TellFieldPanels() {
  plat::TObjectGuard guard(this);
  const std::vector<TCustomNavPanel*> panels = fFieldPanels;
  for (TCustomNavPanel* panel : panels) {
    if (std::find(fFieldPanels.begin(), fFieldPanels.end(), panel) == fFieldPanels.end()) continue;
    panel->SetField(fActiveField);
    if (guard.Destroyed()) return;
  }
}

void TNavPanelNotifier::GridHookOnColEnter(TObject* sender) {
  (void)sender;
  // The hooked grid is used, not the sender.
  TWinControl* grid = fHookedGrid;
  if (grid == nullptr) return;
  plat::TObjectGuard guard(this);
  plat::TObjectGuard gridGuard(grid);
  TField* field = GridSelectedField(grid);
  if (field != fActiveField) {
    SetActiveFieldTo(field);
    TellFieldPanels();
    if (guard.Destroyed() || gridGuard.Destroyed()) return;
  }
  // The grid's own handler runs only if that grid is still hooked after the panels were told; it
  // is copied first so an unhook during the call does not clear it.
  if (fHookedGrid == grid && fGridHandler) {
    plat::TNotifyEvent own = fGridHandler;
    own(grid);
  }
}

bool TNavPanelNotifier::FocusActiveControl() {
  if (fActiveControl == nullptr) return false;
  try {
    fActiveControl->SetFocus();
    // fActiveControl is read again because SetFocus may free the control, which Notification turns
    // into nullptr.
    return fActiveControl != nullptr && fActiveControl->Focused();
  } catch (...) {
    return false;
  }
}

}  // namespace kiv
