// The navigation buttons: the base that follows the panel, the moving and
// repeating buttons, the record and table buttons and the transaction
// buttons. Duplicating a record is in KivnpbtnDuplicate.cpp.
#include "navpanel/Kivnpbtn.h"

#include "navpanel/KivnpbtnPrivate.h"

#include "foundation/Kivconst.h"
#include "foundation/Kivutilf.h"
#include "navpanel/Kivnp.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Dialogs.h"

namespace kiv {

using namespace plat;

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomnpBtn)
  for (const char* name :
       {"GroupIndex",  "Caption",     "Color",          "DisabledShadow",   "Font",        "Layout",      "Margin",
        "ParentColor", "ParentFont",  "ParentShowHint", "Picture",          "NumGlyphs",   "Popup",       "ShowHint",
        "Spacing",     "Style",       "TextStyle",      "TransparentColor", "Visible",     "BeforeClick", "OnClick",
        "OnDblClick",  "OnMouseDown", "OnMouseEnter",   "OnMouseLeave",     "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  // The panel's broadcasts reach a button only through these message entries; each handler then
  // calls CheckEnabled, so this is where Enabled starts to follow the dataset.
  b.Message(CD_ACTIVECHANGED, &TCustomnpBtn::CDActiveChanged);
  b.Message(CD_DATASETCHANGED, &TCustomnpBtn::CDDataSetChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpActiveFieldBtn)
  b.Message(CD_ACTIVEFIELDCHANGED, &TnpActiveFieldBtn::CDActiveFieldChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomnpNavBtn)
  b.Message(CD_DATASETSCROLLED, &TCustomnpNavBtn::CDDataSetScrolled);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomnpRepNavBtn)
  using C = TCustomnpRepNavBtn;
  // These four defaults match the member initializers in the header, so a form that keeps the
  // starting values reads back the same.
  b.Declare("Accelerate", &C::Accelerate, &C::SetAccelerate).Default(true);
  b.Declare("RepeatEnabled", &C::RepeatEnabled, &C::SetRepeatEnabled).Default(true);
  b.Declare("RepeatInitialPause", &C::RepeatInitialPause, &C::SetRepeatInitialPause).Default(200);
  b.Declare("RepeatPause", &C::RepeatPause, &C::SetRepeatPause).Default(50);
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpFirst)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpLast)
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpPrev)
  for (const char* name : {"Accelerate", "RepeatEnabled", "RepeatInitialPause", "RepeatPause"}) b.Publish(name);
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpNext)
  for (const char* name : {"Accelerate", "RepeatEnabled", "RepeatInitialPause", "RepeatPause"}) b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomnpJumpBtn)
  for (const char* name : {"Accelerate", "RepeatEnabled", "RepeatInitialPause", "RepeatPause"}) b.Publish(name);
  // The default of 10 matches fMoveBy's initializer; a jump button moves this many records per
  // click and per repeat.
  b.Declare("MoveBy", &TCustomnpJumpBtn::MoveBy, &TCustomnpJumpBtn::SetMoveBy).Default(10);
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpJumpFwd)
  b.Publish("MoveBy");
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpJumpBack)
  b.Publish("MoveBy");
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpDelete)
  b.Prop("Confirm", &TnpDelete::Confirm, &TnpDelete::SetConfirm).Default(true);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomnpRecEditBtn)
  b.Message(CD_EDITINGCHANGED, &TCustomnpRecEditBtn::CDEditingChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpInsert)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpAppend)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpEdit)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpCancel)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpPost)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpRefresh)
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpDuplicateRec)
  b.Prop("Insert", &TnpDuplicateRec::Insert, &TnpDuplicateRec::SetInsert).Default(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpEmptyTable)
  b.Prop("Confirm", &TnpEmptyTable::Confirm, &TnpEmptyTable::SetConfirm).Default(true);
  // Always written: the text the constructor sets is no declared default.
  b.Prop("ConfirmMsg", &TnpEmptyTable::ConfirmMsg, &TnpEmptyTable::SetConfirmMsg).Stored(true);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomnpSQLDBBtn)
  b.Message(CD_ACTIVECHANGED, &TCustomnpSQLDBBtn::CDActiveChangedSQL);
  b.Message(CD_DATASETCHANGED, &TCustomnpSQLDBBtn::CDDataSetChangedSQL);
KIV_END_CLASS

