// The navigation panel and its data link, the class tables of the module and
// its start-up and shut-down steps (see the design note of Kivnp.h). The
// notifier lives in KivnpNotifier.cpp, the view form base in KivnpForm.cpp.
#include "navpanel/Kivnp.h"

#include "data/Kivutild.h"
#include "navpanel/Kivfnpdg.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivfnphg.h"
#include "navpanel/Kivfnpsg.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

namespace kiv {

using plat::TComponent;
using plat::TDataSet;
using plat::TDataSource;
using plat::TField;

// ---------------------------------------------------------------------------
// Class tables.

KIV_IMPLEMENT_CLASS(TNavPanelDataLink)

KIV_BEGIN_CLASS(TCustomNavPanel)
  using C = TCustomNavPanel;
  // Both flags default to false; their setters also join or leave the notifier's lists, so only
  // the setters should change them.
  b.Declare("AutoDataSource", &C::AutoDataSource, &C::SetAutoDataSource).Default(false);
  b.Declare("AutoField", &C::AutoField, &C::SetAutoField).Default(false);
  b.Declare("DataSource", &C::DataSource, &C::SetDataSource);
  // Enabling or disabling the panel re-announces the link's state to the children through
  // CMEnabledChanged.
  b.Message(plat::CM_ENABLEDCHANGED, &C::CMEnabledChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TNavPanel)
  for (const char* name : {"AutoDataSource", "AutoField", "DataSource"}) b.Publish(name);
  // The published defaults in these lines repeat the values the constructor sets, so the two must
  // change together.
  b.Publish("Align").Default(plat::alTop);
  b.Publish("BevelEdges").Default(TBevelEdges{beBottom});
  b.Publish("BevelInner").Default(plat::bvRaised);
  b.Publish("BevelOuter").Default(plat::bvLowered);
  for (const char* name : {"BevelWidth",     "BorderWidth", "BorderStyle", "DragCursor",  "DragMode",    "Enabled",
                           "Color",          "Ctl3D",       "Font",        "ParentColor", "ParentCtl3D", "ParentFont",
                           "ParentShowHint", "PopupMenu",   "ShowHint",    "TabOrder",    "TabStop",     "Visible",
                           "OnClick",        "OnDblClick",  "OnDragDrop",  "OnDragOver",  "OnEndDrag",   "OnEnter",
                           "OnExit",         "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnResize"})
    b.Publish(name);
  // Color also appears in the loop above; this line gives it the default clBtnFace.
  b.Publish("Color").Default(plat::clBtnFace);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// The data link.

void TNavPanelDataLink::ActiveChanged() {
  // Every link callback forwards to the panel only while fPanel is set, so a link with no panel
  // swallows its notices.
  if (fPanel != nullptr) fPanel->ActiveChanged();
}
void TNavPanelDataLink::CheckBrowseMode() {
  if (fPanel != nullptr) fPanel->CheckBrowseMode();
}
void TNavPanelDataLink::DataSetChanged() {
  if (fPanel != nullptr) fPanel->DataSetChanged();
}
void TNavPanelDataLink::DataSetScrolled(int32_t distance) {
  if (fPanel != nullptr) fPanel->DataSetScrolled(distance);
}
void TNavPanelDataLink::FocusControl(TField** field) {
  if (fPanel != nullptr) fPanel->FocusControl(field);
}
void TNavPanelDataLink::EditingChanged() {
  if (fPanel != nullptr) fPanel->EditingChanged();
}
void TNavPanelDataLink::LayoutChanged() {
  if (fPanel != nullptr) fPanel->LayoutChanged();
}
void TNavPanelDataLink::RecordChanged(TField* field) {
  if (fPanel != nullptr) fPanel->RecordChanged(field);
}
void TNavPanelDataLink::UpdateData() {
  if (fPanel != nullptr) fPanel->UpdateData();
}

// ---------------------------------------------------------------------------
// The panel.

TCustomNavPanel::TCustomNavPanel(TComponent* owner)
    : TCustomEdgePanel(owner), fDataLink(std::make_unique<TNavPanelDataLink>(this)) {
  SetAlign(plat::alTop);
  SetBevelEdges(TBevelEdges{beBottom});
  SetBevelInner(plat::bvRaised);
  SetBevelOuter(plat::bvLowered);
}

TCustomNavPanel::~TCustomNavPanel() { FinishDestruction(); }

void TCustomNavPanel::BeforeDestruction() {
  // The link goes first and silently: a panel being destroyed tells its
  // children nothing more.
  if (fDataLink) {
    fDataLink->Detach();
    fDataLink->SetDataSource(nullptr);
    // After reset, GetDataSource and LinkDataSet return nullptr, and SetDataSource returns early.
    fDataLink.reset();
  }
  // Cleared directly rather than through SetField, so no CD_ACTIVEFIELDCHANGED goes out.
  fField = nullptr;
  // The panel leaves both of the notifier's lists whatever its Auto flags, since it may be on
  // either one.
  LeaveNotifier();
  TCustomEdgePanel::BeforeDestruction();
}

void TCustomNavPanel::LeaveNotifier() {
  // With no notifier (before start-up or after shut-down) there are no lists to leave.
  if (NavPanelNotifier == nullptr) return;
  NavPanelNotifier->RemoveDataSourcePanel(this);
  NavPanelNotifier->RemoveFieldPanel(this);
}

void TCustomNavPanel::SetAutoDataSource(bool value) {
  // Setting the same value returns early, so the notifier never gets a second add or remove.
  if (fAutoDataSource == value) return;
  fAutoDataSource = value;
  // At design time, or without a notifier, the flag is only stored and the panel joins no list.
  if (Designing() || NavPanelNotifier == nullptr) return;
  if (value)
    NavPanelNotifier->AddDataSourcePanel(this);
  else
    NavPanelNotifier->RemoveDataSourcePanel(this);
}

void TCustomNavPanel::SetAutoField(bool value) {
  if (fAutoField == value) return;
  fAutoField = value;
  if (Designing() || NavPanelNotifier == nullptr) return;
  if (value)
    NavPanelNotifier->AddFieldPanel(this);
  else
    NavPanelNotifier->RemoveFieldPanel(this);
}

TDataSource* TCustomNavPanel::GetDataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TCustomNavPanel::SetDataSource(TDataSource* value) {
  // Nothing happens once the link is gone, or when the source is the same one.
  if (!fDataLink || value == fDataLink->DataSource()) return;
  // The link reports its new state, which reaches the children as CD_ACTIVECHANGED.
  fDataLink->SetDataSource(value);
  // Asks for free notification, so that Notification can drop the source when it is freed.
  if (value != nullptr) value->FreeNotification(this);
}

void TCustomNavPanel::SetField(TField* value) {
  if (value == fField) return;
  fField = value;
  if (value != nullptr) value->FreeNotification(this);
  // The children receive the field itself, or 0 when it is cleared.
  NotifyChildren(CD_ACTIVEFIELDCHANGED, 0, reinterpret_cast<intptr_t>(value));
}

TDataSet* TCustomNavPanel::LinkDataSet() const { return fDataLink ? fDataLink->DataSet() : nullptr; }

void TCustomNavPanel::NotifyChildren(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // A panel that is being destroyed sends nothing.
  if (ComponentState().Contains(plat::csDestroying)) return;
  // A child's handler may free the panel, so the guard is checked after each child.
  plat::TObjectGuard guard(this);
  for (int i = 0; i < ControlCount(); ++i) {
    // Each child gets a fresh message, so one child's Result does not reach the next.
    plat::TMessage message{msg, wParam, lParam, 0};
    Controls(i)->Perform(message);
    // Stops at once if the panel was freed or began destroying itself; ControlCount is read again
    // on each pass.
    if (guard.Destroyed() || ComponentState().Contains(plat::csDestroying)) return;
  }
}

void TCustomNavPanel::ActiveChanged() {
  const bool active = fDataLink && fDataLink->Active();
  // wParam has every bit set when the link is active and is 0 otherwise; lParam is the dataset, or
  // 0.
  NotifyChildren(CD_ACTIVECHANGED, active ? ~uintptr_t{0} : 0, reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::CheckBrowseMode() {
  NotifyChildren(CD_CHECKBROWSEMODE, 0, reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::DataSetChanged() {
  NotifyChildren(CD_DATASETCHANGED, 0, reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::DataSetScrolled(int32_t distance) {
  // A negative distance is sign-extended first, so -3 becomes an all-ones-high value that casts
  // back to -3.
  NotifyChildren(CD_DATASETSCROLLED, static_cast<uintptr_t>(static_cast<intptr_t>(distance)),
                 reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::FocusControl(TField** field) {
  // lParam carries the address of the caller's field pointer, not the field.
  NotifyChildren(CD_FOCUSCONTROL, 0, reinterpret_cast<intptr_t>(field));
}

void TCustomNavPanel::EditingChanged() {
  NotifyChildren(CD_EDITINGCHANGED, 0, reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::LayoutChanged() {
  NotifyChildren(CD_LAYOUTCHANGED, 0, reinterpret_cast<intptr_t>(LinkDataSet()));
}

void TCustomNavPanel::RecordChanged(TField* field) {
  // The field may be null, which the children receive as 0.
  NotifyChildren(CD_RECORDCHANGED, 0, reinterpret_cast<intptr_t>(field));
}

void TCustomNavPanel::UpdateData() { NotifyChildren(CD_UPDATEDATA, 0, reinterpret_cast<intptr_t>(LinkDataSet())); }

void TCustomNavPanel::Loaded() {
  TCustomEdgePanel::Loaded();
  // During loading, CMEnabledChanged skips the announcement, so the state goes out once here,
  // after the inherited Loaded.
  ActiveChanged();
}

void TCustomNavPanel::CMEnabledChanged(plat::TMessage& message) {
  plat::TObjectGuard guard(this);
  // The inherited handler runs first; the guard catches a panel freed by it, so nothing is read
  // from a freed panel.
  DispatchInherited(TCustomNavPanel::StaticClass(), message);
  if (guard.Destroyed()) return;
  // While loading, the announcement is left to Loaded.
  if (!Loading()) ActiveChanged();
}

void TCustomNavPanel::Notification(TComponent* component, plat::TOperation operation) {
  TCustomEdgePanel::Notification(component, operation);
  // Only removals matter here, and never a null component.
  if (operation != plat::opRemove || component == nullptr) return;
  // SetDataSource(nullptr) sends the inactive state to the children before the source is freed.
  if (fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
  // A field goes with its dataset's dynamic fields: the children hear that
  // no field is active rather than keep a freed one.
  if (component == fField) SetField(nullptr);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

TNavPanelNotifier* NavPanelNotifier = nullptr;

void KivnpStartUp() {
  plat::RegisterClass(TNavPanel::StaticClass());
  // The notifier gets Application as its owner, and the result is not kept here; a second start-up
  // makes no new notifier while one exists.
  if (NavPanelNotifier == nullptr) new TNavPanelNotifier(plat::Application);
}

void KivnpShutDown() {
  TNavPanelNotifier* notifier = NavPanelNotifier;
  delete notifier;  // clears NavPanelNotifier
  // Set here as well, so the pointer is null after shut-down either way.
  NavPanelNotifier = nullptr;
  plat::UnRegisterClass(TNavPanel::StaticClass());
}

// ---------------------------------------------------------------------------
// TNavPanel: the views of a data source.

namespace {

// The panel's own checks, with texts of their own (the form's are
// ValidateDataSource's).
void CheckViewSource(TDataSource* dataSource) {
  // The checks run in this order so that each one may rely on the pointer checked before it.
  if (dataSource == nullptr) throw ENavPanelException("datasource nil");
  if (dataSource->DataSet() == nullptr) throw ENavPanelException("dataset nil");
  if (!dataSource->DataSet()->Active()) throw ENavPanelException("dataset inactive");
}

}  // namespace

TnpAutoForm* TNavPanel::ShowDataSource(TComponent* owner, TDataSource* dataSource, TnpDataView dataView,
                                       TkivPopupFormStyle popupFormStyle, bool readOnly, int32_t helpContext,
                                       const TnpAfterFormCreateEvent& afterFormCreate) {
  CheckViewSource(dataSource);
  // Set before the view is built, so an unknown view or a failed build still leaves AutoDataSource
  // on.
  SetAutoDataSource(true);
  // Owning the view here frees it if building ends in a throw or Show throws.
  std::unique_ptr<TnpAutoForm> form;
  switch (dataView) {
    case npvGrid:
      form.reset(new TkivnfDataSourceEditGrid(owner, this, dataSource, popupFormStyle, readOnly, false, helpContext,
                                              afterFormCreate));
      break;
    case npvHGrid:
      form.reset(new TkivnfDataSourceEditHGrid(owner, this, dataSource, popupFormStyle, readOnly, false, helpContext,
                                               afterFormCreate));
      break;
    case npvRecord:
      form.reset(new TkivnfDataSourceEditRec(owner, this, dataSource, popupFormStyle, readOnly, false, helpContext,
                                             afterFormCreate));
      break;
    case npvSplit:
      form.reset(new TkivnfDataSourceEditSplit(owner, this, dataSource, popupFormStyle, readOnly, false, helpContext,
                                               afterFormCreate));
      break;
    // An unknown view throws before any form exists.
    default: throw ENavPanelException("This view of a data source is not available");
  }
  plat::TObjectGuard guard(form.get());
  form->Show();
  if (guard.Destroyed()) {
    (void)form.release();
    throw ENavPanelException("the view was freed while it opened");
  }
  // The panel links to the source only after the view has opened.
  SetDataSource(dataSource);
  // Ownership passes to the caller, or to the owner component the form was built with.
  return form.release();
}

int32_t TNavPanel::ShowModalDataSource(TComponent* owner, TDataSource* dataSource, bool readOnly, int32_t helpContext,
                                       TnpModalFormAction modalAction, bool modalAutoPost,
                                       const TnpAfterFormCreateEvent& afterFormCreate,
                                       const TnpAfterShowModalEvent& afterShowModal) {
  CheckViewSource(dataSource);
  TDataSet* dataSet = dataSource->DataSet();
  // Any action other than mfaNone is refused when either the view or the dataset is read-only; for
  // example, mfaEdit on a read-only dataset throws before any form is built.
  if ((readOnly || kivDataSetReadOnly(dataSet)) && modalAction != mfaNone)
    throw ENavPanelException("Invalid action for read only view of dataset");
  // The modal view is always a record view with style pfsModal; the grid views refuse ExecModal.
  auto* form = new TkivnfDataSourceEditRec(owner, this, dataSource, pfsModal, readOnly, modalAutoPost, helpContext,
                                           afterFormCreate);
  try {
    switch (modalAction) {
      // The dataset enters its edit state here, before the view shows, so the view opens already
      // editing.
      case mfaEdit: dataSet->Edit(); break;
      case mfaAppend: dataSet->Append(); break;
      case mfaInsert: dataSet->Insert(); break;
      case mfaNone: break;
    }
  } catch (...) {
    // The view never showed: free it now, so that no hidden form keeps its
    // state handler on the data source.
    delete form;
    // Cancel leaves the edit state that Edit, Append or Insert may have entered before the
    // rethrow.
    dataSet->Cancel();
    throw;
  }
  try {
    // ExecModal releases the form on every path.
    return form->ExecModal(afterShowModal);
  } catch (...) {
    // A throw out of ExecModal also cancels any pending edit before it is rethrown.
    dataSet->Cancel();
    throw;
  }
}

}  // namespace kiv
