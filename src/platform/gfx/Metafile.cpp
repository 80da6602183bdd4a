// TMetafile: record replay, the library's record format and the WMF reader.
#include "platform/gfx/Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Bitmap.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TMetafile)
KIV_IMPLEMENT_CLASS(TMetafileCanvas)

// --- TMetafile ---------------------------------------------------------------

void TMetafile::Assign(TPersistent* source) {
  // Copies the records, frame, size and units per inch from another metafile and fires Changed
  // once. Records share any image surfaces they hold through their pointers. Self-assignment
  // returns early. Other sources go to TGraphic::Assign.
  if (auto* m = ObjectCast<TMetafile>(source)) {
    if (m == this) return;
    fRecords = m->fRecords;
    fFrame = m->fFrame;
    fWidth = m->fWidth;
    fHeight = m->fHeight;
    fInch = m->fInch;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

// Negative widths are stored as 0. When no frame has been set yet, the frame follows the size, so
// drawing maps 0..width onto the target.
void TMetafile::SetWidth(int32_t value) {
  if (value == fWidth) return;
  fWidth = std::max(0, value);
  if (fFrame.Empty()) fFrame = {0, 0, fWidth, fHeight};
  Changed();
}

void TMetafile::SetHeight(int32_t value) {
  if (value == fHeight) return;
  fHeight = std::max(0, value);
  if (fFrame.Empty()) fFrame = {0, 0, fWidth, fHeight};
  Changed();
}

// Converts pixels, taken at 96 per inch, to hundredths of a millimetre (2540 per inch). For
// example, 96 pixels give 2540.
int32_t TMetafile::MMWidth() const { return static_cast<int32_t>(std::lround(fWidth * 2540.0 / 96)); }
int32_t TMetafile::MMHeight() const { return static_cast<int32_t>(std::lround(fHeight * 2540.0 / 96)); }

void TMetafile::SetFrame(const TRect& frame) {
  fFrame = NormalizeRect(frame);
  Changed();
}

void TMetafile::SetRecords(std::vector<TCanvasCall> records) {
  fRecords = std::move(records);
  Changed();
}

// Resets everything, including the frame and units per inch. Draw then falls back to a 1 x 1
// frame.
void TMetafile::Clear() {
  fRecords.clear();
  fFrame = {};
  fWidth = fHeight = fInch = 0;
  Changed();
}

// With no frame, the records map from a frame of the metafile's size, at least 1 x 1. SaveDC and
// RestoreDC around the replay undo the pen, brush, font and clip changes the records make. They
// also undo any coSaveDC a record left unmatched.
void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  TRect frame = fFrame.Empty() ? TRect{0, 0, std::max(1, fWidth), std::max(1, fHeight)} : fFrame;
  int level = canvas.SaveDC();
  for (const auto& call : fRecords) ReplayCall(canvas, call, frame, rect);
  canvas.RestoreDC(level);
}

// --- TMetafileCanvas ---------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile) : fMetafile(metafile) { SetRecorder(this); }

// Commit is idempotent, so a canvas that was already committed changes nothing here.
TMetafileCanvas::~TMetafileCanvas() {
  try {
    Commit();
  } catch (...) {
    // A destructor must not throw; the records are lost only if the
    // metafile's own change handler failed.
  }
}

// Moves the recorded calls into the metafile only once. After that, Record ignores further calls,
// and a canvas without a metafile never commits.
void TMetafileCanvas::Commit() {
  if (fCommitted || !fMetafile) return;
  fCommitted = true;
  fMetafile->SetRecords(std::move(fCalls));
}

void TMetafileCanvas::Record(const TCanvasCall& call) {
  if (!fCommitted) fCalls.push_back(call);
}

// --- Replay ------------------------------------------------------------------

namespace {

// Maps recorded coordinates from the frame to the destination rectangle. X = Dest.Left + (x +
// Origin.X - Frame.Left) * SX. For example, frame 0..100 onto dest 10..60 gives SX 0.5, so x = 40
// maps to 30.
struct TMap {
  TRect Frame, Dest;
  double SX = 1, SY = 1;
  TPoint Origin;
  // Mapped coordinates are kept within +-2^29 so that later arithmetic cannot overflow.
  static int32_t Clamp(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -536870912.0, 536870912.0))); }
  int32_t X(int32_t x) const { return Clamp(Dest.Left + (double(x) + Origin.X - Frame.Left) * SX); }
  int32_t Y(int32_t y) const { return Clamp(Dest.Top + (double(y) + Origin.Y - Frame.Top) * SY); }
  TPoint P(TPoint p) const { return {X(p.X), Y(p.Y)}; }
  TRect R(const TRect& r) const { return {X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; }
  // Lengths use the absolute scale, so a mirrored frame still gives positive widths and radii.
  int32_t W(int32_t w) const { return Clamp(w * std::abs(SX)); }
  int32_t H(int32_t h) const { return Clamp(h * std::abs(SY)); }
};