KIV_BEGIN_CLASS(TnpSQLStartTrans)
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpSQLCommit)
  b.Prop("Confirm", &TnpSQLCommit::Confirm, &TnpSQLCommit::SetConfirm).Default(false);
KIV_END_CLASS
KIV_BEGIN_CLASS(TnpSQLRollback)
  b.Prop("Confirm", &TnpSQLRollback::Confirm, &TnpSQLRollback::SetConfirm).Default(true);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TCustomnpBtn.

TCustomnpBtn::TCustomnpBtn(TComponent* owner) : TCustomPicSpeedBtn(owner) {
  // Two quick clicks are two clicks, not a double click.
  fControlStyle.Exclude(csDoubleClicks);
  // The left and top are kept; only the size becomes 25 by 25 pixels.
  SetBounds(Left(), Top(), 25, 25);
}

TCustomnpBtn::~TCustomnpBtn() {
  fDataSet = nullptr;
  fPanel = nullptr;
}

void TCustomnpBtn::SetParent(TWinControl* parent) {
  TCustomPicSpeedBtn::SetParent(parent);
  // The base SetParent can run while the button is being torn down; references and Enabled are
  // then left as they are.
  if (Destroyed()) return;
  // The dataset is always the one of the new panel (none off a panel or
  // without a data source), so no reference outlives a dataset the button
  // can no longer hear about.
  if (auto* panel = dynamic_cast<TCustomNavPanel*>(parent)) {
    fPanel = panel;
    fDataSet = panel->DataSource() != nullptr ? panel->DataSource()->DataSet() : nullptr;
    CheckEnabled();
  } else {
    fPanel = nullptr;
    fDataSet = nullptr;
    // Off a panel, Enabled is forced off without asking the subclass rule, since there is no
    // dataset to judge.
    SetEnabled(false);
  }
}

// Subclass rules call this first and rely on its short-circuit: they read BOF, Eof or CanModify
// only once fDataSet is known to be non-null.
bool TCustomnpBtn::Active() const { return fDataSet != nullptr && fDataSet->Active(); }

void TCustomnpBtn::Refocus() {
  // This does nothing when no notifier is set.
  if (NavPanelNotifier != nullptr) NavPanelNotifier->FocusActiveControl();
}

void TCustomnpBtn::CDActiveChanged(TMessage& message) {
  // The broadcast carries the dataset in LParam and whether it is now open in WParam; a closed
  // dataset disables the button directly.
  fDataSet = reinterpret_cast<TDataSet*>(message.LParam);
  if (message.WParam != 0)
    CheckEnabled();
  else
    SetEnabled(false);
}

void TCustomnpBtn::CDDataSetChanged(TMessage&) { CheckEnabled(); }

// ---------------------------------------------------------------------------
// TnpActiveFieldBtn.

void TnpActiveFieldBtn::SetParent(TWinControl* parent) {
  TCustomnpBtn::SetParent(parent);
  if (Destroyed()) return;
  // The field too is the new panel's, for the same reason as the dataset.
  fField = fPanel != nullptr ? fPanel->Field() : nullptr;
  // AutoDataSource is switched on every time such a button lands on a panel.
  if (fPanel != nullptr) fPanel->SetAutoDataSource(true);
}

void TnpActiveFieldBtn::CDActiveFieldChanged(TMessage& message) {
  fField = reinterpret_cast<TField*>(message.LParam);
  CheckEnabled();
}

// ---------------------------------------------------------------------------
// TCustomnpNavBtn.

void TCustomnpNavBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The base MouseUp can fire the click, and the click may free the button, so Refocus runs only
  // if the button survived.
  TObjectGuard guard(this);
  TCustomnpBtn::MouseUp(button, shift, x, y);
  if (guard.Destroyed()) return;
  Refocus();
}

// A scroll changes BOF and Eof, which decide the moving buttons' Enabled; for example, First turns
// off on reaching the first record.
void TCustomnpNavBtn::CDDataSetScrolled(TMessage&) { CheckEnabled(); }

// ---------------------------------------------------------------------------
// TCustomnpRepNavBtn.

TCustomnpRepNavBtn::TCustomnpRepNavBtn(TComponent* owner) : TCustomnpNavBtn(owner) {
  // Holding the button down therefore repeats the same Click a release would give, unless
  // SetRepeatAction replaces it.
  fRepeatAction = TNotifyEvent(this, &TCustomnpRepNavBtn::OwnClick);
}

