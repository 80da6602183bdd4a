// TCanvas: device state, clipping, saving and restoring, pixels and
// recording. Lines and shapes live in CanvasShapes.cpp, text in
// CanvasText.cpp, frames and blits in CanvasEdge.cpp and CanvasBlit.cpp.
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/RasterPrivate.h"

namespace plat {

// TCanvas keeps the drawing state (pen, brush, font, colours, modes and origin) and merges the
// surface bounds with an optional system clip and user clip into the single clip that pixel reads
// and writes test against. Clip calls, SaveDC, RestoreDC and SetPixels first emit a call to the
// recorder when recording, built by MakeCall from the current state, and then apply the change
// themselves. SaveDC pushes a State copy onto a stack and RestoreDC pops back to a chosen level.
// Each change to a clip input ends in UpdateClip, so fClip, fClipRect and fClipIsRect always
// agree. Caller coordinates are logical, and the origin is added to reach device coordinates.
KIV_IMPLEMENT_CLASS(TCanvas)

struct TCanvas::State {
  TPen Pen;
  TBrush Brush;
  TFont Font;
  TPoint PenPos, Origin, BrushOrigin;
  TCopyMode CopyMode;
  uint32_t TextFlags, TextAlign;
  int BkMode, PolyFillMode, StretchMode;
  TColor BkColor, TextColor;
  bool HasUserClip;
  TRegion UserClip;
};

// Only the brush and font get change handlers, which keep fBkColor, fBkMode and fTextColor in
// step; the first copies are taken by hand. With no surface yet, UpdateClip leaves an empty clip.
TCanvas::TCanvas() : fPen(new TPen), fBrush(new TBrush), fFont(new TFont) {
  fBrush->SetOnChange(TNotifyEvent(this, &TCanvas::BrushChanged));
  fFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
  fTextColor = fFont->Color();
  fBkColor = fBrush->Color();
  UpdateClip();
}

TCanvas::TCanvas(TSurface* surface) : TCanvas() { SetSurface(surface); }

TCanvas::~TCanvas() = default;

void TCanvas::SetSurface(TSurface* surface) {
  fSurface = surface;
  UpdateClip();
}

void TCanvas::BrushChanged(TObject*) {
  fBkColor = fBrush->Color();
  // A solid brush with no pattern gives OPAQUE; any other style, or a pattern, gives TRANSPARENT.
  fBkMode = fBrush->Style() == bsSolid && !fBrush->Pattern() ? OPAQUE : TRANSPARENT;
}

void TCanvas::FontChanged(TObject*) { fTextColor = fFont->Color(); }

void TCanvas::Changing() {
  if (fOnChanging) fOnChanging(this);
}
void TCanvas::Changed() {
  if (fOnChange) fOnChange(this);
}

// Like the other setters it returns the previous value; an unknown mode is ignored, but the old
// mode is still returned.
int TCanvas::SetBkMode(int mode) {
  int old = fBkMode;
  if (mode == TRANSPARENT || mode == OPAQUE) fBkMode = mode;
  return old;
}
TColor TCanvas::SetBkColor(TColor color) {
  TColor old = fBkColor;
  fBkColor = color;
  return old;
}
TColor TCanvas::SetTextColor(TColor color) {
  TColor old = fTextColor;
  fTextColor = color;
  return old;
}
uint32_t TCanvas::SetTextAlign(uint32_t align) {
  uint32_t old = fTextAlign;
  fTextAlign = align;
  return old;
}
int TCanvas::SetPolyFillMode(int mode) {
  int old = fPolyFillMode;
  if (mode == ALTERNATE || mode == WINDING) fPolyFillMode = mode;
  return old;
}
int TCanvas::SetStretchBltMode(int mode) {
  int old = fStretchMode;
  if (mode >= BLACKONWHITE && mode <= COLORONCOLOR + 1) fStretchMode = mode;
  return old;
}

// --- Clipping ----------------------------------------------------------------

void TCanvas::UpdateClip() {
  // The clip starts as the surface bounds and is cut down by the system and user clips, all in
  // device coordinates; without a surface the rect is empty and nothing is visible.
  TRect bounds = fSurface ? fSurface->BoundsRect() : TRect{};
  TRegion clip(bounds);
  if (fHasSystemClip) clip.Combine(clip, fSystemClip, RGN_AND);
  if (fHasUserClip) clip.Combine(clip, fUserClip, RGN_AND);
  fClipIsRect = clip.Kind() != COMPLEXREGION;
  fClipRect = clip.Bounds();
  fClip = std::move(clip);
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  if (Recording()) {
    TCanvasCall call = MakeCall(coSelectClipRgn);
    if (region) {
      // Each rectangle is recorded as two points, top-left then bottom-right; Flags 1 marks a real
      // region, while a null region, which removes the user clip, records no points.
      for (const TRect& r : region->Rects()) call.Points.insert(call.Points.end(), {r.TopLeft(), r.BottomRight()});
      call.Flags = 1;
    }
    Emit(std::move(call));
  }
  fHasUserClip = region != nullptr;
  fUserClip = region ? *region : TRegion();
  UpdateClip();
  return fClip.Kind();
}

int TCanvas::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (Recording()) {
    TCanvasCall call = MakeCall(coIntersectClipRect);
    call.Args = {left, top, right, bottom};
    Emit(std::move(call));
  }
  // Logical to device: with origin (10,5), the rect (0,0,20,20) becomes (10,5,30,25); normalizing
  // lets swapped corners work.
  TRegion r(NormalizeRect({left + fOrigin.X, top + fOrigin.Y, right + fOrigin.X, bottom + fOrigin.Y}));
  if (fHasUserClip)
    fUserClip.Combine(fUserClip, r, RGN_AND);
  else
    fUserClip = r;
  fHasUserClip = true;
  UpdateClip();
  return fClip.Kind();
}

