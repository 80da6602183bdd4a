// The person's side of TDBGrid: keys that move the dataset (Up and Down,
// appending at the end; pages; Ctrl+Home and Ctrl+End), Insert, Ctrl+Delete
// with the confirmation, Escape, Tab across columns and records; the mouse
// (a click moves to its record, titles and cells report clicks, the
// indicator and Ctrl choose records); the wheel and the vertical bar; and
// the in-place editor's link to the fields.
#include <algorithm>

#include "platform/db/DBConsts.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGridsPrivate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowManager.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TDBGridInplaceEdit)

namespace {

// Whether a key changes the text of an edit (typing, deleting, pasting, cutting).
bool IsChangingKey(char32_t key) { return key >= 32 || key == 8 || key == 22 || key == 24; }

}  // namespace

// -- TDBGridInplaceEdit ----------------------------------------------------------------

void TDBGridInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // Returns null when the owning grid is not a TCustomDBGrid, and then every key goes to the plain
  // editor below.
  auto* grid = ObjectCast<TCustomDBGrid>(Grid());
  // Keys of the grid rather than of the text: Escape, Ctrl+Enter (the
  // column's button), Insert alone (a new record), Ctrl+Delete (delete it).
  const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
  // These keys are sent to the grid as WM_KEYDOWN so its own KeyDown acts on them. Setting key to
  // 0 stops TInplaceEdit::KeyDown from also acting on the same press.
  if (grid != nullptr && (key == VK_ESCAPE || (key == VK_RETURN && shift.Contains(ssCtrl)) ||
                          (key == VK_INSERT && plain) || (key == VK_DELETE && shift.Contains(ssCtrl)))) {
    grid->Perform(WM_KEYDOWN, key, 0);
    key = 0;
    return;
  }
  TInplaceEdit::KeyDown(key, shift);
}

void TDBGridInplaceEdit::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  auto* grid = ObjectCast<TCustomDBGrid>(Grid());
  // Narrows the editor by kEditButtonWidth while the current cell shows a button, so the editor
  // stops where EditButtonRect places the button at the cell's right edge. std::max keeps the
  // width from going negative.
  if (grid != nullptr && !grid->EditButtonRect().Empty()) width = std::max(0, width - kEditButtonWidth);
  TInplaceEdit::SetBounds(left, top, width, height);
}

void TDBGridInplaceEdit::KeyPress(char32_t& key) {
  auto* grid = ObjectCast<TCustomDBGrid>(Grid());
  // IsChangingKey counts codes 32 and up, Backspace (8), Ctrl+V (22) and Ctrl+X (24). Enter is
  // left to the grid's KeyPress. CanEditModify can put the record into edit, so the first changing
  // key is what starts editing.
  if (grid != nullptr && key != U'\r' && IsChangingKey(key) && !grid->CanEditModify()) {
    // The cell may not change: nothing typed lands anywhere.
    MessageBeep(0);
    key = 0;
    return;
  }
  TInplaceEdit::KeyPress(key);
}

// -- Editing hooks --------------------------------------------------------------------

TInplaceEdit* TCustomDBGrid::CreateEditor() { return new TDBGridInplaceEdit(this); }

bool TCustomDBGrid::CanModifyData() const {
  TDataSet* ds = LinkedDataSet();
  // Every condition must hold: the link is active, neither the grid nor the link is read-only, and
  // a dataset exists that allows changes.
  return fDataLink->Active() && !fReadOnly && !fDataLink->ReadOnly() && ds != nullptr && ds->CanModify();
}

bool TCustomDBGrid::CanEditShow() {
  // While fLayoutLock is nonzero, or no column lies under Col(), the editor is not shown.
  return fLayoutLock == 0 && fDataLink->Active() && ColumnAt(Col()) != nullptr && TCustomGrid::CanEditShow();
}

bool TCustomDBGrid::CanEditModify() {
  if (!CanModifyData() || !fOptions.Contains(dgEditing)) return false;
  TColumn* column = ColumnAt(Col());
  TField* field = column ? column->Field() : nullptr;
  if (column == nullptr || column->ReadOnly() || field == nullptr || !field->CanModify()) return false;
  // Asking this question has a side effect: the record is put into edit when it is not already.
  if (!fDataLink->Editing()) fDataLink->Edit();
  // Editing() is read again after Edit(), so an Edit the dataset refuses reports the cell as not
  // modifiable.
  return fDataLink->Editing();
}