TCustomnpRepNavBtn::~TCustomnpRepNavBtn() {
  if (fTimer) {
    fTimer->SetEnabled(false);
    fTimer->SetOnTimer(nullptr);
  }
}

// The flag is changed in place, bypassing SetRepState's repaint; Paint reads only rbFocusRect, so
// no redraw is needed.
void TCustomnpRepNavBtn::SetRepeatEnabled(bool value) {
  if (value)
    fRepState.Include(rbAllowTimer);
  else
    fRepState.Exclude(rbAllowTimer);
}

// This repaints only on a real change, since Paint draws the focus rectangle from these flags.
void TCustomnpRepNavBtn::SetRepState(TRepBtnState value) {
  if (value == fRepState) return;
  fRepState = value;
  Invalidate();
}

void TCustomnpRepNavBtn::OwnClick(TObject*) { Click(); }

void TCustomnpRepNavBtn::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TCustomnpNavBtn::MouseDown(button, shift, x, y);
  // The repeat is skipped when it is switched off or has no action, and also when the base
  // MouseDown freed the button.
  if (guard.Destroyed() || !RepeatEnabled() || !fRepeatAction) return;
  if (!fTimer) {
    // The timer is created on the first press, with no owner; the unique_ptr owns it and frees it
    // with the button.
    fTimer = std::make_unique<TTimer>(nullptr);
    fTimer->SetEnabled(false);
  }
  // Stopping first discards any tick pending from an earlier press, so each press starts again
  // from RepeatInitialPause with zeroed counters.
  fTimer->SetEnabled(false);
  fTimer->SetOnTimer(TNotifyEvent(this, &TCustomnpRepNavBtn::TimerTick));
  fTimer->SetInterval(fRepeatInitialPause);
  fExtraActions = 0;
  fTickCount = 0;
  fTimer->SetEnabled(true);
}

void TCustomnpRepNavBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TCustomnpNavBtn::MouseUp(button, shift, x, y);
  if (guard.Destroyed()) return;
  // Releasing stops the repeat; TimerTick also stops by itself if the button is no longer down.
  if (fTimer) fTimer->SetEnabled(false);
}

void TCustomnpRepNavBtn::TimerTick(TObject*) {
  ++fTickCount;
  // The timer stays off while the actions run and is switched on again only at the end, so a slow
  // action cannot stack up ticks.
  fTimer->SetEnabled(false);
  // The timer has just been switched off, so returning here ends the repeat until the next
  // MouseDown.
  if (fState != bsDown || !MouseCapture()) return;
  TObjectGuard guard(this);
  // Each tick runs fExtraActions + 1 actions: one at first, then more as acceleration saturates.
  for (int32_t i = 0; i <= fExtraActions; ++i) {
    // The action is read afresh each round and the loop stops once it is cleared; the guard stops
    // it at once if an action freed the button.
    TNotifyEvent action = fRepeatAction;
    if (!action) break;
    action(this);
    if (guard.Destroyed()) return;
  }
  constexpr uint32_t kFastest = 50;
  // Worked example with RepeatPause 100 and Accelerate on: 200 ms before tick 1, then 100 ms; 75
  // at tick 4, 56 at tick 8, 42 raised to 50 at tick 12. At tick 16 the interval can fall no
  // further, so fExtraActions becomes 1 and every later tick does two actions; the fourth tick
  // after that makes it three.
  if (fTickCount == 1) {
    uint32_t interval = fRepeatPause;
    // With Accelerate on, a RepeatPause below 50 ms is raised to 50; with it off, the value is
    // used as set.
    if (fAccelerate && interval < kFastest) interval = kFastest;
    fTimer->SetInterval(interval);
  } else if (fTickCount % 4 == 0 && fAccelerate) {
    uint32_t interval = fTimer->Interval();
    if (interval > kFastest) {
      interval = interval * 3 / 4;
      if (interval < kFastest) interval = kFastest;
      fTimer->SetInterval(interval);
    } else {
      ++fExtraActions;
    }
  }
  fTimer->SetEnabled(true);
}

void TCustomnpRepNavBtn::Paint() {
  TCustomnpNavBtn::Paint();
  if (!fRepState.Contains(rbFocusRect)) return;
  TRect r = ClientRect();
  // The rectangle is inset 3 pixels on each side; on a 25 by 25 button it is (3,3,22,22), and when
  // pressed it moves one pixel right and down to (4,4,23,23).
  r = TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
  if (fState == bsDown) r = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
  Canvas()->DrawFocusRect(r);
}