// Loads the drawing state captured with each call onto the target canvas before its operation
// runs. Each call is therefore replayed on its own, with no state carried from the one before.
void ApplyState(TCanvas& c, const TCanvasCall& call, const TMap& m) {
  TPen* pen = c.Pen();
  pen->SetColor(call.Pen.Color);
  pen->SetStyle(call.Pen.Style);
  pen->SetMode(call.Pen.Mode);
  // Widths of 1 or less stay 1 at any scale. Wider pens scale with the horizontal factor but never
  // drop below 1. For example, width 4 at scale 0.5 gives 2.
  pen->SetWidth(call.Pen.Width <= 1 ? 1 : std::max(1, m.W(call.Pen.Width)));
  TBrush* brush = c.Brush();
  brush->SetStyle(call.Brush.Style);
  brush->SetColor(call.Brush.Color);
  brush->SetStyle(call.Brush.Style);
  if (call.Brush.Pattern) {
    TBitmap pattern;
    pattern.SetSize(call.Brush.Pattern->Width(), call.Brush.Pattern->Height());
    pattern.Surface()->CopyFrom(*call.Brush.Pattern, call.Brush.Pattern->BoundsRect(), 0, 0);
    pattern.Surface()->SetMonochrome(call.Brush.Pattern->Monochrome());
    brush->SetBitmap(&pattern);
  }
  TFont* font = c.Font();
  if (!call.Font.Name.empty()) font->SetName(call.Font.Name);
  int32_t h = call.Font.Height;
  // Height 0 is kept as 0. Otherwise the sign is kept and the magnitude is scaled vertically, with
  // a minimum of 1. For example, -20 at scale 0.5 gives -10.
  font->SetHeight(h == 0 ? 0 : (h < 0 ? -std::max(1, m.H(-h)) : std::max(1, m.H(h))));
  font->SetColor(call.Font.Color);
  font->SetStyle(call.Font.Style);
  font->SetEscapement(call.Font.Escapement);
  font->SetQuality(call.Font.Quality);
  font->SetPitch(call.Font.Pitch);
  font->SetCharset(call.Font.Charset);
  c.SetBkMode(call.BkMode);
  c.SetBkColor(call.BkColor);
  c.SetTextColor(call.TextColor);
  c.SetTextAlign(call.TextAlign);
  c.SetPolyFillMode(call.PolyFillMode);
  c.SetTextFlags(call.TextFlags);
}

// Missing arguments read as 0, so short argument lists never index out of range.
int32_t A(const TCanvasCall& c, size_t i) { return i < c.Args.size() ? c.Args[i] : 0; }

}  // namespace

// Replays one recorded call mapped from `frame` onto `dest`. An empty frame dimension gives scale
// 1 on that axis. Every point list is mapped up front, though only the poly operations use it.
void ReplayCall(TCanvas& c, const TCanvasCall& call, const TRect& frame, const TRect& dest) {
  TMap m;
  m.Frame = frame;
  m.Dest = dest;
  double fw = double(frame.Right) - frame.Left, fh = double(frame.Bottom) - frame.Top;
  m.SX = fw != 0 ? (double(dest.Right) - dest.Left) / fw : 1;
  m.SY = fh != 0 ? (double(dest.Bottom) - dest.Top) / fh : 1;
  m.Origin = call.Origin;
  ApplyState(c, call, m);
  std::vector<TPoint> pts;
  for (const TPoint& p : call.Points) pts.push_back(m.P(p));
  switch (call.Op) {
    case coMoveTo: c.MoveTo(m.X(A(call, 0)), m.Y(A(call, 1))); break;
    case coLineTo:
      // The recorded pen position is the start of the line, so the line does not depend on the
      // target canvas's current position.
      c.MoveTo(m.X(call.PenPos.X), m.Y(call.PenPos.Y));
      c.LineTo(m.X(A(call, 0)), m.Y(A(call, 1)));
      break;
    case coPolyline: c.Polyline(pts); break;
    case coPolygon:
      // Flags carries the fill mode for polygons. A value of 0 gives ALTERNATE.
      c.SetPolyFillMode(static_cast<int>(call.Flags ? call.Flags : ALTERNATE));
      c.Polygon(pts);
      break;
    case coRectangle: c.Rectangle(m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3))); break;
    case coEllipse: c.Ellipse(m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3))); break;
    case coRoundRect:
      c.RoundRect(m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3)), m.W(A(call, 4)), m.H(A(call, 5)));
      break;
    case coArc:
    case coPie:
    case coChord: {
      int32_t v[8] = {m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3)),
                      m.X(A(call, 4)), m.Y(A(call, 5)), m.X(A(call, 6)), m.Y(A(call, 7))};
      if (call.Op == coArc) c.Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      if (call.Op == coPie) c.Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      if (call.Op == coChord) c.Chord(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    }
    case coFillRect: c.FillRect(m.R(call.Rect)); break;
    case coFrameRect: c.FrameRect(m.R(call.Rect)); break;
    case coInvertRect: c.InvertRect(m.R(call.Rect)); break;
    case coDrawFocusRect: c.DrawFocusRect(m.R(call.Rect)); break;
    case coSetPixel: c.SetPixels(m.X(A(call, 0)), m.Y(A(call, 1)), A(call, 2)); break;
    case coTextOut: c.TextOut(m.X(A(call, 0)), m.Y(A(call, 1)), call.Text); break;
    case coTextRect: c.TextRect(m.R(call.Rect), m.X(A(call, 0)), m.Y(A(call, 1)), call.Text); break;
    case coDrawText: {
      TRect r = m.R(call.Rect);
      c.DrawText(call.Text, r, call.Flags);
      break;
    }
    case coTabbedTextOut: {
      std::vector<int32_t> tabs;
      for (int32_t t : call.Tabs) tabs.push_back(t < 0 ? -m.W(-t) : m.W(t));
      c.TabbedTextOut(m.X(A(call, 0)), m.Y(A(call, 1)), call.Text, tabs, m.X(A(call, 2)));
      break;
    }
    case coDrawEdge: {
      TRect r = m.R(call.Rect);
      // BF_ADJUST is cleared from the second flag word before drawing the edge.
      c.DrawEdge(r, call.Flags, call.Flags2 & ~BF_ADJUST);
      break;
    }
    case coBitBlt:
    case coStretchBlt:
    case coPatBlt:
    case coMaskBlt:
    case coTransparentBlt:
    case coDraw: {
      // coDraw keeps its target in Rect. The blit operations give x, y, width and height in Args 0
      // to 3, turned here into a rectangle before mapping.
      TRect r = call.Op == coDraw ? m.R(call.Rect)
                                  : m.R({A(call, 0), A(call, 1), A(call, 0) + A(call, 2), A(call, 1) + A(call, 3)});
      if (call.Op == coPatBlt) {
        c.PatBlt(r.Left, r.Top, r.Width(), r.Height(), call.Flags);
      } else if (call.Image) {
        TRect src = call.Image->BoundsRect();
        // A recorded mask takes precedence. Otherwise, coTransparentBlt keys on the colour in Args
        // 8, and coDraw keys on Args 0 when that value is 0 or more. Everything else is stretched
        // with the recorded raster code, or SRCCOPY for coDraw.
        if (call.Mask)
          c.MaskSurface(r, *call.Image, src, call.Mask.get(), -1);
        else if (call.Op == coTransparentBlt || (call.Op == coDraw && A(call, 0) >= 0)) {
          int key = call.Op == coDraw ? A(call, 0) : static_cast<int>(ColorToPixel(A(call, 8)));
          c.MaskSurface(r, *call.Image, src, nullptr, key);
        } else
          c.StretchSurface(r, *call.Image, src, call.Op == coDraw ? SRCCOPY : call.Flags);
      }
      break;
    }
    case coFloodFill: c.FloodFill(m.X(A(call, 0)), m.Y(A(call, 1)), A(call, 2), static_cast<TFillStyle>(A(call, 3) ? 1 : 0)); break;
    case coSelectClipRgn: {
      // Flags 0 removes clipping. Otherwise the points come in corner pairs, each pair one
      // rectangle, and the pieces are joined into the region. A trailing unpaired point is
      // ignored.
      if (!call.Flags) {
        c.SelectClipRgn(nullptr);
        break;
      }
      TRegion rgn;
      for (size_t i = 0; i + 1 < call.Points.size(); i += 2) {
        TPoint a = call.Points[i], b = call.Points[i + 1];
        // Device coordinates of the recording canvas: map without its origin.
        TMap dm = m;
        dm.Origin = {};
        TRect r = NormalizeRect({dm.X(a.X), dm.Y(a.Y), dm.X(b.X), dm.Y(b.Y)});
        // The region is built in the target canvas's device space, so it is shifted by the
        // canvas's own origin.
        OffsetRect(r, c.Origin().X, c.Origin().Y);
        rgn.Combine(rgn, TRegion(r), RGN_OR);
      }
      c.SelectClipRgn(&rgn);
      break;
    }
    case coIntersectClipRect: c.IntersectClipRect(m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3))); break;
    case coExcludeClipRect: c.ExcludeClipRect(m.X(A(call, 0)), m.Y(A(call, 1)), m.X(A(call, 2)), m.Y(A(call, 3))); break;
    case coSaveDC: c.SaveDC(); break;
    case coRestoreDC: c.RestoreDC(A(call, 0)); break;
  }
}

