// TCanvas: drawing on a 32-bit surface with the classic device rules.
//
// Design note
// -----------
// A canvas paints into a TSurface that somebody else owns (a bitmap, a
// window's back buffer, a printer page) and keeps the classic device state:
// pen, brush and font objects, pen position, background mode and colour, text
// colour, text alignment, polygon fill mode, brush origin, an origin offset
// (device = logical + Origin) and clipping. The rules are those of the
// classic device, exactly, because painted components are tested pixel by
// pixel:
//   * LineTo paints from the pen position up to, but not including, the end
//     point, and moves the pen there.
//   * FillRect, FrameRect, InvertRect and every rectangle exclude the right
//     column and the bottom row. Rectangle/Ellipse/RoundRect draw a 1-pixel
//     outline on the box's outermost pixels and fill the inside with the
//     brush; with a clear pen the filled area is one pixel narrower and
//     shorter (the right and bottom outline pixels are not painted).
//   * Cosmetic pens (width 1) use the classic dash patterns (dash 18/6, dot
//     3/3, dash-dot 9/6/3/6, dash-dot-dot 9/3/3/3/3/3); gaps are painted in the
//     background colour when the background mode is opaque. Wider pens are
//     solid with round ends and joins, centred on the outline; psInsideFrame
//     keeps them inside the box.
//   * Setting the brush makes the background colour the brush colour and the
//     background mode opaque for a solid brush, transparent otherwise;
//     setting the font makes the text colour the font colour (as the classic
//     canvas does when it selects its objects). The low-level setters
//     (SetBkMode, SetBkColor, SetTextColor) change them until the next change
//     of brush or font.
//   * Hatch and pattern brushes are aligned to the brush origin in surface
//     coordinates; hatches paint the hatch lines in the brush colour and the
//     rest in the background colour only when the mode is opaque.
//   * Monochrome sources are expanded in blits: black pixels become the text
//     colour, white pixels the background colour; colour sources copied to a
//     monochrome surface become white where they equal the background colour.
//   * Arc, Pie and Chord run counter-clockwise from the radial through the
//     start point to the radial through the end point; boxes may be given
//     with reversed corners.
//
// Clipping is the intersection of the surface, the system clip set by the
// window layer (SetSystemClip, device coordinates) and the clip region the
// caller selects (SelectClipRgn, device coordinates, or IntersectClipRect and
// ExcludeClipRect in logical ones). The common single-rectangle case runs on
// a fast path.
//
// Every public drawing call can be reported to a recorder with the tool and
// device state at the call (TRecordingCanvas, metafiles, the recording
// printer). Nested calls (DrawText painting its lines) are not reported
// separately.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/gfx/CanvasRecord.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"

