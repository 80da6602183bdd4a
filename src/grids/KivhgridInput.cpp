// The person's side of the horizontal record grid: the key table (fields
// with the vertical keys, records with the horizontal ones, Tab wrapping
// from the last field to the next record), the mouse, the record scroll bar,
// column and row dragging, and the editing cycle of the in-place editor with
// the focus and design-time messages.
#include <algorithm>

#include "grids/Kivhgrid.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

namespace {

// The in-place editor of the record grid. Escape, Insert and Ctrl+Delete are
// record commands: the editor hands them to the grid.
class THDBInplaceEdit : public TInplaceEdit {
  KIV_CLASS(THDBInplaceEdit, TInplaceEdit)
public:
  explicit THDBInplaceEdit(TComponent* owner) : TInplaceEdit(owner) {}

protected:
  // Escape, unmodified Insert and Ctrl+Delete are handed to the grid as a WM_KEYDOWN carrying the
  // original key. The key is cleared before that, so the editor's own base handling never sees it.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    bool toGrid =
        key == VK_ESCAPE || (key == VK_INSERT && shift.Empty()) || (key == VK_DELETE && shift.Contains(ssCtrl));
    if (toGrid && Grid() != nullptr) {
      uint16_t sent = key;
      key = 0;
      Grid()->Perform(WM_KEYDOWN, sent, 0);
      return;
    }
    TInplaceEdit::KeyDown(key, shift);
  }
};

}  // namespace

KIV_IMPLEMENT_CLASS(THDBInplaceEdit)

TInplaceEdit* TCustomHDBGrid::CreateEditor() { return new THDBInplaceEdit(this); }

// -- Moving between records ------------------------------------------------------------

void TCustomHDBGrid::MoveBy(int32_t distance) {
  // A zero distance makes no dataset call at all.
  if (distance != 0) fDataLink->DataSet()->MoveBy(distance);
}

// A new record is appended past the end only by a grid that may edit.
void TCustomHDBGrid::NextRecord() {
  // An inserted record that nothing has changed, neither in the dataset nor in the link, counts as
  // empty. Moving forward from it cancels it, or does nothing when it sits at Eof, so a second
  // press never appends another record. Otherwise the move goes to the next record, and reaching
  // Eof appends a blank record only when the dataset, the hdgEditing option and fReadOnly all
  // allow it.
  TDataSet* ds = fDataLink->DataSet();
  if (ds->State() == dsInsert && !ds->Modified() && !fDataLink->IsModified()) {
    if (ds->Eof()) return;
    ds->Cancel();
  } else {
    ds->Next();
  }
  if (ds->Eof() && ds->CanModify() && fOptions.Contains(hdgEditing) && !fReadOnly) ds->Append();
}

void TCustomHDBGrid::PriorRecord() {
  // Mirrors NextRecord. An empty inserted record at Eof is cancelled instead of moving back past
  // it.
  TDataSet* ds = fDataLink->DataSet();
  if (ds->State() == dsInsert && !ds->Modified() && !fDataLink->IsModified() && ds->Eof())
    ds->Cancel();
  else
    ds->Prior();
}

// Fields are rows and records are columns. Tab past the last field wraps to field 0 of the next
// record. Shift+Tab before field 0 goes to the last field of the previous record. Example with 5
// fields: at index 4, Tab calls NextRecord and selects index 0. With no fields it returns before
// target could become -1.
void TCustomHDBGrid::TabMove(bool backward) {
  const int32_t count = FieldCount();
  if (count == 0) return;
  TObjectGuard guard(this);
  int32_t target = SelectedIndex();
  if (!backward) {
    if (target + 1 < count) {
      ++target;
    } else {
      NextRecord();
      target = 0;
    }
  } else if (target > 0) {
    --target;
  } else {
    PriorRecord();
    target = count - 1;
  }
  // NextRecord and PriorRecord run dataset code that may free the grid, so the guard is checked
  // before the grid is touched again.
  if (guard.Destroyed()) return;
  SetSelectedIndex(target);
}

bool TCustomHDBGrid::ConfirmDelete() {
  // Without hdgConfirmDelete the deletion goes ahead unasked. Otherwise only an OK answer confirms
  // it.
  if (!fOptions.Contains(hdgConfirmDelete)) return true;
  return MessageDlg(dbconsts::SDeleteRecordQuestion, mtConfirmation, mbOKCancel, 0) == mrOk;
}

// -- Keys --------------------------------------------------------------------------------

void TCustomHDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // OnKeyDown first (the grid's own handling of the base keys is replaced).
  TCustomControl::KeyDown(key, shift);
  // A key the OnKeyDown handler set to 0 is already consumed. Without an active link there is
  // nothing to navigate.
  if (guard.Destroyed() || key == 0 || !fDataLink->Active()) return;
  TDataSet* ds = fDataLink->DataSet();
  const bool ctrl = shift.Contains(ssCtrl);
  const int32_t fields = ds->FieldCount();
  const int32_t selected = SelectedIndex();
  const int32_t active = fDataLink->ActiveRecord();
  // Both values are distances from the active record within the record buffer. Example: 10
  // buffered records with active 3 give -3 and 6, so MoveBy reaches the first or last buffered
  // record.
  const int32_t firstVisible = -active;
  const int32_t lastVisible = fDataLink->BufferCount() - active - 1;
  bool handled = true;
  switch (key) {
    // Up and Down move between fields, the rows. With Ctrl they jump to the first or last field.
    case VK_UP: SetSelectedIndex(ctrl ? 0 : selected - 1); break;
    case VK_DOWN: SetSelectedIndex(ctrl ? fields - 1 : selected + 1); break;
    // Left and Right move between records, the columns. Ctrl jumps to the first or last buffered
    // record.
    case VK_LEFT:
      if (ctrl)
        MoveBy(firstVisible);
      else
        PriorRecord();
      break;
    case VK_RIGHT:
      if (ctrl)
        MoveBy(lastVisible);
      else
        NextRecord();
      break;
    // Off the first field, Page Up moves the field selection a page of visible rows up. On the
    // first field it moves to the previous record instead.
    case VK_PRIOR:
      if (ctrl)
        MoveBy(firstVisible);
      else if (selected > 0)
        SetSelectedIndex(selected - VisibleRowCount());
      else
        PriorRecord();
      break;
    case VK_NEXT:
      if (ctrl)
        MoveBy(lastVisible);
      else if (selected < fields - 1)
        SetSelectedIndex(selected + VisibleRowCount());
      else
        NextRecord();
      break;
    // Plain Home selects the first field, and only when already there goes to the first record.
    // Ctrl+Home does both at once.
    case VK_HOME:
      if (ctrl) {
        ds->First();
        // First may run dataset events that free the grid, hence the guard before selecting.
        if (!guard.Destroyed()) SetSelectedIndex(0);
      } else if (selected > 0) {
        SetSelectedIndex(0);
      } else {
        ds->First();
      }
      break;
    case VK_END:
      if (ctrl) {
        ds->Last();
        if (!guard.Destroyed()) SetSelectedIndex(fields - 1);
      } else if (selected < fields - 1) {
        SetSelectedIndex(fields - 1);
      } else {
        ds->Last();
      }
      break;
    case VK_TAB:
      // Tab with Ctrl or Alt stays unhandled, so its key is left non-zero for others.
      if (!ctrl && !shift.Contains(ssAlt))
        TabMove(shift.Contains(ssShift));
      else
        handled = false;
      break;
    case VK_ESCAPE:
      if (!ctrl) {
        fDataLink->Reset();
        // The editor stays open when hdgAlwaysShowEditor is set.
        if (!guard.Destroyed() && !fOptions.Contains(hdgAlwaysShowEditor)) HideEditor();
      }
      break;
    case VK_INSERT:
      // Only the grid's own read-only flag is checked here.
      if (!ctrl && !fReadOnly) ds->Insert();
      break;
    case VK_DELETE:
      // The conditions short-circuit, so no question is shown when deletion is impossible. The
      // guard is checked after the modal confirmation and before Delete.
      if (ctrl && !fReadOnly && ds->CanModify() && ConfirmDelete() && !guard.Destroyed()) ds->Delete();
      break;
    case VK_F2:
      if (!ctrl) SetEditorMode(true);
      break;
    default: handled = false; break;
  }
  // Handled keys are zeroed so later processing does not repeat them.
  if (!guard.Destroyed() && handled) key = 0;
}

void TCustomHDBGrid::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  // Enter writes the record back through UpdateRecord, except when the editor is always shown. The
  // guard then covers grid destruction by that call.
  if (key == U'\r' && !fOptions.Contains(hdgAlwaysShowEditor) && fDataLink->Active()) fDataLink->UpdateRecord();
  if (guard.Destroyed()) return;
  TCustomGrid::KeyPress(key);
}

// -- Mouse and scrolling -------------------------------------------------------------------

void TCustomHDBGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  // Focus counts as the grid's own when it is in the grid's window or in its in-place editor's
  // window.
  auto hasFocus = [this] {
    HWND focus = GetFocus();
    if (HandleAllocated() && focus == Handle()) return true;
    TInplaceEdit* editor = InplaceEditor();
    return editor != nullptr && editor->HandleAllocated() && focus == editor->Handle();
  };
  if (!Designing() && CanFocus() && !hasFocus()) {
    SetFocus();
    if (guard.Destroyed()) return;
  }
  // Outside design time, a click goes no further if focus could not be brought here.
  if (!Designing() && !hasFocus()) return;
  if (button == mbLeft && shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  if (Sizing(x, y)) {
    TCustomGrid::MouseDown(button, shift, x, y);
    return;
  }
  // A point outside any cell gives negative coordinates and is ignored.
  TGridCoord cell = MouseCoord(x, y);
  if (cell.X < 0 || cell.Y < 0) return;
  // The indicator rows sit above the records and the title columns hold field labels. Clicks there
  // go to the base grid for dragging or resizing only when the matching option, or design time,
  // allows it.
  bool indicatorRow = cell.Y < fIndicatorOffset;
  bool titleColumn = cell.X < fTitleOffset;
  if ((indicatorRow && (Designing() || fOptions.Contains(hdgColumnResize))) ||
      (titleColumn && fOptions.Contains(hdgRowResize))) {
    TCustomGrid::MouseDown(button, shift, x, y);
    return;
  }
  if (!fDataLink->Active() || button != mbLeft) return;
  if (cell.X == Col() && cell.Y == Row()) {
    ShowEditor();
    return;
  }
  // A click on another row selects that field. Example: with fIndicatorOffset 1, row 3 is field
  // index 2.
  if (!indicatorRow && cell.Y != Row()) {
    SetSelectedIndex(cell.Y - fIndicatorOffset);
    if (guard.Destroyed()) return;
  }
  // A click on another column moves by the column difference, since columns are records. Example:
  // Col 4 with a click in column 6 gives MoveBy(2).
  if (!titleColumn && cell.X != Col()) MoveBy(cell.X - Col());
}

void TCustomHDBGrid::WMHScroll(TMessage& message) {
  message.Result = 0;
  TObjectGuard guard(this);
  if (!Designing() && CanFocus()) {
    SetFocus();
    if (guard.Destroyed()) return;
  }
  if (!fDataLink->Active()) return;
  TDataSet* ds = fDataLink->DataSet();
  const int32_t active = fDataLink->ActiveRecord();
  const int32_t page = VisibleRecordColumns();
  switch (LOWORD(message.WParam)) {
    // Line up moves to one record before the first buffered one. Example: active 2 gives
    // MoveBy(-3). Line down moves one past the last buffered one. Example: RecordCount 8 and
    // active 2 give MoveBy(6).
    case SB_LINEUP: MoveBy(-(active + 1)); break;
    case SB_LINEDOWN: MoveBy(fDataLink->RecordCount() - active); break;
    case SB_PAGEUP: MoveBy(-page); break;
    case SB_PAGEDOWN: MoveBy(page); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION:
      // The thumb position is read as a five-step scale from 0 to 4.
      switch (HIWORD(message.WParam)) {
        case 0: ds->First(); break;
        case 1: MoveBy(-page); break;
        case 3: MoveBy(page); break;
        case 4: ds->Last(); break;
        default: break;  // 2: the middle is wherever the dataset is
      }
      break;
    default: break;
  }
}

void TCustomHDBGrid::TimedScroll(TGridScrollDirection direction) {
  if (fDataLink->Active()) {
    const int32_t active = fDataLink->ActiveRecord();
    // Horizontal auto-scroll moves records as the scroll bar arrows do.
    if (direction.Contains(sdLeft)) MoveBy(-(active + 1));
    if (direction.Contains(sdRight)) MoveBy(fDataLink->RecordCount() - active);
  }
  // The intersection keeps only the up and down parts, the field rows, for the base grid.
  TGridScrollDirection vertical = direction * TGridScrollDirection{sdUp, sdDown};
  if (!vertical.Empty()) TCustomGrid::TimedScroll(vertical);
}

void TCustomHDBGrid::ColWidthsChanged() {
  TCustomGrid::ColWidthsChanged();
  // The width of the first record column after the title columns drives the layout. Nothing
  // happens while there is no such column or while fInternalLayout is set.
  if (fInternalLayout || !HandleAllocated() || ColCount() <= fTitleOffset) return;
  const int32_t width = ColWidths(fTitleOffset);
  switch (fColSizing) {
    case csBestFit:
    case csExact:
      fColWidth = width;
      LayoutChanged();
      break;
    case csField: {
      if (!fDataLink->Active()) break;
      TCanvas& canvas = *Canvas();
      canvas.Font()->Assign(Font());
      // The pixel width is turned into a count of digit widths, rounded to the nearest after
      // taking off 3 pixels. Example: width 78 with digit 7 gives (78+3-3)/7 = 11. The max of 1
      // keeps the division from dividing by zero.
      const int32_t digit = std::max(canvas.TextWidth("0"), 1);
      for (int32_t i = 0; i < FieldCount(); ++i)
        if (TField* field = Fields(i)) field->SetDisplayWidth((width + digit / 2 - 3) / digit);
      TCustomForm* form = GetParentForm(this);
      // The form's designer is told that the form changed, since the fields' display widths did.
      if (form != nullptr && form->Designer() != nullptr) form->Designer()->Modified();
      LayoutChanged();
      break;
    }
    case csNumCols: break;
  }
}