bool TCustomDBGrid::CanEditAcceptKey(char32_t key) {
  TField* field = SelectedField();
  // Characters above 127 are accepted without asking the field, because IsValidChar takes a char
  // and would see them truncated.
  return field != nullptr && (key > 127 || field->IsValidChar(static_cast<char>(key)));
}

std::string TCustomDBGrid::GetEditText(int32_t col, int32_t row) {
  (void)row;
  // Pending typed text applies only to the column it was typed in. Any other column, or a grid
  // with nothing typed, shows the field's Text for the link's active record. row is not used.
  if (fEditModified && fEditColumn == col) return fEditText;
  TColumn* column = ColumnAt(col);
  TField* field = column ? column->Field() : nullptr;
  return field ? field->Text() : std::string();
}

void TCustomDBGrid::SetEditText(int32_t col, int32_t row, const std::string& value) {
  (void)row;
  // Typed text for a different column is written out through UpdateData first; otherwise it would
  // be overwritten below and lost.
  if (fEditModified && fEditColumn != col) UpdateData();
  fEditText = value;
  fEditColumn = col;
  fEditModified = true;
}

std::string TCustomDBGrid::GetEditMask(int32_t col, int32_t row) {
  (void)row;
  TColumn* column = ColumnAt(col);
  TField* field = column ? column->Field() : nullptr;
  return field ? field->EditMask() : std::string();
}

int32_t TCustomDBGrid::GetEditLimit() {
  TField* field = SelectedField();
  // Only string fields limit the length, to their Size. Every other type gets 0.
  return field != nullptr && field->DataType() == ftString ? field->Size() : 0;
}

// -- Moving ----------------------------------------------------------------------------

bool TCustomDBGrid::SelectCell(int32_t col, int32_t row) {
  // A move the grid makes itself through fInternalMove is accepted as it is.
  if (fInternalMove) return true;
  TObjectGuard guard(this);
  if (col != Col()) {
    SetSelectedIndex(RawToDataColumn(col));
    // SetSelectedIndex can run code that destroys the grid, so nothing more is touched once the
    // guard reports that.
    if (guard.Destroyed()) return false;
  }
  TDataSet* ds = LinkedDataSet();
  // The dataset moves by the row difference. For example, going from row 3 to row 5 calls
  // MoveBy(2).
  if (row != Row() && fDataLink->Active() && ds != nullptr) ds->MoveBy(row - Row());
  // Returns false so TCustomGrid does not move Col/Row itself. The change travels instead through
  // SetSelectedIndex and MoveBy.
  return false;
}

void TCustomDBGrid::MoveRecord(int32_t distance, bool select, TShiftState shift) {
  TDataSet* ds = LinkedDataSet();
  if (ds == nullptr || !fDataLink->Active()) return;
  // With select false, as Tab passes it, the chosen records are left untouched.
  bool multi = fOptions.Contains(dgMultiSelect) && select;
  bool extend = multi && shift.Contains(ssShift);
  if (multi && !extend) fSelectedRows->Clear();
  // Shift marks the record before the move and the one after it. A page jump marks only those two
  // ends and skips the records in between.
  if (extend) fSelectedRows->SetCurrentRowSelected(true);
  ds->MoveBy(distance);
  if (extend) fSelectedRows->SetCurrentRowSelected(true);
}

void TCustomDBGrid::NextRow(TShiftState shift, bool select) {
  TDataSet* ds = LinkedDataSet();
  if (ds == nullptr) return;
  // An untouched new record means dsInsert with nothing changed either in the dataset or in typed
  // text.
  if (ds->State() == dsInsert && !ds->Modified() && !fEditModified) {
    // An untouched new record: Down leaves it, except at the end where it is
    // the row Down made.
    if (!ds->Eof()) ds->Cancel();
    return;
  }
  MoveRecord(1, select, shift);
  // Down from the last record adds a blank record when editing is allowed.
  if (ds->Eof() && CanModifyData() && fOptions.Contains(dgEditing)) ds->Append();
}

