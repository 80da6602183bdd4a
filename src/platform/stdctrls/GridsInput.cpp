// The person's side of TCustomGrid: keys (arrows, pages, Home/End with and
// without Ctrl, Tab, F2, Enter), the mouse (selecting, sizing a column or
// row by its border, moving a whole column or row by its fixed cell,
// scrolling on a timer while a selection is dragged past the cells), the
// wheel and the scroll bars; and the in-place editor, TInplaceEdit, which
// hands the keys that move the cursor back to its grid.
#include <algorithm>

#include "platform/stdctrls/Grids.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowManager.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TInplaceEdit)

namespace {

// How near a border the mouse must be to size the column or row.
constexpr int32_t kSizingMargin = 2;
// The period given to the drag-scroll timer in StartTimedScroll; each tick scrolls once toward the
// last mouse point outside the cells.
constexpr uint32_t kScrollInterval = 60;

}  // namespace

// -- TInplaceEdit ------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  // Every method below tests fGrid for null before using it. UpdateEdit also sets fGrid after
  // CreateEditor, so a descendant's editor built with another owner still reaches its grid.
  fGrid = ObjectCast<TCustomGrid>(owner);
  // Flat, borderless and of fixed size so it covers exactly the cell rectangle; no tab stop so
  // that Tab stays with the grid; hidden until Show.
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetAutoSize(false);
  SetVisible(false);
}

void TInplaceEdit::Show() {
  if (fGrid == nullptr) return;
  TRect r = fGrid->CellRect(fGrid->Col(), fGrid->Row());
  UpdateLoc(r);
  // Read before the editor becomes visible, so it tells whether the grid itself had the focus; the
  // editor takes the focus only then, and showing it from code while another control is focused
  // leaves that focus alone.
  bool grabFocus = fGrid->HandleAllocated() && GetFocus() == fGrid->Handle();
  fShown = true;
  SetVisible(true);
  if (grabFocus && CanFocus()) SetFocus();
}

void TInplaceEdit::Hide() {
  // fShown is cleared before the focus moves, so the grid's WMSetFocus already sees the editor as
  // hidden and does not hand the focus straight back.
  if (!fShown) return;
  fShown = false;
  bool hadFocus = HandleAllocated() && GetFocus() == Handle();
  // The focus goes back to the grid before the editor goes away: hiding a
  // focused editor first would move the focus to the form and tell the grid
  // it was left (CM_EXIT) on the way.
  if (hadFocus && fGrid != nullptr && fGrid->CanFocus()) fGrid->SetFocus();
  SetVisible(false);
}

void TInplaceEdit::UpdateLoc(const TRect& loc) {
  // A cell scrolled out of view gives an empty rectangle; the editor then stays shown but takes no
  // room until a later UpdateLoc gives it the cell again.
  if (loc.Empty()) {
    SetBounds(0, 0, 0, 0);
    return;
  }
  SetBounds(loc.Left, loc.Top, loc.Width(), loc.Height());
}

void TInplaceEdit::UpdateContents() {
  if (fGrid == nullptr) return;
  int32_t col = fGrid->Col(), row = fGrid->Row();
  // Each of the three grid hooks may run user code that frees the editor or grid, hence a check
  // after every call. All values are fetched before any is applied.
  TObjectGuard guard(this);
  std::string mask = fGrid->GetEditMask(col, row);
  if (guard.Destroyed()) return;
  std::string text = fGrid->GetEditText(col, row);
  if (guard.Destroyed()) return;
  int32_t limit = fGrid->GetEditLimit();
  if (guard.Destroyed()) return;
  // fLoading stops Change from passing this loaded text back to the cell. The mask goes in before
  // the text so the text is laid out by the new mask.
  fLoading = true;
  SetEditMask(mask);
  SetMaxLength(limit);
  SetText(text);
  fLoading = false;
  // The text as the grid gave it, not as the mask shows it; Escape puts this back.
  fOriginal = text;
  // Cleared so UpdateText passes nothing back until the person types; SelectAll makes the first
  // typed character replace the whole text.
  SetModified(false);
  SelectAll();
}

