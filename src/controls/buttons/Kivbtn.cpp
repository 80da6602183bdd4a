// The picture buttons: the speed button with groups, stay-down state,
// cancellable presses and clicks and the hover look; the repeat and toggle
// buttons built on it; and the owner-drawn push button. The glyph engine they
// paint with is in KivbtnGlyph.cpp.
#include "controls/buttons/Kivbtn.h"

#include <atomic>

#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomPicSpeedBtn)
  using C = TCustomPicSpeedBtn;
  // Each Default here equals the initial value the header gives the field (false, 0, false, false,
  // ablGlyphLeft, -1, true, 4, absThin, tsNormal), so a changed initializer needs the same change
  // here.
  b.Declare("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp).Default(false);
  b.Declare("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(0);
  // Down comes after GroupIndex, as NumGlyphs comes after Picture: SetDown turns true into false
  // while the group index is 0, so a Down read before the group would be lost.
  b.Declare("Down", &C::Down, &C::SetDown).Default(false);
  b.Declare("DisabledShadow", &C::DisabledShadow, &C::SetDisabledShadow).Default(false);
  b.Declare("Layout", &C::Layout, &C::SetLayout).Default(ablGlyphLeft);
  // SetMargin ignores values below -1, so -1 is the lowest margin that can be held.
  b.Declare("Margin", &C::Margin, &C::SetMargin).Default(-1);
  b.Declare("Picture", &C::Picture, &C::SetPicture);
  // Read after the picture, which sets what it implies.
  b.Declare("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs).NoDefault().Stored(&C::IsNumGlyphsStored);
  // The speed button starts flat (Popup true); TToggleBtn and TPicBtn declare false, each matching
  // what its constructor or field sets.
  b.Declare("Popup", &C::Popup, &C::SetPopup).Default(true);
  b.Declare("Spacing", &C::Spacing, &C::SetSpacing).Default(4);
  b.Declare("Style", &C::Style, &C::SetStyle).Default(absThin);
  b.Declare("TextStyle", &C::TextStyle, &C::SetTextStyle).Default(tsNormal);
  // There is no default value: the glyph's IsTransColorStored decides whether the colour is
  // written.
  b.Declare("TransparentColor", &C::TransparentColor, &C::SetTransparentColor)
      .NoDefault()
      .Stored(&C::IsTransColorStored)
      .Idents(ColorIdents());
  b.Declare("BeforeClick", &C::BeforeClick, &C::SetBeforeClick);
  b.Declare("BeforeMouseDown", &C::BeforeMouseDown, &C::SetBeforeMouseDown);
  b.Declare("OnMouseEnter", &C::OnMouseEnter, &C::SetOnMouseEnter);
  b.Declare("OnMouseLeave", &C::OnMouseLeave, &C::SetOnMouseLeave);
  // CM_BUTTONPRESSED is the message UpdateExclusive broadcasts through the parent; the press
  // messages below go through CancelPress before the inherited handling.
  b.Message(CM_BUTTONPRESSED, &C::CMButtonPressed);
  b.Message(CM_COLORCHANGED, &C::CMColorChanged);
  b.Message(CM_DIALOGCHAR, &C::CMDialogChar);
  b.Message(CM_ENABLEDCHANGED, &C::CMEnabledChanged);
  b.Message(CM_MOUSEENTER, &C::CMMouseEnter);
  b.Message(CM_MOUSELEAVE, &C::CMMouseLeave);
  b.Message(CM_SYSCOLORCHANGE, &C::CMSysColorChange);
  b.Message(CM_TEXTCHANGED, &C::CMTextChanged);
  b.Message(WM_LBUTTONDBLCLK, &C::WMLButtonDblClk);
  b.Message(WM_LBUTTONDOWN, &C::WMLButtonDown);
  b.Message(WM_MBUTTONDOWN, &C::WMMButtonDown);
  b.Message(WM_RBUTTONDOWN, &C::WMRButtonDown);
  b.Message(WM_NCLBUTTONDOWN, &C::WMNCLButtonDown);
  b.Message(WM_NCRBUTTONDOWN, &C::WMNCRButtonDown);
KIV_END_CLASS

KIV_BEGIN_CLASS(TPicSpeedBtn)
  for (const char* name : {"AllowAllUp", "GroupIndex", "Down", "DisabledShadow", "Layout", "Margin", "Picture",
                           "NumGlyphs", "Popup", "Spacing", "Style", "TextStyle", "TransparentColor"})
    b.Publish(name);
  // The constructor sets clBtnFace, so that is the colour left unwritten.
  b.Publish("Color").Default(clBtnFace);
  b.Publish("ParentColor").Default(false);
  for (const char* name : {"BeforeClick", "BeforeMouseDown", "OnMouseEnter", "OnMouseLeave", "Caption", "Enabled",
                           "Font", "ParentFont", "ParentShowHint", "ShowHint", "Visible", "OnClick", "OnDblClick",
                           "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TRepSpeedBtn)
  using C = TRepSpeedBtn;
  // The defaults match the header's initial pauses (milliseconds) and repeat switch.
  b.Prop("RepeatInitialPause", &C::RepeatInitialPause, &C::SetRepeatInitialPause).Default(400);
  b.Prop("OnTimer", &C::OnTimer, &C::SetOnTimer);
  b.Prop("RepeatEnabled", &C::RepeatEnabled, &C::SetRepeatEnabled).Default(true);
  b.Prop("RepeatPause", &C::RepeatPause, &C::SetRepeatPause).Default(100);
KIV_END_CLASS

KIV_BEGIN_CLASS(TToggleBtn)
  using C = TToggleBtn;
  b.Prop("HintDown", &C::HintDown, &C::SetHintDown);
  b.Prop("HintUp", &C::HintUp, &C::SetHintUp);
  b.Prop("OnClickDown", &C::OnClickDown, &C::SetOnClickDown);
  b.Prop("OnClickUp", &C::OnClickUp, &C::SetOnClickUp);
  // These defaults restate what the TToggleBtn constructor sets, so a fresh toggle button writes
  // neither.
  b.Publish("AllowAllUp").Default(true);
  b.Publish("Popup").Default(false);
  // Written only when the program moved the button away from the group NextToggleGroup handed out.
  b.Publish("GroupIndex").Stored(&C::IsGroupIndexStored);
  // The current hint, which follows HintDown and HintUp.
  b.Prop("Hint", &TControl::Hint).Stored(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(TPicBtn)
  using C = TPicBtn;
  b.Prop("DisabledShadow", &C::DisabledShadow, &C::SetDisabledShadow).Default(false);
  b.Prop("Layout", &C::Layout, &C::SetLayout).Default(ablGlyphLeft);
  b.Prop("Margin", &C::Margin, &C::SetMargin).Default(-1);
  b.Prop("OnMouseEnter", &C::OnMouseEnter, &C::SetOnMouseEnter);
  b.Prop("OnMouseLeave", &C::OnMouseLeave, &C::SetOnMouseLeave);
  b.Prop("Popup", &C::Popup, &C::SetPopup).Default(false);
  b.Prop("Spacing", &C::Spacing, &C::SetSpacing).Default(4);
  // The push button's style defaults to absAutoDetect, unlike the speed button's absThin, matching
  // TPicBtn's field.
  b.Prop("Style", &C::Style, &C::SetStyle).Default(absAutoDetect);
  b.Prop("TextStyle", &C::TextStyle, &C::SetTextStyle).Default(tsNormal);
  b.Prop("Picture", &C::Picture, &C::SetPicture);
  b.Prop("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs).NoDefault().Stored(&C::IsNumGlyphsStored);
  b.Prop("TransparentColor", &C::TransparentColor, &C::SetTransparentColor)
      .NoDefault()
      .Stored(&C::IsTransColorStored)
      .Idents(ColorIdents());
  b.Publish("Color").Default(clBtnFace);
  b.Publish("ParentColor").Default(false);
  // TPicBtn maps only colour, enabled and hover messages; its pressed and focused looks come from
  // the draw-item flags in DrawItem.
  b.Message(CM_COLORCHANGED, &C::CMColorChanged);
  b.Message(CM_ENABLEDCHANGED, &C::CMEnabledChanged);
  b.Message(CM_MOUSEENTER, &C::CMMouseEnter);
  b.Message(CM_MOUSELEAVE, &C::CMMouseLeave);
  b.Message(CM_SYSCOLORCHANGE, &C::CMSysColorChange);
KIV_END_CLASS

namespace {

// True when the pointer is over `control` (disabled controls included).
bool PointerOver(const TControl* control) { return FindDragTarget(GetCursorPos(), true) == control; }

}  // namespace

// ---------------------------------------------------------------------------
// TCustomPicSpeedBtn.

TCustomPicSpeedBtn::TCustomPicSpeedBtn(TComponent* owner)
    : TGraphicControl(owner), fGlyph(std::make_unique<TkivButtonGlyph>(clBtnFace)) {
  // A new speed button is 25 by 25 pixels until its bounds are set.
  SetBounds(0, 0, 25, 25);
  // csCaptureMouse keeps the release reaching MouseUp after the pointer leaves the button, which
  // the outside-release branch there depends on; csDoubleClicks lets a quick second press arrive
  // as WM_LBUTTONDBLCLK.
  fControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
  SetParentFont(true);
  SetColor(clBtnFace);
  // Every change the glyph reports comes back through GlyphChanged as a repaint.
  fGlyph->SetOnChange(TNotifyEvent(this, &TCustomPicSpeedBtn::GlyphChanged));
}

TCustomPicSpeedBtn::~TCustomPicSpeedBtn() {
  // Gives back this button's count on the shared stay-down pattern, then unhooks the glyph so that
  // its destruction, which follows this body through fGlyph, cannot call into a half-destroyed
  // button.
  ReleaseFacePattern();
  fGlyph->SetOnChange(nullptr);
}

void TCustomPicSpeedBtn::GlyphChanged(TObject*) { Invalidate(); }

void TCustomPicSpeedBtn::ReleaseFacePattern() {
  // Does nothing when no pattern is held, so the colour handlers and the destructor may call it
  // whether or not Paint acquired one.
  if (fFacePattern == nullptr) return;
  fFacePattern->Release();
  fFacePattern = nullptr;
}

void TCustomPicSpeedBtn::SetAllowAllUp(bool value) {
  if (fAllowAllUp == value) return;
  fAllowAllUp = value;
  // UpdateExclusive tells the other members, which copy this AllowAllUp in CMButtonPressed, so a
  // group keeps one setting; it does nothing for group 0 or without a parent.
  UpdateExclusive();
}

void TCustomPicSpeedBtn::SetGroupIndex(int32_t value) {
  if (fGroupIndex == value) return;
  fGroupIndex = value;
  // If this button is down, down members of the new group go up; all of them take its AllowAllUp.
  UpdateExclusive();
}

void TCustomPicSpeedBtn::SetDown(bool value) {
  // Outside a group a button cannot stay down: true becomes false, and as fDown is then false too,
  // nothing changes.
  if (fGroupIndex == 0) value = false;
  if (value == fDown) return;
  // A down member goes up only through another member, unless all may be up.
  if (fDown && !fAllowAllUp) return;
  fDown = value;
  if (value) {
    // Only a change from bsUp is invalidated here; a press that ends in MouseUp is repainted
    // there.
    if (fState == bsUp) Invalidate();
    fState = bsExclusive;
    UpdateExclusive();
  } else {
    fState = bsUp;
    Invalidate();
  }
}

void TCustomPicSpeedBtn::SetDisabledShadow(bool value) {
  if (fDisabledShadow == value) return;
  fDisabledShadow = value;
  // The shadow only changes the disabled look, so an enabled button needs no repaint.
  if (!Enabled()) Invalidate();
}

void TCustomPicSpeedBtn::SetLayout(TkivButtonLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetMargin(int32_t value) {
  if (value == fMargin || value < -1) return;
  fMargin = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetPicture(TPicture* value) { fGlyph->SetPicture(value); }

void TCustomPicSpeedBtn::SetNumGlyphs(TNumGlyphs value) {
  // Clamped to the four images of the strip; e.g. 7 becomes 4, and if the glyph already holds 4
  // nothing happens.
  if (value > 4) value = 4;
  if (value == fGlyph->NumGlyphs()) return;
  fGlyph->SetNumGlyphs(value);
  Invalidate();
}

void TCustomPicSpeedBtn::SetPopup(bool value) {
  if (fPopup == value) return;
  fPopup = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetSpacing(int32_t value) {
  if (fSpacing == value) return;
  fSpacing = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetStyle(TkivButtonStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetTextStyle(TTextStyle value) {
  if (fTextStyle == value) return;
  fTextStyle = value;
  Invalidate();
}

void TCustomPicSpeedBtn::SetTransparentColor(TColor value) { fGlyph->SetTransparentColor(value); }

void TCustomPicSpeedBtn::UpdateExclusive() {
  if (fGroupIndex == 0 || Parent() == nullptr) return;
  // The index travels as an unsigned 32-bit WPARAM and the sender as a TObject*, which
  // CMButtonPressed casts back; the broadcast also reaches this button, which CMButtonPressed
  // skips.
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(static_cast<uint32_t>(fGroupIndex)),
             reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
  Parent()->Broadcast(m);
}

bool TCustomPicSpeedBtn::PointInside(int32_t x, int32_t y) const {
  // Tests against the client size, so x and y are the client coordinates MouseMove and MouseUp
  // receive.
  return TPressTracker::Inside(x, y, ClientWidth(), ClientHeight());
}

void TCustomPicSpeedBtn::Loaded() {
  TGraphicControl::Loaded();
  // Once the form's properties are read, picture and NumGlyphs are final, so the first image is
  // built for the enabled or disabled state.
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
}

void TCustomPicSpeedBtn::Click() {
  // The guard is checked after each callout because BeforeClick or ValidClick may free the button;
  // a cancel skips both ValidClick and OnClick.
  TObjectGuard guard(this);
  if (fBeforeClick) {
    bool cancel = false;
    fBeforeClick(this, cancel);
    if (guard.Destroyed() || cancel) return;
  }
  ValidClick();
  if (guard.Destroyed()) return;
  TGraphicControl::Click();
}

void TCustomPicSpeedBtn::MouseEnter() {
  if (fOnMouseEnter) fOnMouseEnter(this);
}

void TCustomPicSpeedBtn::MouseLeave() {
  if (fOnMouseLeave) fOnMouseLeave(this);
}

void TCustomPicSpeedBtn::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGraphicControl::MouseDown(button, shift, x, y);
  if (guard.Destroyed()) return;
  // Only an enabled left press is tracked; Repaint rather than Invalidate shows the pressed look
  // at once, while the button is held.
  if (button == mbLeft && Enabled() && fPress.Press(fState, fDown)) Repaint();
}

void TCustomPicSpeedBtn::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGraphicControl::MouseMove(shift, x, y);
  if (guard.Destroyed()) return;
  // While a press is tracked, moving in and out of the client area may change the look; fPress
  // reports whether it did.
  if (fPress.Move(fState, fDown, PointInside(x, y))) Repaint();
}

void TCustomPicSpeedBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (fMouseDownCancelled) {
    // The release of a cancelled press: swallowed, without the mouse-up event.
    fMouseDownCancelled = false;
    return;
  }
  TObjectGuard guard(this);
  TGraphicControl::MouseUp(button, shift, x, y);
  // Goes on only when fPress reports that a tracked press ended here; the inherited mouse-up event
  // has run either way.
  if (guard.Destroyed() || !fPress.Release()) return;
  const bool inside = PointInside(x, y);
  // Three cases: a plain button (group 0) goes back up and drops its hover flag, which is taken
  // again below; a group member released inside toggles Down, which SetDown refuses to turn off
  // when AllowAllUp is false; one released outside gets its stay-down look back.
  if (fGroupIndex == 0) {
    fState = bsUp;
    fMouseInControl = false;
    Repaint();
  } else if (inside) {
    SetDown(!fDown);
  } else {
    if (fDown) fState = bsExclusive;
    Repaint();
  }
  // The click chain runs only for a release inside the button.
  if (inside) {
    Click();
    if (guard.Destroyed()) return;
  }
  // The click may have changed what lies under the pointer, so hover is taken again: marked when
  // still over, otherwise CM_MOUSELEAVE clears it and fires OnMouseLeave.
  if (PointerOver(this)) {
    fMouseInControl = true;
  } else {
    Perform(CM_MOUSELEAVE, 0, 0);
    if (guard.Destroyed()) return;
  }
  Repaint();
}

void TCustomPicSpeedBtn::Paint() {
  // At run time a disabled button always paints as disabled and drops any press; in the designer
  // it keeps its normal look. On the first paint after re-enabling, the state is rebuilt from
  // Down: bsExclusive for a down group member, else bsUp.
  if (!Enabled() && !Designing()) {
    fState = bsDisabled;
    fPress.Cancel();
  } else if (fState == bsDisabled) {
    fState = fDown && fGroupIndex != 0 ? bsExclusive : bsUp;
  }
  // Only flat (Popup) buttons have a hover look.
  const bool hot = fPopup && Enabled() && fMouseInControl;
  TkivFaceFill fill = kivFillSolid;
  // The stay-down face uses the pattern of the current face colour, acquired on first need and
  // held until a colour change or the destructor gives it back; a hovered button shows the plain
  // hot face instead. A tiled glyph whose transparent colour is the face colour gets no face fill.
  if (fState == bsExclusive && !hot) {
    if (fFacePattern == nullptr) fFacePattern = TBrushPattern::Acquire(Color());
    fill = kivFillPattern;
  } else if (fLayout == ablGlyphTiled && fGlyph->TransparentColor() == Color() && fGlyph->HasGraphic()) {
    fill = kivFillNone;
  }
  TCanvas& c = *Canvas();
  c.Font()->Assign(Font());
  const TRect client{0, 0, Width(), Height()};
  // bsExclusive paints pressed too; the image then moves 1 pixel right and down while the clip
  // stays on the unmoved face, so the shift cannot draw outside the face.
  const bool down = fState == bsDown || fState == bsExclusive;
  TkivFaceStates states;
  if (down) states.Include(kfsDown);
  if (hot) states.Include(kfsHot);
  if (fPopup) states.Include(kfsFlat);
  TRect face = kivDrawButtonFace(c, client, fStyle, fFacePattern, Color(), fill, states);
  TRect clip = face, tile = client;
  if (down) {
    OffsetRect(face, 1, 1);
    OffsetRect(tile, 1, 1);
  }
  {
    // Restores the canvas after the glyph's clip, so the designer outline below draws unclipped.
    TCanvasStateGuard saved(c);
    c.IntersectClipRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    fGlyph->Draw(c, face, tile, Caption(), fLayout, fMargin, fSpacing, fState, fDisabledShadow, fTextStyle);
  }
  if (Designing() && fPopup) {
    // A flat button stays visible in the designer.
    c.Pen()->SetColor(clBtnShadow);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(client);
  }
}

void TCustomPicSpeedBtn::CMButtonPressed(TCMButtonPressed& message) {
  // Only messages of this button's group from another speed button count; this button's own
  // broadcast also arrives here.
  if (message.Index() != fGroupIndex) return;
  auto* sender = ObjectCast<TCustomPicSpeedBtn>(message.Control());
  if (sender == nullptr || sender == this) return;
  // Released only when the sender is down; a broadcast from an up button (through SetAllowAllUp or
  // SetGroupIndex) just spreads AllowAllUp.
  if (sender->Down() && fDown) {
    fDown = false;
    fState = bsUp;
    Invalidate();
  }
  // Assigned directly rather than through SetAllowAllUp, so adopting the setting broadcasts
  // nothing further.
  fAllowAllUp = sender->AllowAllUp();
}

void TCustomPicSpeedBtn::CMColorChanged(TMessage& message) {
  // The order matters: the glyph learns the new face colour, images built for the old one are
  // dropped, the old colour's pattern is given back so Paint acquires the new one, then the
  // current state's image is rebuilt.
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  fGlyph->SetFaceColor(Color());
  fGlyph->ReleaseImages();
  ReleaseFacePattern();
  fGlyph->CreateButtonGlyph(fState);
  Invalidate();
}

void TCustomPicSpeedBtn::CMSysColorChange(TMessage& message) {
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  // The face colour stays, but images and pattern are rebuilt as on a colour change.
  fGlyph->ReleaseImages();
  ReleaseFacePattern();
  fGlyph->CreateButtonGlyph(fState);
  Invalidate();
}

void TCustomPicSpeedBtn::CMDialogChar(TWMKey& message) {
  // A dialog character matching the caption's accelerator clicks an enabled button and sets Result
  // to 1; anything else goes to the inherited handling.
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && Enabled()) {
    Click();
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::CheckPointer(bool always) {
  const bool over = PointerOver(this);
  // With always set, the matching message is sent even when the hover flag already agrees, so
  // handlers rerun after a change such as enabling.
  if (always || over != fMouseInControl) Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TCustomPicSpeedBtn::CMEnabledChanged(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  if (guard.Destroyed()) return;
  // The image follows the new enabled state; a flat button then re-reads the pointer, since its
  // hot look depends on both.
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
  if (fPopup) {
    CheckPointer(true);
    if (guard.Destroyed()) return;
  }
  Invalidate();
}

void TCustomPicSpeedBtn::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  Invalidate();
}

void TCustomPicSpeedBtn::CMTextChanged(TMessage& message) {
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  Invalidate();
}

void TCustomPicSpeedBtn::CMMouseEnter(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  // Entry is ignored when kivForegroundTask() reports false, leaving the hover flag and
  // OnMouseEnter untouched.
  if (guard.Destroyed() || !kivForegroundTask()) return;
  fMouseInControl = true;
  if (fPopup && Enabled()) Invalidate();
  MouseEnter();
}

void TCustomPicSpeedBtn::CMMouseLeave(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  if (guard.Destroyed()) return;
  // Leaving is not filtered by kivForegroundTask, so a hover flag set earlier is always cleared.
  fMouseInControl = false;
  if (fPopup && Enabled()) Invalidate();
  MouseLeave();
}

bool TCustomPicSpeedBtn::CancelPress(TMouseButton button, TShiftState shift, int32_t x, int32_t y, uint32_t keys,
                                     TObjectGuard& guard) {
  // Without a handler nothing is cancelled, and a leftover cancellation is cleared so a later
  // release is not swallowed.
  if (!fBeforeMouseDown) {
    fMouseDownCancelled = false;
    return false;
  }
  // The handler gets the shift from the message's key bits plus the pressed button; e.g. a right
  // press with Ctrl held gives ssCtrl and ssRight, and a left double click also carries ssDouble.
  shift = shift + KeysToShiftState(keys);
  shift.Include(button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle);
  bool cancel = false;
  fBeforeMouseDown(this, button, shift, x, y, cancel);
  // If the handler freed the button, true makes the caller stop at once.
  if (guard.Destroyed()) return true;
  // A press that goes through ends any earlier cancellation, so a release
  // that never reached this button cannot swallow a later one.
  fMouseDownCancelled = cancel;
  if (!cancel) return false;
  // The caller then returns without the inherited handler, so MouseDown never sees the cancelled
  // press.
  SendCancelMode(this);
  return true;
}

void TCustomPicSpeedBtn::WMLButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  // Every press handler follows this pattern: ask BeforeMouseDown, then dispatch to the base class
  // only if the press stands.
  if (CancelPress(mbLeft, {}, message.XPos(), message.YPos(), message.Keys(), guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::WMMButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  if (CancelPress(mbMiddle, {}, message.XPos(), message.YPos(), message.Keys(), guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::WMRButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  if (CancelPress(mbRight, {}, message.XPos(), message.YPos(), message.Keys(), guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::WMNCLButtonDown(TWMNCHitMessage& message) {
  TObjectGuard guard(this);
  // Non-client presses carry screen coordinates, turned into client ones for the handler; with no
  // key bits, Shift holds only the button.
  TPoint p = ScreenToClient({message.XCursor(), message.YCursor()});
  if (CancelPress(mbLeft, {}, p.X, p.Y, 0, guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::WMNCRButtonDown(TWMNCHitMessage& message) {
  TObjectGuard guard(this);
  TPoint p = ScreenToClient({message.XCursor(), message.YCursor()});
  if (CancelPress(mbRight, {}, p.X, p.Y, 0, guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
}

void TCustomPicSpeedBtn::WMLButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  if (CancelPress(mbLeft, {ssDouble}, message.XPos(), message.YPos(), message.Keys(), guard)) return;
  DispatchInherited(TCustomPicSpeedBtn::StaticClass(), message);
  if (guard.Destroyed()) return;
  // DblClick fires after the inherited handling, and only while the button is down.
  if (fDown) DblClick();
}

// ---------------------------------------------------------------------------
// TRepSpeedBtn.

TRepSpeedBtn::TRepSpeedBtn(TComponent* owner) : TPicSpeedBtn(owner) {}

TRepSpeedBtn::~TRepSpeedBtn() {
  // Unhooks the timer before fTimer destroys it after this body, so no tick reaches a dying
  // button.
  if (fTimer) fTimer->SetOnTimer(nullptr);
}

void TRepSpeedBtn::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TPicSpeedBtn::MouseDown(button, shift, x, y);
  // No timer is armed when repeating is off or OnTimer is unset; the press itself is handled
  // either way.
  if (guard.Destroyed() || !fRepeatEnabled || !fOnTimer) return;
  if (!fTimer) {
    // Made on the first repeating press with no owner, so fTimer alone owns it; disabled before
    // the callback is attached so it cannot fire early.
    fTimer = std::make_unique<TTimer>(nullptr);
    fTimer->SetEnabled(false);
    fTimer->SetOnTimer(TNotifyEvent(this, &TRepSpeedBtn::TimerExpired));
  }
  // Disable, set, enable: each press waits the full initial pause even if the timer was running.
  fTimer->SetEnabled(false);
  fTimer->SetInterval(fRepeatInitialPause);
  fTimer->SetEnabled(true);
}

void TRepSpeedBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The timer stops before the inherited release runs the click, so no repeat fires once the press
  // ends.
  if (fTimer) fTimer->SetEnabled(false);
  TPicSpeedBtn::MouseUp(button, shift, x, y);
}

void TRepSpeedBtn::TimerExpired(TObject*) {
  // Each tick disarms the timer and it is rearmed below only while the press lasts, so RepeatPause
  // 0 fires once; with 400 and 100, a 700 ms hold fires at about 400, 500, 600 and 700 ms.
  fTimer->SetEnabled(false);
  // Fires only while the button shows bsDown, holds the capture and has a handler.
  if (fState != bsDown || !MouseCapture() || !fOnTimer) return;
  TObjectGuard guard(this);
  fOnTimer(this);
  if (guard.Destroyed()) return;
  // The handler may have released the button (a dialog, a disabled state).
  if (fRepeatPause != 0 && fState == bsDown && MouseCapture()) {
    fTimer->SetInterval(fRepeatPause);
    fTimer->SetEnabled(true);
  }
}

// ---------------------------------------------------------------------------
// TToggleBtn.

namespace {

// Group indexes of toggle buttons: one per button, far above the small
// numbers programs give their own groups. (The tick count would repeat for
// buttons made within one millisecond, and they would release each other.)
int32_t NextToggleGroup() {
  // Atomic, so buttons made on several threads still get distinct indexes; fetch_add returns the
  // old value, so the first button gets 0x40000000 (1073741824), each later one 1 more.
  static std::atomic<int32_t> next{0x40000000};
  return next.fetch_add(1);
}

}  // namespace

TToggleBtn::TToggleBtn(TComponent* owner) : TPicSpeedBtn(owner), fOwnGroup(NextToggleGroup()) {
  // AllowAllUp true lets the only member of this group go up again: otherwise SetDown refuses to
  // turn it off once down, and no other member exists to release it.
  SetGroupIndex(fOwnGroup);
  SetAllowAllUp(true);
  SetPopup(false);
}

void TToggleBtn::SetHintDown(const std::string& value) {
  fHintDown = value;
  // The shown hint changes only when the new text belongs to the current state; the other text
  // waits for Click.
  if (Down()) SetHint(value);
}

void TToggleBtn::SetHintUp(const std::string& value) {
  fHintUp = value;
  if (!Down()) SetHint(value);
}

void TToggleBtn::Click() {
  TObjectGuard guard(this);
  TPicSpeedBtn::Click();
  if (guard.Destroyed()) return;
  // Down is read after the inherited click; on a mouse release MouseUp has toggled it before
  // calling Click, so the new state picks the hint and event.
  if (Down()) {
    SetHint(fHintDown);
    if (fOnClickDown) fOnClickDown(this);
  } else {
    SetHint(fHintUp);
    if (fOnClickUp) fOnClickUp(this);
  }
}

// ---------------------------------------------------------------------------
// TPicBtn.

TPicBtn::TPicBtn(TComponent* owner)
    : TOwnerDrawButton(owner), fGlyph(std::make_unique<TkivButtonGlyph>(clBtnFace)) {
  SetColor(clBtnFace);
  fGlyph->SetOnChange(TNotifyEvent(this, &TPicBtn::GlyphChanged));
}

// Unhooks the glyph before fGlyph is destroyed after this body.
TPicBtn::~TPicBtn() { fGlyph->SetOnChange(nullptr); }

void TPicBtn::GlyphChanged(TObject*) { Invalidate(); }

void TPicBtn::SetDisabledShadow(bool value) {
  if (fDisabledShadow == value) return;
  fDisabledShadow = value;
  if (!Enabled()) Invalidate();
}

void TPicBtn::SetLayout(TkivButtonLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TPicBtn::SetMargin(int32_t value) {
  if (value == fMargin || value < -1) return;
  fMargin = value;
  Invalidate();
}

void TPicBtn::SetPicture(TPicture* value) { fGlyph->SetPicture(value); }

void TPicBtn::SetNumGlyphs(TNumGlyphs value) {
  if (value > 4) value = 4;
  if (value == fGlyph->NumGlyphs()) return;
  fGlyph->SetNumGlyphs(value);
  Invalidate();
}

void TPicBtn::SetPopup(bool value) {
  if (fPopup == value) return;
  fPopup = value;
  Invalidate();
}

void TPicBtn::SetSpacing(int32_t value) {
  if (fSpacing == value) return;
  fSpacing = value;
  Invalidate();
}

void TPicBtn::SetStyle(TkivButtonStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  Invalidate();
}

void TPicBtn::SetTextStyle(TTextStyle value) {
  if (fTextStyle == value) return;
  fTextStyle = value;
  Invalidate();
}

void TPicBtn::SetTransparentColor(TColor value) { fGlyph->SetTransparentColor(value); }

void TPicBtn::CreateHandle() {
  TOwnerDrawButton::CreateHandle();
  // Images are built once the window exists, for the enabled or disabled state.
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
}

void TPicBtn::MouseEnter() {
  if (fOnMouseEnter) fOnMouseEnter(this);
}

void TPicBtn::MouseLeave() {
  if (fOnMouseLeave) fOnMouseLeave(this);
}

void TPicBtn::CheckPointer() {
  const bool over = PointerOver(this);
  // Sends only when the hover flag disagrees with the pointer, unlike the speed button's
  // CheckPointer(true).
  if (over != fMouseInControl) Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TPicBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TOwnerDrawButton::MouseUp(button, shift, x, y);
  if (guard.Destroyed()) return;
  // The release may land outside, so hover is taken again before the repaint; either step may free
  // the button.
  CheckPointer();
  if (guard.Destroyed()) return;
  Invalidate();
}

void TPicBtn::DrawItem(TCanvas& c, const TDrawItemStruct& item) {
  const bool down = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // Disabled wins over pressed: a disabled button draws bsDisabled even with ODS_SELECTED set.
  const TButtonState state = !Enabled() ? bsDisabled : down ? bsDown : bsUp;
  const bool hot = fPopup && Enabled() && fMouseInControl;
  const TkivFaceFill fill = fLayout == ablGlyphTiled && fGlyph->TransparentColor() == Color() && fGlyph->HasGraphic()
                                ? kivFillNone
                                : kivFillSolid;
  const TRect client = ClientRect();
  c.Font()->Assign(Font());
  // Push-button faces are always rounded and never use a stay-down pattern (nullptr below).
  TkivFaceStates states{kfsRounded};
  if (IsFocused() || focused) states.Include(kfsFocused);
  if (down) states.Include(kfsDown);
  if (hot) states.Include(kfsHot);
  if (fPopup) states.Include(kfsFlat);
  kivDrawButtonFace(c, client, fStyle, nullptr, Color(), fill, states);
  TRect p = client, tile = client;
  InflateRect(p, -1, -1);
  if (down) {
    OffsetRect(p, 1, 1);
    OffsetRect(tile, 1, 1);
  }
  TRect text;
  {
    TCanvasStateGuard clip(c);
    // Example: client 0,0,75,25 gives p 1,1,74,24 and a clip of 2,2,73,23; pressed, p becomes
    // 2,2,75,25 and the clip 3,3,74,24.
    c.IntersectClipRect(p.Left + 1, p.Top + 1, p.Right - 1, p.Bottom - 1);
    // Draw returns the caption rectangle, kept for the absWin31 focus frame below.
    text = fGlyph->Draw(c, p, tile, Caption(), fLayout, fMargin, fSpacing, state, fDisabledShadow, fTextStyle);
  }
  if (focused) {
    TRect f;
    // absWin31 frames the caption, its rectangle grown 2 pixels on each side and 1 above and
    // below; other styles frame the client area 4 pixels in.
    if (fStyle == absWin31) {
      f = text;
      InflateRect(f, 2, 1);
    } else {
      f = client;
      InflateRect(f, -4, -4);
    }
    c.Font()->SetColor(clBlack);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Color());
    c.DrawFocusRect(f);
  }
}

void TPicBtn::CMColorChanged(TMessage& message) {
  DispatchInherited(TPicBtn::StaticClass(), message);
  fGlyph->SetFaceColor(Color());
  fGlyph->ReleaseImages();
  // The push button has no stay-down state, so the image is rebuilt just for enabled or disabled,
  // and there is no pattern to give back.
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
  Invalidate();
}

void TPicBtn::CMSysColorChange(TMessage& message) {
  DispatchInherited(TPicBtn::StaticClass(), message);
  fGlyph->ReleaseImages();
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
  Invalidate();
}

void TPicBtn::CMEnabledChanged(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TPicBtn::StaticClass(), message);
  if (guard.Destroyed()) return;
  fGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
  if (fPopup) {
    // A flat button re-reads the pointer unconditionally, as the speed button's CheckPointer(true)
    // does.
    Perform(PointerOver(this) ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
    if (guard.Destroyed()) return;
  }
  Invalidate();
}

void TPicBtn::CMMouseEnter(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TPicBtn::StaticClass(), message);
  // As in the speed button, entry is ignored when kivForegroundTask() reports false.
  if (guard.Destroyed() || !kivForegroundTask()) return;
  fMouseInControl = true;
  if (fPopup && Enabled()) Invalidate();
  MouseEnter();
}

void TPicBtn::CMMouseLeave(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TPicBtn::StaticClass(), message);
  if (guard.Destroyed()) return;
  fMouseInControl = false;
  if (fPopup && Enabled()) Invalidate();
  MouseLeave();
}

}  // namespace kiv