// ---------------------------------------------------------------------------
// The moving buttons.

void TnpFirst::CheckEnabled() { SetEnabled(Active() && !fDataSet->BOF()); }
void TnpFirst::ValidClick() {
  if (fDataSet != nullptr) fDataSet->First();
}

// Last is off at Eof; Active() is evaluated first, so Eof is read only on an assigned, open
// dataset.
void TnpLast::CheckEnabled() { SetEnabled(Active() && !fDataSet->Eof()); }
void TnpLast::ValidClick() {
  if (fDataSet != nullptr) fDataSet->Last();
}

void TnpPrev::CheckEnabled() { SetEnabled(Active() && !fDataSet->BOF()); }
void TnpPrev::ValidClick() {
  if (fDataSet != nullptr) fDataSet->Prior();
}

void TnpNext::CheckEnabled() { SetEnabled(Active() && !fDataSet->Eof()); }
void TnpNext::ValidClick() {
  if (fDataSet != nullptr) fDataSet->Next();
}

void TnpJumpFwd::CheckEnabled() { SetEnabled(Active() && !fDataSet->Eof()); }
void TnpJumpFwd::ValidClick() {
  // Because the jump passes MoveBy as given, a MoveBy of 10 moves forward by 10 here and JumpBack
  // calls MoveBy(-10); a negative MoveBy swaps the two directions.
  if (fDataSet != nullptr) fDataSet->MoveBy(MoveBy());
}

void TnpJumpBack::CheckEnabled() { SetEnabled(Active() && !fDataSet->BOF()); }
void TnpJumpBack::ValidClick() {
  if (fDataSet != nullptr) fDataSet->MoveBy(-MoveBy());
}

// ---------------------------------------------------------------------------
// TnpDelete.

void TnpDelete::CheckEnabled() {
  // BOF and Eof are both true only when the dataset has no record, so Delete is off on an empty
  // dataset as well as on a read-only one.
  SetEnabled(Active() && fDataSet->CanModify() && !(fDataSet->BOF() && fDataSet->Eof()));
}

void TnpDelete::ValidClick() {
  if (fConfirm) {
    TObjectGuard guard(this);
    // The modal box runs a message loop in which the button can be freed, hence the guard before
    // fDataSet is used.
    TModalResult answer = MessageDlg(dbconsts::SDeleteRecordQuestion, mtConfirmation, mbOKCancel, 0);
    if (guard.Destroyed()) return;
    // A box closed without a choice counts as Cancel.
    if (answer != mrCancel && answer != mrNone && fDataSet != nullptr) fDataSet->Delete();
  } else if (fDataSet != nullptr) {
    fDataSet->Delete();
  }
  // Focus returns to the working control whether the delete ran, was refused or was cancelled.
  Refocus();
}

// ---------------------------------------------------------------------------
// The record buttons.

void TCustomnpRecEditBtn::CDEditingChanged(TMessage&) { CheckEnabled(); }

bool TCustomnpRecEditBtn::CanEdit() const { return Active() && fDataSet->CanModify(); }

// Unlike CanEdit this does not require the dataset to be open, only assigned.
bool TCustomnpRecEditBtn::Editing() const { return fDataSet != nullptr && IsEditMode(fDataSet->State()); }

// Insert and Append stay enabled while a record is already being edited.
void TnpInsert::CheckEnabled() { SetEnabled(CanEdit()); }
void TnpInsert::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Insert();
  Refocus();
}

void TnpAppend::CheckEnabled() { SetEnabled(CanEdit()); }
void TnpAppend::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Append();
  Refocus();
}

// Edit is offered only when the record is not already in an edit state; Cancel and Post are
// offered only when it is.
void TnpEdit::CheckEnabled() { SetEnabled(CanEdit() && !Editing()); }
void TnpEdit::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Edit();
  Refocus();
}

void TnpCancel::CheckEnabled() { SetEnabled(CanEdit() && Editing()); }
void TnpCancel::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Cancel();
  Refocus();
}

void TnpPost::CheckEnabled() { SetEnabled(CanEdit() && Editing()); }
void TnpPost::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Post();
  Refocus();
}

// Enabled for a closed table too: its click then raises the dataset's
// closed-dataset error, which passes to the caller.
void TnpRefresh::CheckEnabled() { SetEnabled(fDataSet != nullptr && dynamic_cast<TQuery*>(fDataSet) == nullptr); }
void TnpRefresh::ValidClick() {
  if (fDataSet == nullptr) return;
  fDataSet->Refresh();
  Refocus();
}