void TInplaceEdit::Change() {
  TObjectGuard guard(this);
  // The base Change may run an OnChange handler, so the guard is checked before the grid is
  // touched.
  TCustomMaskEdit::Change();
  if (guard.Destroyed() || fLoading || fGrid == nullptr) return;
  // Each typed change reaches the cell at once; UpdateText itself still checks Modified and
  // CanEditModify.
  fGrid->UpdateText();
}

// The mask edit asks this before any edit, so the grid's goEditing (or a descendant's override)
// decides whether the text can change.
bool TInplaceEdit::EditCanModify() { return fGrid != nullptr && fGrid->CanEditModify(); }

void TInplaceEdit::SendToGrid(uint16_t key, TShiftState shift) {
  if (fGrid == nullptr) return;
  (void)shift;
  // Perform hands the key at once to the grid's own KeyDown, which moves the current cell;
  // UpdateEdit then moves the editor with it. Only the key code is passed.
  fGrid->Perform(WM_KEYDOWN, key, 0);
}

void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // Worked out before the switch. Text "abc" with the caret at 3 and nothing selected is atEnd, so
  // Right leaves the cell; with the caret at 1 the edit moves the caret. An empty text is at
  // start, at end and all selected at once, so every arrow leaves the cell.
  int32_t len = static_cast<int32_t>(Text().size());
  bool atStart = SelStart() == 0 && SelLength() == 0;
  bool atEnd = SelStart() >= len && SelLength() == 0;
  bool all = SelLength() == len;
  switch (key) {
    case VK_ESCAPE:
      if (fGrid != nullptr) {
        // Puts back the text the cell had and closes the editor.
        fLoading = true;
        SetText(fOriginal);
        fLoading = false;
        if (fGrid->CanEditModify()) fGrid->SetEditText(fGrid->Col(), fGrid->Row(), fOriginal);
        // SetEditText may run user code.
        if (guard.Destroyed()) return;
        // Cleared so HideEditor's UpdateText does not write the editor text a second time.
        SetModified(false);
        if (!fGrid->Options().Contains(goAlwaysShowEditor)) fGrid->HideEditor();
        else SelectAll();
      }
      key = 0;
      return;
    // A one-line edit has no use for these, so they always move the grid's current cell.
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      SendToGrid(key, shift);
      key = 0;
      return;
    case VK_LEFT:
    case VK_HOME:
      // Left and Home leave the cell with Ctrl, with the caret at the start, or with the whole
      // text selected (as it is right after UpdateContents); otherwise they move the caret inside
      // the text.
      if (shift.Contains(ssCtrl) || atStart || all) {
        SendToGrid(key, shift);
        key = 0;
        return;
      }
      break;
    case VK_RIGHT:
    case VK_END:
      if (shift.Contains(ssCtrl) || atEnd || all) {
        SendToGrid(key, shift);
        key = 0;
        return;
      }
      break;
    case VK_TAB:
      // Alt+Tab is left to the edit; plain and Shift+Tab go to the grid, whose KeyDown honours
      // goTabs.
      if (!shift.Contains(ssAlt)) {
        SendToGrid(key, shift);
        key = 0;
        return;
      }
      break;
    case VK_F2:
      // Drops the selection and puts the caret after the last character, so typing appends instead
      // of replacing.
      SetSelStart(len);
      SetSelLength(0);
      key = 0;
      return;
    default: break;
  }
  if (guard.Destroyed()) return;
  TCustomMaskEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char32_t& key) {
  if (fGrid == nullptr) return;
  TObjectGuard guard(this);
  if (key == U'\r') {
    // Enter closes the editor, or selects all while it always shows.
    fGrid->KeyPress(key);
    if (guard.Destroyed()) return;
    if (Visible()) SelectAll();
    key = 0;
    return;
  }
  // Tab and code 27 characters are swallowed here; KeyDown has already acted on those keys.
  if (key == U'\t' || key == 27) {
    key = 0;
    return;
  }
  // Printable characters the grid refuses are dropped with a beep and never reach the edit.
  if (key >= 32 && !fGrid->CanEditAcceptKey(key)) {
    key = 0;
    MessageBeep(0);
    return;
  }
  // Printable characters and the control codes 8, 22 and 24 are dropped without a beep while the
  // grid does not allow changes; other control characters go on to the edit.
  if ((key >= 32 || key == 8 || key == 22 || key == 24) && !fGrid->CanEditModify()) {
    key = 0;
    return;
  }
  if (guard.Destroyed()) return;
  TCustomMaskEdit::KeyPress(key);
}

