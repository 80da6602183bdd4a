// TCustomLabel / TLabel: the windowless label that sizes itself to its text
// and passes its accelerator on to FocusControl.
#include "platform/stdctrls/StdLabel.h"

#include <algorithm>

#include "platform/stdctrls/StdCtrlsPrivate.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomLabel)
  b.Declare("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  b.Declare("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  b.Declare("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  b.Declare("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  b.Declare("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
  b.Declare("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
  b.Declare("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
  // CM_TEXTCHANGED and CM_FONTCHANGED both re-measure the label, because its auto size depends on
  // the text and the font.
  b.Message(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged);
  b.Message(CM_FONTCHANGED, &TCustomLabel::CMFontChanged);
  b.Message(CM_DIALOGCHAR, &TCustomLabel::CMDialogChar);
KIV_END_CLASS

KIV_BEGIN_CLASS(TLabel)
  for (const char* name : {"Align", "Alignment", "AutoSize", "Caption", "Color", "DragCursor", "DragMode", "Enabled",
                           "FocusControl", "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
                           "ShowAccelChar", "ShowHint", "Transparent", "Layout", "Visible", "WordWrap", "OnClick",
                           "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove",
                           "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TCustomLabel.

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // Transparent() is read as the absence of csOpaque, so this flag is what makes a new label
  // opaque; 65x17 is only the size before AdjustBounds runs.
  fControlStyle += csOpaque;
  fControlStyle += csReplicatable;
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

// Turning AutoSize off keeps the current size, while turning it on resizes the label at once.
void TCustomLabel::SetAutoSize(bool value) {
  if (fAutoSize == value) return;
  fAutoSize = value;
  if (value) AdjustBounds();
}

// Registering for a free notification lets Notification clear fFocusControl when that control is
// destroyed; the old control is unregistered first so that it stops notifying this label.
void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (fFocusControl == value) return;
  if (fFocusControl != nullptr) fFocusControl->RemoveFreeNotification(this);
  fFocusControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (fShowAccelChar == value) return;
  fShowAccelChar = value;
  // Toggling the accelerator changes the drawn text, because '&' is hidden when prefixes are on
  // and shown when they are off, so the label is both repainted and re-measured.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool value) {
  if (Transparent() == value) return;
  if (value)
    fControlStyle -= csOpaque;
  else
    fControlStyle += csOpaque;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  AdjustBounds();
  Invalidate();
}

std::string TCustomLabel::GetLabelText() { return Caption(); }

void TCustomLabel::DoDrawText(TRect& rect, uint32_t flags) {
  std::string text = GetLabelText();
  // An empty caption (or a lone accelerator marker) still measures one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (fShowAccelChar && text == "&"))) text += ' ';
  if (!fShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas& c = *Canvas();
  c.Font()->Assign(Font());
  // Measuring never takes the disabled path, so an enabled label and a disabled one get the same
  // size.
  if (!Enabled() && !(flags & DT_CALCRECT)) {
    stdctrls::DrawDisabledText(c, text, rect, flags);
    return;
  }
  c.DrawText(text, rect, flags);
}

void TCustomLabel::Paint() {
  // The table is indexed by the TAlignment value, so its order must follow the values of that
  // enum.
  static const uint32_t kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas& c = *Canvas();
  if (!Transparent()) {
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(ClientRect());
  }
  c.Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  uint32_t style = DT_EXPANDTABS | (fWordWrap ? DT_WORDBREAK : 0) | kAlignments[fAlignment];
  // For center or bottom layout the text is measured first, and the drawing rect is then shifted
  // down. Example: with Height 40 and a measured bottom of 14, bottom layout shifts it by 26 and
  // center layout by 13.
  if (fLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, style | DT_CALCRECT);
    if (fLayout == tlBottom)
      OffsetRect(r, 0, Height() - calc.Bottom);
    else
      OffsetRect(r, 0, (Height() - calc.Bottom) / 2);
  }
  DoDrawText(r, style);
}

void TCustomLabel::AdjustBounds() {
  // Skipped while properties are being read; Loaded calls it once they are all in place.
  if (ComponentState().Contains(csReading) || !fAutoSize) return;
  TRect r = ClientRect();
  DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (fWordWrap ? DT_WORDBREAK : 0));
  int32_t x = Left();
  // A right-justified label keeps its right edge. Example: with Left 100, Width 65 and a text
  // width of 40, x becomes 125, so the right edge stays at 165.
  if (fAlignment == taRightJustify) x += Width() - r.Right;
  SetBounds(x, Top(), r.Right, r.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // This drops the pointer to a focus control that is being removed, so it is never used after it
  // has been freed.
  if (operation == opRemove && component == fFocusControl) fFocusControl = nullptr;
}

// The inherited handler is not dispatched here; the label only repaints and re-measures.
void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomLabel::StaticClass(), message);
  AdjustBounds();
}

void TCustomLabel::CMDialogChar(TWMKey& message) {
  // The label forwards its accelerator only if it has a focus control, is enabled and shows
  // accelerators, and that control can take the focus; otherwise the message stays unhandled.
  if (fFocusControl != nullptr && Enabled() && fShowAccelChar &&
      IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && fFocusControl->CanFocus()) {
    fFocusControl->SetFocus();
    message.Result = 1;
  }
}

}  // namespace plat
