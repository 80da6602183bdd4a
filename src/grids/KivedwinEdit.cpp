// The field editor of the data-aware edit window: the editing cycle, the
// painting of unfocused right- and centre-aligned text and the double click
// that opens a field editor dialog.
#include <algorithm>

#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "grids/Kivedwin.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

namespace {

// True for characters that change a text (printable ones and the editing
// control keys Backspace, Ctrl+V and Ctrl+X).
bool IsEditingChar(char32_t key) { return key >= 32 || key == 8 || key == 22 || key == 24; }

// Holds the window's updating flag while the editor writes its own text.
class TUpdatingScope {
public:
  // A null flag makes the scope do nothing, which covers an editor created without a window. The
  // old value is saved and restored rather than cleared, so a scope opened while the flag is
  // already set leaves it set when it ends.
  explicit TUpdatingScope(bool* flag) : fFlag(flag) {
    if (fFlag != nullptr) {
      fOld = *fFlag;
      *fFlag = true;
    }
  }
  ~TUpdatingScope() {
    if (fFlag != nullptr) *fFlag = fOld;
  }
  // Copying is deleted so that only one object ever restores the flag.
  TUpdatingScope(const TUpdatingScope&) = delete;
  TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
  bool* fFlag;
  bool fOld = false;
};

}  // namespace