void TInplaceEdit::DefaultHandler(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    TCustomMaskEdit::DefaultHandler(message);
    // The base answer is kept and widened so dialog navigation does not take arrows, Tab or other
    // keys from the editor; that is how Tab reaches KeyDown instead of moving the focus to the
    // next control.
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    return;
  }
  TCustomMaskEdit::DefaultHandler(message);
}

// -- Editing hooks of the grid --------------------------------------------------------------

bool TCustomGrid::CanEditShow() {
  // Every condition must hold: editing enabled, no whole-row selection, editor mode switched on by
  // ShowEditor or UpdateEdit, not designing, and the grid has a window to parent the editor.
  return fOptions.Contains(goEditing) && !fOptions.Contains(goRowSelect) && fEditorMode && !Designing() &&
         HandleAllocated();
}

// Descendants may narrow this per cell; the editor's EditCanModify and KeyPress both go through
// it.
bool TCustomGrid::CanEditModify() { return fOptions.Contains(goEditing); }

bool TCustomGrid::CanEditAcceptKey(char32_t) { return true; }

// Without a handler the cell's edit text is empty; descendants such as the string grid return the
// stored text.
std::string TCustomGrid::GetEditText(int32_t col, int32_t row) {
  std::string value;
  if (fOnGetEditText) fOnGetEditText(this, col, row, value);
  return value;
}

void TCustomGrid::SetEditText(int32_t col, int32_t row, const std::string& value) {
  if (fOnSetEditText) fOnSetEditText(this, col, row, value);
}

std::string TCustomGrid::GetEditMask(int32_t col, int32_t row) {
  std::string value;
  if (fOnGetEditMask) fOnGetEditMask(this, col, row, value);
  return value;
}

// Descendants override this; the value reaches the editor through SetMaxLength in UpdateContents.
int32_t TCustomGrid::GetEditLimit() { return 0; }

// Owned by the grid. Descendants may return their own editor class; UpdateEdit sets grid, font and
// parent on whatever comes back.
TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::SetEditorMode(bool value) {
  // Turning the mode off is ignored while goAlwaysShowEditor holds; turning it on still shows the
  // editor only when CanEditShow agrees.
  if (value)
    ShowEditor();
  else if (!fOptions.Contains(goAlwaysShowEditor))
    HideEditor();
}

void TCustomGrid::ShowEditor() {
  // Set first because CanEditShow, called from UpdateEdit, requires it.
  fEditorMode = true;
  UpdateEdit();
}

void TCustomGrid::HideEditor() {
  // The flag is cleared even when no editor is up, so a later UpdateEdit will not bring it back.
  fEditorMode = false;
  if (fInplaceEdit == nullptr || !fInplaceEdit->Visible()) return;
  TObjectGuard guard(this);
  // Runs while fInplaceCol still names the cell, since UpdateText does nothing once it is -1.
  UpdateText();
  if (guard.Destroyed()) return;
  // -1 forces the next UpdateEdit to reload the contents, even for the same cell.
  fInplaceCol = fInplaceRow = -1;
  fInplaceEdit->Hide();
  // The grid paints the cell text the editor covered.
  InvalidateCell(fCurrent.X, fCurrent.Y);
}

void TCustomGrid::InvalidateEditor() {
  // Forgets which cell was loaded so the editor reloads its text, mask and limit from the grid.
  fInplaceCol = fInplaceRow = -1;
  UpdateEdit();
}

// Passes the editor's text to the cell when the editor is up and may change it.
void TCustomGrid::UpdateText() {
  // Only a visible editor that is bound to a cell passes text on.
  if (fInplaceEdit == nullptr || !fInplaceEdit->Visible() || fInplaceCol < 0) return;
  // Only what the person typed goes back (an untouched masked text may read
  // differently from the cell text it was made from).
  if (!fInplaceEdit->Modified()) return;
  if (!CanEditModify()) return;
  SetEditText(fInplaceCol, fInplaceRow, fInplaceEdit->Text());
}

