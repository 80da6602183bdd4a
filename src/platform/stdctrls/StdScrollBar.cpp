// TScrollBar: the scroll bar window (arrows that step and repeat while held,
// the track that pages, the thumb that drags, the keys, SBM_ messages) that
// reports to its parent with WM_HSCROLL / WM_VSCROLL and the SB_ codes, and
// the framework side that turns the reflected CN_HSCROLL / CN_VSCROLL into
// OnScroll and a new Position (OnChange).
#include "platform/stdctrls/StdScrollBar.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Publishes inherited properties and declares the bar's own with their stored defaults. CN_HSCROLL
// and CN_VSCROLL both lead to DoScroll.
KIV_BEGIN_CLASS(TScrollBar)
  for (const char* name : {"Align", "Ctl3D", "DragCursor", "DragMode", "Enabled"}) b.Publish(name);
  b.Prop("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
  b.Prop("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
  b.Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  b.Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  b.Prop("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
  for (const char* name : {"ParentCtl3D", "ParentShowHint", "PopupMenu"}) b.Publish(name);
  b.Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
  b.Publish("ShowHint");
  b.Prop("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
  for (const char* name : {"TabOrder", "TabStop", "Visible"}) b.Publish(name);
  b.Publish("TabStop").Default(true);
  b.Prop("OnChange", &TScrollBar::OnChange, &TScrollBar::SetOnChange);
  for (const char* name :
       {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"})
    b.Publish(name);
  b.Prop("OnScroll", &TScrollBar::OnScroll, &TScrollBar::SetOnScroll);
  b.Publish("OnStartDrag");
  b.Message(CN_HSCROLL, &TScrollBar::CNHScroll);
  b.Message(CN_VSCROLL, &TScrollBar::CNVScroll);
  b.Message(CM_ENABLEDCHANGED, &TScrollBar::CMEnabledChanged);
  b.Message(WM_ERASEBKGND, &TScrollBar::WMEraseBkgnd);
KIV_END_CLASS

namespace {
// The id of the repeat timer, and its delays in milliseconds as SetTimer takes them: a longer
// first wait, then a short steady interval.
constexpr uintptr_t kRepeatTimer = 1;
constexpr uint32_t kFirstRepeat = 400;
constexpr uint32_t kNextRepeat = 50;
}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  fControlStyle = {csFramed, csDoubleClicks, csOpaque};
  // The default horizontal size is 121 wide by the system's horizontal scroll bar height.
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
}

TScrollBar::~TScrollBar() = default;

// Killing the repeat timer needs the window handle, so the timer is stopped before the inherited
// teardown.
void TScrollBar::BeforeDestruction() {
  StopRepeat();
  TWinControl::BeforeDestruction();
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (fKind == value) return;
  fKind = value;
  // Swaps width and height so that the bar turns without changing size. While loading, the stored
  // bounds already suit the stored kind. The window is recreated for the new SBS_ style.
  if (!Loading()) SetBounds(Left(), Top(), Height(), Width());
  RecreateWnd();
  Invalidate();
}

void TScrollBar::SetPageSize(int32_t value) {
  // A negative size becomes 0, which means no page and a square thumb.
  value = std::max(0, value);
  if (fPageSize == value) return;
  fPageSize = value;
  Invalidate();
}

void TScrollBar::SetParams(int32_t position, int32_t min, int32_t max) {
  bool reading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
  // While a form is read the values come one by one; they are checked at the end.
  if (!reading && (max < min || max < position || position < min))
    throw EInvalidOperation("Scrollbar property out of range");
  // The range and the position repaint separately. Change fires only when the position moves
  // outside loading. For example, SetParams(120, 0, 100) throws, but during loading it stores 120
  // and Loaded later clamps it to 100.
  bool rangeChanged = fMin != min || fMax != max;
  fMin = min;
  fMax = max;
  if (rangeChanged) Invalidate();
  if (fPosition != position) {
    fPosition = position;
    Invalidate();
    if (!reading) Change();
  }
}

void TScrollBar::Loaded() {
  TWinControl::Loaded();
  // Repairs what loading let through: a Max below Min is raised to Min, then Position is clamped
  // into the range. Change does not fire.
  if (fMax < fMin) fMax = fMin;
  fPosition = std::clamp(fPosition, fMin, fMax);
}

void TScrollBar::Change() {
  // TControl::Changed can run code that frees the bar, so OnChange fires only if the bar still
  // exists.
  TObjectGuard guard(this);
  TControl::Changed();
  if (guard.Destroyed()) return;
  if (fOnChange) fOnChange(this);
}

void TScrollBar::Scroll(TScrollCode scrollCode, int32_t& scrollPos) {
  if (fOnScroll) fOnScroll(this, scrollCode, scrollPos);
}

void TScrollBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style |= fKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::DoScroll(TWMScroll& message) {
  int32_t pos = fPosition;
  // Codes above SB_ENDSCROLL count as scEndScroll, which leaves the position unchanged.
  auto code = static_cast<TScrollCode>(std::min<uint16_t>(message.ScrollCode(), scEndScroll));
  switch (code) {
    case scLineUp: pos -= fSmallChange; break;
    case scLineDown: pos += fSmallChange; break;
    case scPageUp: pos -= fLargeChange; break;
    case scPageDown: pos += fLargeChange; break;
    case scPosition:
    // While dragging, fTrackPos is used rather than the message's position, which was cut to 16
    // bits.
    case scTrack: pos = fTracking ? fTrackPos : message.Pos(); break;
    case scTop: pos = fMin; break;
    case scBottom: pos = fMax; break;
    case scEndScroll: break;
  }
  // The position is clamped before OnScroll sees it, and again afterwards because the handler may
  // set any value. With Position 98, SmallChange 5 and Max 100, scLineDown gives 103, which
  // becomes 100.
  pos = std::clamp(pos, fMin, fMax);
  // OnScroll may free the bar, so Position is not set in that case.
  TObjectGuard guard(this);
  Scroll(code, pos);
  if (guard.Destroyed()) return;
  SetParams(std::clamp(pos, fMin, fMax), fMin, fMax);
}

void TScrollBar::CNHScroll(TWMScroll& message) { DoScroll(message); }
void TScrollBar::CNVScroll(TWMScroll& message) { DoScroll(message); }

void TScrollBar::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TScrollBar::StaticClass(), message);
  Invalidate();
}

// Reports the background as erased. PaintWindow fills the whole client area, so erasing first
// would only flicker.
void TScrollBar::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

// -- Geometry ------------------------------------------------------------------------

int32_t TScrollBar::Length() const { return Vertical() ? ClientHeight() : ClientWidth(); }
// Length runs along the bar's axis and Thickness across it.
int32_t TScrollBar::Thickness() const { return Vertical() ? ClientWidth() : ClientHeight(); }

// The arrow buttons are square at Thickness, but each takes at most half the length. There is no
// thumb (size 0, starting after the first arrow) when the track is under 8, the range is empty or
// the bar is disabled. With a PageSize the thumb is proportional and at least 8; without one it is
// square. Example: length 121 and thickness 17 give arrows of 17 and a track of 87. Min 0, Max 100
// and PageSize 10 give 87*10/110 = 7, raised to 8, and Position 50 starts the thumb at 17 +
// 79*50/100 = 56.
void TScrollBar::ThumbGeometry(int32_t& start, int32_t& size) const {
  int32_t length = Length();
  int32_t arrow = std::min(Thickness(), length / 2);
  int32_t track = length - 2 * arrow;
  int32_t range = fMax - fMin;
  if (track < 8 || range <= 0 || !Enabled()) {
    start = arrow;
    size = 0;
    return;
  }
  size = fPageSize > 0 ? std::max(8, static_cast<int32_t>(int64_t(track) * fPageSize / (range + fPageSize)))
                       : std::min(Thickness(), track);
  size = std::min(size, track);
  start = arrow + static_cast<int32_t>(int64_t(track - size) * (fPosition - fMin) / range);
}

// A point outside the client area gives hNone. When there is no thumb the track gives hNone too,
// so clicking it does nothing.
TScrollBar::THit TScrollBar::HitTest(TPoint p) const {
  int32_t along = Vertical() ? p.Y : p.X;
  int32_t across = Vertical() ? p.X : p.Y;
  int32_t length = Length();
  if (along < 0 || along >= length || across < 0 || across >= Thickness()) return hNone;
  int32_t arrow = std::min(Thickness(), length / 2);
  if (along < arrow) return hLineUp;
  if (along >= length - arrow) return hLineDown;
  int32_t start, size;
  ThumbGeometry(start, size);
  if (size == 0) return hNone;
  if (along < start) return hPageUp;
  if (along >= start + size) return hPageDown;
  return hThumb;
}

// along is where the thumb's leading edge would be. It is mapped from the free travel (the track
// minus the thumb) onto the range; with no travel the position stays. Example: travel 79, range
// 100 and along 57 with arrow 17 give at 40, then (4000 + 39) / 79 = 51.
int32_t TScrollBar::PosFromThumb(int32_t along) const {
  int32_t length = Length();
  int32_t arrow = std::min(Thickness(), length / 2);
  int32_t start, size;
  ThumbGeometry(start, size);
  int32_t track = length - 2 * arrow - size;
  if (track <= 0) return fPosition;
  int32_t range = fMax - fMin;
  int32_t at = std::clamp(along - arrow, 0, track);
  // Rounded to the nearest position.
  return fMin + static_cast<int32_t>((int64_t(at) * range + track / 2) / track);
}

// -- The scroll bar window -------------------------------------------------------------

void TScrollBar::SendScroll(uint16_t code, int32_t pos) {
  TObjectGuard guard(this);
  uint32_t msg = Vertical() ? WM_VSCROLL : WM_HSCROLL;
  // The position rides in the high word of WPARAM, so it is clamped to the 16-bit signed range.
  WPARAM w = MAKEWPARAM(code, std::clamp(pos, -32768, 32767));
  // With a parent window the message goes there with this bar's handle as LPARAM. Without one, the
  // bar handles the CN_ message itself, so DoScroll still runs.
  HWND parent = HandleAllocated() ? GetParent(Handle()) : 0;
  if (parent != 0)
    SendMessage(parent, msg, w, static_cast<LPARAM>(Handle()));
  else
    Perform(Vertical() ? CN_VSCROLL : CN_HSCROLL, w, 0);
  (void)guard;
}

void TScrollBar::StartRepeat(uint32_t delay) {
  if (!HandleAllocated()) return;
  // SetTimer with the same id replaces a running timer, which is how the first delay switches to
  // the repeat interval.
  SetTimer(Handle(), kRepeatTimer, delay);
  fTimer = true;
}

void TScrollBar::StopRepeat() {
  if (fTimer && HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
  fTimer = false;
}

void TScrollBar::RepeatPress() {
  // Pages repeat only while the mouse stays on the part of the track pressed.
  if (HitTest(fMouse) != fPressed) return;
  // Each step sends the current position, which DoScroll ignores for line and page codes. The hit
  // test above applies to the arrows as well.
  switch (fPressed) {
    case hLineUp: SendScroll(SB_LINEUP, fPosition); break;
    case hLineDown: SendScroll(SB_LINEDOWN, fPosition); break;
    case hPageUp: SendScroll(SB_PAGEUP, fPosition); break;
    case hPageDown: SendScroll(SB_PAGEDOWN, fPosition); break;
    default: break;
  }
}

void TScrollBar::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    // Only an enabled bar that has a window reacts; otherwise the press goes to the inherited
    // handler.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!HandleAllocated() || !Enabled()) break;
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      fMouse = p;
      fPressed = HitTest(p);
      if (fPressed == hNone) return;
      // Capture keeps mouse moves and the release coming here after the mouse leaves the bar.
      SetCapture(Handle());
      if (fPressed == hThumb) {
        int32_t start, size;
        ThumbGeometry(start, size);
        // Remembers where the thumb was grabbed so it does not jump to the pointer. Pressing the
        // thumb sends no scroll message yet.
        fDragOffset = (Vertical() ? p.Y : p.X) - start;
        fTrackPos = fPosition;
        fTracking = true;
        Invalidate();
        return;
      }
      Invalidate();
      TObjectGuard guard(this);
      // An arrow or page press steps once right away. The parent's handler may free the bar, so
      // the timer starts only if the bar still exists.
      RepeatPress();
      if (guard.Destroyed()) return;
      StartRepeat(kFirstRepeat);
      return;
    }
    case WM_MOUSEMOVE: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      // The point is kept even when not dragging, because RepeatPress and painting use it.
      fMouse = p;
      if (fTracking) {
        int32_t start, size;
        ThumbGeometry(start, size);
        int32_t pos = PosFromThumb((Vertical() ? p.Y : p.X) - fDragOffset);
        // SB_THUMBTRACK is sent only when the position moves, not on every pixel.
        if (pos != fTrackPos) {
          fTrackPos = pos;
          SendScroll(SB_THUMBTRACK, pos);
        }
      }
      return;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE: {
      // A release when nothing is pressed goes to the inherited handler.
      if (fPressed == hNone) break;
      THit pressed = fPressed;
      fPressed = hNone;
      StopRepeat();
      if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
      TObjectGuard guard(this);
      // Only a real button release commits the drag with SB_THUMBPOSITION; WM_CANCELMODE just ends
      // it. fTracking is still true here, so DoScroll takes fTrackPos.
      if (pressed == hThumb && m.Msg == WM_LBUTTONUP) {
        SendScroll(SB_THUMBPOSITION, fTrackPos);
        if (guard.Destroyed()) return;
      }
      fTracking = false;
      Invalidate();
      // Every ended press closes with SB_ENDSCROLL, whether it was cancelled or not.
      SendScroll(SB_ENDSCROLL, fPosition);
      return;
    }
    case WM_TIMER:
      if (m.WParam == kRepeatTimer) {
        // A timer still running after a release or a thumb press is killed.
        if (fPressed == hNone || fPressed == hThumb) {
          StopRepeat();
          return;
        }
        // The first tick rearms the timer at the shorter interval before stepping.
        StartRepeat(kNextRepeat);
        RepeatPress();
        return;
      }
      break;
    case WM_KEYDOWN: {
      uint16_t code;
      // Left/Up and Right/Down step by a line, Page Up and Page Down by a page, and Home and End
      // jump to the ends. 0xFFFF marks any other key, which goes to the inherited handler.
      switch (m.WParam) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: code = 0xFFFF; break;
      }
      if (code == 0xFFFF) break;
      TObjectGuard guard(this);
      // A key scroll sends its code and then SB_ENDSCROLL at once, unless the first message freed
      // the bar.
      SendScroll(code, fPosition);
      if (guard.Destroyed()) return;
      SendScroll(SB_ENDSCROLL, fPosition);
      return;
    }
    case WM_GETDLGCODE:
      // Asks the dialog to leave the arrow keys to the bar.
      m.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus shows as a rectangle on the thumb, so gaining and losing focus both repaint.
      Invalidate();
      return;
    case SBM_SETPOS: {
      int32_t old = fPosition;
      // Sets the position directly, clamped to the range, without firing OnChange or OnScroll. A
      // nonzero LPARAM asks for a repaint, and the old position is returned.
      fPosition = std::clamp(static_cast<int32_t>(static_cast<intptr_t>(m.WParam)), fMin, fMax);
      if (m.LParam != 0) Invalidate();
      m.Result = old;
      return;
    }
    case SBM_GETPOS:
      m.Result = fPosition;
      return;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      auto lo = static_cast<int32_t>(static_cast<intptr_t>(m.WParam)), hi = static_cast<int32_t>(m.LParam);
      // The bounds may come in either order. The position is clamped into the new range, and that
      // position is returned.
      fMin = std::min(lo, hi);
      fMax = std::max(lo, hi);
      fPosition = std::clamp(fPosition, fMin, fMax);
      Invalidate();
      m.Result = fPosition;
      return;
    }
    case SBM_GETRANGE:
      // Each bound is written only through a non-null pointer.
      if (m.WParam != 0) *reinterpret_cast<int32_t*>(m.WParam) = fMin;
      if (m.LParam != 0) *reinterpret_cast<int32_t*>(m.LParam) = fMax;
      return;
    default:
      break;
  }
  TWinControl::DefaultHandler(m);
}

