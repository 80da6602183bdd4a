// TButtonGlyph, TBitBtn and TSpeedButton: the per-state pictures of a glyph
// (with the embossed disabled one made when the bitmap has none), the
// layout of glyph and caption, the owner-drawn bit button with its standard
// kinds and their pictures, and the speed button with groups and the flat
// look.
#include "platform/stdctrls/Buttons.h"

#include <algorithm>

#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TOwnerDrawButton)
  b.Message(CN_DRAWITEM, &TOwnerDrawButton::CNDrawItem);
  b.Message(CN_MEASUREITEM, &TOwnerDrawButton::CNMeasureItem);
  b.Message(CM_FONTCHANGED, &TOwnerDrawButton::CMFontChanged);
  b.Message(CM_ENABLEDCHANGED, &TOwnerDrawButton::CMEnabledChanged);
  // Double clicks are passed to WMLButtonDblClk, which replays them as presses.
  b.Message(WM_LBUTTONDBLCLK, &TOwnerDrawButton::WMLButtonDblClk);
KIV_END_CLASS

KIV_BEGIN_CLASS(TBitBtn)
  b.Publish("Cancel").Stored(&TBitBtn::IsCustom);
  // The caption is stored only when it differs from the kind's own caption; otherwise SetKind
  // supplies it on loading.
  b.Publish("Caption").Stored(&TBitBtn::IsCustomCaption);
  b.Publish("Default").Stored(&TBitBtn::IsCustom);
  b.Publish("Enabled");
  // Glyph, NumGlyphs, Cancel, Default and ModalResult are stored only for custom buttons, because
  // SetKind rebuilds them for a standard kind.
  b.Prop("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph).Stored(&TBitBtn::IsCustom);
  b.Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  b.Prop("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  b.Prop("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  b.Publish("ModalResult").Stored(&TBitBtn::IsCustom);
  b.Prop("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1).Stored(&TBitBtn::IsCustom);
  b.Publish("ParentShowHint");
  b.Publish("ShowHint");
  b.Prop("Style", &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect);
  b.Prop("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
  for (const char* name : {"TabOrder", "TabStop", "Visible", "OnEnter", "OnExit"}) b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TSpeedButton)
  b.Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  b.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  b.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  b.Publish("Caption");
  b.Publish("Enabled");
  b.Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
  b.Publish("Font");
  b.Prop("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  b.Prop("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  b.Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  b.Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  b.Publish("ParentFont");
  b.Publish("ParentShowHint");
  b.Publish("ShowHint");
  b.Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
  for (const char* name : {"Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  // CM_BUTTONPRESSED is how grouped speed buttons release one another (see UpdateExclusive and
  // CMButtonPressed).
  b.Message(CM_BUTTONPRESSED, &TSpeedButton::CMButtonPressed);
  b.Message(CM_DIALOGCHAR, &TSpeedButton::CMDialogChar);
  b.Message(CM_ENABLEDCHANGED, &TSpeedButton::CMEnabledChanged);
  b.Message(CM_FONTCHANGED, &TSpeedButton::CMFontChanged);
  b.Message(CM_TEXTCHANGED, &TSpeedButton::CMTextChanged);
  b.Message(CM_SYSCOLORCHANGE, &TSpeedButton::CMSysColorChange);
  b.Message(CM_MOUSEENTER, &TSpeedButton::CMMouseEnter);
  b.Message(CM_MOUSELEAVE, &TSpeedButton::CMMouseLeave);
  b.Message(WM_LBUTTONDBLCLK, &TSpeedButton::WMLButtonDblClk);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// The stay-down pattern.

TBitmap* ButtonPatternBitmap() {
  // One pattern serves every speed button. face and light start at -1, so the first call paints
  // the pattern, and later calls repaint it only when the button face or highlight colour has
  // changed.
  static TBitmap* pattern = nullptr;
  static TColor face = -1, light = -1;
  TColor f = ColorToRGB(clBtnFace), l = ColorToRGB(clBtnHighlight);
  if (pattern == nullptr) pattern = new TBitmap(8, 8);  // lives for the process
  if (f != face || l != light) {
    face = f;
    light = l;
    // A checkerboard: pixels where x + y is even take the highlight colour, the others the face
    // colour.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) pattern->Surface()->SetPixel(x, y, RGBToPixel(((x + y) & 1) == 0 ? l : f));
  }
  return pattern;
}

// ---------------------------------------------------------------------------
// TButtonGlyph.

namespace {

bool IsInk(uint32_t pixel, uint32_t transparent) {
  if (pixel == transparent) return false;
  // White and near-white parts of a picture vanish into the face.
  TColor rgb = PixelToRGB(pixel);
  // A pixel counts as white when all three channels exceed 0xE0.
  return !(GetRValue(rgb) > 0xE0 && GetGValue(rgb) > 0xE0 && GetBValue(rgb) > 0xE0);
}

}  // namespace

TButtonGlyph::TButtonGlyph() : fOriginal(std::make_unique<TBitmap>()) {
  // A change to the original bitmap drops the cached state pictures, so they are rebuilt from the
  // new one.
  fOriginal->SetOnChange(TNotifyEvent(this, &TButtonGlyph::GlyphChanged));
}

// The handler is detached before the bitmap is destroyed with this glyph, so the bitmap does not
// call back into it.
TButtonGlyph::~TButtonGlyph() { fOriginal->SetOnChange(nullptr); }

void TButtonGlyph::ReleaseImages() {
  // The cached pictures are only dropped here; StateImage rebuilds each one on demand.
  for (auto& image : fImages) image.reset();
}

void TButtonGlyph::GlyphChanged(TObject*) {
  ReleaseImages();
  if (fOnChange) fOnChange(nullptr);
}

void TButtonGlyph::SetGlyph(TBitmap* value) {
  ReleaseImages();
  // A null value leaves an empty original, so StateImage returns null and only the caption is
  // drawn.
  if (value == nullptr) {
    TBitmap empty;
    fOriginal->Assign(&empty);
    return;
  }
  fOriginal->Assign(value);
  // A strip of square pictures tells how many there are.
  if (value->Height() > 0 && value->Width() % value->Height() == 0) {
    int32_t n = value->Width() / value->Height();
    SetNumGlyphs(n > 4 ? 1 : n);
  }
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs value) {
  // Clamps before comparing, so 0 becomes 1 and 7 becomes 4.
  value = std::clamp(value, 1, 4);
  if (value == fNumGlyphs) return;
  ReleaseImages();
  fNumGlyphs = value;
  if (fOnChange) fOnChange(nullptr);
}

const TBitmap* TButtonGlyph::StateImage(TButtonState state) {
  // With fewer than 3 pictures there is no down picture, so the up picture is used.
  if (state == bsDown && fNumGlyphs < 3) state = bsUp;
  if (fImages[state]) return fImages[state].get();
  if (fOriginal->Empty()) return nullptr;
  // Each picture takes an equal share of the width: a 64 x 16 strip with 4 pictures gives 16 x 16
  // pictures.
  int32_t w = fOriginal->Width() / fNumGlyphs, h = fOriginal->Height();
  if (w <= 0 || h <= 0) return nullptr;
  TColor transparent = fOriginal->TransparentColor();
  uint32_t key = RGBToPixel(transparent);
  auto image = std::make_unique<TBitmap>(w, h);
  TSurface* dst = image->Surface();
  const TSurface* src = fOriginal->Surface();
  // The state's value picks the strip column; states beyond the picture count use the first
  // column.
  int column = static_cast<int>(state) < fNumGlyphs ? static_cast<int>(state) : 0;
  if (state == bsDisabled && fNumGlyphs == 1) {
    // Embossed: the ink of the picture in the highlight colour one pixel
    // down and right, then in the shadow colour in place.
    uint32_t hi = ColorToPixel(clBtnHighlight), sh = ColorToPixel(clBtnShadow);
    // The fill must differ from both emboss colours, or those pixels would also become
    // transparent. It falls back to fuchsia and then to olive.
    uint32_t fill = hi == key || sh == key ? RGBToPixel(clFuchsia) : key;
    if (fill == hi || fill == sh) fill = RGBToPixel(clOlive);
    dst->Fill(fill);
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          if (!IsInk(src->Pixel(x, y), key)) continue;
          // The whole highlight pass runs first, so the shadow pass overwrites it wherever the two
          // overlap. Ink in the last column or row gets no shifted copy.
          if (pass == 0 && x + 1 < w && y + 1 < h) dst->SetPixel(x + 1, y + 1, hi);
          if (pass == 1) dst->SetPixel(x, y, sh);
        }
    image->SetTransparentColor(PixelToRGB(fill));
  } else {
    // Copies the state's column of the strip to the new picture's origin.
    dst->CopyFrom(*src, {column * w, 0, column * w + w, h}, 0, 0);
    if (state == bsDisabled) {
      // A drawn disabled picture: its white and grey take the system's colours.
      uint32_t white = RGBToPixel(clWhite), gray = RGBToPixel(clGray);
      uint32_t hi = ColorToPixel(clBtnHighlight), sh = ColorToPixel(clBtnShadow);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          uint32_t p = dst->Pixel(x, y);
          if (p == key) continue;
          // Only exact white and exact grey pixels are replaced; other colours stay as drawn.
          if (p == white) dst->SetPixel(x, y, hi);
          else if (p == gray) dst->SetPixel(x, y, sh);
        }
    }
    image->SetTransparentColor(transparent);
  }
  fImages[state] = std::move(image);
  return fImages[state].get();
}

TGlyphPlaces PlaceGlyphAndText(TPoint face, TPoint glyph, TPoint text, TButtonLayout layout, int32_t margin,
                               int32_t spacing) {
  TGlyphPlaces at{{0, 0}, {0, 0}};
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  if (horizontal) {
    // Centres across the layout's axis, rounding half a pixel down-right: face 23 and glyph 16
    // give (23 - 16 + 1) / 2 = 4.
    at.Glyph.Y = (face.Y - glyph.Y + 1) / 2;
    at.Text.Y = (face.Y - text.Y + 1) / 2;
  } else {
    at.Glyph.X = (face.X - glyph.X + 1) / 2;
    at.Text.X = (face.X - text.X + 1) / 2;
  }
  // With only a glyph or only a caption there is nothing to space apart.
  if (text.X == 0 || glyph.X == 0) spacing = 0;
  // Sizes along the layout's axis.
  const int32_t f = horizontal ? face.X : face.Y, g = horizontal ? glyph.X : glyph.Y, t = horizontal ? text.X : text.Y;
  // -1 means "work it out". With both at -1, the free space is split in three: face 100, glyph 16
  // and text 40 give margin = spacing = 14. With only the margin at -1 and spacing 4, the group is
  // centred: (100 - 60 + 1) / 2 = 20.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (f - (g + t)) / 3;
      spacing = margin;
    } else {
      margin = (f - (g + spacing + t) + 1) / 2;
    }
  } else if (spacing == -1) {
    // With a fixed margin, the caption is centred in the room after the glyph. For example, margin
    // 4 gives ((100 - 20) - 40) / 2 = 20.
    spacing = ((f - (margin + g)) - t) / 2;
  }
  switch (layout) {
    case blGlyphLeft:
      at.Glyph.X = margin;
      at.Text.X = at.Glyph.X + glyph.X + spacing;
      break;
    case blGlyphRight:
      // For right and bottom layouts, the margin is measured from the far edge and the caption
      // goes before the glyph.
      at.Glyph.X = face.X - margin - glyph.X;
      at.Text.X = at.Glyph.X - spacing - text.X;
      break;
    case blGlyphTop:
      at.Glyph.Y = margin;
      at.Text.Y = at.Glyph.Y + glyph.Y + spacing;
      break;
    case blGlyphBottom:
      at.Glyph.Y = face.Y - margin - glyph.Y;
      at.Text.Y = at.Glyph.Y - spacing - text.Y;
      break;
  }
  return at;
}

// Starts tracking in either case. A button already down keeps its state and asks for no repaint;
// an up button shows pressed.
bool TPressTracker::Press(TButtonState& state, bool down) {
  fTracking = true;
  if (down) return false;
  state = bsDown;
  return true;
}

bool TPressTracker::Move(TButtonState& state, bool down, bool inside) const {
  if (!fTracking) return false;
  // A down button shows exclusive while tracking; an up one shows pressed while the pointer is
  // inside and up outside. The result is true only on a change, so the caller repaints only then.
  TButtonState now = down ? bsExclusive : inside ? bsDown : bsUp;
  if (now == state) return false;
  state = now;
  return true;
}

// Reports whether a press was being tracked, so a mouse-up with no matching press does nothing.
bool TPressTracker::Release() {
  const bool was = fTracking;
  fTracking = false;
  return was;
}

void TButtonGlyph::CalcLayout(TCanvas& canvas, const TRect& client, TPoint offset, const std::string& caption,
                              TButtonLayout layout, int32_t margin, int32_t spacing, TPoint& glyphPos,
                              TRect& textBounds) {
  TPoint clientSize{client.Width(), client.Height()};
  TPoint glyphSize{0, 0};
  // The glyph size is one picture of the strip, not the whole bitmap.
  if (!fOriginal->Empty()) glyphSize = {fOriginal->Width() / fNumGlyphs, fOriginal->Height()};
  TPoint textSize{0, 0};
  textBounds = {0, 0, 0, 0};
  if (!caption.empty()) {
    // Measuring starts at the client width, and DT_CALCRECT replaces the rectangle with the
    // caption's extent.
    textBounds = {0, 0, client.Width(), 0};
    canvas.DrawText(caption, textBounds, DT_CALCRECT);
    textSize = {textBounds.Width(), textBounds.Height()};
  }
  const TGlyphPlaces places = PlaceGlyphAndText(clientSize, glyphSize, textSize, layout, margin, spacing);
  glyphPos = places.Glyph;
  const TPoint textPos = places.Text;
  // The places are relative to the face; they are moved by the client origin and the press offset.
  glyphPos.X += client.Left + offset.X;
  glyphPos.Y += client.Top + offset.Y;
  OffsetRect(textBounds, textPos.X + client.Left + offset.X, textPos.Y + client.Top + offset.Y);
}

TRect TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, TPoint offset, const std::string& caption,
                         TButtonLayout layout, int32_t margin, int32_t spacing, TButtonState state, bool) {
  TPoint glyphPos;
  TRect textBounds;
  CalcLayout(canvas, client, offset, caption, layout, margin, spacing, glyphPos, textBounds);
  if (const TBitmap* image = StateImage(state)) {
    // The bitmap's canvas is reached through a non-const pointer to serve as the blit source.
    auto* bitmap = const_cast<TBitmap*>(image);
    canvas.TransparentBlt(glyphPos.X, glyphPos.Y, bitmap->Width(), bitmap->Height(), bitmap->Canvas(), 0, 0,
                          bitmap->Width(), bitmap->Height(), bitmap->TransparentColor());
  }
  // A clear brush and transparent background mode keep the caption from painting over the face or
  // the stay-down pattern.
  canvas.Brush()->SetStyle(bsClear);
  canvas.SetBkMode(TRANSPARENT);
  // A disabled caption is embossed like a disabled picture: highlight one pixel down-right, then
  // shadow in place.
  if (state == bsDisabled) {
    TRect r = textBounds;
    OffsetRect(r, 1, 1);
    canvas.Font()->SetColor(clBtnHighlight);
    canvas.DrawText(caption, r, 0);
    OffsetRect(r, -1, -1);
    canvas.Font()->SetColor(clBtnShadow);
    canvas.DrawText(caption, r, 0);
  } else {
    TRect r = textBounds;
    canvas.DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The caption's bounds are returned so TBitBtn can draw its bsWin31 focus rectangle around the
  // text.
  return textBounds;
}

// ---------------------------------------------------------------------------
// The pictures of the standard kinds.

namespace {

// Both tables are indexed by TBitBtnKind. Help and Close have mrNone because TBitBtn::Click
// handles them itself.
const char* const kKindCaptions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry",
                                     "&Ignore", "&All"};
const TModalResult kKindResults[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry,
                                     mrIgnore, mrAll};

// Draws the picture of a kind into an 18 x 18 cell at `x` with `ink`
// colours; the disabled copy draws everything in one colour.
void DrawKindPicture(TCanvas& c, TBitBtnKind kind, int32_t x, bool disabled, TColor one) {
  // A disabled copy draws every part in the single colour `one`.
  auto color = [&](TColor normal) { return disabled ? one : normal; };
  c.Pen()->SetStyle(psSolid);
  c.Brush()->SetStyle(bsSolid);
  // Draws the polyline three times, each one pixel lower, giving a stroke 3 pixels high.
  auto thick = [&](TColor col, std::initializer_list<TPoint> pts) {
    c.Pen()->SetColor(color(col));
    c.Pen()->SetWidth(1);
    for (int32_t d = 0; d < 3; ++d) {
      std::vector<TPoint> line;
      for (TPoint p : pts) line.push_back({x + p.X, p.Y + d});
      c.Polyline(line);
    }
  };
  switch (kind) {
    case bkOK:
    case bkYes: thick(clGreen, {{3, 8}, {7, 12}, {15, 4}}); break;
    case bkAll:
      thick(clGreen, {{1, 8}, {4, 11}, {10, 5}});
      thick(clGreen, {{7, 8}, {10, 11}, {16, 5}});
      break;
    case bkCancel:
    case bkAbort: {
      c.Pen()->SetColor(color(kind == bkCancel ? clRed : clMaroon));
      // Each diagonal is drawn three times, shifted by -1, 0 and 1 pixels sideways, for thickness.
      for (int32_t d = -1; d <= 1; ++d) {
        c.MoveTo(x + 4 + d, 4);
        c.LineTo(x + 14 + d, 14);
        c.MoveTo(x + 13 + d, 4);
        c.LineTo(x + 3 + d, 14);
      }
      if (kind == bkAbort) {
        c.Brush()->SetStyle(bsClear);
        c.Ellipse(x + 1, 1, x + 17, 17);
      }
      break;
    }
    case bkNo:
      c.Pen()->SetColor(color(clRed));
      c.Pen()->SetWidth(2);
      c.Brush()->SetStyle(bsClear);
      c.Ellipse(x + 2, 2, x + 16, 16);
      c.MoveTo(x + 5, 5);
      c.LineTo(x + 13, 13);
      c.Pen()->SetWidth(1);
      break;
    case bkHelp: {
      c.Pen()->SetColor(color(clBlue));
      c.Pen()->SetWidth(2);
      c.Brush()->SetStyle(bsClear);
      c.Arc(x + 5, 2, x + 13, 10, x + 5, 6, x + 12, 8);
      c.MoveTo(x + 9, 9);
      c.LineTo(x + 9, 12);
      c.Pen()->SetWidth(1);
      c.Brush()->SetStyle(bsSolid);
      c.Brush()->SetColor(color(clBlue));
      c.FillRect({x + 8, 14, x + 11, 17});
      break;
    }
    case bkClose:
      c.Brush()->SetColor(color(clMaroon));
      c.Pen()->SetColor(color(clBlack));
      c.Rectangle(x + 4, 1, x + 14, 17);
      c.Brush()->SetColor(color(clYellow));
      c.FillRect({x + 10, 8, x + 12, 10});
      break;
    case bkRetry:
      c.Pen()->SetColor(color(clGreen));
      c.Pen()->SetWidth(2);
      c.Brush()->SetStyle(bsClear);
      c.Arc(x + 3, 3, x + 15, 15, x + 15, 9, x + 9, 3);
      c.Pen()->SetWidth(1);
      c.Brush()->SetStyle(bsSolid);
      c.Brush()->SetColor(color(clGreen));
      c.Polygon({{x + 12, 6}, {x + 17, 6}, {x + 15, 11}});
      break;
    case bkIgnore:
      thick(clTeal, {{2, 8}, {13, 8}});
      c.Brush()->SetColor(color(clTeal));
      c.Pen()->SetColor(color(clTeal));
      c.Polygon({{x + 12, 4}, {x + 17, 9}, {x + 12, 14}});
      break;
    case bkCustom: break;
  }
}

// The picture of a kind: two pictures side by side (up and disabled) on olive.
std::unique_ptr<TBitmap> MakeKindGlyph(TBitBtnKind kind) {
  // Two 18 x 18 cells side by side: the up picture at 0 and the disabled one at 18.
  auto bmp = std::make_unique<TBitmap>(36, 18);
  TCanvas& c = *bmp->Canvas();
  c.Brush()->SetColor(clOlive);
  c.FillRect({0, 0, 36, 18});
  DrawKindPicture(c, kind, 0, false, clBlack);
  // The disabled copy as the classic strips have it: white shifted, grey in place.
  DrawKindPicture(c, kind, 19, true, clWhite);
  TBitmap gray(36, 18);
  gray.Canvas()->Brush()->SetColor(clOlive);
  gray.Canvas()->FillRect({0, 0, 36, 18});
  DrawKindPicture(*gray.Canvas(), kind, 18, true, clGray);
  uint32_t olive = RGBToPixel(clOlive);
  for (int32_t y = 0; y < 18; ++y)
    for (int32_t x = 18; x < 36; ++x)
      if (gray.Surface()->Pixel(x, y) != olive) bmp->Surface()->SetPixel(x, y, gray.Surface()->Pixel(x, y));
  // Olive becomes transparent; SetKind then sets the picture count to 2.
  bmp->SetTransparentColor(clOlive);
  return bmp;
}

}  // namespace

// ---------------------------------------------------------------------------
// TOwnerDrawButton.

TOwnerDrawButton::TOwnerDrawButton(TComponent* owner)
    : TButton(owner), fCanvas(std::make_unique<TControlCanvas>()) {
  fCanvas->SetControl(this);
}

TOwnerDrawButton::~TOwnerDrawButton() = default;

void TOwnerDrawButton::CreateParams(TCreateParams& params) {
  TButton::CreateParams(params);
  // The owner-draw style replaces whatever button type the inherited parameters chose.
  params.Style = (params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TOwnerDrawButton::SetButtonStyle(bool isDefault) {
  // Repaints only when the default look actually changes.
  if (isDefault == fIsFocused) return;
  fIsFocused = isDefault;
  Refresh();
}

void TOwnerDrawButton::CNMeasureItem(TWMMeasureItem& message) {
  if (TMeasureItemStruct* item = message.MeasureItemStruct()) {
    item->itemWidth = static_cast<uint32_t>(Width());
    item->itemHeight = static_cast<uint32_t>(Height());
  }
  // A result of 1 marks the message as handled; the size is the button's own.
  message.Result = 1;
}

void TOwnerDrawButton::CNDrawItem(TWMDrawItem& message) {
  message.Result = 1;
  const TDrawItemStruct* item = message.DrawItemStruct();
  if (item == nullptr) return;
  // The canvas lets go of the device however DrawItem ends, unless the
  // button was freed inside it (and the canvas with it).
  TObjectGuard guard(this);
  fCanvas->SetHandle(item->hDC);
  try {
    // The state guard restores the canvas at the end of the try block, before the handle is
    // released.
    TCanvasStateGuard saved(*fCanvas);
    DrawItem(*fCanvas, *item);
  } catch (...) {
    if (!guard.Destroyed()) fCanvas->SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) fCanvas->SetHandle(0);
}

void TOwnerDrawButton::CMFontChanged(TMessage& message) {
  DispatchInherited(TOwnerDrawButton::StaticClass(), message);
  Invalidate();
}

void TOwnerDrawButton::CMEnabledChanged(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TOwnerDrawButton::StaticClass(), message);
  if (!guard.Destroyed()) Invalidate();
}

void TOwnerDrawButton::WMLButtonDblClk(TWMMouse& message) {
  // A double click is a second press.
  TWMMouse press = message;
  press.Msg = WM_LBUTTONDOWN;
  Perform(press);
}

// ---------------------------------------------------------------------------
// TBitBtn.

TBitBtn::TBitBtn(TComponent* owner) : TOwnerDrawButton(owner), fGlyph(std::make_unique<TButtonGlyph>()) {
  fGlyph->SetOnChange(TNotifyEvent(this, &TBitBtn::GlyphChanged));
}

TBitBtn::~TBitBtn() { fGlyph->SetOnChange(nullptr); }

void TBitBtn::GlyphChanged(TObject*) { Invalidate(); }

void TBitBtn::SetGlyph(TBitmap* value) {
  fGlyph->SetGlyph(value);
  // A glyph set through this setter makes Kind() report bkCustom.
  fModifiedGlyph = true;
  Invalidate();
}

TBitBtnKind TBitBtn::Kind() const {
  // The kind is re-checked on every read. For example, an OK button whose Default was turned off
  // now reports bkCustom and stays custom, because fKind is overwritten.
  if (fKind != bkCustom) {
    bool isDefault = fKind == bkOK || fKind == bkYes;
    bool isCancel = fKind == bkCancel || fKind == bkNo;
    // A standard button whose values were changed is a custom one.
    if (isDefault != Default() || isCancel != Cancel() || ModalResult() != kKindResults[fKind] || fModifiedGlyph)
      fKind = bkCustom;
  }
  return fKind;
}

void TBitBtn::SetKind(TBitBtnKind value) {
  if (value == fKind) return;
  // Choosing bkCustom changes only the kind; the caption, results and glyph stay as they are.
  if (value != bkCustom) {
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
    // When not loading, the kind's caption always replaces the current one. While loading, it is
    // applied only when no caption was streamed. An empty kind caption is never set.
    if ((Loading() && Caption().empty()) || !Loading()) {
      if (*kKindCaptions[value] != '\0') SetCaption(kKindCaptions[value]);
    }
    SetModalResult(kKindResults[value]);
    std::unique_ptr<TBitmap> glyph = MakeKindGlyph(value);
    // The temporary picture is assigned into the glyph's own bitmap, so it can be freed when this
    // scope ends.
    fGlyph->SetGlyph(glyph.get());
    fGlyph->SetNumGlyphs(2);
    // Cleared after the glyph is set directly, so the kind's own picture does not make the button
    // custom.
    fModifiedGlyph = false;
  }
  fKind = value;
  Invalidate();
}

bool TBitBtn::IsCustomCaption() const { return Caption() != kKindCaptions[Kind()]; }

void TBitBtn::SetLayout(TButtonLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TBitBtn::SetMargin(int32_t value) {
  // -1 asks PlaceGlyphAndText to compute the margin; values below it are ignored.
  if (value == fMargin || value < -1) return;
  fMargin = value;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs value) {
  value = std::clamp(value, 1, 4);
  if (value == fGlyph->NumGlyphs()) return;
  fGlyph->SetNumGlyphs(value);
  Invalidate();
}

void TBitBtn::SetSpacing(int32_t value) {
  if (value == fSpacing) return;
  fSpacing = value;
  Invalidate();
}

void TBitBtn::SetStyle(TButtonStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  Invalidate();
}

void TBitBtn::Click() {
  // A Close button closes its parent form, and a Help button shows the help context of the nearest
  // control that has one. When neither applies, the ordinary click runs.
  switch (Kind()) {
    case bkClose: {
      TCustomForm* form = GetParentForm(this);
      if (form != nullptr) {
        form->Close();
        return;
      }
      break;
    }
    case bkHelp: {
      TControl* control = this;
      while (control != nullptr && control->HelpContext() == 0) control = control->Parent();
      if (control != nullptr && Application != nullptr) {
        Application->HelpContext(control->HelpContext());
        return;
      }
      break;
    }
    default: break;
  }
  TButton::Click();
}

void TBitBtn::DrawItem(TCanvas& c, const TDrawItemStruct& item) {
  TRect r = ClientRect();
  bool isDown = (item.itemState & ODS_SELECTED) != 0;
  bool hasFocus = (item.itemState & ODS_FOCUS) != 0;
  bool focusedLook = IsFocused();
  bool win31 = fStyle == bsWin31;
  c.Brush()->SetColor(clBtnFace);
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(r);
  // A focused or default button, and any bsWin31 button, gets a one-pixel frame, and the face is
  // drawn inside it.
  if (focusedLook || hasFocus || win31) {
    c.Pen()->SetColor(clWindowFrame);
    c.Pen()->SetWidth(1);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(r);
    InflateRect(r, -1, -1);
  }
  // A pressed button gets a flat shadow outline instead of a raised edge.
  if (isDown) {
    c.Pen()->SetColor(clBtnShadow);
    c.Pen()->SetWidth(1);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.Rectangle(r);
    InflateRect(r, -1, -1);
  } else if (win31) {
    // Each raised edge shrinks r through BF_ADJUST, giving a two-pixel raised border.
    c.DrawEdge(r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    c.DrawEdge(r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  } else {
    stdctrls::DrawButtonFace(c, r, false);
  }
  if (focusedLook) {
    r = ClientRect();
    // With the focused look, the glyph and caption are placed in the client area inset by one
    // pixel, whatever edges were drawn.
    InflateRect(r, -1, -1);
  }
  c.Font()->Assign(Font());
  TPoint offset{0, 0};
  // A pressed button's glyph and caption move one pixel down-right.
  if (isDown) offset = {1, 1};
  TButtonState state = !Enabled() ? bsDisabled : isDown ? bsDown : bsUp;
  TRect text = fGlyph->Draw(c, r, offset, Caption(), fLayout, fMargin, fSpacing, state, false);
  if (hasFocus) {
    TRect f;
    // bsWin31 puts the focus rectangle around the caption (2 by 1 pixels larger); other styles use
    // the client area inset by 4.
    if (win31) {
      f = text;
      InflateRect(f, 2, 1);
    } else {
      f = ClientRect();
      InflateRect(f, -4, -4);
    }
    // Fixed black-on-white colours for the focus rectangle, independent of the font colour
    // assigned above.
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(f);
  }
}

// ---------------------------------------------------------------------------
// TSpeedButton.

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), fGlyph(std::make_unique<TButtonGlyph>()) {
  SetBounds(0, 0, 25, 25);
  // The button captures the mouse while pressed and receives double clicks.
  fControlStyle = {csCaptureMouse, csDoubleClicks};
  fGlyph->SetOnChange(TNotifyEvent(this, &TSpeedButton::GlyphChanged));
}

TSpeedButton::~TSpeedButton() { fGlyph->SetOnChange(nullptr); }

void TSpeedButton::GlyphChanged(TObject*) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* value) {
  fGlyph->SetGlyph(value);
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs value) {
  value = std::clamp(value, 1, 4);
  if (value == fGlyph->NumGlyphs()) return;
  fGlyph->SetNumGlyphs(value);
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool value) {
  if (fAllowAllUp == value) return;
  fAllowAllUp = value;
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int32_t value) {
  if (fGroupIndex == value) return;
  fGroupIndex = value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
  // Only a grouped button can stay down; with GroupIndex 0 the value is forced to up.
  if (fGroupIndex == 0) value = false;
  if (value == fDown) return;
  // A button that is down goes up only by another member, unless all may be up.
  if (fDown && !fAllowAllUp) return;
  fDown = value;
  if (value) {
    // Invalidates only when the look changes from up; a button that is down shows the exclusive
    // state.
    if (fState == bsUp) Invalidate();
    fState = bsExclusive;
  } else {
    fState = bsUp;
    Repaint();
  }
  // Only a button going down tells its group, so the member that was down goes up.
  if (value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool value) {
  if (fFlat == value) return;
  fFlat = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TSpeedButton::SetMargin(int32_t value) {
  if (value == fMargin || value < -1) return;
  fMargin = value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int32_t value) {
  if (value == fSpacing) return;
  fSpacing = value;
  Invalidate();
}

void TSpeedButton::UpdateExclusive() {
  // Without a group or a parent there is no one to tell.
  if (fGroupIndex == 0 || Parent() == nullptr) return;
  // The message carries the group index and the sender, which CMButtonPressed checks.
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(fGroupIndex), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

void TSpeedButton::UpdateTracking() {
  if (!fFlat || !Enabled()) return;
  // Sends enter or leave when the pointer is over or off this control and the flat state does not
  // match yet.
  bool inside = FindDragTarget(GetCursorPos(), true) == this;
  if (inside == fMouseInControl) return;
  Perform(inside ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  // The state is worked out again after loading, because Down and Enabled may have been streamed
  // in any order.
  fState = Enabled() ? (fDown ? bsExclusive : bsUp) : bsDisabled;
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The inherited handler may run user events that free the button, so nothing is touched after
  // that.
  TObjectGuard guard(this);
  TGraphicControl::MouseDown(button, shift, x, y);
  if (guard.Destroyed()) return;
  // Repaints only when the press changed the look.
  if (button == mbLeft && Enabled() && fPress.Press(fState, fDown)) Repaint();
}

void TSpeedButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGraphicControl::MouseMove(shift, x, y);
  if (guard.Destroyed()) return;
  if (fPress.Move(fState, fDown, TPressTracker::Inside(x, y, ClientWidth(), ClientHeight()))) Repaint();
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TGraphicControl::MouseUp(button, shift, x, y);
  if (guard.Destroyed() || !fPress.Release()) return;
  bool doClick = TPressTracker::Inside(x, y, ClientWidth(), ClientHeight());
  // An ungrouped button springs back up after every release.
  if (fGroupIndex == 0) {
    fState = bsUp;
    fMouseInControl = false;
    Invalidate();
  } else if (doClick) {
    // A release inside a grouped button toggles Down; SetDown may refuse to go up when not all may
    // be up.
    SetDown(!fDown);
    if (fDown) Repaint();
  } else {
    // Released outside: a down button goes back to exclusive; an up one was already set to up by
    // Move.
    if (fDown) fState = bsExclusive;
    Repaint();
  }
  if (doClick) {
    Click();
    // The click handler may free the button.
    if (guard.Destroyed()) return;
  }
  // Updates the flat hover look to where the pointer is after the release.
  UpdateTracking();
}

void TSpeedButton::Paint() {
  // Enabled is checked at paint time: disabling cancels any tracked press, and re-enabling
  // restores up, or exclusive for a down grouped button.
  if (!Enabled()) {
    fState = bsDisabled;
    fPress.Cancel();
  } else if (fState == bsDisabled) {
    fState = fDown && fGroupIndex != 0 ? bsExclusive : bsUp;
  }
  TCanvas& c = *Canvas();
  c.Font()->Assign(Font());
  TRect paint = ClientRect();
  bool down = fState == bsDown || fState == bsExclusive;
  if (!fFlat) {
    stdctrls::DrawButtonFace(c, paint, down);
  } else {
    c.Brush()->SetColor(clBtnFace);
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(paint);
    // A flat button shows an edge only while down, hovered or in design mode.
    if (down || (fMouseInControl && fState != bsDisabled) || Designing()) {
      TRect edge = paint;
      c.DrawEdge(edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    InflateRect(paint, -1, -1);
  }
  TPoint offset{0, 0};
  if (down) {
    // The stay-down pattern fills a button that is stuck down, except a flat one under the
    // pointer.
    if (fState == bsExclusive && (!fFlat || !fMouseInControl)) {
      c.Brush()->SetBitmap(ButtonPatternBitmap());
      c.FillRect(paint);
      c.Brush()->SetBitmap(nullptr);
      c.Brush()->SetStyle(bsSolid);
    }
    offset = {1, 1};
  }
  fGlyph->Draw(c, paint, offset, Caption(), fLayout, fMargin, fSpacing, fState, fFlat);
}

void TSpeedButton::CMButtonPressed(TCMButtonPressed& message) {
  // Only a message for this group from another speed button is acted on.
  if (message.Index() != fGroupIndex) return;
  auto* sender = ObjectCast<TSpeedButton>(message.Control());
  if (sender == nullptr || sender == this) return;
  // This member goes up only when the sender is now down.
  if (sender->Down() && fDown) {
    fDown = false;
    fState = bsUp;
    Invalidate();
  }
  // Each member copies the sender's AllowAllUp, so setting it on one button reaches the whole
  // group.
  fAllowAllUp = sender->AllowAllUp();
}

void TSpeedButton::CMDialogChar(TWMKey& message) {
  // A matching accelerator clicks the button only when it is enabled and visible and its parent is
  // showing; otherwise the message is passed on.
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && Enabled() && Visible() && Parent() != nullptr &&
      Parent()->Showing()) {
    Click();
    message.Result = 1;
    return;
  }
  DispatchInherited(TSpeedButton::StaticClass(), message);
}

void TSpeedButton::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TSpeedButton::StaticClass(), message);
  UpdateTracking();
  // Repaints at once, so Paint picks up the new enabled state.
  Repaint();
}

void TSpeedButton::CMFontChanged(TMessage& message) {
  DispatchInherited(TSpeedButton::StaticClass(), message);
  Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) { Invalidate(); }

void TSpeedButton::CMSysColorChange(TMessage&) {
  // The disabled picture is made in the system's colours.
  fGlyph->ReleaseImages();
  Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& message) {
  DispatchInherited(TSpeedButton::StaticClass(), message);
  // Hover only matters for a flat, enabled button, and the flag changes only when it differs.
  if (fFlat && !fMouseInControl && Enabled()) {
    fMouseInControl = true;
    Repaint();
  }
}

void TSpeedButton::CMMouseLeave(TMessage& message) {
  DispatchInherited(TSpeedButton::StaticClass(), message);
  if (fFlat && fMouseInControl && Enabled()) {
    fMouseInControl = false;
    Invalidate();
  }
}

void TSpeedButton::WMLButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TSpeedButton::StaticClass(), message);
  if (guard.Destroyed()) return;
  // Only a button that is down reports a double click; an ungrouped button is never down, because
  // SetDown forces it up.
  if (fDown) DblClick();
}

}  // namespace plat