namespace plat {

class TGraphic;
class TBitmap;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment (SetTextAlign).
constexpr uint32_t TA_NOUPDATECP = 0;
constexpr uint32_t TA_UPDATECP = 1;
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;

// Text output flags (TextFlags).
constexpr uint32_t ETO_OPAQUE = 2;
constexpr uint32_t ETO_CLIPPED = 4;

// DrawText formats.
constexpr uint32_t DT_TOP = 0x0;
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_EXPANDTABS = 0x40;
constexpr uint32_t DT_TABSTOP = 0x80;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_EXTERNALLEADING = 0x200;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;
constexpr uint32_t DT_INTERNAL = 0x1000;
constexpr uint32_t DT_EDITCONTROL = 0x2000;
constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
constexpr uint32_t DT_MODIFYSTRING = 0x10000;
constexpr uint32_t DT_RTLREADING = 0x20000;
constexpr uint32_t DT_WORD_ELLIPSIS = 0x40000;
constexpr uint32_t DT_HIDEPREFIX = 0x100000;
constexpr uint32_t DT_PREFIXONLY = 0x200000;

// DrawEdge edges.
constexpr uint32_t BDR_RAISEDOUTER = 0x1;
constexpr uint32_t BDR_SUNKENOUTER = 0x2;
constexpr uint32_t BDR_RAISEDINNER = 0x4;
constexpr uint32_t BDR_SUNKENINNER = 0x8;
constexpr uint32_t BDR_OUTER = 0x3;
constexpr uint32_t BDR_INNER = 0xC;
constexpr uint32_t BDR_RAISED = 0x5;
constexpr uint32_t BDR_SUNKEN = 0xA;
constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr uint32_t EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
// DrawEdge flags.
constexpr uint32_t BF_LEFT = 0x1;
constexpr uint32_t BF_TOP = 0x2;
constexpr uint32_t BF_RIGHT = 0x4;
constexpr uint32_t BF_BOTTOM = 0x8;
constexpr uint32_t BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr uint32_t BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr uint32_t BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr uint32_t BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr uint32_t BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr uint32_t BF_DIAGONAL = 0x10;
constexpr uint32_t BF_DIAGONAL_ENDTOPRIGHT = BF_DIAGONAL | BF_TOP | BF_RIGHT;
constexpr uint32_t BF_DIAGONAL_ENDTOPLEFT = BF_DIAGONAL | BF_TOP | BF_LEFT;
constexpr uint32_t BF_DIAGONAL_ENDBOTTOMLEFT = BF_DIAGONAL | BF_BOTTOM | BF_LEFT;
constexpr uint32_t BF_DIAGONAL_ENDBOTTOMRIGHT = BF_DIAGONAL | BF_BOTTOM | BF_RIGHT;
constexpr uint32_t BF_MIDDLE = 0x800;
constexpr uint32_t BF_SOFT = 0x1000;
constexpr uint32_t BF_ADJUST = 0x2000;
constexpr uint32_t BF_FLAT = 0x4000;
constexpr uint32_t BF_MONO = 0x8000;

// Raster operations (BitBlt, StretchBlt, PatBlt, CopyMode).
using TCopyMode = uint32_t;
constexpr TCopyMode SRCCOPY = 0x00CC0020;
constexpr TCopyMode SRCPAINT = 0x00EE0086;
constexpr TCopyMode SRCAND = 0x008800C6;
constexpr TCopyMode SRCINVERT = 0x00660046;
constexpr TCopyMode SRCERASE = 0x00440328;
constexpr TCopyMode NOTSRCCOPY = 0x00330008;
constexpr TCopyMode NOTSRCERASE = 0x001100A6;
constexpr TCopyMode MERGECOPY = 0x00C000CA;
constexpr TCopyMode MERGEPAINT = 0x00BB0226;
constexpr TCopyMode PATCOPY = 0x00F00021;
constexpr TCopyMode PATPAINT = 0x00FB0A09;
constexpr TCopyMode PATINVERT = 0x005A0049;
constexpr TCopyMode DSTINVERT = 0x00550009;
constexpr TCopyMode BLACKNESS = 0x00000042;
constexpr TCopyMode WHITENESS = 0x00FF0062;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmWhiteness = WHITENESS;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;

KIV_ENUM(TFillStyle, fsSurface, fsBorder)

class TCanvas : public TPersistent {
  KIV_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  explicit TCanvas(TSurface* surface);
  ~TCanvas() override;

  // The surface painted on (not owned); nullptr makes every call a no-op
  // that still records.
  TSurface* Surface() const { return fSurface; }
  virtual void SetSurface(TSurface* surface);

  // Tools. The setters copy the values (Assign).
  TPen* Pen() const { return fPen.get(); }
  void SetPen(TPen* value) { fPen->Assign(value); }
  TBrush* Brush() const { return fBrush.get(); }
  void SetBrush(TBrush* value) { fBrush->Assign(value); }
  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value) { fFont->Assign(value); }

  TPoint PenPos() const { return fPenPos; }
  void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
  TCopyMode CopyMode() const { return fCopyMode; }
  void SetCopyMode(TCopyMode value) { fCopyMode = value; }
  // ETO_OPAQUE / ETO_CLIPPED added to every TextOut.
  uint32_t TextFlags() const { return fTextFlags; }
  void SetTextFlags(uint32_t value) { fTextFlags = value; }
  // Colour of a pixel (logical coordinates); -1 outside the clip area or surface.
  TColor Pixels(int32_t x, int32_t y) const;
  void SetPixels(int32_t x, int32_t y, TColor color);
  // The clip box in logical coordinates.
  TRect ClipRect() const;

