// Kivnpedt: the find and replace button; it owns the search over the
// records of the panel's dataset and its dialog (Kivffind).
#include "navpanel/Kivnpedt.h"

#include "data/Kivutild.h"
#include "foundation/Kivconst.h"
#include "foundation/Kivutilf.h"
#include "grids/Kivhgrid.h"
#include "navpanel/Kivffind.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

namespace kiv {

using namespace plat;

KIV_BEGIN_CLASS(TnpFindReplace)
  using C = TnpFindReplace;
  b.Prop("Action", &C::Action, &C::SetAction).Default(nfaFind);
  b.Prop("FindText", &C::FindText, &C::SetFindText);
  // The control's own help context, passed on to the dialog.
  b.Publish("HelpContext");
  b.Prop("ReplaceText", &C::ReplaceText, &C::SetReplaceText);
  b.Prop("OptionsFind", &C::OptionsFind, &C::SetOptionsFind).Stored(true);
  b.Prop("OptionsReplace", &C::OptionsReplace, &C::SetOptionsReplace).Stored(true);
  b.Prop("OnFind", &C::OnFind, &C::SetOnFind);
  b.Prop("OnReplace", &C::OnReplace, &C::SetOnReplace);
  b.Message(CD_ACTIVECHANGED, &C::CDActiveChangedFR);
  b.Message(CD_DATASETSCROLLED, &C::CDDataSetScrolledFR);
KIV_END_CLASS

bool npSearchableFieldType(TField* field) {
  if (field == nullptr) return false;
  TFieldType t = field->DataType();
  return t >= ftString && t <= ftBytes;
}

// Undoes what a search operation set up, on every path: frees the bookmark
// and enables the dataset's controls once (unless FocusField already did).
class TFindScope {
public:
  // Takes the start bookmark and disables the dataset's controls, recording the dataset in
  // fDisabled so that FocusField can enable them early. fDataSet is copied here, so the destructor
  // acts on this dataset even if the button later follows another. The guard watches for the
  // button being freed by an event handler or a message box during the search.
  explicit TFindScope(TnpFindReplace& button) : fButton(button), fGuard(&button), fDataSet(button.fDataSet) {
    Bookmark = fDataSet->GetBookmark();
    fDataSet->DisableControls();
    button.fDisabled = fDataSet;
  }
  ~TFindScope() {
    try {
      if (Bookmark != nullptr) fDataSet->FreeBookmark(Bookmark);
      // A button freed during the search leaves its flag behind with it.
      bool disabled = fGuard.Destroyed() || fButton.fDisabled == fDataSet;
      if (!fGuard.Destroyed()) fButton.fDisabled = nullptr;
      if (disabled) fDataSet->EnableControls();
    } catch (...) {
      // Nothing may leave a destructor; the controls' state is all there is to lose.
    }
  }
  TFindScope(const TFindScope&) = delete;
  TFindScope& operator=(const TFindScope&) = delete;