// -- Painting ---------------------------------------------------------------------------

void TScrollBar::PaintWindow(HDC dc) {
  TDCCanvas c(dc);
  TRect client = ClientRect();
  int32_t length = Length();
  int32_t arrow = std::min(Thickness(), length / 2);
  bool enabled = Enabled();
  // Turns a span along the axis into a rectangle across the full thickness.
  auto part = [&](int32_t from, int32_t to) {
    return Vertical() ? TRect{client.Left, from, client.Right, to} : TRect{from, client.Top, to, client.Bottom};
  };
  // The track; the pressed page part darker.
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(clScrollBar);
  c.FillRect(part(arrow, length - arrow));
  int32_t start, size;
  ThumbGeometry(start, size);
  // The pressed page part shows darker only while the pointer stays over it, which matches when
  // RepeatPress steps.
  if (size > 0 && (fPressed == hPageUp || fPressed == hPageDown) && HitTest(fMouse) == fPressed) {
    c.Brush()->SetColor(cl3DDkShadow);
    c.FillRect(fPressed == hPageUp ? part(arrow, start) : part(start + size, length - arrow));
  }
  // The arrow buttons.
  for (int which = 0; which < 2; ++which) {
    TRect r = which == 0 ? part(0, arrow) : part(length - arrow, length);
    // An arrow button looks pressed under the same rule: it was pressed and the pointer is still
    // on it.
    bool pressed = (which == 0 ? fPressed == hLineUp : fPressed == hLineDown) && HitTest(fMouse) == fPressed;
    TRect face = r;
    stdctrls::DrawButtonFace(c, face, pressed, true);
    if (pressed) OffsetRect(face, 1, 1);
    int direction = Vertical() ? (which == 0 ? 1 : 0) : (which == 0 ? 2 : 3);
    // The glyph is a quarter of the face's shorter side plus one, and at least 2; a 15 by 15 face
    // gives 4.
    int32_t arrowSize = std::max(2, std::min(face.Width(), face.Height()) / 4 + 1);
    // A disabled bar or an empty range draws an embossed glyph: a highlight one pixel down and
    // right, under the shadow-colored glyph.
    if (enabled && fMax > fMin) {
      stdctrls::DrawArrow(c, face, direction, clBtnText, arrowSize);
    } else {
      TRect shadow = face;
      OffsetRect(shadow, 1, 1);
      stdctrls::DrawArrow(c, shadow, direction, clBtnHighlight, arrowSize);
      stdctrls::DrawArrow(c, face, direction, clBtnShadow, arrowSize);
    }
  }
  // The thumb.
  if (size > 0) {
    int32_t at = start;
    // While dragging, the thumb is placed at fTrackPos, so it follows the pointer even when
    // OnScroll kept Position elsewhere.
    if (fTracking) {
      int32_t range = fMax - fMin, track = length - 2 * arrow - size;
      if (range > 0) at = arrow + static_cast<int32_t>(int64_t(track) * (fTrackPos - fMin) / range);
    }
    TRect thumb = part(at, at + size);
    stdctrls::DrawButtonFace(c, thumb, false);
    if (Focused()) {
      TRect f = part(at, at + size);
      // The focus rectangle sits 3 pixels inside the thumb. Fixed text and background colors give
      // its dotted pattern the same look whatever the canvas held before.
      InflateRect(f, -3, -3);
      c.SetTextColor(clBlack);
      c.SetBkColor(clWhite);
      c.DrawFocusRect(f);
    }
  }
}

}  // namespace plat