// Rows are fields, so dragging a row gives the dragged field the index of the field it was dropped
// on. Grid rows become field indexes by subtracting fIndicatorOffset.
void TCustomHDBGrid::RowMoved(int32_t fromIndex, int32_t toIndex) {
  TObjectGuard guard(this);
  TCustomGrid::RowMoved(fromIndex, toIndex);
  if (guard.Destroyed() || !fDataLink->Active() || FieldCount() == 0) return;
  TField* from = Fields(fromIndex - fIndicatorOffset);
  TField* to = Fields(toIndex - fIndicatorOffset);
  if (from != nullptr && to != nullptr) from->SetIndex(to->Index());
}

// -- The editing cycle -------------------------------------------------------------------

bool TCustomHDBGrid::CanEditAcceptKey(char32_t key) {
  TField* field = SelectedField();
  // With no active link, no fields or no selected field, every key is refused.
  if (!fDataLink->Active() || FieldCount() == 0 || field == nullptr) return false;
  // A character beyond ASCII is taken where letters are.
  return field->IsValidChar(key < 128 ? static_cast<char>(key) : 'A');
}

bool TCustomHDBGrid::CanEditModify() {
  TField* field = SelectedField();
  // Every refusal happens before Edit is called, so a refused edit never puts the dataset into
  // edit state.
  if (fReadOnly || !fDataLink->Active() || fDataLink->ReadOnly() || FieldCount() == 0 || field == nullptr ||
      !field->CanModify())
    return false;
  if (!fDataLink->Edit()) return false;
  fDataLink->Modified();
  return true;
}

int32_t TCustomHDBGrid::GetEditLimit() {
  TField* field = SelectedField();
  // Only string fields get a limit, their Size. Every other field gives 0.
  return field != nullptr && ObjectCast<TStringField>(field) != nullptr ? field->Size() : 0;
}

std::string TCustomHDBGrid::GetEditMask(int32_t, int32_t row) {
  // The column is ignored because each record in a row shows the same field.
  TField* field = GetRowField(row - fIndicatorOffset);
  return field != nullptr ? field->EditMask() : std::string();
}

std::string TCustomHDBGrid::GetEditText(int32_t, int32_t row) {
  TField* field = GetRowField(row - fIndicatorOffset);
  // The text handed to the editor is also kept in fEditText, which SetEditText overwrites with
  // what is typed.
  fEditText = field != nullptr ? field->EditText() : std::string();
  return fEditText;
}

void TCustomHDBGrid::SetEditText(int32_t, int32_t, const std::string& value) { fEditText = value; }

// -- Focus, fonts and design time -----------------------------------------------------------

void TCustomHDBGrid::CMExit(TMessage& message) {
  // Leaving the grid cancels an inserted record that nothing changed, when hdgCancelOnExit is set.
  // Otherwise it writes pending changes. The base exit handling runs only if this succeeds.
  if (fDataLink->Active()) {
    TDataSet* ds = fDataLink->DataSet();
    try {
      if (fOptions.Contains(hdgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !fDataLink->IsModified())
        ds->Cancel();
      else
        fDataLink->UpdateRecord();
    } catch (...) {
      // What was typed is not lost: the person stays in the grid.
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
}

void TCustomHDBGrid::CMDesignHitTest(TMessage& message) {
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
  // The coordinates are cast to int16_t so that negative positions keep their sign.
  TGridCoord cell =
      MouseCoord(static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam)));
  bool persistent = fDataLink->Active() && !fDataLink->DefaultFields();
  // At design time the grid takes the mouse only over indicator-row cells of record columns, and
  // only when the fields are persistent.
  message.Result = persistent && cell.Y >= 0 && cell.Y < fIndicatorOffset && cell.X >= fTitleOffset ? 1 : 0;
}

void TCustomHDBGrid::WMSetCursor(TMessage& message) {
  // At design time without persistent fields, the arrow cursor is shown and the base handling is
  // skipped.
  if (Designing() && (!fDataLink->Active() || fDataLink->DefaultFields())) {
    if (Screen) Screen->ShowCursorOver(Handle(), crArrow);
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomHDBGrid::StaticClass(), message);
}

}  // namespace kiv