// The duplicate is always appended, whatever Insert says.
void TnpDuplicateRec::ValidClick() {
  if (fDataSet == nullptr) return;
  DuplicateRecord(*fDataSet);
  Refocus();
}

// CanEdit includes Active, so BOF and Eof are read only on an open dataset; an empty dataset has
// no record to duplicate.
void TnpDuplicateRec::CheckEnabled() { SetEnabled(CanEdit() && !(fDataSet->BOF() && fDataSet->Eof())); }

// ---------------------------------------------------------------------------
// TnpEmptyTable.

TnpEmptyTable::TnpEmptyTable(TComponent* owner)
    : TCustomnpRecEditBtn(owner),
      fConfirmMsg("This will delete all records from %t. Are you sure you want to continue?") {}

std::string TnpEmptyTable::Question(const std::string& tableName) const {
  // Only the first "%t" is replaced; the rest of the text is shown as typed,
  // never used as a format.
  return kivReplaceStr("%t", tableName, fConfirmMsg, false);
}

void TnpEmptyTable::CheckEnabled() {
  // Only a TTable qualifies, and only when it is not in an edit state and is opened exclusively.
  auto* table = dynamic_cast<TTable*>(fDataSet);
  SetEnabled(table != nullptr && !IsEditMode(table->State()) && table->Exclusive());
}

void TnpEmptyTable::ValidClick() {
  auto* table = dynamic_cast<TTable*>(fDataSet);
  if (table == nullptr) return;
  if (fConfirm) {
    TObjectGuard guard(this);
    // The question uses Yes and No buttons, so only an explicit Yes empties the table.
    TModalResult answer = MessageDlg(Question(table->TableName()), mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0);
    if (guard.Destroyed()) return;
    // The dataset is looked up again after the dialog, because a broadcast during the modal loop
    // may have replaced or cleared it.
    table = dynamic_cast<TTable*>(fDataSet);
    if (answer == mrYes && table != nullptr) table->EmptyTable();
  } else {
    table->EmptyTable();
  }
  Refocus();
}

// ---------------------------------------------------------------------------
// TCustomnpSQLDBBtn.

TCustomnpSQLDBBtn::~TCustomnpSQLDBBtn() { SetDatabaseRef(nullptr); }

void TCustomnpSQLDBBtn::SetDatabaseRef(TDatabase* value) {
  // Setting the same database again returns early, so the button never registers twice for its
  // free notification.
  if (value == fDatabase) return;
  if (fDatabase != nullptr) fDatabase->RemoveFreeNotification(this);
  fDatabase = value;
  if (fDatabase != nullptr) fDatabase->FreeNotification(this);
}

void TCustomnpSQLDBBtn::Notification(TComponent* component, TOperation operation) {
  TCustomnpBtn::Notification(component, operation);
  if (operation == opRemove && component == fDatabase) {
    fDatabase = nullptr;
    // A database freed while the button itself is being torn down triggers no re-check.
    if (!Destroyed()) CheckEnabled();
  }
}

void TCustomnpSQLDBBtn::UpdateDatabase() {
  if (fDataSet == nullptr) {
    SetDatabaseRef(nullptr);
    return;
  }
  // The static cast relies on each of these three classes deriving from TDBDataSet.
  if (dynamic_cast<TQuery*>(fDataSet) != nullptr || dynamic_cast<TTable*>(fDataSet) != nullptr ||
      dynamic_cast<TStoredProc*>(fDataSet) != nullptr)
    SetDatabaseRef(static_cast<TDBDataSet*>(fDataSet)->Database());
  // A dataset of any other class leaves the remembered database as it was.
}

void TCustomnpSQLDBBtn::CDActiveChangedSQL(TMessage& message) {
  TCustomnpBtn::CDActiveChanged(message);
  // The order matters: the base handler sets fDataSet and may already call CheckEnabled with the
  // old database, so the rule runs again once UpdateDatabase has refreshed it.
  UpdateDatabase();
  if (message.WParam != 0) CheckEnabled();
}

void TCustomnpSQLDBBtn::CDDataSetChangedSQL(TMessage& message) {
  TCustomnpBtn::CDDataSetChanged(message);
  UpdateDatabase();
  CheckEnabled();
}

