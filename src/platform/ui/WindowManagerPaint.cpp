// Painting in the window manager: update regions, the visible part of every
// window inside its top-level surface, the paint pass, device contexts and
// the window frame.
//
// Each window paints only its own visible pixels: its rectangle inside its
// ancestors' client areas, minus the siblings above it and minus its own
// child windows (the classic clip-siblings and clip-children rules, always
// on). So the regions of one top-level window are disjoint, a window can be
// repainted without disturbing any other, and the cost of a pass is the
// invalid area.
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/backends/Backend.h"
#include "platform/core/Exceptions.h"
#include "platform/gfx/Color.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

namespace wm {

namespace {

// Own visible pixels of every window of one top-level window (surface coordinates).
using VisibleMap = std::unordered_map<HWND, TRegion>;

TRect ClientInSurface(const Window& w) {
  TPoint o = ClientSurfaceOrigin(w);
  TRect c = ClientRectInWindow(w);
  return Bounds(o.X, o.Y, c.Width(), c.Height());
}

// Own visible pixels of `w` and its descendants within `avail`. Only the
// part inside `limit` is computed: windows wholly outside it are left out of
// the map (and do not cover anything inside it), so a pass over a small
// invalid area costs in proportion to that area, not to the whole form.
void ComputeVisible(const Window& w, const TRegion& avail, const TRect& limit, VisibleMap& out) {
  TRegion vis;
  vis.Combine(avail, TRegion(OuterInSurface(w)), RGN_AND);
  TRegion clientAvail;
  clientAvail.Combine(vis, TRegion(ClientInSurface(w)), RGN_AND);
  TRegion covered;
  for (auto it = w.Children.rbegin(); it != w.Children.rend(); ++it) {
    const Window* c = FindRaw(*it);
    if (c == nullptr || !(c->Style & WS_VISIBLE)) continue;
    TRect outer = OuterInSurface(*c), inside;
    if (!IntersectRect(inside, outer, limit)) continue;
    TRegion childAvail;
    childAvail.Combine(clientAvail, covered, RGN_DIFF);
    if (!childAvail.Empty()) ComputeVisible(*c, childAvail, limit, out);
    covered.Combine(covered, TRegion(inside), RGN_OR);
  }
  TRegion own;
  own.Combine(vis, covered, RGN_DIFF);
  out[w.Handle] = std::move(own);
}

// The visible map of a top-level window, whole or within `limit` (surface
// coordinates).
VisibleMap VisibleOf(const Window& top, const TRect* limit = nullptr) {
  VisibleMap map;
  TRect whole = Bounds(0, 0, top.Bounds.Width(), top.Bounds.Height()), area = whole;
  if (limit != nullptr && !IntersectRect(area, whole, *limit)) return map;
  ComputeVisible(top, TRegion(area), area, map);
  return map;
}

// The bounding box (surface coordinates) of what a paint pass will paint of
// `w` (its frame to draw anew, its update region); AddDirtyBox adds those of
// `w` and its descendants to `box`.
TRect OwnDirtyBox(const Window& w) {
  TRect box;
  if (w.FrameDirty) box = OuterInSurface(w);
  if (!w.Update.Empty()) {
    TRect u = w.Update.Bounds();
    TRect clientS = ClientInSurface(w);
    OffsetRect(u, clientS.Left, clientS.Top);
    if (box.Empty())
      box = u;
    else
      UnionRect(box, box, u);
  }
  return box;
}

void AddDirtyBox(const Window& w, TRect& box) {
  if (!(w.Style & WS_VISIBLE)) return;
  TRect own = OwnDirtyBox(w);
  if (!own.Empty()) {
    if (box.Empty())
      box = own;
    else
      UnionRect(box, box, own);
  }
  for (HWND h : w.Children)
    if (const Window* c = FindRaw(h)) AddDirtyBox(*c, box);
}

// The pass in progress caches its map (a WM_PAINT handler may call BeginPaint).
struct PassCache {
  HWND Top = 0;
  VisibleMap* Map = nullptr;
  TRect Limit;  // the part of the surface the map covers
};
PassCache gPass;

// The pass map covers only the invalid area, which is all painting needs;
// other device contexts opened during a pass get the whole visible part.
// `need` is the part (surface coordinates) the caller will use; the pass map
// serves only when it covers that part (a handler may invalidate more while
// the pass runs).
TRegion OwnVisible(Window& w, const TRect* need = nullptr) {
  Window* top = TopLevelOf(&w);
  if (top == nullptr || !VisibleChain(w)) return {};
  TRect inside;
  if (need != nullptr && gPass.Map != nullptr && gPass.Top == top->Handle &&
      (need->Empty() || (IntersectRect(inside, *need, gPass.Limit) && inside == *need))) {
    auto it = gPass.Map->find(w.Handle);
    return it == gPass.Map->end() ? TRegion() : it->second;
  }
  VisibleMap map = need != nullptr && !need->Empty() ? VisibleOf(*top, need) : VisibleOf(*top);
  auto it = map.find(w.Handle);
  return it == map.end() ? TRegion() : it->second;
}

std::map<HDC, std::unique_ptr<TDeviceContext>>& LiveDCs() {
  static auto* dcs = new std::map<HDC, std::unique_ptr<TDeviceContext>>();
  return *dcs;
}

HDC NewDC(std::unique_ptr<TDeviceContext> dc) {
  HDC handle = dc->Handle();
  LiveDCs()[handle] = std::move(dc);
  return handle;
}

TSurface& ScreenSurface() {
  static auto* surface = new TSurface();
  return *surface;
}

void AddPresent(Window& top, const TRegion& area) {
  if (area.Empty()) return;
  for (const TRect& r : area.Rects()) top.Present.push_back(r);
}

bool TreeDirty(const Window& w) {
  if (!(w.Style & WS_VISIBLE)) return false;
  if (!w.Update.Empty() || w.FrameDirty) return true;
  for (HWND h : w.Children)
    if (const Window* c = FindRaw(h); c && TreeDirty(*c)) return true;
  return false;
}

void PaintWindow(const WindowPtr& w);

void PaintTree(const WindowPtr& w, VisibleMap& map) {
  if (w->Destroyed || !(w->Style & WS_VISIBLE)) return;
  if (w->FrameDirty || !w->Update.Empty()) PaintWindow(w);
  std::vector<HWND> children = w->Children;
  for (HWND h : children)
    if (WindowPtr c = Find(h)) PaintTree(c, map);
}

// Draws the frame and the invalid part of one window of the pass.
void PaintWindow(const WindowPtr& w) {
  TRect clientS = ClientInSurface(*w);
  const TRect need = OwnDirtyBox(*w);
  const TRegion own = OwnVisible(*w, &need);
  if (w->FrameDirty) {
    w->FrameDirty = false;
    TRegion frame;
    frame.Combine(own, TRegion(clientS), RGN_DIFF);
    if (!frame.Empty()) {
      TMessage m{WM_NCPAINT, 1, 0, 0};
      Deliver(w, m, w->LastHookId + 1);
    }
  }
  if (!w->Destroyed && !w->Update.Empty()) {
    TRegion area = w->Update;
    area.Offset(clientS.Left, clientS.Top);
    TRegion visible;
    visible.Combine(area, own, RGN_AND);
    if (visible.Empty()) {
      w->Update = TRegion();
      w->Erase = false;
    } else {
      TMessage m{WM_PAINT, 0, 0, 0};
      Deliver(w, m, w->LastHookId + 1);
      // A handler that did not paint still leaves the window valid.
      if (!w->Destroyed) {
        w->Update = TRegion();
        w->Erase = false;
      }
    }
  }
}

void FillRectPixels(TSurface& s, const TRegion& clip, const TRect& r, TColor color) {
  if (r.Empty()) return;
  TRegion part;
  part.Combine(clip, TRegion(r), RGN_AND);
  uint32_t pixel = ColorToPixel(color);
  for (const TRect& q : part.Rects()) s.Fill(q, pixel);
}

// The classic 3-D edge of one pixel width: `topLeft` on the top and left
// sides, `bottomRight` on the others; shrinks `r`.
void Edge(TSurface& s, const TRegion& clip, TRect& r, TColor topLeft, TColor bottomRight) {
  if (r.Empty()) return;
  FillRectPixels(s, clip, {r.Left, r.Top, r.Right - 1, r.Top + 1}, topLeft);
  FillRectPixels(s, clip, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topLeft);
  FillRectPixels(s, clip, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
  FillRectPixels(s, clip, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
  InflateRect(r, -1, -1);
}

// A raised square with a small triangle pointing `direction` (0 up, 1 down, 2 left, 3 right).
void ArrowBox(TSurface& s, const TRegion& clip, TRect box, int direction) {
  FillRectPixels(s, clip, box, clBtnFace);
  TRect b = box;
  Edge(s, clip, b, clBtnFace, cl3DDkShadow);
  Edge(s, clip, b, clBtnHighlight, clBtnShadow);
  uint32_t ink = ColorToPixel(clBtnText);
  int32_t cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = -i; j <= i; ++j) {
      int32_t x = 0, y = 0;
      switch (direction) {
        case 0:
          x = cx + j;
          y = cy - 2 + i;
          break;
        case 1:
          x = cx + j;
          y = cy + 1 - i;
          break;
        case 2:
          x = cx - 2 + i;
          y = cy + j;
          break;
        default:
          x = cx + 1 - i;
          y = cy + j;
          break;
      }
      if (clip.Contains(x, y)) s.SetPixel(x, y, ink);
    }
}

void DrawScrollBar(TSurface& s, const TRegion& clip, const TRect& r, bool vertical, const TScrollInfo& info) {
  if (r.Empty()) return;
  FillRectPixels(s, clip, r, cl3DLight);
  int32_t length = vertical ? r.Height() : r.Width();
  if (vertical) {
    ArrowBox(s, clip, {r.Left, r.Top, r.Right, r.Top + 16}, 0);
    ArrowBox(s, clip, {r.Left, r.Bottom - 16, r.Right, r.Bottom}, 1);
  } else {
    ArrowBox(s, clip, {r.Left, r.Top, r.Left + 16, r.Bottom}, 2);
    ArrowBox(s, clip, {r.Right - 16, r.Top, r.Right, r.Bottom}, 3);
  }
  int32_t track = length - 32;
  if (track < 8 || info.nMax <= info.nMin) return;
  int32_t span = info.nMax - info.nMin;
  int32_t thumb =
      info.nPage > 0 ? std::max(8, static_cast<int32_t>(int64_t(track) * info.nPage / (span + info.nPage))) : 16;
  thumb = std::min(thumb, track);
  int32_t at = 16 + static_cast<int32_t>(int64_t(track - thumb) * (info.nPos - info.nMin) / span);
  TRect t = vertical ? TRect{r.Left, r.Top + at, r.Right, r.Top + at + thumb}
                     : TRect{r.Left + at, r.Top, r.Left + at + thumb, r.Bottom};
  FillRectPixels(s, clip, t, clBtnFace);
  Edge(s, clip, t, clBtnFace, cl3DDkShadow);
  Edge(s, clip, t, clBtnHighlight, clBtnShadow);
}

}  // namespace

void EnsureSurface(Window& top) {
  if (!top.TopLevel()) return;
  int32_t w = std::max(1, top.Bounds.Width()), h = std::max(1, top.Bounds.Height());
  if (!top.Surface) {
    top.Surface = std::make_unique<TSurface>(w, h, ColorToPixel(clBtnFace));
  } else if (top.Surface->Width() != w || top.Surface->Height() != h) {
    top.Surface->SetSize(w, h, ColorToPixel(clBtnFace));
  }
}

void InvalidateWhole(Window& w) {
  if (w.MessageOnly) return;
  TRect c = ClientRectInWindow(w);
  w.Update = TRegion(Bounds(0, 0, c.Width(), c.Height()));
  w.Erase = true;
  w.FrameDirty = true;
  // The children show through nothing of the parent, but a child window
  // drawn into the same surface must be drawn anew after its parent moved.
  for (HWND h : w.Children)
    if (Window* child = FindRaw(h); child && (child->Style & WS_VISIBLE)) InvalidateWhole(*child);
}

void ExposeSurfaceArea(Window& top, const TRegion& area) {
  if (!VisibleChain(top) || area.Empty()) return;
  TRect box = area.Bounds();
  VisibleMap map = VisibleOf(top, &box);
  for (auto& [handle, own] : map) {
    Window* w = FindRaw(handle);
    if (w == nullptr) continue;
    TRegion part;
    part.Combine(own, area, RGN_AND);
    if (part.Empty()) continue;
    TRect clientS = ClientInSurface(*w);
    TRegion clientPart;
    clientPart.Combine(part, TRegion(clientS), RGN_AND);
    if (!clientPart.Empty()) {
      clientPart.Offset(-clientS.Left, -clientS.Top);
      w->Update.Combine(w->Update, clientPart, RGN_OR);
      w->Erase = true;
    }
    TRegion framePart;
    framePart.Combine(part, TRegion(clientS), RGN_DIFF);
    if (!framePart.Empty()) w->FrameDirty = true;
  }
}

void PresentPending(Window& top) {
  if (top.Present.empty() || !top.Surface) return;
  std::vector<TRect> rects;
  rects.swap(top.Present);
  if (top.Mirrored && (top.Style & WS_VISIBLE)) Backend().Present(top.Handle, *top.Surface, rects);
}

void DrawFrame(Window& w, TDeviceContext& dc) {
  if (dc.Surface == nullptr) return;
  TSurface& s = *dc.Surface;
  const TRegion& clip = dc.Clip;
  TRect r = OuterInSurface(w);
  bool active = w.TopLevel() ? GetActiveWindow() == w.Handle : false;
  int32_t edge = (w.ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
  if (w.Style & WS_THICKFRAME) {
    Edge(s, clip, r, clBtnFace, cl3DDkShadow);
    Edge(s, clip, r, clBtnHighlight, clBtnShadow);
    TRect inner = r;
    InflateRect(inner, -2, -2);
    TRegion ring(r);
    ring.Combine(ring, TRegion(inner), RGN_DIFF);
    for (const TRect& q : ring.Rects()) FillRectPixels(s, clip, q, clBtnFace);
    r = inner;
  } else if ((w.Style & WS_DLGFRAME) || (w.ExStyle & WS_EX_DLGMODALFRAME)) {
    Edge(s, clip, r, clBtnFace, cl3DDkShadow);
    Edge(s, clip, r, clBtnHighlight, clBtnShadow);
    TRect inner = r;
    InflateRect(inner, -1, -1);
    TRegion ring(r);
    ring.Combine(ring, TRegion(inner), RGN_DIFF);
    for (const TRect& q : ring.Rects()) FillRectPixels(s, clip, q, clBtnFace);
    r = inner;
  } else if (w.Style & WS_BORDER) {
    Edge(s, clip, r, clWindowFrame, clWindowFrame);
  }
  if ((w.Style & WS_CAPTION) == WS_CAPTION) {
    int32_t height = (w.ExStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
    TRect caption{r.Left, r.Top, r.Right, r.Top + height - 1};
    FillRectPixels(s, clip, caption, active ? clActiveCaption : clInactiveCaption);
    FillRectPixels(s, clip, {r.Left, caption.Bottom, r.Right, caption.Bottom + 1}, clBtnFace);
    if (w.Style & WS_SYSMENU) {
      // The close box: a raised square with a cross.
      int32_t size = height - 5;
      TRect box{caption.Right - 2 - size - 2, caption.Top + 2, caption.Right - 2, caption.Top + 2 + size};
      FillRectPixels(s, clip, box, clBtnFace);
      TRect b = box;
      Edge(s, clip, b, clBtnHighlight, cl3DDkShadow);
      uint32_t ink = ColorToPixel(clBtnText);
      int32_t cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
      for (int32_t d = -3; d <= 3; ++d)
        for (int32_t t = 0; t < 2; ++t) {
          int32_t x1 = cx + d - 1 + t, y1 = cy + d, x2 = cx - d - 1 + t;
          if (clip.Contains(x1, y1)) s.SetPixel(x1, y1, ink);
          if (clip.Contains(x2, y1)) s.SetPixel(x2, y1, ink);
        }
    }
    r.Top += height;
  }
  if (w.HasMenu) {
    FillRectPixels(s, clip, {r.Left, r.Top, r.Right, r.Top + 19}, clMenu);
    r.Top += 19;
  }
  if (edge) {
    Edge(s, clip, r, clBtnShadow, clBtnHighlight);
    Edge(s, clip, r, cl3DDkShadow, cl3DLight);
  }
  bool vertical = (w.Style & WS_VSCROLL) != 0, horizontal = (w.Style & WS_HSCROLL) != 0;
  if (vertical)
    DrawScrollBar(s, clip, {r.Right - 16, r.Top, r.Right, r.Bottom - (horizontal ? 16 : 0)}, true, w.Bars[1]);
  if (horizontal)
    DrawScrollBar(s, clip, {r.Left, r.Bottom - 16, r.Right - (vertical ? 16 : 0), r.Bottom}, false, w.Bars[0]);
  if (vertical && horizontal) FillRectPixels(s, clip, {r.Right - 16, r.Bottom - 16, r.Right, r.Bottom}, clBtnFace);
  // Menu bars, captions' text and icons are drawn by the owners of the
  // window (forms), which are told with WM_NCPAINT too.
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------
// Invalidation.

bool InvalidateRect(HWND window, const TRect* rect, bool erase) {
  Window* w = FindRaw(window);
  if (w == nullptr || w->MessageOnly) return false;
  if (!VisibleChain(*w)) return true;
  TRect c = ClientRectInWindow(*w);
  TRect all = Bounds(0, 0, c.Width(), c.Height());
  TRect part = all;
  if (rect != nullptr) IntersectRect(part, *rect, all);
  if (part.Empty()) return true;
  w->Update.Combine(w->Update, TRegion(part), RGN_OR);
  if (erase) w->Erase = true;
  return true;
}

bool InvalidateRgn(HWND window, const TRegion& region, bool erase) {
  Window* w = FindRaw(window);
  if (w == nullptr || w->MessageOnly) return false;
  if (!VisibleChain(*w)) return true;
  TRect c = ClientRectInWindow(*w);
  TRegion part;
  part.Combine(region, TRegion(Bounds(0, 0, c.Width(), c.Height())), RGN_AND);
  if (part.Empty()) return true;
  w->Update.Combine(w->Update, part, RGN_OR);
  if (erase) w->Erase = true;
  return true;
}

bool ValidateRect(HWND window, const TRect* rect) {
  Window* w = FindRaw(window);
  if (w == nullptr) return false;
  if (rect == nullptr) {
    w->Update = TRegion();
    w->Erase = false;
  } else {
    w->Update.Combine(w->Update, TRegion(*rect), RGN_DIFF);
  }
  return true;
}

bool GetUpdateRect(HWND window, TRect& rect) {
  Window* w = FindRaw(window);
  if (w == nullptr || w->Update.Empty()) {
    rect = {};
    return false;
  }
  rect = w->Update.Bounds();
  return true;
}

void InvalidateFrame(HWND window) {
  Window* w = FindRaw(window);
  if (w && !w->MessageOnly && VisibleChain(*w)) w->FrameDirty = true;
}

namespace wm {
namespace {

// One paint pass over `from` and its descendants (all of `top`'s tree or a
// part of it), with the visibility worked out inside what they will paint.
void PaintPass(Window& top, const WindowPtr& from) {
  EnsureSurface(top);
  TRect dirty;
  AddDirtyBox(*from, dirty);
  VisibleMap map = VisibleOf(top, &dirty);
  PassCache saved = gPass;
  gPass = {top.Handle, &map, dirty};
  try {
    PaintTree(from, map);
  } catch (...) {
    gPass = saved;
    throw;
  }
  gPass = saved;
}

}  // namespace
}  // namespace wm

bool PaintPending() {
  for (HWND h : S().TopLevels)
    if (const Window* w = FindRaw(h); w && TreeDirty(*w)) return true;
  return false;
}

bool PaintPendingWindows() {
  bool painted = false;
  std::vector<HWND> tops = S().TopLevels;
  for (HWND h : tops) {
    WindowPtr top = Find(h);
    if (!top || !(top->Style & WS_VISIBLE) || !TreeDirty(*top)) continue;
    PaintPass(*top, top);
    painted = true;
    if (!top->Destroyed) PresentPending(*top);
  }
  return painted;
}

bool UpdateWindow(HWND window) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return false;
  Window* top = TopLevelOf(w.get());
  if (top == nullptr || !TreeDirty(*w)) return true;
  WindowPtr topPtr = Find(top->Handle);
  PaintPass(*top, w);
  if (!topPtr->Destroyed) PresentPending(*topPtr);
  return true;
}

int64_t PaintedPixelCount() { return S().PaintedPixels; }

int ScrollWindowEx(HWND window, int32_t dx, int32_t dy, const TRect* scroll, const TRect* clip, TRegion* updateRegion,
                   TRect* updateRect, uint32_t flags) {
  Window* w = FindRaw(window);
  if (w == nullptr || w->MessageOnly) return ERROR_REGION;
  TRect c = ClientRectInWindow(*w);
  TRect area = Bounds(0, 0, c.Width(), c.Height());
  if (scroll != nullptr && !IntersectRect(area, *scroll, area)) area = {};
  if (clip != nullptr && !area.Empty() && !IntersectRect(area, *clip, area)) area = {};
  TRegion whole(area);
  if (dx == 0 && dy == 0) whole = TRegion();
  // The pixels that can move: visible source pixels whose destination is
  // visible too (visible = own pixels of the window, in client coordinates).
  TRegion moved;
  Window* top = TopLevelOf(w);
  if (!area.Empty() && top != nullptr && VisibleChain(*w) && (dx != 0 || dy != 0)) {
    EnsureSurface(*top);
    TRect clientS = ClientInSurface(*w);
    TRegion visible = OwnVisible(*w);
    visible.Offset(-clientS.Left, -clientS.Top);
    visible.Combine(visible, whole, RGN_AND);
    // Pixels still waiting to be painted are not worth moving.
    TRegion source;
    source.Combine(visible, w->Update, RGN_DIFF);
    moved = source;
    moved.Offset(dx, dy);
    moved.Combine(moved, visible, RGN_AND);
    if (!moved.Empty()) {
      // Copy through a snapshot so that overlapping rows read old pixels.
      TSurface& s = *top->Surface;
      TRect box = moved.Bounds();
      TRect from = box;
      OffsetRect(from, clientS.Left - dx, clientS.Top - dy);
      TSurface snapshot(box.Width(), box.Height(), 0);
      snapshot.CopyFrom(s, from, 0, 0);
      for (const TRect& r : moved.Rects()) {
        TRect part = r;
        OffsetRect(part, -box.Left, -box.Top);
        s.CopyFrom(snapshot, part, r.Left + clientS.Left, r.Top + clientS.Top);
      }
      TRegion present = moved;
      present.Offset(clientS.Left, clientS.Top);
      AddPresent(*top, present);
    }
  }
  // A pending update inside the rectangle moves with the pixels.
  TRegion pendingInside;
  pendingInside.Combine(w->Update, whole, RGN_AND);
  if (!pendingInside.Empty()) {
    w->Update.Combine(w->Update, pendingInside, RGN_DIFF);
    pendingInside.Offset(dx, dy);
    pendingInside.Combine(pendingInside, whole, RGN_AND);
    w->Update.Combine(w->Update, pendingInside, RGN_OR);
  }
  TRegion uncovered;
  uncovered.Combine(whole, moved, RGN_DIFF);
  if ((flags & SW_INVALIDATE) && !uncovered.Empty()) {
    w->Update.Combine(w->Update, uncovered, RGN_OR);
    if (flags & SW_ERASE) w->Erase = true;
  }
  if (updateRegion != nullptr) *updateRegion = uncovered;
  if (updateRect != nullptr) *updateRect = uncovered.Empty() ? TRect{} : uncovered.Bounds();
  return uncovered.Empty() ? NULLREGION : uncovered.Kind();
}

TSurface* GetWindowSurface(HWND window) {
  Window* w = FindRaw(window);
  if (w == nullptr || !w->TopLevel()) return nullptr;
  EnsureSurface(*w);
  return w->Surface.get();
}

// ---------------------------------------------------------------------------
// Device contexts.

HDC BeginPaint(HWND window, TPaintStruct& paint) {
  paint = TPaintStruct{};
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return 0;
  Window* top = TopLevelOf(w.get());
  if (top == nullptr) return 0;
  EnsureSurface(*top);
  TRect clientS = ClientInSurface(*w);
  TRegion area = w->Update;
  area.Offset(clientS.Left, clientS.Top);
  TRect need = area.Bounds();
  TRegion own = OwnVisible(*w, &need);
  auto dc = std::make_unique<TDeviceContext>();
  dc->Surface = top->Surface.get();
  dc->Origin = clientS.TopLeft();
  dc->BaseOrigin = dc->Origin;
  dc->Clip.Combine(area, own, RGN_AND);
  dc->Clip.Combine(dc->Clip, TRegion(clientS), RGN_AND);
  dc->Limit = dc->Clip;
  dc->Window = window;
  bool erase = w->Erase;
  w->Update = TRegion();
  w->Erase = false;
  TRect box = dc->Clip.Bounds();
  OffsetRect(box, -clientS.Left, -clientS.Top);
  paint.rcPaint = dc->Clip.Empty() ? TRect{} : box;
  for (const TRect& r : dc->Clip.Rects()) S().PaintedPixels += int64_t(r.Width()) * r.Height();
  AddPresent(*top, dc->Clip);
  HDC handle = NewDC(std::move(dc));
  paint.hdc = handle;
  paint.fErase = erase;
  if (erase && !paint.rcPaint.Empty()) {
    TMessage m{WM_ERASEBKGND, handle, 0, 0};
    Deliver(w, m, w->LastHookId + 1);
    paint.fErase = m.Result == 0;
  }
  return handle;
}

void EndPaint(HWND, const TPaintStruct& paint) {
  if (paint.hdc) LiveDCs().erase(paint.hdc);
}

HDC GetDC(HWND window) {
  if (window == 0) {
    // The whole desktop: the windows composed as they are shown.
    TRect screen = Backend().ScreenRect();
    TSurface& surface = ScreenSurface();
    surface.SetSize(std::max(1, screen.Width()), std::max(1, screen.Height()));
    surface.Fill(ColorToPixel(clBackground));
    for (HWND h : S().TopLevels) {
      Window* w = FindRaw(h);
      if (!w || !(w->Style & WS_VISIBLE) || !w->Surface) continue;
      surface.CopyFrom(*w->Surface, w->Surface->BoundsRect(), w->Bounds.Left - screen.Left, w->Bounds.Top - screen.Top);
    }
    auto dc = std::make_unique<TDeviceContext>();
    dc->Surface = &surface;
    dc->Origin = {-screen.Left, -screen.Top};
    dc->BaseOrigin = dc->Origin;
    dc->Clip = TRegion(surface.BoundsRect());
    dc->Limit = dc->Clip;
    dc->Screen = true;
    return NewDC(std::move(dc));
  }
  return GetDCWithin(window,
                     TRect{0, 0, std::numeric_limits<int32_t>::max() / 2, std::numeric_limits<int32_t>::max() / 2});
}

HDC wm::GetDCWithin(HWND window, const TRect& clientPart) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return 0;
  Window* top = TopLevelOf(w.get());
  if (top == nullptr) return 0;
  EnsureSurface(*top);
  TRect clientS = ClientInSurface(*w);
  TRect part = clientPart;
  OffsetRect(part, clientS.Left, clientS.Top);
  TRect need;
  IntersectRect(need, part, clientS);
  auto dc = std::make_unique<TDeviceContext>();
  dc->Surface = top->Surface.get();
  dc->Origin = clientS.TopLeft();
  dc->BaseOrigin = dc->Origin;
  if (!need.Empty()) dc->Clip.Combine(OwnVisible(*w, &need), TRegion(need), RGN_AND);
  dc->Limit = dc->Clip;
  dc->Window = window;
  return NewDC(std::move(dc));
}

HDC GetWindowDC(HWND window) {
  WindowPtr w = Find(window);
  if (!w || w->MessageOnly) return 0;
  Window* top = TopLevelOf(w.get());
  if (top == nullptr) return 0;
  EnsureSurface(*top);
  auto dc = std::make_unique<TDeviceContext>();
  dc->Surface = top->Surface.get();
  dc->Origin = SurfaceOrigin(*w);
  dc->BaseOrigin = dc->Origin;
  dc->Clip = OwnVisible(*w);
  dc->Limit = dc->Clip;
  dc->Window = window;
  return NewDC(std::move(dc));
}

int ReleaseDC(HWND, HDC dc) {
  auto& dcs = LiveDCs();
  auto it = dcs.find(dc);
  if (it == dcs.end()) return 0;
  TDeviceContext& c = *it->second;
  if (c.Screen) {
    // Back into the windows, each where it is not covered by one above it.
    TRect screen = Backend().ScreenRect();
    TRegion covered;
    auto& tops = S().TopLevels;
    for (auto t = tops.rbegin(); t != tops.rend(); ++t) {
      Window* w = FindRaw(*t);
      if (!w || !(w->Style & WS_VISIBLE) || !w->Surface) continue;
      TRegion shown(w->Bounds);
      shown.Combine(shown, covered, RGN_DIFF);
      covered.Combine(covered, TRegion(w->Bounds), RGN_OR);
      TRegion local = shown;
      local.Offset(-w->Bounds.Left, -w->Bounds.Top);
      for (const TRect& r : shown.Rects()) {
        TRect src = r;
        OffsetRect(src, -screen.Left, -screen.Top);
        w->Surface->CopyFrom(*c.Surface, src, r.Left - w->Bounds.Left, r.Top - w->Bounds.Top);
      }
      AddPresent(*w, local);
      PresentPending(*w);
    }
  } else if (c.Window != 0) {
    Window* w = FindRaw(c.Window);
    Window* top = w ? TopLevelOf(w) : nullptr;
    if (top != nullptr) {
      AddPresent(*top, c.Limit);
      // Outside a paint pass the drawing is shown at once.
      if (gPass.Map == nullptr) PresentPending(*top);
    }
  }
  dcs.erase(it);
  return 1;
}

int GetClipBox(HDC dc, TRect& rect) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return ERROR_REGION;
  if (c->Clip.Empty()) {
    rect = {};
    return NULLREGION;
  }
  rect = c->Clip.Bounds();
  OffsetRect(rect, -c->Origin.X, -c->Origin.Y);
  return c->Clip.Kind();
}

int SaveDC(HDC dc) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return 0;
  c->SaveStack.push_back({c->Origin, c->Clip});
  return static_cast<int>(c->SaveStack.size());
}

bool RestoreDC(HDC dc, int savedIndex) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr || c->SaveStack.empty()) return false;
  int count = static_cast<int>(c->SaveStack.size());
  int index = savedIndex < 0 ? count + savedIndex + 1 : savedIndex;
  if (index < 1 || index > count) return false;
  c->Origin = c->SaveStack[static_cast<size_t>(index - 1)].Origin;
  c->Clip = c->SaveStack[static_cast<size_t>(index - 1)].Clip;
  c->SaveStack.resize(static_cast<size_t>(index - 1));
  return true;
}

