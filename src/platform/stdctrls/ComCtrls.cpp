// TStatusBar, TStatusPanels and TStatusPanel: a bar along the bottom of its
// form with panels side by side (each in a thin sunken or raised frame; the
// last one takes the rest of the width), or one simple panel, the size grip
// of a sizeable form, and owner drawing of panels.
#include "platform/stdctrls/ComCtrls.h"

#include <algorithm>

#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Forms.h"

namespace plat {

// Implements a status bar that lays out and paints its own panels. TStatusPanel setters store a
// value and report only real changes to the TStatusPanels collection, whose Update repaints the
// owning bar; the bar also repaints on resize, font, colour and enabled changes. PaintWindow fills
// the background and asks PanelRect for each panel's place. It then draws frames and text through
// PaintPanel, hands owner-drawn panels to DrawPanel, and adds the size grip when GripShows allows
// it.
KIV_BEGIN_CLASS(TStatusPanel)
  b.Prop("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  b.Prop("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
  b.Prop("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
  b.Prop("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  b.Prop("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).NoDefault();
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TStatusPanels)

KIV_BEGIN_CLASS(TStatusBar)
  b.Publish("Align").Default(alBottom);
  // Color and ParentColor are published in these loops and again below, with their status-bar
  // defaults.
  for (const char* name : {"Color", "DragCursor", "DragMode", "Enabled", "Font"}) b.Publish(name);
  b.Publish("Color").Default(clBtnFace);
  b.Prop("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  for (const char* name : {"ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"}) b.Publish(name);
  b.Publish("ParentColor").Default(false);
  b.Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  b.Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  b.Prop("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
  for (const char* name : {"Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                           "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  b.Prop("OnDrawPanel", &TStatusBar::OnDrawPanel, &TStatusBar::SetOnDrawPanel);
  b.Publish("OnResize");
  b.Publish("OnStartDrag");
  b.Message(WM_ERASEBKGND, &TStatusBar::WMEraseBkgnd);
  b.Message(WM_SIZE, &TStatusBar::WMSize);
  b.Message(CM_FONTCHANGED, &TStatusBar::CMFontChanged);
  b.Message(CM_COLORCHANGED, &TStatusBar::CMColorChanged);
  b.Message(CM_ENABLEDCHANGED, &TStatusBar::CMEnabledChanged);
KIV_END_CLASS

namespace {
// Pixels kept free at the right for the size grip when it shows.
constexpr int32_t kGripSize = 12;
// Pixels between neighbouring panels.
constexpr int32_t kPanelGap = 2;
}  // namespace

// -- TStatusPanel ---------------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

// Copies every field from another panel and reports a single change; any other source goes to the
// base Assign.
void TStatusPanel::Assign(TPersistent* source) {
  if (auto* panel = ObjectCast<TStatusPanel>(source)) {
    fAlignment = panel->fAlignment;
    fBevel = panel->fBevel;
    fStyle = panel->fStyle;
    fText = panel->fText;
    fWidth = panel->fWidth;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

void TStatusPanel::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value) {
  if (fBevel == value) return;
  fBevel = value;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  Changed(false);
}

void TStatusPanel::SetText(const std::string& value) {
  if (fText == value) return;
  fText = value;
  Changed(false);
}

// Negative widths become 0. It is the only setter that passes true to Changed, since a width
// change moves every panel to its right.
void TStatusPanel::SetWidth(int32_t value) {
  if (value < 0) value = 0;
  if (fWidth == value) return;
  fWidth = value;
  Changed(true);
}

// Falls back to the base name while the panel has no text.
std::string TStatusPanel::DisplayName() const { return fText.empty() ? TCollectionItem::DisplayName() : fText; }

// -- TStatusPanels ---------------------------------------------------------------------

TStatusPanels::TStatusPanels(TStatusBar* statusBar)
    : TCollection(TStatusPanel::StaticClass()), fStatusBar(statusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return fStatusBar; }

// Any item change repaints the whole bar; a collection built without a bar does nothing.
void TStatusPanels::Update(TCollectionItem*) {
  if (fStatusBar != nullptr) fStatusBar->Invalidate();
}

// -- TStatusBar -------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner),
      fPanels(std::make_unique<TStatusPanels>(this)),
      fCanvas(std::make_unique<TControlCanvas>()) {
  // csOpaque, together with WMEraseBkgnd returning 1, skips the background erase, since
  // PaintWindow fills the whole client itself.
  fControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  fCanvas->SetControl(this);
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool value) {
  if (fSimplePanel == value) return;
  fSimplePanel = value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& value) {
  if (fSimpleText == value) return;
  fSimpleText = value;
  // The text shows only in simple mode, so a change outside it needs no repaint.
  if (fSimplePanel) Invalidate();
}

void TStatusBar::SetSizeGrip(bool value) {
  if (fSizeGrip == value) return;
  fSizeGrip = value;
  Invalidate();
}

// True only when the grip is enabled and the parent is a form with a sizeable border, and the bar
// reaches that form's client right and bottom edges. E.g. in a 400x300 client, a bar at Left 0,
// Width 400, Top 281, Height 19 gives 400 >= 400 and 300 >= 300, so the grip shows.
bool TStatusBar::GripShows() const {
  if (!fSizeGrip || Parent() == nullptr) return false;
  // Only in the bottom right corner of a form the person can resize.
  auto* form = ObjectCast<TCustomForm>(Parent());
  if (form == nullptr) return false;
  if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin) return false;
  return Left() + Width() >= form->ClientWidth() && Top() + Height() >= form->ClientHeight();
}

// Lays panels out left to right from their widths, 2 pixels apart and 2 pixels below the top,
// clipped at the grip. In a 300-pixel client with the grip, right is 288, and widths 100, 50 and
// 80 give 0..100, 102..152 and, for the last panel, 154..288. A last panel starting past right
// gets zero width, and an index past the end gets a zero-width rect at right.
TRect TStatusBar::PanelRect(int index) const {
  TRect client = ClientRect();
  int32_t right = client.Right - (GripShows() ? kGripSize : 0);
  if (fSimplePanel || index < 0) return {client.Left, client.Top + 2, right, client.Bottom};
  int32_t x = client.Left;
  int count = fPanels->Count();
  for (int i = 0; i < count; ++i) {
    int32_t w = fPanels->Items(i)->Width();
    bool last = i == count - 1;
    TRect r{x, client.Top + 2, last ? std::max(x, right) : std::min(x + w, right), client.Bottom};
    if (i == index) return r;
    x += w + kPanelGap;
  }
  return {right, client.Top + 2, right, client.Bottom};
}

void TStatusBar::PaintPanel(TCanvas& c, const TRect& r, const std::string& text, TAlignment alignment,
                            TStatusPanelBevel bevel) {
  // Indexed by the alignment's ordinal, taken in the order left, right, centre.
  static const uint32_t kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TRect inner = r;
  // BF_ADJUST shrinks inner to the inside of the edge; with no bevel it is shrunk by one pixel by
  // hand, so text sits at the same place.
  if (bevel == pbLowered)
    c.DrawEdge(inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  else if (bevel == pbRaised)
    c.DrawEdge(inner, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  else
    InflateRect(inner, -1, -1);
  // Empty text leaves just the frame, which is how owner-drawn panels and the empty simple panel
  // are drawn.
  if (text.empty()) return;
  TRect t = inner;
  t.Left += 2;
  t.Right -= 2;
  uint32_t format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS | kAlignments[alignment];
  // A transparent background lets text lie on the colour that PaintWindow filled.
  c.SetBkMode(TRANSPARENT);
  c.Brush()->SetStyle(bsClear);
  if (Enabled())
    c.DrawText(text, t, format);
  else
    stdctrls::DrawDisabledText(c, text, t, format);
}

void TStatusBar::PaintWindow(HDC dc) {
  // OnDrawPanel runs user code that may destroy the bar; the guard tells afterwards whether
  // members may still be touched.
  TObjectGuard guard(this);
  // The canvas wraps the paint DC only during this call, and is detached afterwards, on exceptions
  // too, unless the bar has been destroyed.
  fCanvas->SetHandle(dc);
  try {
    TCanvasStateGuard saved(*fCanvas);
    TCanvas& c = *fCanvas;
    TRect client = ClientRect();
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(client);
    c.Font()->Assign(Font());
    // The simple panel is drawn in simple mode, or in place of an empty panel list, and then it
    // has no text.
    if (fSimplePanel || fPanels->Count() == 0) {
      PaintPanel(c, PanelRect(-1), fSimplePanel ? fSimpleText : std::string(), taLeftJustify, pbLowered);
    } else {
      for (int i = 0; i < fPanels->Count(); ++i) {
        TStatusPanel* panel = fPanels->Items(i);
        TRect r = PanelRect(i);
        // Skips panels with no room, such as those pushed past the grip.
        if (r.Empty()) continue;
        // An owner-drawn panel gets its frame, then DrawPanel with the canvas clipped one pixel
        // inside the frame. The inner state guard restores the clip before the next panel.
        if (panel->Style() == psOwnerDraw) {
          PaintPanel(c, r, std::string(), panel->Alignment(), panel->Bevel());
          TRect inner = r;
          InflateRect(inner, -1, -1);
          {
            TCanvasStateGuard drawing(c);
            c.IntersectClipRect(inner.Left, inner.Top, inner.Right, inner.Bottom);
            DrawPanel(panel, inner);
          }
          // Stops at once if the handler destroyed the bar, since its canvas and panels are gone.
          if (guard.Destroyed()) return;
        } else {
          PaintPanel(c, r, panel->Text(), panel->Alignment(), panel->Bevel());
        }
      }
    }
    // Draws three groups at distances 3, 7 and 11 from the bottom-right pixel. Each group is one
    // highlight line followed by two shadow lines shifted 1 and 2 pixels inward.
    if (GripShows()) {
      // Three pairs of diagonal lines in the corner.
      int32_t right = client.Right - 1, bottom = client.Bottom - 1;
      c.Pen()->SetWidth(1);
      c.Pen()->SetStyle(psSolid);
      for (int32_t k = 0; k < 3; ++k) {
        int32_t d = 3 + 4 * k;
        c.Pen()->SetColor(clBtnHighlight);
        c.MoveTo(right - d, bottom);
        c.LineTo(right + 1, bottom - d - 1);
        c.Pen()->SetColor(clBtnShadow);
        for (int32_t s = 1; s <= 2; ++s) {
          c.MoveTo(right - d + s, bottom);
          c.LineTo(right + 1, bottom - d + s - 1);
        }
      }
    }
  } catch (...) {
    if (!guard.Destroyed()) fCanvas->SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) fCanvas->SetHandle(0);
}

// Without a handler, the clipped rect is filled with the canvas's current brush.
void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  if (fOnDrawPanel)
    fOnDrawPanel(this, panel, rect);
  else
    fCanvas->FillRect(rect);
}

void TStatusBar::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

// This handler and the three below run the inherited handling first, then repaint, because panel
// rects, text and grip depend on size, font, colour and enabled state.
void TStatusBar::WMSize(TWMSize& message) {
  DispatchInherited(TStatusBar::StaticClass(), message);
  Invalidate();
}

void TStatusBar::CMFontChanged(TMessage& message) {
  DispatchInherited(TStatusBar::StaticClass(), message);
  Invalidate();
}

void TStatusBar::CMColorChanged(TMessage& message) {
  DispatchInherited(TStatusBar::StaticClass(), message);
  Invalidate();
}

void TStatusBar::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TStatusBar::StaticClass(), message);
  Invalidate();
}

}  // namespace plat