int TCanvas::ExcludeClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (Recording()) {
    TCanvasCall call = MakeCall(coExcludeClipRect);
    call.Args = {left, top, right, bottom};
    Emit(std::move(call));
  }
  TRegion r(NormalizeRect({left + fOrigin.X, top + fOrigin.Y, right + fOrigin.X, bottom + fOrigin.Y}));
  // Without a user clip there is nothing to subtract from, so the exclusion starts from the whole
  // surface.
  if (!fHasUserClip) fUserClip = TRegion(fSurface ? fSurface->BoundsRect() : TRect{});
  fUserClip.Combine(fUserClip, r, RGN_DIFF);
  fHasUserClip = true;
  UpdateClip();
  return fClip.Kind();
}

int TCanvas::GetClipBox(TRect& box) const {
  box = fClip.Bounds();
  // The origin is subtracted to give the box back in logical coordinates; an empty box is left as
  // it is.
  if (!box.Empty()) OffsetRect(box, -fOrigin.X, -fOrigin.Y);
  return fClip.Kind();
}

TRect TCanvas::ClipRect() const {
  TRect r;
  GetClipBox(r);
  return r;
}

bool TCanvas::GetClipRgn(TRegion& region) const {
  // Only the user clip is returned, still in device coordinates, and false when none is set.
  if (!fHasUserClip) return false;
  region = fUserClip;
  return true;
}

bool TCanvas::PtVisible(int32_t x, int32_t y) const { return fClip.Contains(x + fOrigin.X, y + fOrigin.Y); }

bool TCanvas::RectVisible(const TRect& r) const {
  TRect d = NormalizeRect(r);
  OffsetRect(d, fOrigin.X, fOrigin.Y);
  return fClip.Intersects(d);
}

// The system clip is never recorded and is not touched by SaveDC or RestoreDC.
void TCanvas::SetSystemClip(const TRegion* region) {
  fHasSystemClip = region != nullptr;
  fSystemClip = region ? *region : TRegion();
  UpdateClip();
}

// --- Save / restore ----------------------------------------------------------