// DataField and DataSource have getters only and are not stored: both are worked out from the
// window and the field index each time. The popup defaults repeat the member initialisers, so
// editors left at them write nothing.
KIV_BEGIN_CLASS(TDBEditWinEdit)
  using C = TDBEditWinEdit;
  b.Prop("DataField", &C::DataField).Stored(false);
  b.Prop("DataSource", &C::DataSource).Stored(false);
  b.Prop("PopupAutoEdit", &C::PopupAutoEdit, &C::SetPopupAutoEdit).Default(TEditFieldOptions{efMemo, efGraphic});
  b.Prop("PopupEditBlobAs", &C::PopupEditBlobAs, &C::SetPopupEditBlobAs).Default(ebCustom);
  b.Prop("PopupFormStyle", &C::PopupFormStyle, &C::SetPopupFormStyle).Default(pfsNormal);
  b.Prop("OnCustomBlobEdit", &C::OnCustomBlobEdit, &C::SetOnCustomBlobEdit);
  for (const char* name : {"AutoSelect",  "AutoSize",   "BorderStyle",    "CharCase",     "Color",       "Ctl3D",
                           "DragCursor",  "DragMode",   "Enabled",        "Font",         "MaxLength",   "ParentColor",
                           "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar", "PopupMenu",   "ReadOnly",
                           "ShowHint",    "TabOrder",   "TabStop",        "Visible",      "OnChange",    "OnClick",
                           "OnDblClick",  "OnDragDrop", "OnDragOver",     "OnEndDrag",    "OnEnter",     "OnExit",
                           "OnKeyDown",   "OnKeyPress", "OnKeyUp",        "OnMouseDown",  "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  // These messages reach the handlers below, which check editability or keep the text margin and
  // focus state current.
  b.Message(CM_ENTER, &C::CMEnter);
  b.Message(CM_EXIT, &C::CMExit);
  b.Message(CM_FONTCHANGED, &C::CMFontChanged);
  b.Message(WM_CUT, &C::WMCut);
  b.Message(WM_PASTE, &C::WMPaste);
KIV_END_CLASS

TDBEditWinEdit::TDBEditWinEdit(TComponent* owner) : TCustomMaskEdit(owner) { MeasureTextMargin(); }

// The window is passed as the owner, so its component ownership frees the editor. The constructor
// has already measured the margin from the editor's own font.
TDBEditWinEdit* TDBEditWinEdit::CreateInWindow(TCustomDBEditWin* window, int32_t fieldIndex) {
  auto* edit = new TDBEditWinEdit(window);
  edit->fWindow = window;
  edit->fFieldIndex = fieldIndex;
  return edit;
}

// Stops a popup form that outlives the editor from notifying it after it is gone.
TDBEditWinEdit::~TDBEditWinEdit() {
  if (fPopupForm != nullptr) fPopupForm->RemoveFreeNotification(this);
}

// The field is looked up through the link's map on every call, so it is nullptr once fFieldIndex
// is past the mapped fields.
TField* TDBEditWinEdit::Field() const { return fWindow != nullptr ? fWindow->Fields(fFieldIndex) : nullptr; }

std::string TDBEditWinEdit::DataField() const {
  TField* field = Field();
  return field != nullptr ? field->FieldName() : std::string();
}

TDataSource* TDBEditWinEdit::DataSource() const { return fWindow != nullptr ? fWindow->DataSource() : nullptr; }

// The margin is a quarter of the smaller "0" height of a default font and of the editor's font.
// For example, heights 16 and 13 give 13 / 4 = 3 after integer division.
void TDBEditWinEdit::MeasureTextMargin() {
  TBitmap probe;
  TFont system;
  probe.Canvas()->Font()->Assign(&system);
  int32_t systemHeight = probe.Canvas()->TextHeight("0");
  probe.Canvas()->Font()->Assign(Font());
  int32_t ownHeight = probe.Canvas()->TextHeight("0");
  fTextMargin = std::min(systemHeight, ownHeight) / 4;
}

// The inherited handler runs first, so Font() already holds the new font when the margin is
// measured again.
void TDBEditWinEdit::CMFontChanged(TMessage& message) {
  DispatchInherited(TDBEditWinEdit::StaticClass(), message);
  MeasureTextMargin();
}

// -- Field to editor -------------------------------------------------------------

void TDBEditWinEdit::TakeFieldFormat() {
  TField* field = Field();
  // Because the updating flag is set, SetText("") and the mask writes below reach Change without
  // marking the editor or the link modified.
  TUpdatingScope updating(fWindow != nullptr ? &fWindow->fUpdating : nullptr);
  // Without a field, the editor falls back to left alignment, no mask and a MaxLength of 0.
  if (field == nullptr) {
    fAlignment = taLeftJustify;
    SetEditMask("");
    SetMaxLength(0);
    return;
  }
  if (field->Alignment() != fAlignment) {
    SetText("");
    fAlignment = field->Alignment();
  }
  SetEditMask(field->EditMask());
  // Only string fields cap the typed length at the field size; every other type gets 0.
  SetMaxLength(field->DataType() == ftString ? field->Size() : 0);
}

void TDBEditWinEdit::RefreshFromField() {
  // The writes in TakeFieldFormat and below can run handlers that free this editor, so the guard
  // is checked before the editor is touched again.
  TObjectGuard guard(this);
  TakeFieldFormat();
  if (guard.Destroyed()) return;
  TUpdatingScope updating(fWindow != nullptr ? &fWindow->fUpdating : nullptr);
  TField* field = Field();
  if (field == nullptr) {
    // At design time an unmapped editor shows its own component name.
    SetText(Designing() ? Name() : std::string());
  } else if (fFocused && fWindow->FieldWritableNow(fFieldIndex)) {
    SetText(field->EditText());
  } else {
    SetEditText(field->DisplayText());
  }
  // The editor shows the field again: nothing of it is waiting to be written.
  fModified = false;
  if (!guard.Destroyed()) Invalidate();
}

void TDBEditWinEdit::LoadFieldText() {
  TField* field = Field();
  TUpdatingScope updating(fWindow != nullptr ? &fWindow->fUpdating : nullptr);
  SetText(field != nullptr ? field->EditText() : std::string());
}

// -- The editing cycle -----------------------------------------------------------

bool TDBEditWinEdit::EditCanModify() { return fWindow != nullptr && fWindow->StartEdit(fFieldIndex); }

void TDBEditWinEdit::Reset() {
  LoadFieldText();
  SelectAll();
}

// Only changes made outside the updating flag count. Such a change marks both the link, which
// writes modified editors back on UpdateData, and this editor.
void TDBEditWinEdit::Change() {
  if (fWindow != nullptr && !fWindow->fUpdating) {
    fWindow->fDataLink->Modified();
    fModified = true;
  }
  TCustomMaskEdit::Change();
}

// Delete and Shift+Insert change the text without producing a KeyPress, so they are checked here.
// Setting key to 0 swallows the key.
void TDBEditWinEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) {
    // A change the window refuses never reaches the text.
    if (!EditCanModify()) {
      // StartEdit may have freed the editor, so the guard is checked before the beep.
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMaskEdit::KeyDown(key, shift);
}

void TDBEditWinEdit::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TField* field = Field();
  // A character beyond ASCII is checked as its lead byte: text fields take
  // it, number fields do not.
  if (key >= 32 && field != nullptr && !field->IsValidChar(key < 0x80 ? static_cast<char>(key) : '\x80')) {
    MessageBeep(0);
    key = 0;
    return;
  }
  // Escape first goes to the plain edit handler so the key events can swallow it. If the editor
  // has typed changes, the first Escape restores the field text; a second Escape, with nothing
  // typed, cancels the dataset through the link.
  if (key == 27) {
    TCustomEdit::KeyPress(key);  // the key events see it first
    if (guard.Destroyed() || key == 0) return;
    if (fModified) {
      LoadFieldText();
      fModified = false;
    } else if (fWindow != nullptr) {
      fWindow->fDataLink->Reset();
      if (guard.Destroyed()) return;
    }
    SelectAll();
    key = 0;
    return;
  }
  // Every character that changes the text needs editing to start first; Ctrl+C (3) only copies, so
  // it skips the check.
  if (IsEditingChar(key) && key != 3) {
    if (!EditCanModify()) {
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMaskEdit::KeyPress(key);
}

// When editing is refused, the inherited handler is never dispatched, so the cut does not happen.
void TDBEditWinEdit::WMCut(TMessage& message) {
  TObjectGuard guard(this);
  if (!EditCanModify()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEditWinEdit::StaticClass(), message);
}

// Paste follows the same rule as cut: a refused edit beeps and leaves the text as it was.
void TDBEditWinEdit::WMPaste(TMessage& message) {
  TObjectGuard guard(this);
  if (!EditCanModify()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEditWinEdit::StaticClass(), message);
}

// -- Focus -----------------------------------------------------------------------

void TDBEditWinEdit::SetFocusedState(bool value) {
  // Repainting is needed only when the focus really flips, because unfocused right-aligned or
  // centred text is painted by DrawAlignedText instead of the standard painting.
  if (fFocused == value) return;
  fFocused = value;
  if (fAlignment != taLeftJustify && !IsMasked()) Invalidate();
}

void TDBEditWinEdit::CMEnter(TMessage& message) {
  TObjectGuard guard(this);
  SetFocusedState(true);
  // Coming back after a value the field refused, the person's text stays.
  if (!fModified) LoadFieldText();
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEditWinEdit::StaticClass(), message);
}

// Leaving writes the typed text to the field; a value the field refuses
// keeps the focus here with the text selected, and the error goes on.
void TDBEditWinEdit::CMExit(TMessage&) {
  TObjectGuard guard(this);
  TField* field = Field();
  // Typed text is written only while the field is writable now; otherwise the typed text simply
  // stays in the editor.
  if (fModified && field != nullptr && fWindow != nullptr && fWindow->FieldWritableNow(fFieldIndex)) {
    try {
      {
        // The inner block ends the scope, restoring the updating flag before fModified is cleared
        // or the exception leaves.
        TUpdatingScope updating(fWindow != nullptr ? &fWindow->fUpdating : nullptr);
        field->SetEditText(Text());
      }
      if (!guard.Destroyed()) fModified = false;
    } catch (...) {
      if (!guard.Destroyed()) {
        SelectAll();
        if (CanFocus()) SetFocus();
      }
      // The error is passed on after the focus has been kept here.
      throw;
    }
  }
  if (guard.Destroyed()) return;
  SetFocusedState(false);
  // This reloads the field's text, which may have been reformatted on write. An editor still
  // marked modified keeps its unwritten text.
  if (!fModified) LoadFieldText();
  SetSelStart(0);
  SetSelLength(0);
  if (guard.Destroyed()) return;
  // DoExit is called directly, so OnExit runs only after the value has been written.
  DoExit();
}

// -- Painting --------------------------------------------------------------------

// Unfocused, a field aligned right or centred shows its text that way.
void TDBEditWinEdit::PaintWindow(HDC dc) {
  if (fFocused || fAlignment == taLeftJustify) {
    TCustomMaskEdit::PaintWindow(dc);
    return;
  }
  TDCCanvas canvas(dc);
  DrawAlignedText(canvas);
}

void TDBEditWinEdit::DrawAlignedText(TCanvas& canvas) {
  std::string text = EditText();
  // The password character replaces each character, so the painted width matches a masked text of
  // the same length.
  if (PasswordChar() != '\0') text.assign(text.size(), PasswordChar());
  TRect r = ClientRect();
  // A flat single border is drawn inside the client area; a sunken one is
  // the frame's.
  const bool bordered = BorderStyle() == bsSingle;
  if (bordered && !Ctl3D()) {
    canvas.Brush()->SetColor(clWindowFrame);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FrameRect(r);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(r);
  canvas.Font()->Assign(Font());
  canvas.Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  // The margin applies only with a single border; it sets the top offset and the right-edge gap.
  // For example, with r.Left 0, r.Right 100, width 40 and margin 3, right alignment gives x = 57
  // and centring gives x = 30.
  const int32_t margin = bordered ? fTextMargin : 0;
  const int32_t width = canvas.TextWidth(text);
  const int32_t x = fAlignment == taRightJustify ? r.Right - width - margin : (r.Left + r.Right - width) / 2;
  canvas.Brush()->SetStyle(bsClear);
  // TextRect clips the text to r, so a long value cannot paint over the frame.
  canvas.TextRect(r, x, r.Top + margin, text);
}

// -- Double click ----------------------------------------------------------------

void TDBEditWinEdit::SetPopupForm(TForm* form) {
  // Moving the free notification to the new form keeps the reference valid for DblClick.
  if (fPopupForm == form) return;
  if (fPopupForm != nullptr) fPopupForm->RemoveFreeNotification(this);
  fPopupForm = form;
  if (fPopupForm != nullptr) fPopupForm->FreeNotification(this);
}

// Clearing the reference when the form is freed is what lets DblClick open a new editor next time.
void TDBEditWinEdit::Notification(TComponent* component, TOperation operation) {
  TCustomMaskEdit::Notification(component, operation);
  if (operation == opRemove && component == fPopupForm) fPopupForm = nullptr;
}

void TDBEditWinEdit::DblClick() {
  TObjectGuard guard(this);
  if (fPopupForm != nullptr) {
    // Still open (a freed dialog has cleared the reference): bring it forward.
    fPopupForm->Show();
    // Show can run handlers that free the editor or the form, so both are checked again before
    // BringToFront.
    if (guard.Destroyed()) return;
    if (fPopupForm != nullptr) fPopupForm->BringToFront();
  } else if (TField* field = Field()) {
    const TFieldType type = field->DataType();
    // The ordinary types end the double click here, without OnDblClick.
    if (type < ftAutoInc) return;
    TDataSet* dataSet = field->DataSet();
    const int32_t helpContext = fWindow != nullptr ? fWindow->HelpContext() : 0;
    TForm* form = nullptr;
    // The launcher reports through its result whether a form opened and passes that form back
    // through `form`. Only a launched form is remembered.
    bool launched = kivLaunchFieldEditor({this, this, dataSet, field, helpContext, ReadOnly(), fPopupFormStyle,
                                          fPopupAutoEdit, fPopupEditBlobAs, fOnCustomBlobEdit},
                                         form);
    if (guard.Destroyed()) return;
    if (launched) SetPopupForm(form);
  }
  // After either branch, the inherited double click fires OnDblClick.
  TCustomMaskEdit::DblClick();
}

}  // namespace kiv