bool TCustomnpSQLDBBtn::BaseRule() const {
  return fDataSet != nullptr && fDatabase != nullptr && fDatabase->IsSQLBased();
}

bool TCustomnpSQLDBBtn::TransactionActive() const {
  // A database without a handle is not connected, and a failed query of the transaction state is
  // also read as no active transaction.
  if (fDatabase == nullptr || fDatabase->Handle() == nullptr) return false;
  XInfo info;
  if (DbiGetTranInfo(fDatabase->Handle(), nullptr, info) != DBIERR_NONE) return false;
  return info.exState == xsACTIVE;
}

void TCustomnpSQLDBBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TCustomnpBtn::MouseUp(button, shift, x, y);
  if (guard.Destroyed()) return;
  Refocus();
}

void TCustomnpSQLDBBtn::EndTransaction(bool confirm, int32_t questionId, bool commit) {
  if (confirm) {
    TObjectGuard guard(this);
    TModalResult answer = MessageDlg(LoadStr(questionId), mtConfirmation, mbOKCancel, 0);
    // If the button is freed during the dialog, or the answer is Cancel or none, the database is
    // left untouched.
    if (guard.Destroyed() || answer == mrCancel || answer == mrNone) return;
  }
  if (fDatabase == nullptr) return;
  if (commit)
    fDatabase->Commit();
  else
    fDatabase->Rollback();
  // After a commit or rollback the dataset is refreshed so that it shows what the database now
  // holds.
  if (fDataSet != nullptr) fDataSet->Refresh();
}

// Start is offered only while no transaction is active, whereas Commit and Rollback are offered
// only while one is.
void TnpSQLStartTrans::CheckEnabled() { SetEnabled(BaseRule() && !TransactionActive()); }
void TnpSQLStartTrans::ValidClick() {
  if (fDatabase == nullptr) return;
  fDatabase->StartTransaction();
  if (fDataSet != nullptr) fDataSet->Refresh();
}

void TnpSQLCommit::CheckEnabled() { SetEnabled(BaseRule() && TransactionActive()); }
// Commit asks first only when Confirm is set, which is false by default; Rollback asks by default.
void TnpSQLCommit::ValidClick() { EndTransaction(fConfirm, 16000, true); }

void TnpSQLRollback::CheckEnabled() { SetEnabled(BaseRule() && TransactionActive()); }
void TnpSQLRollback::ValidClick() { EndTransaction(fConfirm, 16001, false); }

// ---------------------------------------------------------------------------
// Module steps.

void KivnpbtnStartUp() {
  // Only the eighteen concrete buttons are registered for streaming, not the custom base classes.
  RegisterClasses({&TnpFirst::StaticClass(), &TnpLast::StaticClass(), &TnpPrev::StaticClass(), &TnpNext::StaticClass(),
                   &TnpJumpFwd::StaticClass(), &TnpJumpBack::StaticClass(), &TnpDelete::StaticClass(),
                   &TnpInsert::StaticClass(), &TnpAppend::StaticClass(), &TnpEdit::StaticClass(),
                   &TnpCancel::StaticClass(), &TnpPost::StaticClass(), &TnpRefresh::StaticClass(),
                   &TnpDuplicateRec::StaticClass(), &TnpEmptyTable::StaticClass(), &TnpSQLStartTrans::StaticClass(),
                   &TnpSQLCommit::StaticClass(), &TnpSQLRollback::StaticClass()});
}

void KivnpbtnShutDown() {
  // This list must stay in step with the one in KivnpbtnStartUp so that every registered class is
  // unregistered.
  for (const TClassInfo* cls :
       {&TnpFirst::StaticClass(), &TnpLast::StaticClass(), &TnpPrev::StaticClass(), &TnpNext::StaticClass(),
        &TnpJumpFwd::StaticClass(), &TnpJumpBack::StaticClass(), &TnpDelete::StaticClass(), &TnpInsert::StaticClass(),
        &TnpAppend::StaticClass(), &TnpEdit::StaticClass(), &TnpCancel::StaticClass(), &TnpPost::StaticClass(),
        &TnpRefresh::StaticClass(), &TnpDuplicateRec::StaticClass(), &TnpEmptyTable::StaticClass(),
        &TnpSQLStartTrans::StaticClass(), &TnpSQLCommit::StaticClass(), &TnpSQLRollback::StaticClass()})
    UnRegisterClass(*cls);
}

}  // namespace kiv