int TCanvas::SaveDC() {
  if (Recording()) Emit(MakeCall(coSaveDC));
  auto s = std::make_unique<State>();
  s->Pen.Assign(fPen.get());
  s->Brush.Assign(fBrush.get());
  s->Font.Assign(fFont.get());
  s->PenPos = fPenPos;
  s->Origin = fOrigin;
  s->BrushOrigin = fBrushOrigin;
  s->CopyMode = fCopyMode;
  s->TextFlags = fTextFlags;
  s->TextAlign = fTextAlign;
  s->BkMode = fBkMode;
  s->PolyFillMode = fPolyFillMode;
  s->StretchMode = fStretchMode;
  s->BkColor = fBkColor;
  s->TextColor = fTextColor;
  s->HasUserClip = fHasUserClip;
  s->UserClip = fUserClip;
  fSaved.push_back(std::move(s));
  // The new depth is returned: 1 after the first save.
  return static_cast<int>(fSaved.size());
}

bool TCanvas::RestoreDC(int level) {
  int count = static_cast<int>(fSaved.size());
  // Negative levels count from the top: with 3 saved states, -1 means 3 and -3 means 1. Anything
  // out of range returns false before anything is recorded or changed.
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return false;
  if (Recording()) {
    TCanvasCall call = MakeCall(coRestoreDC);
    // Recorded as a relative level, so restoring level 2 of 3 records -2 and playback does not
    // depend on the absolute depth.
    call.Args = {level - count - 1};
    Emit(std::move(call));
  }
  std::unique_ptr<State> s = std::move(fSaved[static_cast<size_t>(level - 1)]);
  // The restored state and every state saved after it are dropped.
  fSaved.resize(static_cast<size_t>(level - 1));
  fPen->Assign(&s->Pen);
  fBrush->Assign(&s->Brush);
  fFont->Assign(&s->Font);
  // The plain fields are written after the pen, brush and font, so their saved values are the last
  // ones written.
  fPenPos = s->PenPos;
  fOrigin = s->Origin;
  fBrushOrigin = s->BrushOrigin;
  fCopyMode = s->CopyMode;
  fTextFlags = s->TextFlags;
  fTextAlign = s->TextAlign;
  fBkMode = s->BkMode;
  fPolyFillMode = s->PolyFillMode;
  fStretchMode = s->StretchMode;
  fBkColor = s->BkColor;
  fTextColor = s->TextColor;
  fHasUserClip = s->HasUserClip;
  fUserClip = std::move(s->UserClip);
  UpdateClip();
  return true;
}

// --- Recording ---------------------------------------------------------------

TCanvasCall TCanvas::MakeCall(TCanvasOp op) const {
  // Each call carries a full copy of the state, so every recorded call can be replayed on its own.
  TCanvasCall c;
  c.Op = op;
  c.Pen = {fPen->Color(), fPen->Width(), fPen->Style(), fPen->Mode()};
  c.Brush = {fBrush->Color(), fBrush->Style(), fBrush->Pattern()};
  c.Font = {fFont->Name(),       fFont->Height(), fFont->Color(), fFont->Style(), fFont->Escapement(),
            fFont->Quality(),    fFont->Pitch(),  fFont->Charset()};
  c.BkMode = fBkMode;
  c.BkColor = fBkColor;
  c.TextColor = fTextColor;
  c.TextAlign = fTextAlign;
  c.PolyFillMode = fPolyFillMode;
  c.Origin = fOrigin;
  c.BrushOrigin = fBrushOrigin;
  c.PenPos = fPenPos;
  c.TextFlags = fTextFlags;
  return c;
}

void TCanvas::Emit(TCanvasCall&& call) {
  if (fRecorder) fRecorder->Record(call);
}

// --- Pixels ------------------------------------------------------------------

TColor TCanvas::Pixels(int32_t x, int32_t y) const {
  int32_t dx = x + fOrigin.X, dy = y + fOrigin.Y;
  // -1 is returned with no surface or outside the clip; since the clip lies inside the surface
  // bounds, the row read stays in range.
  if (!fSurface || !fClip.Contains(dx, dy)) return -1;
  return PixelToRGB(fSurface->Row(dy)[dx]);
}

void TCanvas::SetPixels(int32_t x, int32_t y, TColor color) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coSetPixel);
    // The logical coordinates are recorded, while the painter gets device coordinates and always
    // copies the pen colour.
    call.Args = {x, y, color};
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) p.PenPixel(x + fOrigin.X, y + fOrigin.Y, p.Pix(color), pmCopy);
  scope.Done();
}

}  // namespace plat