// Replays calls at scale 1 from a unit frame to a unit destination, so each coordinate moves only
// by the call's recorded Origin.
void ReplayCalls(TCanvas& canvas, const std::vector<TCanvasCall>& calls) {
  TRect unit{0, 0, 1, 1};
  for (const auto& call : calls) ReplayCall(canvas, call, unit, unit);
}

// --- The record format ---------------------------------------------------------

namespace {

constexpr char kMagic[4] = {'K', 'M', 'F', '1'};

// Writes the record format little-endian. Strings and images carry a 32-bit length prefix. A
// missing or empty image writes length 0. Monochrome images are stored as 1-bit BMP and all others
// as 24-bit BMP.
class TOut {
public:
  std::string Data;
  void U8(uint8_t v) { Data.push_back(static_cast<char>(v)); }
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) Data.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  }
  void Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    Data += s;
  }
  void Surface(const std::shared_ptr<const TSurface>& s) {
    if (!s || s->Empty()) {
      I32(0);
      return;
    }
    Str(EncodeBmp(*s, s->Monochrome() ? pf1bit : pf24bit));
  }
};

class TIn {
public:
  TIn(const uint8_t* d, size_t n) : fD(d), fN(n) {}
  [[noreturn]] static void Bad(const std::string& what) { throw EInvalidGraphic("Invalid metafile: " + what); }
  // fP never passes fN, since reads only advance after Need or Count succeed. So fN - fP is the
  // number of bytes still unread.
  void Need(size_t n) {
    if (fN - fP < n) Bad("the record data is truncated");
  }
  uint8_t U8() {
    Need(1);
    return fD[fP++];
  }
  int32_t I32() {
    Need(4);
    uint32_t v = uint32_t(fD[fP]) | (uint32_t(fD[fP + 1]) << 8) | (uint32_t(fD[fP + 2]) << 16) | (uint32_t(fD[fP + 3]) << 24);
    fP += 4;
    return static_cast<int32_t>(v);
  }
  // Reads an element count and rejects it when it is negative or when `unit` bytes per element
  // would not fit in what remains. For example, with 100 bytes left and unit 4, any count above 25
  // throws before allocation.
  size_t Count(size_t unit) {
    int32_t n = I32();
    if (n < 0 || static_cast<size_t>(n) > (fN - fP) / unit) Bad("a count of " + std::to_string(n) + " exceeds the data");
    return static_cast<size_t>(n);
  }
  std::string Str() {
    size_t n = Count(1);
    std::string s(reinterpret_cast<const char*>(fD + fP), n);
    fP += n;
    return s;
  }
  // A zero-length string stands for no image and returns a null pointer. Anything else must decode
  // as a BMP.
  std::shared_ptr<const TSurface> Surface() {
    std::string bmp = Str();
    if (bmp.empty()) return nullptr;
    TDibImage img = DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
    return std::make_shared<TSurface>(std::move(img.Pixels));
  }
  bool End() const { return fP >= fN; }

private:
  const uint8_t* fD;
  size_t fN;
  size_t fP = 0;
};

// Coordinates of the record format stay within +-2^28 (what a canvas can use
// without overflow).
int32_t Coord(int32_t v) {
  // The bound is 2^28, which is 268435456, in either direction. Values outside it throw
  // EInvalidGraphic through TIn::Bad.
  if (v < -(1 << 28) || v > (1 << 28)) TIn::Bad("coordinate " + std::to_string(v) + " out of range");
  return v;
}