  // Device state.
  TPoint Origin() const { return fOrigin; }
  void SetOrigin(TPoint value) { fOrigin = value; }
  void MoveOrigin(int32_t dx, int32_t dy) { fOrigin = {fOrigin.X + dx, fOrigin.Y + dy}; }
  int BkMode() const { return fBkMode; }
  int SetBkMode(int mode);
  TColor BkColor() const { return fBkColor; }
  TColor SetBkColor(TColor color);
  TColor TextColor() const { return fTextColor; }
  TColor SetTextColor(TColor color);
  uint32_t TextAlign() const { return fTextAlign; }
  uint32_t SetTextAlign(uint32_t align);
  int PolyFillMode() const { return fPolyFillMode; }
  int SetPolyFillMode(int mode);
  TPoint BrushOrigin() const { return fBrushOrigin; }
  void SetBrushOrigin(TPoint value) { fBrushOrigin = value; }
  int StretchBltMode() const { return fStretchMode; }
  int SetStretchBltMode(int mode);

  // Clipping. SelectClipRgn takes device coordinates (nullptr removes the
  // clip); the others logical ones. They return the kind of the new clip.
  int SelectClipRgn(const TRegion* region);
  int IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int ExcludeClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int GetClipBox(TRect& box) const;
  // The selected clip region (device coordinates); false when none is selected.
  bool GetClipRgn(TRegion& region) const;
  bool PtVisible(int32_t x, int32_t y) const;
  bool RectVisible(const TRect& r) const;
  // The area the window layer allows (device coordinates); nullptr for all.
  void SetSystemClip(const TRegion* region);

  // Save/restore stack of tools, device state and clip. RestoreDC(-1)
  // restores the last save; a positive level restores that save and drops
  // the later ones. SaveDC returns the new level.
  int SaveDC();
  bool RestoreDC(int level);

  // Lines and shapes.
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Polyline(const TPoint* points, int count);
  void Polyline(std::initializer_list<TPoint> points) { Polyline(points.begin(), static_cast<int>(points.size())); }
  void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }
  void Polygon(const TPoint* points, int count);
  void Polygon(std::initializer_list<TPoint> points) { Polygon(points.begin(), static_cast<int>(points.size())); }
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void InvertRect(const TRect& r);
  // Xor of a dotted frame (every other pixel): drawing it twice restores the pixels.
  void DrawFocusRect(const TRect& r);
  // Fills from (x, y): fsSurface fills the connected area of `color`,
  // fsBorder the connected area up to a border of `color`.
  void FloodFill(int32_t x, int32_t y, TColor color, TFillStyle style);

  // Text. Positions refer to the top-left of the text cell (TextAlign).
  void TextOut(int32_t x, int32_t y, const std::string& text);
  // Text clipped to `r`; the rectangle is filled first unless the brush is clear.
  void TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text);
  int32_t TextWidth(const std::string& text) const;
  int32_t TextHeight(const std::string& text) const;
  TSize TextExtent(const std::string& text) const;
  void GetTextMetrics(TTextMetric& metrics) const;
  // Formatted text in a rectangle; returns the height of the text. With
  // DT_CALCRECT nothing is drawn and `r` receives the bounds of the text.
  int32_t DrawText(const std::string& text, TRect& r, uint32_t format);
  // Text with tab stops: none = every 8 average characters, one = every
  // tabs[0] pixels, several = positions from tabOrigin (negative = right
  // aligned at |value|). Returns the extent.
  TSize TabbedTextOut(int32_t x, int32_t y, const std::string& text, const std::vector<int32_t>& tabs,
                      int32_t tabOrigin);
  TSize GetTabbedTextExtent(const std::string& text, const std::vector<int32_t>& tabs) const;

  // 3-D frames with the classic colours; with BF_ADJUST `r` becomes the inside.
  bool DrawEdge(TRect& r, uint32_t edge, uint32_t flags);

  // Pictures and pixel copies.
  void Draw(int32_t x, int32_t y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies `source`'s rectangle of `canvas` into `dest` with CopyMode.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  // Copies `source` of `bitmap` to `dest`, painting the pixels of `color`
  // with the brush instead.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);
  bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy, TCopyMode rop);
  bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy, int32_t sw,
                  int32_t sh, TCopyMode rop);
  bool PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCopyMode rop);
  // Copies where `mask` is black and keeps the destination where it is white
  // (the masked copy of transparent images). The mask is addressed with the
  // same offsets as the source.
  bool MaskBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
               const TSurface& mask);
  // Copies, leaving the pixels of `transparent` (in the source) out.
  bool TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, TColor transparent);
  // The same operations from a bare surface (logical destination coordinates;
  // `sourceRect` in source pixels, stretched to `dest`).
  void StretchSurface(const TRect& dest, const TSurface& source, const TRect& sourceRect, TCopyMode rop);
  void MaskSurface(const TRect& dest, const TSurface& source, const TRect& sourceRect, const TSurface* mask,
                   int transparentPixel);

  // Recording: every public call is reported to `recorder` (not owned).
  TCanvasRecorder* Recorder() const { return fRecorder; }
  void SetRecorder(TCanvasRecorder* recorder) { fRecorder = recorder; }

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }
  TNotifyEvent OnChanging() const { return fOnChanging; }
  void SetOnChanging(TNotifyEvent handler) { fOnChanging = std::move(handler); }