void TCustomGrid::UpdateEdit() {
  // goAlwaysShowEditor keeps the mode on after every move, except under whole-row selection.
  if (fOptions.Contains(goAlwaysShowEditor) && !fOptions.Contains(goRowSelect)) fEditorMode = true;
  TObjectGuard guard(this);
  // CanEditShow is virtual and may run user code, so the guard is checked with it.
  if (!CanEditShow() || guard.Destroyed()) {
    if (fInplaceEdit != nullptr && fInplaceEdit->Visible()) {
      UpdateText();
      if (guard.Destroyed()) return;
      fInplaceCol = fInplaceRow = -1;
      fInplaceEdit->Hide();
    }
    return;
  }
  // The editor is made the first time it is needed.
  if (fInplaceEdit == nullptr) {
    fInplaceEdit = CreateEditor();
    fInplaceEdit->fGrid = this;
    fInplaceEdit->SetFont(Font());
    fInplaceEdit->SetParent(this);
  }
  // Contents are reloaded only when the current cell differs from the one last loaded; calls for
  // the same cell keep what was typed and only reposition through Show.
  if (fInplaceCol != fCurrent.X || fInplaceRow != fCurrent.Y) {
    // Leaving a cell commits what was typed into it (the editor passes each
    // change on already; this covers a descendant that holds text back).
    if (fInplaceEdit->Visible()) UpdateText();
    if (guard.Destroyed()) return;
    fInplaceCol = fCurrent.X;
    fInplaceRow = fCurrent.Y;
    fInplaceEdit->UpdateContents();
    if (guard.Destroyed()) return;
  }
  // Show takes the cell rectangle afresh, so the editor follows scrolling and resizing.
  fInplaceEdit->Show();
}