template <class E>
E Enum(int v, int count) {
  // Accepts only 0 to count - 1, so out-of-range bytes cannot become enum values.
  if (v < 0 || v >= count) TIn::Bad("value " + std::to_string(v) + " out of range");
  return static_cast<E>(v);
}

}  // namespace

// Writes the magic bytes, the frame, the width, height and units per inch, the record count, and
// then each record's fields. LoadFromStream reads these back in exactly the same order, so adding
// or reordering a field needs the same change in both methods.
void TMetafile::SaveToStream(TStream& stream) {
  TOut o;
  o.Data.append(kMagic, 4);
  for (int32_t v : {fFrame.Left, fFrame.Top, fFrame.Right, fFrame.Bottom, fWidth, fHeight, fInch}) o.I32(v);
  o.I32(static_cast<int32_t>(fRecords.size()));
  for (const auto& c : fRecords) {
    o.U8(c.Op);
    o.I32(static_cast<int32_t>(c.Args.size()));
    for (int32_t a : c.Args) o.I32(a);
    o.I32(static_cast<int32_t>(c.Points.size()));
    for (const TPoint& p : c.Points) {
      o.I32(p.X);
      o.I32(p.Y);
    }
    o.I32(static_cast<int32_t>(c.Tabs.size()));
    for (int32_t t : c.Tabs) o.I32(t);
    o.Str(c.Text);
    for (int32_t v : {c.Rect.Left, c.Rect.Top, c.Rect.Right, c.Rect.Bottom}) o.I32(v);
    o.I32(static_cast<int32_t>(c.Flags));
    o.I32(static_cast<int32_t>(c.Flags2));
    o.I32(c.Pen.Color);
    o.I32(c.Pen.Width);
    o.U8(c.Pen.Style);
    o.U8(c.Pen.Mode);
    o.I32(c.Brush.Color);
    o.U8(c.Brush.Style);
    o.Surface(c.Brush.Pattern);
    o.Str(c.Font.Name);
    o.I32(c.Font.Height);
    o.I32(c.Font.Color);
    o.U8(static_cast<uint8_t>(c.Font.Style.Mask()));
    o.I32(c.Font.Escapement);
    o.U8(c.Font.Quality);
    o.U8(c.Font.Pitch);
    o.U8(c.Font.Charset);
    o.I32(c.BkMode);
    o.I32(c.BkColor);
    o.I32(c.TextColor);
    o.I32(static_cast<int32_t>(c.TextAlign));
    o.I32(c.PolyFillMode);
    for (int32_t v : {c.Origin.X, c.Origin.Y, c.BrushOrigin.X, c.BrushOrigin.Y, c.PenPos.X, c.PenPos.Y}) o.I32(v);
    o.I32(static_cast<int32_t>(c.TextFlags));
    o.Surface(c.Image);
    o.Surface(c.Mask);
    o.U8(c.ImageMonochrome);
  }
  stream.WriteString(o.Data);
}

// Data without the magic bytes is parsed as WMF. The record format is parsed into a temporary
// metafile and copied into this one only after the last byte is checked. A throw part way through
// therefore leaves the metafile unchanged.
void TMetafile::LoadFromStream(TStream& stream) {
  std::string bytes = stream.ReadAll();
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < 4 || std::memcmp(d, kMagic, 4) != 0) {
    LoadFromWmf(d, bytes.size());
    return;
  }
  TIn in(d + 4, bytes.size() - 4);
  TMetafile m;
  int32_t f[7];
  for (int32_t& v : f) v = in.I32();
  m.fFrame = {Coord(f[0]), Coord(f[1]), Coord(f[2]), Coord(f[3])};
  // Width and height must lie between 0 and 65535. The units-per-inch value is taken as it is.
  if (f[4] < 0 || f[5] < 0 || f[4] > 65535 || f[5] > 65535) TIn::Bad("size " + std::to_string(f[4]) + " x " + std::to_string(f[5]));
  m.fWidth = f[4];
  m.fHeight = f[5];
  m.fInch = f[6];
  // The bound assumes at least 16 bytes for each record.
  size_t n = in.Count(16);
  for (size_t i = 0; i < n; ++i) {
    TCanvasCall c;
    c.Op = Enum<TCanvasOp>(in.U8(), coRestoreDC + 1);
    for (size_t k = in.Count(4); k > 0; --k) c.Args.push_back(in.I32());
    // Colours and raster codes travel in Args too; coordinates are checked
    // where the operation uses them (Coord).
    for (size_t k = in.Count(8); k > 0; --k) {
      int32_t x = Coord(in.I32());
      c.Points.push_back({x, Coord(in.I32())});
    }
    for (size_t k = in.Count(4); k > 0; --k) c.Tabs.push_back(Coord(in.I32()));
    c.Text = in.Str();
    int32_t r[4];
    for (int32_t& v : r) v = in.I32();
    c.Rect = {Coord(r[0]), Coord(r[1]), Coord(r[2]), Coord(r[3])};
    c.Flags = static_cast<uint32_t>(in.I32());
    c.Flags2 = static_cast<uint32_t>(in.I32());
    c.Pen.Color = in.I32();
    // Pen width is forced into the range 1 to 10000, and font height into -10000 to 10000.
    // Escapement keeps the sign of its remainder modulo 3600.
    c.Pen.Width = std::clamp(in.I32(), 1, 10000);
    c.Pen.Style = Enum<TPenStyle>(in.U8(), psInsideFrame + 1);
    c.Pen.Mode = Enum<TPenMode>(in.U8(), pmNotXor + 1);
    c.Brush.Color = in.I32();
    c.Brush.Style = Enum<TBrushStyle>(in.U8(), bsDiagCross + 1);
    c.Brush.Pattern = in.Surface();
    c.Font.Name = in.Str();
    c.Font.Height = std::clamp(in.I32(), -10000, 10000);
    c.Font.Color = in.I32();
    // Only the four low bits of the style byte are kept.
    c.Font.Style = TFontStyles::FromMask(in.U8() & 0x0F);
    c.Font.Escapement = in.I32() % 3600;
    c.Font.Quality = Enum<TFontQuality>(in.U8(), fqClearTypeNatural + 1);
    c.Font.Pitch = Enum<TFontPitch>(in.U8(), fpFixed + 1);
    c.Font.Charset = in.U8();
    c.BkMode = in.I32();
    c.BkColor = in.I32();
    c.TextColor = in.I32();
    c.TextAlign = static_cast<uint32_t>(in.I32());
    c.PolyFillMode = in.I32();
    int32_t o[6];
    for (int32_t& v : o) v = in.I32();
    c.Origin = {Coord(o[0]), Coord(o[1])};
    c.BrushOrigin = {Coord(o[2]), Coord(o[3])};
    c.PenPos = {Coord(o[4]), Coord(o[5])};
    c.TextFlags = static_cast<uint32_t>(in.I32());
    c.Image = in.Surface();
    c.Mask = in.Surface();
    c.ImageMonochrome = in.U8() != 0;
    // The decoded image is held through a const pointer, so a copy is made to carry the monochrome
    // flag.
    if (c.Image && c.ImageMonochrome) {
      auto mono = std::make_shared<TSurface>(*c.Image);
      mono->SetMonochrome(true);
      c.Image = mono;
    }
    m.fRecords.push_back(std::move(c));
  }
  // Trailing bytes after the declared records make the whole load fail.
  if (!in.End()) TIn::Bad("unexpected data after the last record");
  fRecords = std::move(m.fRecords);
  fFrame = m.fFrame;
  fWidth = m.fWidth;
  fHeight = m.fHeight;
  fInch = m.fInch;
  Changed();
}

