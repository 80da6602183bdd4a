// Kivnp: the navigation panel, its focus-following notifier and the base of
// the record view forms.
//
// Design note
// -----------
// * The panel owns the only data link. Every notification of that link
//   becomes one of the messages CD_ACTIVECHANGED ... CD_ACTIVEFIELDCHANGED
//   (4080 to 4089), sent through each direct child's WindowProc in the order
//   the panel holds its children (graphic controls, then window controls).
//   Every child gets every message, whatever an earlier child answered; the
//   sending stops when the panel is freed by a child's handler. A panel that
//   is being destroyed sends nothing: the link is freed first, in
//   BeforeDestruction, so its last reports die with it.
// * `WParam` of CD_ACTIVECHANGED is all bits set (-1) when the link is
//   active; `WParam` of CD_DATASETSCROLLED carries the signed distance;
//   `LParam` is the dataset, the field, or (CD_FOCUSCONTROL) the address of
//   the link's field reference.
// * References that the panel, the notifier and the view forms keep to
//   components they do not own are all registered with FreeNotification and
//   cleared when the component goes, so nothing here outlives its object:
//   the panel's data source and field, the notifier's active control, data
//   source, field and form, its registered forms, its panel lists, its hooked
//   grid and the object of that grid's own handler, and a view form's data
//   source and panel. A field the panel or notifier holds goes also when its
//   dataset closes and drops its dynamic fields; the panel then tells its
//   children that no field is active.
// * The notifier adds hooks to the screen's active-control and active-form
//   hook chains rather than taking the screen's two events, so an
//   application's own screen handlers keep working. Each hook does the
//   notifier's handling, then fires the notifier's own OnActiveFormChange /
//   OnActiveControlChange, then passes the call on down the chain.
// * A grid's in-place editor counts as its grid: focusing the editor of the
//   grid that has just been analysed is no focus change at all, so the grid
//   stays hooked and the panels keep their data source and field.
// * A hooked grid gets its own handler back only while the notifier's hook is
//   still in its event; a handler the application put there meanwhile stays.
// * The view forms chain their state-change handlers on the data source:
//   each form keeps the handler it found and calls it after its own work. A
//   form that goes while another form's handler sits above its own hands its
//   kept handler to that form instead of writing it into the data source, so
//   forms closed in any order leave only live handlers behind.
// * CreateAutoForm is the form's constructor. The data source is checked
//   before the platform form is built, so a failing check leaves no
//   half-built form and installs nothing; the handler is installed last.
//   AfterFormCreate is passed on for the derived view forms to call.
// * ShowDataSource and ShowModalDataSource of TNavPanel build the view forms
//   of the Kivfnp modules. ShowModalDataSource frees the view it built when
//   the dataset refuses the action, so no hidden view keeps its state
//   handler on the data source; the dataset is cancelled and the error
//   passes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/Kivpanel.h"
#include "foundation/Kivforms.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace plat {
class TDataSet;
class TField;
}  // namespace plat

namespace kiv {

class TCustomNavPanel;
class TnpAutoForm;

// The panel's broadcasts to its direct children.
constexpr uint32_t CD_ACTIVECHANGED = 4080;
constexpr uint32_t CD_CHECKBROWSEMODE = 4081;
constexpr uint32_t CD_DATASETCHANGED = 4082;
constexpr uint32_t CD_DATASETSCROLLED = 4083;
constexpr uint32_t CD_FOCUSCONTROL = 4084;
constexpr uint32_t CD_EDITINGCHANGED = 4085;
constexpr uint32_t CD_LAYOUTCHANGED = 4086;
constexpr uint32_t CD_RECORDCHANGED = 4087;
constexpr uint32_t CD_UPDATEDATA = 4088;
constexpr uint32_t CD_ACTIVEFIELDCHANGED = 4089;

KIV_ENUM(TnpDataView, npvGrid, npvHGrid, npvRecord, npvSplit)
KIV_ENUM(TnpModalFormAction, mfaNone, mfaEdit, mfaAppend, mfaInsert)
KIV_ENUM(TnpAutoFormCaptionStyle, afcDataSetState, afcDataSet, afcNoChange)

using TnpAfterFormCreateEvent = plat::TEvent<void(TnpAutoForm* Sender)>;
using TnpAfterShowModalEvent = plat::TEvent<void(plat::TForm* Sender, int32_t ModalResult)>;
using TnpFieldEvent = plat::TEvent<void(plat::TObject* Sender, plat::TField* Field)>;

// The platform's base exception under a name of one identifier, for the
// declaration macro.
using EPlatformException = plat::Exception;
KIV_DECLARE_EXCEPTION(ENavPanelException, EPlatformException);
KIV_DECLARE_EXCEPTION(ENavPanelEditException, ENavPanelException);

// The panel's link: passes each notification to the panel's virtual of the same name.
class TNavPanelDataLink : public plat::TDataLink {
  KIV_CLASS(TNavPanelDataLink, plat::TDataLink)
public:
  explicit TNavPanelDataLink(TCustomNavPanel* panel) : fPanel(panel) {}
  ~TNavPanelDataLink() override { fPanel = nullptr; }
  TCustomNavPanel* Panel() const { return fPanel; }
  // The panel is going: the link reports nothing from now on.
  void Detach() { fPanel = nullptr; }

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void DataSetChanged() override;
  void DataSetScrolled(int32_t distance) override;
  void FocusControl(plat::TField** field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(plat::TField* field) override;
  void UpdateData() override;

private:
  TCustomNavPanel* fPanel;
};

class TCustomNavPanel : public TCustomEdgePanel {
  KIV_CLASS(TCustomNavPanel, TCustomEdgePanel)
public:
  explicit TCustomNavPanel(plat::TComponent* owner);
  ~TCustomNavPanel() override;
  void BeforeDestruction() override;