// -- Keyboard ------------------------------------------------------------------------

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // The base runs the OnKeyDown handler first; a handler that sets key to 0 keeps the grid from
  // acting.
  TCustomControl::KeyDown(key, shift);
  if (guard.Destroyed() || key == 0) return;
  const bool rowSelect = fOptions.Contains(goRowSelect);
  TGridDrawInfo info;
  CalcDrawInfo(info);
  // A page is the number of scrollable rows fully on screen, at least 1. TopRow 3 with row 12 the
  // last fully visible gives 10, so PgDn moves both Row and TopRow by 10.
  const int32_t pageHeight = std::max(1, info.Vert.LastFullVisibleCell - fTopLeft.Y + 1);
  const int32_t pageWidth = std::max(1, info.Horz.LastFullVisibleCell - fTopLeft.X + 1);
  TGridCoord next = fCurrent;
  TGridCoord topLeft = fTopLeft;
  bool handled = true;
  // Shift keeps the anchor where it is, so the move widens the selection.
  bool moveAnchor = !shift.Contains(ssShift);
  if (shift.Contains(ssCtrl)) {
    switch (key) {
      // Ctrl+Up and Ctrl+Down scroll the view by one row and leave the current cell alone.
      case VK_UP: --topLeft.Y; break;
      case VK_DOWN: ++topLeft.Y; break;
      case VK_LEFT:
        if (!rowSelect) next.X -= pageWidth, topLeft.X -= pageWidth;
        break;
      case VK_RIGHT:
        if (!rowSelect) next.X += pageWidth, topLeft.X += pageWidth;
        break;
      // Ctrl+PgUp and Ctrl+PgDn go to the first and the last fully visible row of the page.
      case VK_PRIOR: next.Y = fTopLeft.Y; break;
      case VK_NEXT: next.Y = info.Vert.LastFullVisibleCell; break;
      case VK_HOME:
        next.X = fFixedCols;
        next.Y = fFixedRows;
        break;
      case VK_END:
        next.X = fColCount - 1;
        next.Y = fRowCount - 1;
        break;
      default: handled = false; break;
    }
  } else {
    switch (key) {
      case VK_UP: --next.Y; break;
      case VK_DOWN: ++next.Y; break;
      case VK_LEFT:
        // Under row selection the whole row is already selected, so Left and Right scroll the
        // columns instead.
        if (rowSelect)
          --topLeft.X;
        else
          --next.X;
        break;
      case VK_RIGHT:
        if (rowSelect)
          ++topLeft.X;
        else
          ++next.X;
        break;
      case VK_NEXT:
        next.Y += pageHeight;
        topLeft.Y += pageHeight;
        break;
      case VK_PRIOR:
        next.Y -= pageHeight;
        topLeft.Y -= pageHeight;
        break;
      case VK_HOME:
        if (rowSelect)
          next.Y = fFixedRows;
        else
          next.X = fFixedCols;
        break;
      case VK_END:
        if (rowSelect)
          next.Y = fRowCount - 1;
        else
          next.X = fColCount - 1;
        break;
      case VK_TAB:
        if (!fOptions.Contains(goTabs) || shift.Contains(ssAlt)) {
          handled = false;
          break;
        }
        // Tab never widens a selection; Shift only reverses its direction.
        moveAnchor = true;
        // The next (previous) column that is a tab stop, wrapping to the
        // next (previous) row; the cursor stays at either end of the grid.
        for (int32_t guardCount = 0; guardCount < fColCount * 2; ++guardCount) {
          if (shift.Contains(ssShift)) {
            if (next.X - 1 >= fFixedCols) {
              --next.X;
            } else if (next.Y - 1 >= fFixedRows) {
              --next.Y;
              next.X = fColCount - 1;
            } else {
              next = fCurrent;
              break;
            }
          } else if (next.X + 1 < fColCount) {
            ++next.X;
          } else if (next.Y + 1 < fRowCount) {
            ++next.Y;
            next.X = fFixedCols;
          } else {
            next = fCurrent;
            break;
          }
          if (TabStops(next.X)) break;
        }
        break;
      case VK_F2:
        if (fOptions.Contains(goEditing)) SetEditorMode(true);
        // F2 is consumed even when editing is off.
        key = 0;
        return;
      default: handled = false; break;
    }
  }
  // Unhandled keys keep their code for whoever handles them next.
  if (!handled) return;
  key = 0;
  TGridCoord max = CalcMaxTopLeft();
  // The view never scrolls past the last full page nor into the fixed cells; std::max keeps the
  // upper bound at least the fixed count, as std::clamp needs low ≤ high.
  topLeft.X = std::clamp(topLeft.X, fFixedCols, std::max(fFixedCols, max.X));
  topLeft.Y = std::clamp(topLeft.Y, fFixedRows, std::max(fFixedRows, max.Y));
  if (!(topLeft == fTopLeft)) {
    // Scrolling first keeps PgUp and PgDn on the same screen line: after the view moved by a page,
    // FocusCell finds the new cell already shown and does not scroll again.
    MoveTopLeft(topLeft.X, topLeft.Y);
    if (guard.Destroyed()) return;
  }
  // PgDn at row 95 of 100 gives 105, clamped to 99.
  next.X = std::clamp(next.X, fFixedCols, fColCount - 1);
  next.Y = std::clamp(next.Y, fFixedRows, fRowCount - 1);
  // Without goRangeSelect the anchor always follows, so Shift changes nothing.
  if (!(next == fCurrent)) FocusCell(next.X, next.Y, moveAnchor || !fOptions.Contains(goRangeSelect));
}

void TCustomGrid::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  // OnKeyPress runs first and may consume the key.
  TCustomControl::KeyPress(key);
  if (guard.Destroyed() || key == 0) return;
  if (!fOptions.Contains(goEditing)) return;
  // Enter opens or closes the editor, except that an always-shown editor stays.
  if (key == U'\r') {
    if (!fOptions.Contains(goAlwaysShowEditor)) {
      if (fInplaceEdit != nullptr && fInplaceEdit->Visible())
        HideEditor();
      else
        ShowEditor();
    }
    key = 0;
    return;
  }
  // A character typed on the grid opens the editor with that character.
  if (key >= 32 && key != 127 && !(fInplaceEdit != nullptr && fInplaceEdit->Visible())) {
    if (!CanEditAcceptKey(key)) {
      key = 0;
      return;
    }
    ShowEditor();
    if (guard.Destroyed()) return;
    // ShowEditor may leave the editor hidden when CanEditShow says no.
    if (fInplaceEdit != nullptr && fInplaceEdit->Visible() && fInplaceEdit->HandleAllocated()) {
      fInplaceEdit->SelectAll();
      fInplaceEdit->Perform(WM_CHAR, key, 0);
    }
    key = 0;
  }
}