// --- WMF ---------------------------------------------------------------------

namespace {

[[noreturn]] void BadWmf(const std::string& what) { throw EInvalidGraphic("Invalid metafile: " + what); }

struct TWmfObject {
  enum TKind { kFree, kPen, kBrush, kFont, kOther } Kind = kFree;
  TPenState Pen;
  TBrushState Brush;
  TFontState Font;
};

// ROP2 codes 1 to 16 index the table, and entry 0 is never read. Any other code gives pmCopy.
TPenMode PenModeOfRop2(int r) {
  static const TPenMode map[17] = {pmCopy,      pmBlack,     pmNotMerge,   pmMaskNotPen, pmNotCopy, pmMaskPenNot,
                                   pmNot,       pmXor,       pmNotMask,    pmMask,       pmNotXor,  pmNop,
                                   pmMergeNotPen, pmCopy,    pmMergePenNot, pmMerge,     pmWhite};
  return r >= 1 && r <= 16 ? map[r] : pmCopy;
}

}  // namespace

// Reads WMF records into recorded canvas calls. A running `state` tracks colours, modes, pen
// position and selected objects, and each drawing record takes a copy of that state. The frame
// comes, in order of preference, from the placeable header, then the window origin and extent,
// then the bounds of all points. This metafile changes only after the end record has been seen.
void TMetafile::LoadFromWmf(const uint8_t* data, size_t size) {
  size_t pos = 0;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
  TRect bbox;
  int32_t inch = 0;
  bool placeable = false;
  // The placeable-header signature. Its header is 22 bytes and holds a signed 16-bit bounding box
  // and units per inch. Its checksum is the XOR of the first ten 16-bit words.
  if (size >= 4 && u32(0) == 0x9AC6CDD7u) {
    if (size < 22) BadWmf("the placeable header is truncated");
    bbox = NormalizeRect({static_cast<int16_t>(u16(6)), static_cast<int16_t>(u16(8)), static_cast<int16_t>(u16(10)),
                          static_cast<int16_t>(u16(12))});
    inch = u16(14);
    if (inch == 0) BadWmf("the placeable header gives 0 units per inch");
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= u16(i);
    if (sum != u16(20)) BadWmf("the placeable header checksum is wrong");
    placeable = true;
    pos = 22;
  }
  // The standard header is 18 bytes long. totalWords counts 16-bit words from the start of this
  // header, so `end` is pos + 2 * totalWords. For example, 12 words end 24 bytes after it.
  if (size - pos < 18) BadWmf("the header is truncated");
  uint16_t type = u16(pos), headerWords = u16(pos + 2), version = u16(pos + 4);
  uint32_t totalWords = u32(pos + 6);
  uint16_t numObjects = u16(pos + 10);
  if (type != 1 && type != 2) BadWmf("unknown type " + std::to_string(type));
  if (headerWords != 9) BadWmf("header size of " + std::to_string(headerWords) + " words (must be 9)");
  if (version != 0x0100 && version != 0x0300) BadWmf("unknown version 0x" + std::to_string(version));
  if (totalWords < 9 + 3) BadWmf("the file size field is too small");
  if (static_cast<uint64_t>(totalWords) * 2 > size - pos)
    BadWmf("the data is truncated (" + std::to_string(static_cast<uint64_t>(totalWords) * 2) + " bytes declared, " +
           std::to_string(size - pos) + " present)");
  size_t end = pos + static_cast<size_t>(totalWords) * 2;
  pos += 18;

  // The object table has the size given in the header. Created objects fill the lowest free slot,
  // and SELECTOBJECT and DELETEOBJECT refer to slots by index.
  std::vector<TWmfObject> objects(numObjects);
  TCanvasCall state;
  state.Font.Name = "System";
  state.Font.Height = 16;
  state.BkMode = OPAQUE;
  state.BkColor = clWhite;
  state.TextColor = clBlack;
  state.Brush = {clWhite, bsSolid, nullptr};
  TPoint winOrg{0, 0}, winExt{0, 0};
  bool haveExt = false;
  std::vector<TCanvasCall> records;
  std::vector<TPoint> allPoints;
  bool sawEof = false;
  int savedDepth = 0;
  // Each record starts with a 32-bit size in words and a 16-bit function, followed by words - 3
  // parameter words. Every record is checked to fit before `end`.
  while (pos + 6 <= end) {
    uint32_t words = u32(pos);
    uint16_t func = u16(pos + 4);
    if (words < 3) BadWmf("a record of " + std::to_string(words) + " words");
    if (static_cast<uint64_t>(words) * 2 > end - pos) BadWmf("a record runs past the end of the data");
    size_t p = pos + 6;
    size_t nParams = (static_cast<size_t>(words) * 2 - 6) / 2;
    // Parameters come last-first, so where a record gives a point, x is the higher index and y the
    // lower one. For example, SETWINDOWORG reads x from par(1) and y from par(0).
    auto par = [&](size_t i) -> int16_t {
      if (i >= nParams) BadWmf("record 0x" + std::to_string(func) + " has too few parameters");
      return static_cast<int16_t>(u16(p + 2 * i));
    };
    auto parU32 = [&](size_t i) -> uint32_t { return uint32_t(static_cast<uint16_t>(par(i))) | (uint32_t(static_cast<uint16_t>(par(i + 1))) << 16); };
    // Colours take the low 24 bits of two parameter words, starting at word i.
    auto color = [&](size_t i) -> TColor { return static_cast<TColor>(parU32(i) & 0xFFFFFF); };
    auto add = [&](TCanvasCall call) {
      for (const TPoint& pt : call.Points) allPoints.push_back(pt);
      records.push_back(std::move(call));
    };
    // Copies the current state into a new call but clears the per-operation arguments, points,
    // text and images.
    auto make = [&](TCanvasOp op) {
      TCanvasCall c = state;
      c.Op = op;
      c.Args.clear();
      c.Points.clear();
      c.Text.clear();
      c.Image.reset();
      c.Mask.reset();
      return c;
    };
    // Picks the lowest free slot. Creating more objects than the header declared throws.
    auto allocObject = [&]() -> TWmfObject* {
      for (auto& o : objects)
        if (o.Kind == TWmfObject::kFree) return &o;
      BadWmf("more objects created than the header declares");
    };
    // The DIB starts at parameter word `firstWord` and may use the rest of the record.
    auto dib = [&](size_t firstWord) -> std::shared_ptr<const TSurface> {
      size_t at = p + firstWord * 2;
      if (at > pos + static_cast<size_t>(words) * 2) BadWmf("a bitmap record is truncated");
      TDibImage img = DecodeDib(data + at, pos + static_cast<size_t>(words) * 2 - at);
      return std::make_shared<TSurface>(std::move(img.Pixels));
    };
    switch (func) {
      case 0x0000: sawEof = true; break;
      case 0x0201: state.BkColor = color(0); break;                         // SETBKCOLOR
      case 0x0102: state.BkMode = par(0) == 1 ? TRANSPARENT : OPAQUE; break;  // SETBKMODE
      case 0x0104: state.Pen.Mode = PenModeOfRop2(par(0)); break;          // SETROP2
      case 0x0106: state.PolyFillMode = par(0) == 2 ? WINDING : ALTERNATE; break;
      case 0x0209: state.TextColor = color(0); break;                       // SETTEXTCOLOR
      case 0x012E: state.TextAlign = static_cast<uint16_t>(par(0)); break;  // SETTEXTALIGN
      case 0x020B: winOrg = {par(1), par(0)}; break;                        // SETWINDOWORG
      case 0x020C:                                                          // SETWINDOWEXT
        winExt = {par(1), par(0)};
        haveExt = true;
        break;
      case 0x0103: case 0x0107: case 0x020D: case 0x020E: case 0x0035: case 0x0234: case 0x0626: case 0x0231:
      case 0x0211: case 0x0410: case 0x0412: case 0x0220: case 0x0228: case 0x0419: case 0x0037: case 0x0139:
        break;  // mapping, stretch and palette details: the frame decides the mapping
      case 0x0214: state.PenPos = {par(1), par(0)}; add([&] { auto c = make(coMoveTo); c.Args = {par(1), par(0)}; return c; }()); break;
      case 0x0213: {  // LINETO
        // The call is made before the state's pen position moves, so it records the start point
        // that replay draws from.
        auto c = make(coLineTo);
        c.Args = {par(1), par(0)};
        c.Points = {state.PenPos, {par(1), par(0)}};
        state.PenPos = {par(1), par(0)};
        add(std::move(c));
        break;
      }
      case 0x041B: case 0x0418: {  // RECTANGLE, ELLIPSE
        auto c = make(func == 0x041B ? coRectangle : coEllipse);
        c.Args = {par(3), par(2), par(1), par(0)};
        c.Points = {{par(3), par(2)}, {par(1), par(0)}};
        add(std::move(c));
        break;
      }
      case 0x061C: {  // ROUNDRECT
        auto c = make(coRoundRect);
        c.Args = {par(5), par(4), par(3), par(2), par(1), par(0)};
        c.Points = {{par(5), par(4)}, {par(3), par(2)}};
        add(std::move(c));
        break;
      }
      case 0x0817: case 0x081A: case 0x0830: {  // ARC, PIE, CHORD
        auto c = make(func == 0x0817 ? coArc : func == 0x081A ? coPie : coChord);
        c.Args = {par(7), par(6), par(5), par(4), par(3), par(2), par(1), par(0)};
        c.Points = {{par(7), par(6)}, {par(5), par(4)}};
        add(std::move(c));
        break;
      }
      case 0x041F: {  // SETPIXEL
        auto c = make(coSetPixel);
        c.Args = {par(3), par(2), color(0)};
        c.Points = {{par(3), par(2)}};
        add(std::move(c));
        break;
      }
      case 0x0324: case 0x0325: {  // POLYGON, POLYLINE
        int n = par(0);
        // A polygon needs its count word plus two words per point inside the record. For example,
        // 3 points need 7 parameter words.
        if (n < 0 || static_cast<size_t>(n) * 2 + 1 > nParams) BadWmf("a polygon of " + std::to_string(n) + " points exceeds its record");
        auto c = make(func == 0x0324 ? coPolygon : coPolyline);
        for (int i = 0; i < n; ++i) c.Points.push_back({par(1 + 2 * static_cast<size_t>(i)), par(2 + 2 * static_cast<size_t>(i))});
        c.Flags = static_cast<uint32_t>(state.PolyFillMode);
        add(std::move(c));
        break;
      }
      case 0x0538: {  // POLYPOLYGON
        int polys = par(0);
        if (polys < 0 || static_cast<size_t>(polys) + 1 > nParams) BadWmf("a poly-polygon count exceeds its record");
        // The point data starts after the count word and the per-polygon counts. `at` advances
        // over each polygon's points in turn.
        size_t at = 1 + static_cast<size_t>(polys);
        for (int k = 0; k < polys; ++k) {
          int n = par(1 + static_cast<size_t>(k));
          if (n < 0 || at + static_cast<size_t>(n) * 2 > nParams) BadWmf("a poly-polygon exceeds its record");
          auto c = make(coPolygon);
          for (int i = 0; i < n; ++i) c.Points.push_back({par(at + 2 * static_cast<size_t>(i)), par(at + 1 + 2 * static_cast<size_t>(i))});
          c.Flags = static_cast<uint32_t>(state.PolyFillMode);
          at += static_cast<size_t>(n) * 2;
          add(std::move(c));
        }
        break;
      }
      case 0x0521: {  // TEXTOUT
        int n = par(0);
        // The text takes (n + 1) / 2 words after the count word, and y then x follow it.
        size_t words16 = (static_cast<size_t>(std::max(0, n)) + 1) / 2;
        if (n < 0 || 1 + words16 + 2 > nParams) BadWmf("a text record exceeds its record");
        auto c = make(coTextOut);
        c.Text.assign(reinterpret_cast<const char*>(data + p + 2), static_cast<size_t>(n));
        c.Args = {par(1 + words16 + 1), par(1 + words16)};
        c.Points = {{c.Args[0], c.Args[1]}};
        add(std::move(c));
        break;
      }
      case 0x0A32: {  // EXTTEXTOUT
        int16_t y = par(0), x = par(1);
        int n = par(2);
        uint16_t opts = static_cast<uint16_t>(par(3));
        // When option bits 0x0006 are set, a rectangle of four words comes before the text. Bit
        // 0x0004 turns the call into a clipped coTextRect.
        size_t at = 4 + ((opts & 0x0006) ? 4 : 0);
        if (n < 0 || at + (static_cast<size_t>(n) + 1) / 2 > nParams) BadWmf("a text record exceeds its record");
        auto c = make(opts & 0x0004 ? coTextRect : coTextOut);
        if (opts & 0x0006) c.Rect = {par(4), par(5), par(6), par(7)};
        c.Text.assign(reinterpret_cast<const char*>(data + p + at * 2), static_cast<size_t>(n));
        c.Args = {x, y};
        c.Points = {{x, y}};
        c.TextFlags = opts & 0x0006;
        add(std::move(c));
        break;
      }
      case 0x061D: {  // PATBLT
        auto c = make(coPatBlt);
        c.Flags = parU32(0);
        c.Args = {par(5), par(4), par(3), par(2)};
        c.Points = {{par(5), par(4)}, {par(5) + par(3), par(4) + par(2)}};
        add(std::move(c));
        break;
      }
      case 0x0F43: {  // STRETCHDIB
        auto c = make(coStretchBlt);
        c.Flags = parU32(0);
        // The destination x, y, width and height come first. The source width and height go to
        // Args 6 and 7, with zeros between them.
        c.Args = {par(10), par(9), par(8), par(7), 0, 0, par(4), par(3)};
        c.Image = dib(11);
        c.Points = {{par(10), par(9)}, {par(10) + par(8), par(9) + par(7)}};
        add(std::move(c));
        break;
      }
      case 0x0B41: {  // DIBSTRETCHBLT
        auto c = make(coStretchBlt);
        c.Flags = parU32(0);
        c.Args = {par(9), par(8), par(7), par(6), 0, 0, par(3), par(2)};
        c.Image = dib(10);
        c.Points = {{par(9), par(8)}, {par(9) + par(7), par(8) + par(6)}};
        add(std::move(c));
        break;
      }
      case 0x0940: {  // DIBBITBLT
        auto c = make(coStretchBlt);
        c.Flags = parU32(0);
        c.Args = {par(7), par(6), par(5), par(4), 0, 0, par(5), par(4)};
        c.Image = dib(8);
        c.Points = {{par(7), par(6)}, {par(7) + par(5), par(6) + par(4)}};
        add(std::move(c));
        break;
      }
      case 0x0416: case 0x0415: {  // INTERSECTCLIPRECT, EXCLUDECLIPRECT
        auto c = make(func == 0x0416 ? coIntersectClipRect : coExcludeClipRect);
        c.Args = {par(3), par(2), par(1), par(0)};
        add(std::move(c));
        break;
      }
      case 0x001E:
        ++savedDepth;
        add(make(coSaveDC));
        break;
      case 0x0127: {
        // A restore is only recorded when an earlier save is still open, and it always goes back
        // to the most recent save (-1).
        if (savedDepth > 0) {
          --savedDepth;
          auto c = make(coRestoreDC);
          c.Args = {-1};
          add(std::move(c));
        }
        break;
      }
      case 0x02FA: {  // CREATEPENINDIRECT
        TWmfObject* o = allocObject();
        o->Kind = TWmfObject::kPen;
        // Pen styles above 6 become solid. The width is at least 1, and the colour starts at word
        // 3.
        int style = par(0) & 0x0F;
        o->Pen.Style = style <= 6 ? static_cast<TPenStyle>(style) : psSolid;
        o->Pen.Width = std::max<int32_t>(1, par(1));
        o->Pen.Color = color(3);
        break;
      }
      case 0x02FC: {  // CREATEBRUSHINDIRECT
        TWmfObject* o = allocObject();
        o->Kind = TWmfObject::kBrush;
        int style = static_cast<uint16_t>(par(0));
        o->Brush.Color = color(1);
        int hatch = par(3);
        // Style 1 gives a clear brush. Style 2 with hatch 0 to 5 gives the hatch styles from
        // bsHorizontal on. Anything else gives a solid brush.
        o->Brush.Style = style == 1 ? bsClear : style == 2 && hatch >= 0 && hatch <= 5 ? static_cast<TBrushStyle>(bsHorizontal + hatch) : bsSolid;
        break;
      }
      case 0x02FB: {  // CREATEFONTINDIRECT
        TWmfObject* o = allocObject();
        o->Kind = TWmfObject::kFont;
        o->Font.Height = std::clamp<int32_t>(par(0), -10000, 10000);
        o->Font.Escapement = par(2) % 3600;
        TFontStyles st;
        // Weight 600 or more gives bold. The italic, underline and strike-out bytes are read only
        // when the record has those words.
        if (par(4) >= 600) st += fsBold;
        if (nParams > 5) {
          uint16_t w5 = static_cast<uint16_t>(par(5));
          if (w5 & 0xFF) st += fsItalic;
          if (w5 >> 8) st += fsUnderline;
        }
        if (nParams > 6 && (static_cast<uint16_t>(par(6)) & 0xFF)) st += fsStrikeOut;
        o->Font.Style = st;
        std::string name;
        // The face name starts at byte 18 of the parameters and runs at most 32 bytes, or up to a
        // zero byte. An empty name becomes "Arial".
        for (size_t i = 18; i < 18 + 32 && i < nParams * 2; ++i) {
          char ch = static_cast<char>(data[p + i]);
          if (!ch) break;
          name.push_back(ch);
        }
        o->Font.Name = name.empty() ? "Arial" : name;
        break;
      }
      // These records still take a slot so later object indices line up. Pattern brushes stand in
      // as a solid black brush, and the rest are selected as no-ops.
      case 0x00F7: case 0x01F9: case 0x0142: case 0x06FF: {  // palette, pattern brushes, regions take a slot
        TWmfObject* o = allocObject();
        o->Kind = TWmfObject::kOther;
        if (func == 0x0142 || func == 0x01F9) {
          o->Kind = TWmfObject::kBrush;
          o->Brush = {clBlack, bsSolid, nullptr};
        }
        break;
      }
      case 0x012D: {  // SELECTOBJECT
        int idx = static_cast<uint16_t>(par(0));
        if (idx >= static_cast<int>(objects.size())) BadWmf("selects object " + std::to_string(idx) + " that does not exist");
        const TWmfObject& o = objects[static_cast<size_t>(idx)];
        if (o.Kind == TWmfObject::kPen) {
          // SETROP2 sets the mix mode apart from pens, so selecting a pen keeps the current mode.
          TPenMode mode = state.Pen.Mode;
          state.Pen = o.Pen;
          state.Pen.Mode = mode;
        } else if (o.Kind == TWmfObject::kBrush) {
          state.Brush = o.Brush;
        } else if (o.Kind == TWmfObject::kFont) {
          state.Font = o.Font;
          // A selected font takes the current text colour.
          state.Font.Color = state.TextColor;
        } else if (o.Kind == TWmfObject::kFree) {
          BadWmf("selects object " + std::to_string(idx) + " that was not created");
        }
        break;
      }
      case 0x01F0: {  // DELETEOBJECT
        int idx = static_cast<uint16_t>(par(0));
        if (idx >= static_cast<int>(objects.size())) BadWmf("deletes object " + std::to_string(idx) + " that does not exist");
        // The slot returns to kFree and can be reused by the next object created.
        objects[static_cast<size_t>(idx)] = TWmfObject();
        break;
      }
      default: break;  // records without a visible effect here are skipped
    }
    pos += static_cast<size_t>(words) * 2;
    if (sawEof) break;
  }
  // Data without an end record is rejected, even when every record parsed.
  if (!sawEof) BadWmf("the data ends without an end record");
  // Text takes its colour from the text colour at the call.
  for (auto& r : records) r.Font.Color = r.TextColor;
  // With no placeable header, no window extent and no drawing points, the frame stays empty. Draw
  // then maps from the metafile's own size.
  TRect frame;
  if (placeable) {
    frame = bbox;
  } else if (haveExt) {
    frame = NormalizeRect({winOrg.X, winOrg.Y, winOrg.X + winExt.X, winOrg.Y + winExt.Y});
  } else if (!allPoints.empty()) {
    frame = {allPoints[0].X, allPoints[0].Y, allPoints[0].X + 1, allPoints[0].Y + 1};
    for (const TPoint& pt : allPoints) UnionRect(frame, frame, {pt.X, pt.Y, pt.X + 1, pt.Y + 1});
  }
  fRecords = std::move(records);
  fFrame = frame;
  fInch = inch;
  // The size is the frame converted to 96 per inch. For example, a placeable frame 1440 wide at
  // 1440 units per inch gives 96 pixels. Without a placeable header the units per inch stay 0, so
  // the size equals the frame size.
  double perInch = inch ? inch : 96;
  fWidth = static_cast<int32_t>(std::lround(frame.Width() * 96.0 / perInch));
  fHeight = static_cast<int32_t>(std::lround(frame.Height() * 96.0 / perInch));
  Changed();
}

}  // namespace plat