  // DoFindNext swaps this for the bookmark of each record it finds and frees the old one, so the
  // destructor frees whichever bookmark is held last.
  TBookmark Bookmark = nullptr;

private:
  TnpFindReplace& fButton;
  TObjectGuard fGuard;
  TDataSet* fDataSet;
};

// By default the search goes down, shows progress and focuses the found field. Replacing shows
// both buttons, posts, and finds the next match.
TnpFindReplace::TnpFindReplace(TComponent* owner) : TnpActiveFieldBtn(owner) {
  fOptionsFind = TnpFindOptions{nfrDown, nfrShowProgress, nfrFocusField};
  fOptionsReplace = TnpReplaceOptions{nfrShowReplace, nfrShowReplaceAll, nfrReplacePost, nfrReplaceFindNext};
}

// Only the notification link is removed here, so the dialog does not notify a freed button. The
// dialog itself is not closed.
TnpFindReplace::~TnpFindReplace() {
  if (fDialog != nullptr) {
    fDialog->RemoveFreeNotification(this);
    fDialog = nullptr;
  }
}

void TnpFindReplace::SetFindText(const std::string& value) {
  if (value == fFindText) return;
  fFindText = value;
  // The flag makes the next Find test the active field of the current record before it moves
  // anywhere (see Find).
  fTextChanged = true;
}

void TnpFindReplace::SetOptionsReplace(TnpReplaceOptions value) {
  if (value.Contains(nfrReplaceFindNext)) value.Include(nfrReplacePost);
  fOptionsReplace = value;
}

void TnpFindReplace::Notification(TComponent* component, TOperation operation) {
  TnpActiveFieldBtn::Notification(component, operation);
  // Clearing the pointer when the dialog is freed makes the next ValidClick build a new dialog
  // instead of using a dead one.
  if (operation == opRemove && component != nullptr && component == fDialog) fDialog = nullptr;
}

bool TnpFindReplace::EnableRule() const {
  // BOF and Eof both true means the dataset has no records.
  return Active() && !(fDataSet->BOF() && fDataSet->Eof()) && npSearchableFieldType(fField);
}

void TnpFindReplace::CheckEnabled() {
  // When the button now follows a different dataset than at the last check, any open dialog is
  // closed before the enabled state is recomputed.
  if (static_cast<const void*>(fDataSet) != fLastDataSet) {
    Close();
    fLastDataSet = fDataSet;
  }
  SetEnabled(EnableRule());
}

void TnpFindReplace::CDActiveChangedFR(TMessage& message) {
  TCustomnpBtn::CDActiveChanged(message);
  if (message.WParam == 0) CheckEnabled();
}

void TnpFindReplace::CDDataSetScrolledFR(TMessage&) { CheckEnabled(); }

void TnpFindReplace::ValidClick() {
  if (fAction == nfaReplace) {
    // Replace mode refuses a read-only dataset before any dialog opens. It also refuses a missing
    // or unmodifiable active field unless all fields are searched.
    if (kivDataSetReadOnly(fDataSet)) throw ENavPanelEditException(LoadStr(16019));
    if ((fField == nullptr || !fField->CanModify()) && !fOptionsFind.Contains(nfrAllFields))
      throw ENavPanelEditException(LoadStr(16020));
  }
  // A second click brings the open dialog forward instead of building another.
  if (fDialog != nullptr) {
    fDialog->BringToFront();
    return;
  }
  fDialog = new TkivsfDBFindReplace(this);
  fDialog->FreeNotification(this);
  fDialog->Show();
}

void TnpFindReplace::Close() {
  if (fDialog == nullptr) return;
  // The member is cleared and the notification removed before Close, so anything Close frees does
  // not call back into Notification for this pointer. A re-entrant Close then finds nothing to do.
  TkivsfDBFindReplace* dialog = fDialog;
  fDialog = nullptr;
  dialog->RemoveFreeNotification(this);
  dialog->Close();
}

// Hidden and unsearchable fields never match, and replace paths also skip fields that cannot be
// modified. Without nfrMatchCase both texts are uppercased. For example, find "ab" against "xAbc"
// becomes "AB" in "XABC", which matches as a substring but not as a whole field.
bool TnpFindReplace::MatchField(TField* field, bool modifiableOnly) {
  if (field == nullptr || !field->Visible() || !npSearchableFieldType(field)) return false;
  if (modifiableOnly && !field->CanModify()) return false;
  std::string text = field->AsString();
  std::string find = fFindText;
  if (!fOptionsFind.Contains(nfrMatchCase)) {
    text = AnsiUpperCase(text);
    find = AnsiUpperCase(find);
  }
  if (fOptionsFind.Contains(nfrWholeField)) return text == find;
  return text.find(find) != std::string::npos;
}

// Counts every record visited, but the dialog is updated only with nfrShowProgress.
void TnpFindReplace::ProgressTick() {
  ++fProgress;
  if (fOptionsFind.Contains(nfrShowProgress) && fDialog != nullptr) fDialog->ShowProgress(fProgress);
}

void TnpFindReplace::StartProgress() {
  fProgress = 0;
  if (fOptionsFind.Contains(nfrShowProgress) && fDialog != nullptr) fDialog->StartProgress();
}

void TnpFindReplace::EndProgress() {
  if (fDialog != nullptr) fDialog->EndProgress();
}

void TnpFindReplace::NotFound() {
  // The find text fills the message as a value, never as a format.
  int32_t id = fOptionsFind.Contains(nfrAllFields) ? 16102 : 16103;
  // The message's "%s" is replaced by plain string replacement, so the find text is inserted as a
  // value.
  std::string msg = kivReplaceStr("%s", fFindText, LoadStr(id), true);
  MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// The search first tests the fields after `field` in the start record, then walks record by record
// and offers to wrap at either end. When it comes back to the start record, it tests the fields
// not yet seen and stops. It returns false on an empty text, no dataset, no match, a declined wrap
// (aborted set) or a button freed during a box.
bool TnpFindReplace::DoFindNext(TBookmark& bookmark, TField*& field, bool& aborted, bool modifiableOnly,
                                bool includeStart) {
  aborted = false;
  if (fFindText.empty() || fDataSet == nullptr) return false;
  TObjectGuard guard(this);
  TDataSet* ds = fDataSet;
  TFields& fields = ds->Fields();
  const int count = fields.Count();
  const bool down = fOptionsFind.Contains(nfrDown);
  const bool all = fOptionsFind.Contains(nfrAllFields);
  int start = -1;
  // This is the index of `field`, or -1 when it is not one of the dataset's fields. In that case a
  // downward scan starts at 0 and an upward one at count-1.
  for (int i = 0; i < count; ++i)
    if (fields[i] == field) start = i;

  TField* found = nullptr;
  // Only the first match is kept. Later calls leave `found` alone, so loops that do not stop early
  // still report the first field in scan order.
  auto test = [&](TField* f) {
    if (found == nullptr && MatchField(f, modifiableOnly)) found = f;
    return found != nullptr;
  };
  // The handler is copied before the call, so a handler that resets OnFind does not destroy the
  // function while it runs.
  auto report = [&]() {
    field = found;
    TnpFieldEvent handler = fOnFind;
    if (handler) handler(this, found);
    return true;
  };

  // The fields of the start record that follow the start field.
  if (all) {
    ProgressTick();
    if (down) {
      for (int i = start + 1; i < count; ++i)
        if (test(fields[i])) return report();
    } else {
      // With start -1 the loop begins at count-1 and covers the whole record.
      for (int i = (start < 0 ? count : start) - 1; i >= 0; --i)
        if (test(fields[i])) return report();
    }
  }
  for (;;) {
    if (down) {
      ds->Next();
      // Any answer but Yes, including a box closed without a choice, stops the search with aborted
      // set, so callers skip the not-found warning.
      if (ds->Eof()) {
        TModalResult answer = MessageDlg(LoadStr(16101), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
        // The message box runs its own loop, during which the button may be freed; no member is
        // touched after that.
        if (guard.Destroyed()) return false;
        if (answer != mrYes) {
          aborted = true;
          return false;
        }
        ds->First();
      }
    } else {
      ds->Prior();
      if (ds->BOF()) {
        TModalResult answer = MessageDlg(LoadStr(16100), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
        if (guard.Destroyed()) return false;
        if (answer != mrYes) {
          aborted = true;
          return false;
        }
        ds->Last();
      }
    }
    ProgressTick();
    // The record's bookmark is freed when the iteration leaves, unless it is handed to `bookmark`
    // below.
    TBookmark here = ds->GetBookmark();
    // Freed on every path out of this record but the one that keeps it.
    struct THere {
      TDataSet* DataSet;
      TBookmark& Mark;
      ~THere() {
        if (Mark != nullptr) DataSet->FreeBookmark(Mark);
      }
    } hold{ds, here};
    // Back at the start record, only its untested fields remain. For example, with five fields,
    // start 2 and searching down, fields 0 and 1 are tested, then field 2 only with includeStart.
    // The start bookmark is kept and `here` is freed.
    bool atStart = ds->CompareBookmarks(here, bookmark) == 0;
    if (atStart) {
      if (all && down) {
        for (int i = 0; i < start; ++i) test(fields[i]);
        if (includeStart && start >= 0) test(fields[start]);
      } else if (all) {
        for (int i = count - 1; i > start; --i) test(fields[i]);
        if (includeStart && start >= 0) test(fields[start]);
      } else {
        test(field);
      }
      return found != nullptr ? report() : false;
    }
    if (all) {
      if (down) {
        for (int i = 0; i < count && !test(fields[i]); ++i) {
        }
      } else {
        for (int i = count - 1; i >= 0 && !test(fields[i]); --i) {
        }
      }
    } else {
      test(field);
    }
    if (found != nullptr) {
      // The old start bookmark is freed and replaced by the found record's. Nulling `here` stops
      // the holder from freeing it.
      ds->FreeBookmark(bookmark);
      bookmark = here;
      here = nullptr;
      return report();
    }
  }
}

// fDisabled is cleared before enabling, so TFindScope's destructor no longer sees its dataset
// there and does not enable a second time.
void TnpFindReplace::ReleaseControls() {
  if (fDisabled == nullptr) return;
  TDataSet* ds = fDisabled;
  fDisabled = nullptr;
  ds->EnableControls();
}

// Controls are enabled first so the focused control shows the found record. Then the MDI main
// form, or else the notifier's active form, is brought forward. Grids select the field's column.
// Other controls take focus through the field, and a case-sensitive search of the edit's text
// selects the first occurrence.
void TnpFindReplace::FocusField(TField* field) {
  ReleaseControls();
  TCustomForm* host = GetParentForm(this);
  if (host != nullptr && host->FormStyle() == fsMDIForm)
    host->BringToFront();
  else if (NavPanelNotifier != nullptr && NavPanelNotifier->ActiveForm() != nullptr)
    NavPanelNotifier->ActiveForm()->BringToFront();
  if (field == nullptr) return;
  TWinControl* control = NavPanelNotifier != nullptr ? NavPanelNotifier->ActiveControl() : nullptr;
  if (auto* grid = ObjectCast<TCustomDBGrid>(control)) {
    grid->SetSelectedField(field);
    if (grid->CanFocus()) grid->SetFocus();
  } else if (auto* hgrid = ObjectCast<TCustomHDBGrid>(control)) {
    hgrid->SetSelectedField(field);
    if (hgrid->CanFocus()) hgrid->SetFocus();
  } else {
    field->FocusControl();
    // The edit shows the field's text: select the text found, where it
    // occurs with the same case.
    if (auto* edit = ObjectCast<TCustomEdit>(Screen != nullptr ? Screen->ActiveControl() : nullptr)) {
      size_t at = edit->Text().find(fFindText);
      if (at != std::string::npos) {
        edit->SetSelStart(static_cast<int32_t>(at));
        edit->SetSelLength(static_cast<int32_t>(fFindText.size()));
      }
    }
  }
}

bool TnpFindReplace::Find() {
  if (!EnableRule()) return false;
  TObjectGuard guard(this);
  StartProgress();
  bool found = false;
  if (!fFindText.empty()) {
    TFindScope scope(*this);
    TField* field = fField;
    bool aborted = false;
    // The current field is tested only once after the text changes. Later Finds move on from it.
    if (fTextChanged) {
      fTextChanged = false;
      found = MatchField(field, false);
    }
    if (!found) {
      found = DoFindNext(scope.Bookmark, field, aborted, false, true);
      if (guard.Destroyed()) return found;
      // On success the bookmark names the found record. Otherwise it still names the start record,
      // so the dataset returns there after wrapping or aborting.
      fDataSet->GotoBookmark(scope.Bookmark);
    }
    if (found && fOptionsFind.Contains(nfrFocusField))
      FocusField(field);
    else if (!found && !aborted)
      NotFound();
    if (guard.Destroyed()) return found;
  }
  // Early returns after the button was freed skip this call.
  EndProgress();
  return found;
}

// Whole-field mode overwrites the field with the replace text. Otherwise kivReplaceStr substitutes
// within the current text, and the match-case option is passed through.
void TnpFindReplace::ReplaceIn(TField* field) {
  if (fOptionsFind.Contains(nfrWholeField))
    field->SetAsString(fReplaceText);
  else
    field->SetAsString(kivReplaceStr(fFindText, fReplaceText, field->AsString(), fOptionsFind.Contains(nfrMatchCase)));
}

bool TnpFindReplace::Replace() {
  if (!EnableRule()) return false;
  TObjectGuard guard(this);
  StartProgress();
  bool result = false;
  if (!fFindText.empty()) {
    TDataSet* ds = fDataSet;
    TFindScope scope(*this);
    TField* field = fField;
    bool aborted = false;
    // Unlike Find, the current field is always tested first, so a match in the current record is
    // replaced before the search moves.
    bool found = MatchField(field, true);
    if (!found) found = DoFindNext(scope.Bookmark, field, aborted, true, true);
    if (guard.Destroyed()) return false;
    if (!found) {
      if (!aborted) NotFound();
    } else {
      ds->GotoBookmark(scope.Bookmark);
      ds->Edit();
      ReplaceIn(field);
      result = true;
      TnpFieldEvent handler = fOnReplace;
      if (handler) handler(this, field);
      if (guard.Destroyed()) return result;
      // The state is checked again because the OnReplace handler may already have posted or
      // cancelled the edit.
      if (fOptionsReplace.Contains(nfrReplacePost) && IsEditMode(ds->State())) ds->Post();
      if (fOptionsReplace.Contains(nfrReplaceFindNext)) {
        // The start bookmark now names the replaced record, so this search continues from it.
        bool next = DoFindNext(scope.Bookmark, field, aborted, true, true);
        if (guard.Destroyed()) return result;
        if (next) {
          ds->GotoBookmark(scope.Bookmark);
          FocusField(field);
        } else if (!aborted) {
          NotFound();
        }
      }
    }
    if (guard.Destroyed()) return result;
    if (fOptionsFind.Contains(nfrFocusField)) FocusField(field);
  }
  EndProgress();
  return result;
}

// Each pass moves the scope bookmark to the record just replaced. The loop therefore ends when a
// full circuit from the last replacement finds nothing, or when a wrap is declined.
int32_t TnpFindReplace::ReplaceAll() {
  if (!EnableRule()) return 0;
  TObjectGuard guard(this);
  StartProgress();
  int32_t count = 0;
  if (!fFindText.empty()) {
    TDataSet* ds = fDataSet;
    TFindScope scope(*this);
    TField* field = fField;
    bool aborted = false;
    bool found = MatchField(field, true);
    if (!found) found = DoFindNext(scope.Bookmark, field, aborted, true, true);
    if (guard.Destroyed()) return 0;
    if (!found && !aborted) NotFound();
    while (found && !guard.Destroyed()) {
      ds->GotoBookmark(scope.Bookmark);
      ds->Edit();
      ReplaceIn(field);
      ++count;
      TnpFieldEvent handler = fOnReplace;
      if (handler) handler(this, field);
      if (guard.Destroyed()) return count;
      if (fOptionsReplace.Contains(nfrReplacePost) && IsEditMode(ds->State())) ds->Post();
      // With includeStart false, in all-fields mode the field just replaced is not tested again
      // when the search wraps back to its record.
      found = DoFindNext(scope.Bookmark, field, aborted, true, false);
    }
    if (guard.Destroyed()) return count;
    if (fOptionsFind.Contains(nfrFocusField)) FocusField(field);
  }
  EndProgress();
  return count;
}

// KivnpedtShutDown unregisters the classes in the reverse order.
void KivnpedtStartUp() {
  RegisterClass(TnpFindReplace::StaticClass());
  RegisterClass(TnpBlobEdit::StaticClass());
  RegisterClass(TnpDataSourceEdit::StaticClass());
}

void KivnpedtShutDown() {
  UnRegisterClass(TnpDataSourceEdit::StaticClass());
  UnRegisterClass(TnpBlobEdit::StaticClass());
  UnRegisterClass(TnpFindReplace::StaticClass());
}

}  // namespace kiv