void MoveWindowOrg(HDC dc, int32_t dx, int32_t dy) {
  if (TDeviceContext* c = DeviceContext(dc)) {
    c->Origin.X += dx;
    c->Origin.Y += dy;
  }
}

bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, TPoint* old) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return false;
  if (old) *old = {c->BaseOrigin.X - c->Origin.X, c->BaseOrigin.Y - c->Origin.Y};
  c->Origin = {c->BaseOrigin.X - x, c->BaseOrigin.Y - y};
  return true;
}

bool GetWindowOrgEx(HDC dc, TPoint& origin) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return false;
  origin = {c->BaseOrigin.X - c->Origin.X, c->BaseOrigin.Y - c->Origin.Y};
  return true;
}

int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return ERROR_REGION;
  TRect r{left + c->Origin.X, top + c->Origin.Y, right + c->Origin.X, bottom + c->Origin.Y};
  return c->Clip.Combine(c->Clip, TRegion(r), RGN_AND);
}

int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return ERROR_REGION;
  TRect r{left + c->Origin.X, top + c->Origin.Y, right + c->Origin.X, bottom + c->Origin.Y};
  return c->Clip.Combine(c->Clip, TRegion(r), RGN_DIFF);
}

int SelectClipRgn(HDC dc, const TRegion* region) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return ERROR_REGION;
  if (region == nullptr) {
    c->Clip = c->Limit;
    return c->Clip.Empty() ? NULLREGION : c->Clip.Kind();
  }
  TRegion r = *region;
  r.Offset(c->Origin.X, c->Origin.Y);
  return c->Clip.Combine(r, c->Limit, RGN_AND);
}

bool RectVisible(HDC dc, const TRect& rect) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return false;
  TRect r = rect;
  OffsetRect(r, c->Origin.X, c->Origin.Y);
  return c->Clip.Intersects(r);
}

bool PtVisible(HDC dc, int32_t x, int32_t y) {
  TDeviceContext* c = DeviceContext(dc);
  return c != nullptr && c->Clip.Contains(x + c->Origin.X, y + c->Origin.Y);
}

}  // namespace plat