  bool AutoDataSource() const { return fAutoDataSource; }
  void SetAutoDataSource(bool value);
  bool AutoField() const { return fAutoField; }
  void SetAutoField(bool value);
  plat::TDataSource* DataSource() const { return GetDataSource(); }
  TNavPanelDataLink* DataLink() const { return fDataLink.get(); }
  // The active field: the field of the focused control (AutoField), not owned.
  plat::TField* Field() const { return fField; }

  virtual plat::TDataSource* GetDataSource() const;
  virtual void SetDataSource(plat::TDataSource* value);
  virtual void SetField(plat::TField* value);
  // Tells the children the link's state once every property is in.
  void Loaded() override;

protected:
  friend class TNavPanelDataLink;
  virtual void ActiveChanged();
  virtual void CheckBrowseMode();
  virtual void DataSetChanged();
  virtual void DataSetScrolled(int32_t distance);
  virtual void FocusControl(plat::TField** field);
  virtual void EditingChanged();
  virtual void LayoutChanged();
  virtual void RecordChanged(plat::TField* field);
  virtual void UpdateData();

  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CMEnabledChanged(plat::TMessage& message);
  // Sends one message to every direct child (nothing while being destroyed).
  void NotifyChildren(uint32_t msg, uintptr_t wParam, intptr_t lParam);

private:
  plat::TDataSet* LinkDataSet() const;
  void LeaveNotifier();

  bool fAutoDataSource = false;
  bool fAutoField = false;
  std::unique_ptr<TNavPanelDataLink> fDataLink;
  plat::TField* fField = nullptr;
};

class TNavPanel : public TCustomNavPanel {
  KIV_CLASS(TNavPanel, TCustomNavPanel)
public:
  explicit TNavPanel(plat::TComponent* owner) : TCustomNavPanel(owner) {}

  // Opens a modeless view of `dataSource` owned by `owner`, then follows
  // that data source (AutoDataSource on). Raises ENavPanelException for a
  // missing data source or dataset and a closed dataset; a view that fails
  // to open is freed.
  virtual TnpAutoForm* ShowDataSource(plat::TComponent* owner, plat::TDataSource* dataSource, TnpDataView dataView,
                                      TkivPopupFormStyle popupFormStyle, bool readOnly, int32_t helpContext,
                                      const TnpAfterFormCreateEvent& afterFormCreate);
  // Opens the record view of `dataSource` modally after `modalAction` and
  // returns its modal result; the panel's own data source is left alone.
  // Whatever raises, the view is freed and the dataset cancelled before the
  // error passes on.
  virtual int32_t ShowModalDataSource(plat::TComponent* owner, plat::TDataSource* dataSource, bool readOnly,
                                      int32_t helpContext, TnpModalFormAction modalAction, bool modalAutoPost,
                                      const TnpAfterFormCreateEvent& afterFormCreate,
                                      const TnpAfterShowModalEvent& afterShowModal);
};

// The single process-wide focus watcher (NavPanelNotifier).
class TNavPanelNotifier : public plat::TComponent {
  KIV_CLASS(TNavPanelNotifier, plat::TComponent)
public:
  // Raises EAbort when a notifier exists already (that one keeps its hooks).
  explicit TNavPanelNotifier(plat::TComponent* owner);
  ~TNavPanelNotifier() override;
  void BeforeDestruction() override;

  plat::TWinControl* ActiveControl() const { return fActiveControl; }
  plat::TDataSource* ActiveDataSource() const { return fActiveDataSource; }
  plat::TField* ActiveField() const { return fActiveField; }
  plat::TCustomForm* ActiveForm() const { return fActiveForm; }
  // The grid whose column-enter (row-enter) event the notifier holds, or nullptr.
  plat::TWinControl* HookedGrid() const { return fHookedGrid; }

  // Forms followed besides those derived from TnpForm.
  void AddForm(plat::TCustomForm* form);
  void RemoveForm(plat::TCustomForm* form);
  bool IsFormRegistered(plat::TCustomForm* form) const;
  // The next focus change is not followed.
  void IgnoreNextFocus() { fIgnoreNextFocus = true; }
  // Gives ActiveControl the focus; whether it has it (false on any failure).
  bool FocusActiveControl();
  // The handler the notifier puts into a hooked grid.
  void GridHookOnColEnter(plat::TObject* sender);