void TCustomDBGrid::PriorRow(TShiftState shift, bool select) {
  TDataSet* ds = LinkedDataSet();
  if (ds == nullptr) return;
  if (ds->State() == dsInsert && !ds->Modified() && !fEditModified) {
    // Up on an untouched new record only drops it; there is no further move.
    ds->Cancel();
    return;
  }
  MoveRecord(-1, select, shift);
}

void TCustomDBGrid::DeleteRecords() {
  TDataSet* ds = LinkedDataSet();
  if (ds == nullptr || !CanModifyData() || ds->IsEmpty()) return;
  // Multi-record deletion needs at least two chosen records. With one or none, only the current
  // record is deleted.
  bool many = fOptions.Contains(dgMultiSelect) && fSelectedRows->Count() > 1;
  if (fOptions.Contains(dgConfirmDelete)) {
    const char* question = many ? dbconsts::SDeleteMultipleRecordsQuestion : dbconsts::SDeleteRecordQuestion;
    // Cancel in the confirmation leaves everything as it was.
    if (MessageDlg(question, mtConfirmation, mbOKCancel, 0) == mrCancel) return;
  }
  TObjectGuard guard(this);
  // Typed text is dropped first, so it is not carried over to the record that takes the deleted
  // one's place.
  fEditModified = false;
  if (many)
    fSelectedRows->Delete();
  else
    ds->Delete();
  if (guard.Destroyed()) return;
  // Brings the chosen set up to date after the deletion.
  fSelectedRows->Refresh();
}

void TCustomDBGrid::CancelEditing() {
  TObjectGuard guard(this);
  TDataSet* ds = LinkedDataSet();
  // Escape works in two steps. The first press drops the typed text. A second press, with nothing
  // typed, cancels the record's edit or insert.
  if (fEditModified) {
    // First the cell's typed text goes; the record keeps its other changes.
    fEditModified = false;
    InvalidateEditor();
  } else if (ds != nullptr && (ds->State() == dsEdit || ds->State() == dsInsert)) {
    ds->Cancel();
  }
  if (guard.Destroyed()) return;
  // Every Escape also clears the chosen records.
  fSelectedRows->Clear();
  if (!fOptions.Contains(dgAlwaysShowEditor)) HideEditor();
}

// -- Keyboard --------------------------------------------------------------------------

void TCustomDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl);
  const bool rowSelect = fOptions.Contains(dgRowSelect);
  bool dataKey = false;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: dataKey = true; break;
    case VK_HOME:
    // Without Ctrl or dgRowSelect, Home and End stay with TCustomGrid and move across columns.
    case VK_END: dataKey = ctrl || rowSelect; break;
    case VK_INSERT: dataKey = !ctrl && !shift.Contains(ssShift); break;
    case VK_DELETE: dataKey = ctrl; break;
    case VK_TAB: dataKey = fOptions.Contains(dgTabs) && !shift.Contains(ssAlt); break;
    case VK_RETURN: dataKey = ctrl; break;
    default: break;
  }
  // Other keys, and every key while the link is inactive, get the ordinary grid handling.
  if (!dataKey || !fDataLink->Active()) {
    TCustomGrid::KeyDown(key, shift);
    return;
  }
  TObjectGuard guard(this);
  // Calls TCustomControl's handler and bypasses TCustomGrid's, so the grid's cell navigation does
  // not also act. If key comes back 0, nothing further happens.
  TCustomControl::KeyDown(key, shift);
  if (guard.Destroyed() || key == 0) return;
  TDataSet* ds = LinkedDataSet();
  const uint16_t pressed = key;
  // Zeroing key tells the caller the press was handled.
  key = 0;
  switch (pressed) {
    case VK_UP: PriorRow(shift, true); break;
    case VK_DOWN: NextRow(shift, true); break;
    case VK_PRIOR: MoveRecord(-DataRowsOnScreen(), true, shift); break;
    case VK_NEXT: MoveRecord(DataRowsOnScreen(), true, shift); break;
    case VK_HOME:
      if (fOptions.Contains(dgMultiSelect)) fSelectedRows->Clear();
      ds->First();
      break;
    case VK_END:
      if (fOptions.Contains(dgMultiSelect)) fSelectedRows->Clear();
      ds->Last();
      break;
    case VK_INSERT:
      if (CanModifyData() && fOptions.Contains(dgEditing)) ds->Insert();
      break;
    case VK_DELETE: DeleteRecords(); break;
    case VK_ESCAPE: CancelEditing(); break;
    case VK_RETURN: {
      TColumn* column = ColumnAt(Col());
      if (column != nullptr && column->ButtonStyle() == cbsEllipsis) EditButtonClick();
      break;
    }
    case VK_TAB: {
      // With 3 columns, Tab at index 2 moves to the next record at index 0. Shift+Tab at index 0
      // moves to the prior record at index 2, unless the dataset is at BOF; then nothing moves.
      const int32_t last = fColumns->Count() - 1;
      const int32_t index = SelectedIndex();
      if (shift.Contains(ssShift)) {
        if (index > 0) {
          SetSelectedIndex(index - 1);
        } else if (!ds->BOF()) {
          PriorRow({}, false);
          if (!guard.Destroyed()) SetSelectedIndex(last);
        }
      } else if (index < last) {
        SetSelectedIndex(index + 1);
      } else {
        // Past the last column: the first column of the next record.
        NextRow({}, false);
        if (!guard.Destroyed()) SetSelectedIndex(0);
      }
      break;
    }
    default: break;
  }
}