// -- Mouse ---------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int32_t x, int32_t y, TGridState& state, int32_t& index, int32_t& sizingPos,
                                  int32_t& sizingOfs, const TGridDrawInfo& info) {
  // Defaults for a point on no border.
  state = gsNormal;
  index = -1;
  // Looks for a border near `pos` among the cells shown along one axis.
  auto find = [&](const TGridAxisDrawInfo& axis, bool horz, int32_t pos) -> bool {
    int32_t p = 0;
    int32_t lw = axis.EffectiveLineWidth;
    auto test = [&](int32_t i) -> bool {
      p += Extent(horz, i);
      int32_t line = p;
      p += lw;
      if (pos >= line - kSizingMargin && pos < line + lw + kSizingMargin) {
        index = i;
        sizingPos = line;
        // The offset keeps the line under the same spot relative to the mouse: MouseMove sets the
        // line to x plus this offset.
        sizingOfs = line - pos;
        return true;
      }
      return false;
    };
    for (int32_t i = 0; i < axis.FixedCellCount; ++i)
      if (test(i)) return true;
    for (int32_t i = axis.FirstGridCell; i < axis.GridCellCount && p < axis.GridExtent; ++i)
      if (test(i)) return true;
    return false;
  };
  // Columns are sized only by a press inside the fixed rows, rows only inside the fixed columns;
  // columns are tried first, so they win in the corner.
  if (fOptions.Contains(goColSizing) && y < info.Vert.FixedBoundary && find(info.Horz, true, x)) {
    state = gsColSizing;
    return;
  }
  if (fOptions.Contains(goRowSizing) && x < info.Horz.FixedBoundary && find(info.Vert, false, y)) {
    state = gsRowSizing;
    return;
  }
}