  // The panels that follow the data source / the field (kept by the panels' setters).
  void AddDataSourcePanel(TCustomNavPanel* panel);
  void RemoveDataSourcePanel(TCustomNavPanel* panel);
  void AddFieldPanel(TCustomNavPanel* panel);
  void RemoveFieldPanel(TCustomNavPanel* panel);
  const std::vector<TCustomNavPanel*>& DataSourcePanels() const { return fDataSourcePanels; }
  const std::vector<TCustomNavPanel*>& FieldPanels() const { return fFieldPanels; }

  plat::TNotifyEvent OnActiveControlChange() const { return fOnActiveControlChange; }
  void SetOnActiveControlChange(plat::TNotifyEvent value) { fOnActiveControlChange = std::move(value); }
  plat::TNotifyEvent OnActiveFormChange() const { return fOnActiveFormChange; }
  void SetOnActiveFormChange(plat::TNotifyEvent value) { fOnActiveFormChange = std::move(value); }

protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

private:
  void ScreenActiveFormChange(plat::TObject* sender);
  void ScreenActiveControlChange(plat::TObject* sender);
  void ProcessFocusChange();
  void AnalyseControl(plat::TWinControl* control);
  void HookGrid(plat::TWinControl* grid);
  void UnhookGrid();
  void TellDataSourcePanels();
  void TellFieldPanels();
  void SetActiveDataSourceTo(plat::TDataSource* value);
  void SetActiveFieldTo(plat::TField* value);
  // Registers for the free notification of `component` (nullptr is ignored).
  void Watch(plat::TComponent* component);
  void Unhook();

  plat::TWinControl* fActiveControl = nullptr;
  plat::TDataSource* fActiveDataSource = nullptr;
  plat::TField* fActiveField = nullptr;
  plat::TCustomForm* fActiveForm = nullptr;
  std::vector<plat::TCustomForm*> fForms;
  bool fIgnoreNextFocus = false;
  std::vector<TCustomNavPanel*> fDataSourcePanels;
  std::vector<TCustomNavPanel*> fFieldPanels;
  plat::TNotifyEvent fOnActiveControlChange;
  plat::TNotifyEvent fOnActiveFormChange;
  plat::TWinControl* fHookedGrid = nullptr;
  plat::TNotifyEvent fGridHandler;  // the grid's own handler, put back on unhook
  int fFormHook = 0;
  int fControlHook = 0;
};

// The notifier, made at KIVDB30 start-up and owned by the application.
extern TNavPanelNotifier* NavPanelNotifier;

// The common base of the record view forms.
class TnpAutoForm : public TnpApplicationForm {
  KIV_CLASS(TnpAutoForm, TnpApplicationForm)
public:
  // CreateAutoForm: `formClass` is the class whose form resource is read
  // (the derived view form's); a derived form that keeps another caption
  // style passes it here, so that afcNoChange keeps the resource's caption.
  // Raises ENavPanelException (ValidateDataSource) before anything is built
  // when the data source cannot be viewed.
  TnpAutoForm(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
              TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
              const TnpAfterFormCreateEvent& afterFormCreate, const plat::TClassInfo& formClass,
              TnpAutoFormCaptionStyle captionStyle = afcDataSetState);
  ~TnpAutoForm() override;
  void BeforeDestruction() override;

  plat::TDataSource* DataSource() const { return fDataSource; }
  TCustomNavPanel* NavPanel() const { return fNavPanel; }
  bool ModalAutoPost() const { return fModalAutoPost; }
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  bool ReadOnly() const { return fReadOnly; }
  const std::string& DataSetDesc() const { return fDataSetDesc; }
  TnpAutoFormCaptionStyle CaptionStyle() const { return fCaptionStyle; }
  // Stores the style and applies it to the caption.
  void SetCaptionStyle(TnpAutoFormCaptionStyle value);
  // "Nil DataSource", or the description and the suffix of the source's state.
  std::string StateCaption() const;

  // Shows the form modally, runs AfterShowModal, posts or cancels by the
  // result (ModalAutoPost, not ReadOnly) and releases the form in every case.
  virtual plat::TModalResult ExecModal(const TnpAfterShowModalEvent& afterShowModal);
  // Raises ENavPanelException unless DataSource has an open dataset.
  virtual void ValidateDataSource();
  // The checks of ValidateDataSource on any data source.
  static void CheckDataSource(plat::TDataSource* dataSource);

protected:
  // Runs on every state change of the data source, before the kept handler.
  virtual void OnDataSourceStateChange(plat::TObject* sender);
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

private:
  void DataSourceStateChange(plat::TObject* sender);
  void ApplyCaptionStyle();
  void RemoveStateHandler();

  std::string fDataSetDesc;
  plat::TDataSource* fDataSource = nullptr;
  TCustomNavPanel* fNavPanel = nullptr;
  bool fModalAutoPost = false;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
  bool fReadOnly = false;
  plat::TNotifyEvent fKeptStateChange;
  bool fStateHandlerInstalled = false;
  TnpAutoFormCaptionStyle fCaptionStyle = afcDataSetState;
};

}  // namespace kiv