void TCustomDBGrid::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  const bool enter = key == U'\r';
  // Enter hands the editor's text to the field, then closes the editor; a
  // value the field rejects leaves the editor up with the text.
  if (enter && InplaceEditor() != nullptr && InplaceEditor()->Visible()) {
    // UpdateText and then UpdateData can each destroy the grid, so the guard is checked after each
    // one before the inherited KeyPress runs.
    UpdateText();
    if (guard.Destroyed()) return;
    UpdateData();
    if (guard.Destroyed()) return;
  }
  TCustomGrid::KeyPress(key);
}

void TCustomDBGrid::CMExit(TMessage& message) {
  TObjectGuard guard(this);
  TDataSet* ds = LinkedDataSet();
  if (fDataLink->Active() && ds != nullptr) {
    // When focus leaves with dgCancelOnExit set, an untouched new record is dropped. In every
    // other case, pending changes are written through UpdateData.
    if (fOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !fEditModified)
      ds->Cancel();
    else
      UpdateData();
  }
  if (guard.Destroyed()) return;
  DispatchInherited(TCustomDBGrid::StaticClass(), message);
}

// -- Mouse -----------------------------------------------------------------------------

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGridCoord cell = MouseCoord(x, y);
  // fPressed is what MouseUp compares against before it reports a title or cell click.
  fPressed = cell;
  fColumnMoved = false;
  TRect editButton = EditButtonRect();
  // The hit test is half-open: the right and bottom edges of the button do not count.
  if (button == mbLeft && !editButton.Empty() && x >= editButton.Left && x < editButton.Right && y >= editButton.Top &&
      y < editButton.Bottom) {
    // The button of the current cell: the column's own edit action.
    if (CanFocus() && !Focused()) SetFocus();
    if (guard.Destroyed()) return;
    // An impossible cell, so the release of this press reports no click.
    fPressed = {-1, -1};
    EditButtonClick();
    return;
  }
  // Only left presses on data or title rows are handled here, and not while over a sizing edge.
  if (button == mbLeft && fDataLink->Active() && !Sizing(x, y) && cell.Y >= TitleOffset() && cell.Y >= 0) {
    TDataSet* ds = LinkedDataSet();
    if (!shift.Contains(ssDouble) && cell.X >= 0 && cell.X < IndicatorOffset()) {
      // The indicator: go to the record of that row.
      if (CanFocus() && !Focused()) SetFocus();
      if (guard.Destroyed()) return;
      // Moves the dataset to the row clicked in the indicator column.
      if (cell.Y != Row()) ds->MoveBy(cell.Y - Row());
      if (guard.Destroyed()) return;
      if (fOptions.Contains(dgMultiSelect)) {
        // Ctrl toggles whether the record is chosen; a plain click leaves only this record chosen.
        if (shift.Contains(ssCtrl))
          fSelectedRows->SetCurrentRowSelected(!fSelectedRows->CurrentRowSelected());
        else {
          fSelectedRows->Clear();
          fSelectedRows->SetCurrentRowSelected(true);
        }
      }
      // TCustomControl's handler skips the grid's own cell selection for the indicator column.
      TCustomControl::MouseDown(button, shift, x, y);
      return;
    }
    if (fOptions.Contains(dgMultiSelect) && cell.X >= IndicatorOffset()) {
      // Clicking a data cell moves the dataset through SelectCell. The choice is then adjusted for
      // the record reached.
      TCustomGrid::MouseDown(button, shift, x, y);
      if (guard.Destroyed()) return;
      if (shift.Contains(ssCtrl))
        fSelectedRows->SetCurrentRowSelected(!fSelectedRows->CurrentRowSelected());
      else
        fSelectedRows->Clear();
      return;
    }
  }
  TCustomGrid::MouseDown(button, shift, x, y);
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  // The state is read before the inherited MouseUp, which ends any sizing.
  TGridState state = GridState();
  TCustomGrid::MouseUp(button, shift, x, y);
  if (guard.Destroyed() || button != mbLeft) return;
  // Releasing after sizing or dragging a column reports no click.
  if (state == gsColSizing || state == gsRowSizing || fColumnMoved) return;
  TGridCoord cell = MouseCoord(x, y);
  // A click counts only when it is released over the same cell it was pressed on, and outside the
  // indicator column.
  if (!(cell == fPressed) || cell.X < IndicatorOffset()) return;
  TColumn* column = ColumnAt(cell.X);
  if (column == nullptr) return;
  if (cell.Y >= 0 && cell.Y < TitleOffset())
    TitleClick(column);
  else if (cell.Y >= TitleOffset())
    CellClick(column);
}