bool TCustomGrid::Sizing(int32_t x, int32_t y) {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TGridState state = gsNormal;
  int32_t index = 0, pos = 0, ofs = 0;
  CalcSizingState(x, y, state, index, pos, ofs, info);
  // Only the state is used; the index and position found are dropped.
  return state != gsNormal;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  // Takes the focus unless the grid or its editor already has it, so a click does not pull the
  // focus out of a focused editor.
  if (!Designing() && CanFocus() && !(HandleAllocated() && GetFocus() == Handle()) &&
      !(fInplaceEdit != nullptr && fInplaceEdit->HandleAllocated() && GetFocus() == fInplaceEdit->Handle())) {
    SetFocus();
    if (guard.Destroyed()) return;
  }
  if (button == mbLeft) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridState state = gsNormal;
    // Written straight into the fields MouseMove and MouseUp use.
    CalcSizingState(x, y, state, fSizingIndex, fSizingPos, fSizingOfs, info);
    if (state != gsNormal) {
      fGridState = state;
      // First draw of the xored line; the next draw at the same place erases it.
      DrawSizingLine(info);
    } else {
      TGridCoord cell = MouseCoord(x, y);
      fHitTest = {x, y};
      if (cell.X >= 0 && cell.Y >= 0) {
        // A press on a fixed cell above a scrollable column starts a column move; beside a
        // scrollable row, a row move.
        if (cell.Y < fFixedRows && cell.X >= fFixedCols && fOptions.Contains(goColMoving)) {
          fGridState = gsColMoving;
          fMoveIndex = fMovePos = cell.X;
        } else if (cell.X < fFixedCols && cell.Y >= fFixedRows && fOptions.Contains(goRowMoving)) {
          fGridState = gsRowMoving;
          fMoveIndex = fMovePos = cell.Y;
        } else if (cell.X >= fFixedCols && cell.Y >= fFixedRows) {
          bool onCurrent = cell == fCurrent;
          // A single click on the current cell opens the editor instead of selecting.
          if (onCurrent && fOptions.Contains(goEditing) && !shift.Contains(ssDouble)) {
            ShowEditor();
            if (guard.Destroyed()) return;
          } else {
            if (shift.Contains(ssShift) && fOptions.Contains(goRangeSelect))
              MoveAnchor(cell);
            else
              MoveCurrent(cell.X, cell.Y, true, true);
            if (guard.Destroyed()) return;
            UpdateEdit();
            if (guard.Destroyed()) return;
            // From now on MouseMove drags the selection.
            fGridState = gsSelecting;
          }
        }
      }
    }
  }
  if (guard.Destroyed()) return;
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  switch (fGridState) {
    case gsSelecting: {
      TGridDrawInfo info;
      CalcDrawInfo(info);
      TGridCoord cell = MouseCoord(x, y);
      bool inside = x >= info.Horz.FixedBoundary && x < info.Horz.GridBoundary && y >= info.Vert.FixedBoundary &&
                    y < info.Vert.GridBoundary;
      // Inside the scrollable cells the timer stops and the anchor (or, without range selection,
      // the current cell) follows the mouse; outside, the point is kept for the timer ticks.
      if (inside && cell.X >= fFixedCols && cell.Y >= fFixedRows) {
        StopTimedScroll();
        if (fOptions.Contains(goRangeSelect)) {
          if (!(cell == fAnchor)) MoveAnchor(cell);
        } else if (!(cell == fCurrent)) {
          MoveCurrent(cell.X, cell.Y, true, true);
        }
      } else {
        fHitTest = {x, y};
        StartTimedScroll();
      }
      break;
    }
    case gsColSizing:
    case gsRowSizing: {
      TGridDrawInfo info;
      CalcDrawInfo(info);
      DrawSizingLine(info);
      // Erases the line at its old place, moves it, and draws it anew. With offset -2 and x = 100
      // the line goes to 98.
      fSizingPos = (fGridState == gsColSizing ? x : y) + fSizingOfs;
      DrawSizingLine(info);
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      TGridCoord cell = MouseCoord(x, y);
      // Over fixed cells the target stays the last scrollable one reached.
      if (fGridState == gsColMoving && cell.X >= fFixedCols) fMovePos = cell.X;
      if (fGridState == gsRowMoving && cell.Y >= fFixedRows) fMovePos = cell.Y;
      break;
    }
    default: break;
  }
  if (guard.Destroyed()) return;
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGridState state = fGridState;
  // Reset before the work, so anything this triggers sees no drag in progress.
  fGridState = gsNormal;
  switch (state) {
    case gsSelecting:
      StopTimedScroll();
      break;
    case gsColSizing:
    case gsRowSizing: {
      TGridDrawInfo info;
      CalcDrawInfo(info);
      // The sizing state is restored just for this draw, which erases the line MouseMove left.
      fGridState = state;
      DrawSizingLine(info);
      fGridState = gsNormal;
      // The border now lies where the mouse let go.
      int32_t start = fSizingPos - fSizingOfs;
      (void)start;
      bool horz = state == gsColSizing;
      // The column's start is read from a shown cell of it; when that cell is out of view, from
      // row or column 0 instead. Start 65 with release at 130 gives width 65; results of 1 or less
      // are ignored.
      TRect cell = horz ? CellRect(fSizingIndex, std::min(fTopLeft.Y, fRowCount - 1))
                        : CellRect(std::min(fTopLeft.X, fColCount - 1), fSizingIndex);
      if (cell.Empty()) cell = horz ? CellRect(fSizingIndex, 0) : CellRect(0, fSizingIndex);
      int32_t cellStart = horz ? cell.Left : cell.Top;
      int32_t newSize = fSizingPos - cellStart;
      if (!cell.Empty() && newSize > 1) {
        if (horz)
          SetColWidths(fSizingIndex, newSize);
        else
          SetRowHeights(fSizingIndex, newSize);
        if (guard.Destroyed()) return;
      }
      break;
    }
    case gsColMoving:
      // Released over the start cell, nothing moves.
      if (fMovePos != fMoveIndex) MoveColumn(fMoveIndex, fMovePos);
      break;
    case gsRowMoving:
      if (fMovePos != fMoveIndex) MoveRow(fMoveIndex, fMovePos);
      break;
    default: break;
  }
  if (guard.Destroyed()) return;
  TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::WMCancelMode(TMessage& message) {
  DispatchInherited(TCustomGrid::StaticClass(), message);
  // Erases the sizing line and drops any drag without applying it.
  if (fGridState == gsColSizing || fGridState == gsRowSizing) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    DrawSizingLine(info);
  }
  StopTimedScroll();
  fGridState = gsNormal;
}

