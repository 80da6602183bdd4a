// Panels, bevels, shapes, images and radio groups, with the Frame3D routine.
// The panel paints its outer bevel, its border and its inner bevel with
// Frame3D and centres its caption; the radio group makes one radio button
// per item and keeps exactly the one of ItemIndex checked.
#include "platform/stdctrls/ExtCtrls.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Text.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Application.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomPanel)
  b.Declare("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  // The panel's bevels and border are set through setters that call Realign, so changing any of
  // them moves the child controls inward or outward by the new frame thickness.
  b.Declare("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  b.Declare("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  // SetBevelWidth raises any value below 1 to 1, so the default of 1 is also the smallest width
  // the panel keeps.
  b.Declare("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  b.Declare("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  b.Declare("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
  b.Declare("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
  b.Declare("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked).Default(false);
  b.Message(CM_TEXTCHANGED, &TCustomPanel::CMTextChanged);
  b.Message(CM_CTL3DCHANGED, &TCustomPanel::CMCtl3DChanged);
  b.Message(CM_ISTOOLCONTROL, &TCustomPanel::CMIsToolControl);
  b.Message(WM_SIZE, &TCustomPanel::WMSize);
KIV_END_CLASS

KIV_BEGIN_CLASS(TPanel)
  for (const char* name :
       {"Align", "Alignment", "BevelInner", "BevelOuter", "BevelWidth", "BorderWidth", "BorderStyle", "DragCursor",
        "DragMode", "Enabled", "FullRepaint", "Caption", "Color", "Ctl3D", "Font", "Locked", "ParentColor",
        "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
        "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown",
        "OnMouseMove", "OnMouseUp", "OnResize", "OnStartDrag"})
    b.Publish(name);
  // TPanel republishes Color with the same clBtnFace that the TCustomPanel constructor sets, and
  // ParentColor with false to go with it.
  b.Publish("Color").Default(clBtnFace);
  b.Publish("ParentColor").Default(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(TBevel)
  b.Publish("Align");
  b.Publish("ParentShowHint");
  b.Prop("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  b.Publish("ShowHint");
  b.Prop("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
  b.Publish("Visible");
KIV_END_CLASS

KIV_BEGIN_CLASS(TShape)
  b.Publish("Align");
  b.Prop("Brush", &TShape::Brush, &TShape::SetBrush);
  for (const char* name : {"DragCursor", "DragMode", "Enabled", "ParentShowHint"}) b.Publish(name);
  b.Prop("Pen", &TShape::Pen, &TShape::SetPen);
  b.Prop("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
  for (const char* name : {"ShowHint", "Visible", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown",
                           "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TImage)
  b.Publish("Align");
  b.Prop("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  b.Prop("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  for (const char* name : {"DragCursor", "DragMode", "Enabled", "ParentShowHint"}) b.Publish(name);
  b.Prop("Picture", &TImage::Picture, &TImage::SetPicture);
  for (const char* name : {"PopupMenu", "ShowHint"}) b.Publish(name);
  b.Prop("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  b.Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
  for (const char* name : {"Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                           "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TGroupButton)
  b.Message(CN_COMMAND, &TGroupButton::CNCommand);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomRadioGroup)
  b.Declare("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
  b.Declare("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
  b.Declare("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
  b.Message(CM_ENABLEDCHANGED, &TCustomRadioGroup::CMEnabledChanged);
  b.Message(CM_FONTCHANGED, &TCustomRadioGroup::CMFontChanged);
  b.Message(WM_SIZE, &TCustomRadioGroup::WMSize);
KIV_END_CLASS

KIV_BEGIN_CLASS(TRadioGroup)
  for (const char* name :
       {"Align", "Caption", "Color", "Columns", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ItemIndex",
        "Items", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
        "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
        "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// Frame3D.

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int32_t width) {
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetStyle(psSolid);
  // Right and Bottom are pulled in by one because the edges are drawn on the rectangle's last row
  // and column, not just past them; the final increments undo this.
  --rect.Bottom;
  --rect.Right;
  // Each pass draws one ring and shrinks the rectangle by a pixel on every side, so the rectangle
  // comes back as the area inside the frame. Example: {0,0,10,10} with width 2 goes to {1,1,8,8},
  // then {2,2,7,7}, and is returned as {2,2,8,8}. A width of 0 or less draws nothing and leaves
  // the rectangle as it was.
  while (width > 0) {
    --width;
    TPoint topRight{rect.Right, rect.Top};
    TPoint bottomLeft{rect.Left, rect.Bottom};
    canvas->Pen()->SetColor(topColor);
    canvas->Polyline({bottomLeft, rect.TopLeft(), topRight});
    canvas->Pen()->SetColor(bottomColor);
    // The end of the bottom edge moves one pixel further left, so that edge reaches the left
    // column the top-left stroke started from.
    --bottomLeft.X;
    canvas->Polyline({topRight, rect.BottomRight(), bottomLeft});
    InflateRect(rect, -1, -1);
  }
  ++rect.Bottom;
  ++rect.Right;
}

// ---------------------------------------------------------------------------
// TCustomPanel.

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  // Default size 185 by 41; the constructor also gives the panel the button-face colour.
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
  if (fBevelInner == value) return;
  fBevelInner = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  if (fBevelOuter == value) return;
  fBevelOuter = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int32_t value) {
  if (value < 1) value = 1;
  if (fBevelWidth == value) return;
  fBevelWidth = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int32_t value) {
  if (value < 0) value = 0;
  if (fBorderWidth == value) return;
  fBorderWidth = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  // The border is a window style chosen in CreateParams, not something Paint draws, so a new style
  // needs a new window.
  RecreateWnd();
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (fBorderStyle == bsSingle) {
    if (Ctl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

void TCustomPanel::AlignControls(TControl* control, TRect& rect) {
  // The inset must equal what Paint draws: border plus one bevel width for each bevel that is not
  // bvNone. Example: outer raised, inner none, bevel 1 and border 2 give a 3-pixel inset for
  // aligned children.
  int32_t bevel = fBorderWidth;
  if (fBevelOuter != bvNone) bevel += fBevelWidth;
  if (fBevelInner != bvNone) bevel += fBevelWidth;
  InflateRect(rect, -bevel, -bevel);
  TCustomControl::AlignControls(control, rect);
}

void TCustomPanel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  // A lowered bevel puts the shadow on the top and left; any other bevel puts the highlight there.
  auto colors = [](TPanelBevel bevel, TColor& top, TColor& bottom) {
    top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  // Each Frame3D call shrinks r, so the outer bevel, the border (in the panel colour) and the
  // inner bevel nest inside one another. The fill and the caption then get only what is left.
  if (fBevelOuter != bvNone) {
    colors(fBevelOuter, top, bottom);
    // A bvSpace bevel still takes up its width, but it is drawn in the panel's own colour.
    if (fBevelOuter == bvSpace) top = bottom = Color();
    Frame3D(&c, r, top, bottom, fBevelWidth);
  }
  Frame3D(&c, r, Color(), Color(), fBorderWidth);
  if (fBevelInner != bvNone) {
    colors(fBevelInner, top, bottom);
    if (fBevelInner == bvSpace) top = bottom = Color();
    Frame3D(&c, r, top, bottom, fBevelWidth);
  }
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(r);
  PaintCaption(r);
}

void TCustomPanel::PaintCaption(TRect r) {
  // The table is indexed by fAlignment, so its order must match the order of TAlignment's values.
  static const uint32_t kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas& c = *Canvas();
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  int32_t h = c.TextHeight("W");
  // The caption gets a one-line-high band centred vertically. Example: Top 0, Bottom 41 and a text
  // height of 16 give Top 12 and Bottom 28.
  r.Top = (r.Bottom + r.Top - h) / 2;
  r.Bottom = r.Top + h;
  // At most 255 characters, never cut inside one.
  const std::string& caption = Caption();
  size_t end = 0;
  // Each Utf8Decode call moves end past one whole character, so the cut always falls on a
  // character boundary.
  for (int n = 0; n < 255 && end < caption.size(); ++n) Utf8Decode(caption, end);
  std::string text = caption.substr(0, end);
  uint32_t format = DT_EXPANDTABS | DT_VCENTER | kAlignments[fAlignment];
  if (Enabled())
    c.DrawText(text, r, format);
  else
    stdctrls::DrawDisabledText(c, text, r, format);
}

void TCustomPanel::CMTextChanged(TMessage& message) {
  DispatchInherited(TCustomPanel::StaticClass(), message);
  Invalidate();
}

void TCustomPanel::CMCtl3DChanged(TMessage& message) {
  // CreateParams picks a client edge or a plain border from Ctl3D, so a single-bordered panel
  // needs a new window when Ctl3D changes.
  if (fBorderStyle == bsSingle) RecreateWnd();
  DispatchInherited(TCustomPanel::StaticClass(), message);
}

void TCustomPanel::CMIsToolControl(TMessage& message) {
  // Only an unlocked panel answers 1; a locked one leaves the result untouched.
  if (!fLocked) message.Result = 1;
}

void TCustomPanel::WMSize(TWMSize& message) {
  DispatchInherited(TCustomPanel::StaticClass(), message);
  // The bevels lie along the edges, so a new size repaints the whole panel.
  if (fFullRepaint) Invalidate();
}

// ---------------------------------------------------------------------------
// TBevel.

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  // Default size 50 by 50.
  fControlStyle += csReplicatable;
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
  if (fShape == value) return;
  fShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& c = *Canvas();
  c.Pen()->SetWidth(1);
  c.Pen()->SetStyle(psSolid);
  TColor color1 = fStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor color2 = fStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  auto bevelRect = [&](const TRect& r) {
    c.Pen()->SetColor(color1);
    c.Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}});
    c.Pen()->SetColor(color2);
    c.Polyline({{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
  };
  auto bevelLine = [&](TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c.Pen()->SetColor(color);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  int32_t w = Width(), h = Height();
  switch (fShape) {
    // Box: one rectangle whose top and left edges use the first colour and whose bottom and right
    // edges use the second.
    case bsBox: bevelRect({0, 0, w - 1, h - 1}); break;
    case bsFrame: {
      // The first rectangle, one pixel in, is drawn wholly in the second colour; the second, at
      // the origin and one pixel smaller, is drawn wholly in the first.
      TColor saved = color1;
      color1 = color2;
      bevelRect({1, 1, w - 1, h - 1});
      color2 = saved;
      color1 = saved;
      bevelRect({0, 0, w - 2, h - 2});
      break;
    }
    case bsTopLine:
      bevelLine(color1, 0, 0, w, 0);
      bevelLine(color2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // Each line style is two one-pixel lines next to each other: the first colour nearer the top
      // or left, the second beside it.
      bevelLine(color1, 0, h - 2, w, h - 2);
      bevelLine(color2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      bevelLine(color1, 0, 0, 0, h);
      bevelLine(color2, 1, 0, 1, h);
      break;
    case bsRightLine:
      bevelLine(color1, w - 2, 0, w - 2, h);
      bevelLine(color2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      // Only the designer shows a spacer, as a dashed outline.
      if (Designing()) {
        c.Pen()->SetStyle(psDot);
        c.Pen()->SetColor(clBtnShadow);
        c.Brush()->SetStyle(bsClear);
        c.Rectangle(0, 0, w, h);
      }
      break;
  }
}

// ---------------------------------------------------------------------------
// TShape.

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), fPen(std::make_unique<TPen>()), fBrush(std::make_unique<TBrush>()) {
  fControlStyle += csReplicatable;
  SetBounds(0, 0, 65, 65);
  fPen->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
  fBrush->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType value) {
  if (fShape == value) return;
  fShape = value;
  Invalidate();
}

void TShape::StyleChanged(TObject*) { Invalidate(); }

void TShape::Paint() {
  TCanvas& c = *Canvas();
  c.SetPen(fPen.get());
  c.SetBrush(fBrush.get());
  int32_t pw = fPen->Width();
  // The outline is moved in by half the pen width so a thick pen stays inside the control.
  // Example: 65 by 65 with pen width 3 gives x = y = 1 and w = h = 63. With pen width 0, w and h
  // are cut by one more to compensate for the +1.
  int32_t x = pw / 2, y = x;
  int32_t w = Width() - pw + 1, h = Height() - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  int32_t s = std::min(w, h);
  // Square, round square and circle use the shorter side s and are centred along the longer one.
  if (fShape == stSquare || fShape == stRoundSquare || fShape == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (fShape) {
    case stRectangle:
    case stSquare: c.Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    // The corner ellipse is a quarter of s, e.g. 16 for s = 65.
    case stRoundSquare: c.RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stCircle:
    case stEllipse: c.Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------
// TImage.

TImage::TImage(TComponent* owner) : TGraphicControl(owner), fPicture(std::make_unique<TPicture>()) {
  fControlStyle += csReplicatable;
  fPicture->SetOnChange(TNotifyEvent(this, &TImage::PictureChanged));
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
  // A picture with no graphic first gets a bitmap of the control's size, so drawing on an empty
  // image works.
  if (fPicture->Graphic() == nullptr) {
    TBitmap bitmap(Width(), Height());
    fPicture->SetGraphic(&bitmap);
  }
  if (auto* bitmap = ObjectCast<TBitmap>(fPicture->Graphic())) return bitmap->Canvas();
  // Only a bitmap has a canvas; any other graphic makes this throw.
  throw EInvalidOperation("Can only modify an image if it contains a bitmap");
}

void TImage::SetAutoSize(bool value) {
  if (fAutoSize == value) return;
  fAutoSize = value;
  // Each display setter goes through PictureChanged, which recomputes size, opacity and repaint.
  PictureChanged(this);
}

void TImage::SetCenter(bool value) {
  if (fCenter == value) return;
  fCenter = value;
  PictureChanged(this);
}

void TImage::SetStretch(bool value) {
  if (fStretch == value) return;
  fStretch = value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool value) {
  if (fTransparent == value) return;
  fTransparent = value;
  PictureChanged(this);
}

TRect TImage::DestRect() const {
  if (fStretch) return ClientRect();
  int32_t pw = fPicture->Width(), ph = fPicture->Height();
  // A centred picture larger than the control gets negative offsets. Example: 200 wide in a
  // 105-wide image starts at x = -47. Without Stretch or Center, the picture sits at the top left
  // at its natural size.
  if (fCenter) return Bounds((Width() - pw) / 2, (Height() - ph) / 2, pw, ph);
  return {0, 0, pw, ph};
}

void TImage::PictureChanged(TObject*) {
  TGraphic* g = fPicture->Graphic();
  // AutoSize only resizes for a picture with a positive width and height, so an empty picture
  // leaves the bounds alone.
  if (fAutoSize && fPicture->Width() > 0 && fPicture->Height() > 0)
    SetBounds(Left(), Top(), fPicture->Width(), fPicture->Height());
  // Metafiles and icons are left out of the transparency sync. For other graphics, the early
  // return lets the re-entrant call do the rest of the work.
  if (g != nullptr && !g->Is<TMetafile>() && !g->Is<TIcon>() && g->Transparent() != fTransparent) {
    // Setting the graphic's flag reports a change, which comes back here.
    g->SetTransparent(fTransparent);
    return;
  }
  TRect dest = DestRect();
  // The control is marked opaque only when a non-transparent graphic covers the whole client area;
  // otherwise csOpaque is removed.
  bool covers = g != nullptr && !g->Transparent() && dest.Left <= 0 && dest.Top <= 0 && dest.Right >= Width() &&
                dest.Bottom >= Height();
  if (covers)
    fControlStyle += csOpaque;
  else
    fControlStyle -= csOpaque;
  // A change reported while Paint is drawing does not invalidate, so drawing does not schedule
  // another paint.
  if (!fDrawing) Invalidate();
}

void TImage::Paint() {
  TCanvas& c = *TGraphicControl::Canvas();
  // In the designer, a dashed outline shows the image's bounds even when there is no picture.
  if (Designing()) {
    c.Pen()->SetStyle(psDash);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(0, 0, Width(), Height());
  }
  TGraphic* g = fPicture->Graphic();
  if (g == nullptr || g->Empty()) return;
  fDrawing = true;
  // fDrawing is cleared on both the normal and the exception path before the exception goes on.
  try {
    c.StretchDraw(DestRect(), g);
  } catch (...) {
    fDrawing = false;
    throw;
  }
  fDrawing = false;
}

// ---------------------------------------------------------------------------
// TGroupButton.

TGroupButton::TGroupButton(TCustomRadioGroup* group) : TRadioButton(group), fGroup(group) {
  // With no group, the button stays a plain radio button and joins no list.
  if (group == nullptr) return;
  group->fButtons.push_back(this);
  // The button stays hidden until ArrangeButtons gives it bounds and shows it. Its click goes to
  // the group's ButtonClick.
  SetVisible(false);
  SetEnabled(group->Enabled());
  SetParentShowHint(false);
  SetOnClick(TNotifyEvent(group, &TCustomRadioGroup::ButtonClick));
  SetParent(group);
}

void TGroupButton::BeforeDestruction() {
  if (fGroup != nullptr) {
    auto& list = fGroup->fButtons;
    // Removing itself keeps fButtons free of destroyed buttons. SetButtonCount's deleting loop
    // relies on this to shrink the list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    fGroup = nullptr;
  }
  TRadioButton::BeforeDestruction();
}

void TGroupButton::CNCommand(TWMCommand& message) {
  // fInClick blocks re-entry while a click is being handled. The guard tells whether handling
  // destroyed this button, so the flag is only touched on a live object.
  if (fInClick) return;
  fInClick = true;
  TObjectGuard guard(this);
  try {
    // Only clicks and double clicks pass, and only while the group allows changes; other
    // notifications are dropped.
    if ((message.NotifyCode() == BN_CLICKED || message.NotifyCode() == BN_DOUBLECLICKED) && fGroup != nullptr &&
        fGroup->CanModify())
      DispatchInherited(TGroupButton::StaticClass(), message);
  } catch (...) {
    // An exception is handed to the application when there is one; otherwise it goes no further
    // and only the flag is reset.
    if (Application != nullptr)
      Application->HandleException(this);
    else if (!guard.Destroyed())
      fInClick = false;
  }
  if (!guard.Destroyed()) fInClick = false;
}

void TGroupButton::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  TRadioButton::KeyDown(key, shift);
  if (guard.Destroyed() || fGroup == nullptr) return;
  // The group sees each key after the button has handled it, unless the button was destroyed or
  // has left the group.
  fGroup->KeyDown(key, shift);
}

void TGroupButton::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TRadioButton::KeyPress(key);
  if (guard.Destroyed() || fGroup == nullptr) return;
  fGroup->KeyPress(key);
  if (guard.Destroyed() || fGroup == nullptr) return;
  // Backspace and space are cleared to 0 when the group allows no changes, so later handling sees
  // no key.
  if ((key == 8 || key == ' ') && !fGroup->CanModify()) key = 0;
}

// ---------------------------------------------------------------------------
// TCustomRadioGroup.

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), fItems(std::make_unique<TStringList>()) {
  fControlStyle = {csSetCaption, csDoubleClicks};
  // Every change to Items rebuilds the buttons through ItemsChange.
  fItems->SetOnChange(TNotifyEvent(this, &TCustomRadioGroup::ItemsChange));
}

TCustomRadioGroup::~TCustomRadioGroup() = default;

void TCustomRadioGroup::BeforeDestruction() {
  // Unhooking the handler keeps item changes during destruction from rebuilding buttons.
  fItems->SetOnChange(nullptr);
  TCustomGroupBox::BeforeDestruction();
}

TRadioButton* TCustomRadioGroup::Buttons(int32_t index) const {
  // Out-of-range indexes give nullptr instead of failing.
  if (index < 0 || index >= static_cast<int32_t>(fButtons.size())) return nullptr;
  return fButtons[static_cast<size_t>(index)];
}

bool TCustomRadioGroup::CanModify() { return true; }

void TCustomRadioGroup::ArrangeButtons() {
  // Nothing is laid out while streaming; ReadState and Loaded arrange the buttons once reading
  // ends.
  if (fButtons.empty() || fReading) return;
  int32_t th = Font()->Instance().Metrics().tmHeight;
  auto count = static_cast<int32_t>(fButtons.size());
  // Buttons fill columns top to bottom. Half of the leftover height goes above the first row.
  // Example: 5 buttons, 2 columns, width 185, height 105 and a text height of 16 give 3 per
  // column, 87 wide, room 84, rows 28 high and a top margin of 17. The fourth button lands at (95,
  // 17).
  int32_t perCol = (count + fColumns - 1) / fColumns;
  int32_t buttonWidth = (Width() - 10) / fColumns;
  int32_t room = Height() - th - 5;
  int32_t buttonHeight = room / perCol;
  int32_t topMargin = th + 1 + (room % perCol) / 2;
  for (int32_t i = 0; i < count; ++i) {
    TGroupButton* b = fButtons[static_cast<size_t>(i)];
    b->SetBounds((i / perCol) * buttonWidth + 8, (i % perCol) * buttonHeight + topMargin, buttonWidth, buttonHeight);
    b->SetVisible(true);
  }
}

void TCustomRadioGroup::ButtonClick(TObject* sender) {
  // Checking a button from UpdateButtons sets fUpdating, so that click is ignored here.
  if (fUpdating) return;
  auto it = std::find(fButtons.begin(), fButtons.end(), sender);
  // The index comes from the sender's place in fButtons; a sender not found gives -1.
  fItemIndex = it == fButtons.end() ? -1 : static_cast<int32_t>(it - fButtons.begin());
  TObjectGuard guard(this);
  TControl::Changed();
  // Changed may destroy the group, so Click runs only if it still exists.
  if (guard.Destroyed()) return;
  Click();
}

void TCustomRadioGroup::ItemsChange(TObject*) {
  if (fReading) return;
  // A shrinking list pulls ItemIndex back to the last item, or to -1 when the list is empty.
  if (fItemIndex >= fItems->Count()) fItemIndex = fItems->Count() - 1;
  UpdateButtons();
}

void TCustomRadioGroup::SetButtonCount(int32_t value) {
  while (static_cast<int32_t>(fButtons.size()) < value) new TGroupButton(this);
  while (static_cast<int32_t>(fButtons.size()) > value) delete fButtons.back();
}

void TCustomRadioGroup::SetColumns(int32_t value) {
  // Columns stay within 1 to 16, which also keeps the divisions in ArrangeButtons off zero.
  value = std::clamp(value, 1, 16);
  if (fColumns == value) return;
  fColumns = value;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::SetItemIndex(int32_t value) {
  // While reading, the value is stored as given; UpdateButtons only checks a button if the index
  // is in range.
  if (fReading) {
    fItemIndex = value;
    return;
  }
  // Out-of-range values are clamped. Example: with 3 buttons, 7 becomes 2 and -5 becomes -1. The
  // old button is unchecked before the new one is checked.
  value = std::clamp(value, -1, static_cast<int32_t>(fButtons.size()) - 1);
  if (fItemIndex == value) return;
  if (fItemIndex >= 0) fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(false);
  fItemIndex = value;
  if (fItemIndex >= 0) fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(true);
}

void TCustomRadioGroup::UpdateButtons() {
  // The buttons are matched to the items in number and caption before the current index is
  // checked.
  SetButtonCount(fItems->Count());
  for (size_t i = 0; i < fButtons.size(); ++i) fButtons[i]->SetCaption(fItems->Strings(static_cast<int>(i)));
  if (fItemIndex >= 0 && fItemIndex < static_cast<int32_t>(fButtons.size())) {
    fUpdating = true;
    fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(true);
    fUpdating = false;
  }
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  ArrangeButtons();
}

void TCustomRadioGroup::ReadState(TReader& reader) {
  fReading = true;
  try {
    // fReading holds off ItemsChange, ArrangeButtons and clamping of ItemIndex while properties
    // arrive in any order. It is reset even if reading throws, and one UpdateButtons then rebuilds
    // everything.
    TCustomGroupBox::ReadState(reader);
  } catch (...) {
    fReading = false;
    throw;
  }
  fReading = false;
  UpdateButtons();
}

void TCustomRadioGroup::GetChildren(const TGetChildProc&, TComponent*) {
  // The buttons are made from the items; they are not streamed.
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TCustomRadioGroup::StaticClass(), message);
  // Each button follows the group's enabled state.
  for (TGroupButton* b : fButtons) b->SetEnabled(Enabled());
}

void TCustomRadioGroup::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomRadioGroup::StaticClass(), message);
  // Row positions depend on the font's text height, so a new font means a new layout.
  ArrangeButtons();
}

void TCustomRadioGroup::WMSize(TWMSize& message) {
  DispatchInherited(TCustomRadioGroup::StaticClass(), message);
  // Button widths and heights come from the group's size, so every resize lays the buttons out
  // again.
  ArrangeButtons();
}

}  // namespace plat