void TCustomDBGrid::TimedScroll(TGridScrollDirection direction) {
  TDataSet* ds = LinkedDataSet();
  if (ds != nullptr && fDataLink->Active()) {
    // Vertical auto-scroll moves the dataset one record per tick. The vertical directions are then
    // removed, so the base grid scrolls only sideways.
    if (direction.Contains(sdUp)) ds->MoveBy(-1);
    if (direction.Contains(sdDown)) ds->MoveBy(1);
  }
  direction -= sdUp;
  direction -= sdDown;
  if (!direction.Empty()) TCustomGrid::TimedScroll(direction);
}

void TCustomDBGrid::DefaultHandler(TMessage& m) {
  TDataSet* ds = LinkedDataSet();
  switch (m.Msg) {
    // Answers with the grid's own data link.
    case CM_GETDATALINK: m.Result = reinterpret_cast<LRESULT>(fDataLink.get()); return;
    case WM_MOUSEWHEEL:
      if (fDataLink->Active() && ds != nullptr) {
        // A notch moves one record, as Up and Down do.
        int delta = static_cast<int16_t>(HIWORD(m.WParam));
        int32_t steps = delta / 120;
        if (steps == 0) steps = delta > 0 ? 1 : delta < 0 ? -1 : 0;
        // A delta of 240 gives 2 steps and MoveBy(-2), so rolling forward moves to earlier
        // records. A partial delta such as 60 still moves one record.
        if (steps != 0) ds->MoveBy(-steps);
        m.Result = 1;
        return;
      }
      break;
    case WM_VSCROLL:
      // A zero LParam means the message comes from the grid's own scroll bar, not from a separate
      // scroll bar control.
      if (m.LParam == 0 && fDataLink->Active() && ds != nullptr) {
        switch (LOWORD(m.WParam)) {
          case SB_LINEUP: ds->MoveBy(-1); break;
          case SB_LINEDOWN: ds->MoveBy(1); break;
          case SB_PAGEUP: ds->MoveBy(-DataRowsOnScreen()); break;
          case SB_PAGEDOWN: ds->MoveBy(DataRowsOnScreen()); break;
          case SB_TOP: ds->First(); break;
          case SB_BOTTOM: ds->Last(); break;
          case SB_THUMBPOSITION: {
            int32_t pos = static_cast<int16_t>(HIWORD(m.WParam));
            // Positions strictly between the two limits leave the record where it is.
            if (pos <= 0)
              ds->First();
            else if (pos >= 4)
              ds->Last();
            break;
          }
          default: break;
        }
        m.Result = 0;
        return;
      }
      break;
    default: break;
  }
  TCustomGrid::DefaultHandler(m);
}

}  // namespace plat