void TCustomGrid::StartTimedScroll() {
  // Made on first use and owned by the grid.
  if (fScrollTimer == nullptr) {
    fScrollTimer = new TTimer(this);
    fScrollTimer->SetInterval(kScrollInterval);
    fScrollTimer->SetOnTimer(TNotifyEvent(this, &TCustomGrid::TimedScrollTick));
  }
  fScrollTimer->SetEnabled(true);
}

void TCustomGrid::StopTimedScroll() {
  if (fScrollTimer != nullptr) fScrollTimer->SetEnabled(false);
}

void TCustomGrid::TimedScrollTick(TObject*) {
  // The timer stops itself once the drag has ended.
  if (fGridState != gsSelecting) {
    StopTimedScroll();
    return;
  }
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TGridScrollDirection direction;
  // The last point is compared with the fixed and the fully visible boundaries; a corner gives two
  // directions, such as sdRight with sdDown.
  if (fHitTest.X < info.Horz.FixedBoundary) direction += sdLeft;
  if (fHitTest.X >= info.Horz.FullVisBoundary) direction += sdRight;
  if (fHitTest.Y < info.Vert.FixedBoundary) direction += sdUp;
  if (fHitTest.Y >= info.Vert.FullVisBoundary) direction += sdDown;
  if (direction.Empty()) return;
  TimedScroll(direction);
}

// -- Focus, scroll bars, wheel ------------------------------------------------------------

void TCustomGrid::WMSetFocus(TWMSetFocus& message) {
  DispatchInherited(TCustomGrid::StaticClass(), message);
  // The focused cell, and under row selection its row, are repainted with the new focus state.
  InvalidateCell(fCurrent.X, fCurrent.Y);
  if (fOptions.Contains(goRowSelect)) InvalidateRow(fCurrent.Y);
  // Coming back from the editor keeps it as it is.
  if (fInplaceEdit != nullptr && fInplaceEdit->Visible() && fInplaceEdit->HandleAllocated() &&
      message.FocusedWnd() != fInplaceEdit->Handle())
    fInplaceEdit->SetFocus();
}

void TCustomGrid::WMKillFocus(TWMKillFocus& message) {
  DispatchInherited(TCustomGrid::StaticClass(), message);
  InvalidateCell(fCurrent.X, fCurrent.Y);
  if (fOptions.Contains(goRowSelect)) InvalidateRow(fCurrent.Y);
}

void TCustomGrid::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (fOptions.Contains(goTabs)) m.Result |= DLGC_WANTTAB;
      if (fOptions.Contains(goEditing)) m.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // A nonzero LParam names a separate scroll bar control, left to the base; the grid's own
      // bars carry the code in the low word and a signed position in the high word.
      if (m.LParam != 0) break;
      ModifyScrollBar(m.Msg == WM_VSCROLL, LOWORD(m.WParam), static_cast<int16_t>(HIWORD(m.WParam)));
      m.Result = 0;
      return;
    case WM_MOUSEWHEEL: {
      // A notch moves the current row, as the down and up keys do.
      int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // One notch is 120. A delta of 240 moves the current row up by two; 60 still moves one;
      // negative deltas move down.
      int32_t steps = delta / 120;
      if (steps == 0) steps = delta > 0 ? 1 : delta < 0 ? -1 : 0;
      int32_t row = std::clamp(fCurrent.Y - steps, fFixedRows, fRowCount - 1);
      if (row != fCurrent.Y) FocusCell(fCurrent.X, row, true);
      m.Result = 1;
      return;
    }
    default: break;
  }
  TCustomControl::DefaultHandler(m);
}

}  // namespace plat