protected:
  // Called before and after every drawing call.
  virtual void Changing();
  virtual void Changed();

private:
  friend class TCanvasScope;
  friend struct TCanvasPainter;
  struct State;

  void BrushChanged(TObject*);
  void FontChanged(TObject*);
  void UpdateClip();
  TCanvasCall MakeCall(TCanvasOp op) const;
  bool Recording() const { return fRecorder != nullptr && fDepth == 0; }
  void Emit(TCanvasCall&& call);
  TFontInstance& FontInstance() const { return fFont->Instance(); }
  void DrawTextLine(int32_t x, int32_t y, const std::u32string& text, int32_t underlineIndex, bool opaque,
                    const TRect* clip);
  TSize TabbedText(int32_t x, int32_t y, const std::string& text, const std::vector<int32_t>& tabs,
                   int32_t tabOrigin, bool draw);
  void ShapeOutline(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                    int32_t y4, int32_t ew, int32_t eh);

  TSurface* fSurface = nullptr;
  std::unique_ptr<TPen> fPen;
  std::unique_ptr<TBrush> fBrush;
  std::unique_ptr<TFont> fFont;
  TPoint fPenPos;
  TCopyMode fCopyMode = SRCCOPY;
  uint32_t fTextFlags = 0;
  TPoint fOrigin;
  int fBkMode = OPAQUE;
  TColor fBkColor = clWhite;
  TColor fTextColor = clWindowText;
  uint32_t fTextAlign = 0;
  int fPolyFillMode = ALTERNATE;
  TPoint fBrushOrigin;
  int fStretchMode = BLACKONWHITE;
  // Clipping: the selected region and the system one (device coordinates),
  // and the effective clip.
  bool fHasUserClip = false;
  TRegion fUserClip;
  bool fHasSystemClip = false;
  TRegion fSystemClip;
  TRegion fClip;
  bool fClipIsRect = true;
  TRect fClipRect;
  // Style position of the cosmetic pen pattern, carried between LineTo calls.
  int32_t fStylePos = 0;
  std::vector<std::unique_ptr<State>> fSaved;
  TCanvasRecorder* fRecorder = nullptr;
  int fDepth = 0;
  TNotifyEvent fOnChange;
  TNotifyEvent fOnChanging;
};

// Saves the canvas state and restores it when it goes out of scope.
class TCanvasStateGuard {
public:
  explicit TCanvasStateGuard(TCanvas& canvas) : fCanvas(canvas), fLevel(canvas.SaveDC()) {}
  ~TCanvasStateGuard() { fCanvas.RestoreDC(fLevel); }
  TCanvasStateGuard(const TCanvasStateGuard&) = delete;
  TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
  TCanvas& fCanvas;
  int fLevel;
};

}  // namespace plat
