// TCustomForm (Forms.h), continued: MDI parents and children, the frame (caption,
// border and menu bar), saving a form as a picture, and THintWindow.
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Resources.h"
#include "platform/core/Stream.h"
#include "platform/core/Text.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/Png.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace plat {

// -- MDI --------------------------------------------------------------------

void TCustomForm::CreateClientWindow() {
  // Creates the MDI client window as a child of the form, sized to the current client area. Its
  // messages go to ClientWndProc, and its handle is kept in fClientHandle, which the other MDI
  // methods test to see whether the form has a client window.
  TCreateWindowParams p;
  p.ClassName = "MDICLIENT";
  p.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  p.ExStyle = WS_EX_CLIENTEDGE;
  TRect r = ClientRect();
  p.Width = r.Width();
  p.Height = r.Height();
  p.Parent = Handle();
  p.Proc = TWndMethod(this, &TCustomForm::ClientWndProc);
  p.HandleOut = &fClientHandle;
  fClientHandle = plat::CreateWindowHandle(p);
  // The client window goes to the bottom of the Z-order so the form's other child controls, such
  // as toolbars and status bars, paint above it.
  SetWindowPos(fClientHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Realign makes AlignControls run at once, so the client window shrinks to the area the aligned
  // controls leave free.
  Realign();
}

void TCustomForm::ClientWndProc(TMessage& message) {
  switch (message.Msg) {
    // Fills the background with clAppWorkSpace; a Result of 1 tells the caller that the background
    // is erased.
    case WM_ERASEBKGND: {
      TDCCanvas canvas(message.WParam);
      canvas.Brush()->SetColor(clAppWorkSpace);
      TRect r;
      plat::GetClientRect(fClientHandle, r);
      canvas.FillRect(r);
      message.Result = 1;
      return;
    }
    // Answers with the active child's handle, or 0 when there is no active child or it has no
    // window yet.
    case WM_MDIGETACTIVE:
      message.Result = fActiveMDIChild != nullptr && fActiveMDIChild->HandleAllocated()
                           ? static_cast<LRESULT>(fActiveMDIChild->Handle())
                           : 0;
      return;
    // WParam carries a window handle; a handle that does not map to a form is ignored.
    case WM_MDIACTIVATE:
      if (TCustomForm* child = ObjectCast<TCustomForm>(FindControl(message.WParam))) ActivateMDIChild(child);
      return;
    case WM_MDICASCADE: Cascade(); return;
    case WM_MDITILE: Tile(); return;
    case WM_MDIICONARRANGE: ArrangeIcons(); return;
    // A nonzero LParam selects Previous and zero selects Next.
    case WM_MDINEXT:
      if (message.LParam)
        Previous();
      else
        Next();
      return;
  }
  // Other messages get the default window behaviour.
  message.Result = DefWindowProc(fClientHandle, message.Msg, message.WParam, message.LParam);
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
  // After the base class places the aligned controls, `rect` is the space left over. The client
  // window fills exactly that space, with negative sizes clamped to 0, and it stays at the bottom.
  TScrollingWinControl::AlignControls(control, rect);
  if (fClientHandle != 0)
    SetWindowPos(fClientHandle, HWND_BOTTOM, rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()),
                 SWP_NOACTIVATE);
}

int TCustomForm::MDIChildCount() const {
  int n = 0;
  // Counts only the list entries whose style is fsMDIChild.
  for (TCustomForm* c : fMDIChildren)
    if (c->fFormStyle == fsMDIChild) ++n;
  return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
  // Index 0 is the most recently active child; an out-of-range index raises EListError.
  if (index < 0 || index >= static_cast<int>(fMDIChildren.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fMDIChildren[static_cast<size_t>(index)];
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  // Only an fsMDIForm reports an active child; any other form answers nullptr.
  if (fFormStyle != fsMDIForm) return nullptr;
  return fActiveMDIChild;
}

void TCustomForm::ActivateMDIChild(TCustomForm* child) {
  // Passing nullptr or the child that is already active does nothing.
  if (child == nullptr || fActiveMDIChild == child) return;
  TCustomForm* old = fActiveMDIChild;
  fActiveMDIChild = child;
  // The activated child moves to the front, which keeps fMDIChildren ordered from most to least
  // recently active.
  auto it = std::find(fMDIChildren.begin(), fMDIChildren.end(), child);
  if (it != fMDIChildren.end()) {
    fMDIChildren.erase(it);
    fMDIChildren.insert(fMDIChildren.begin(), child);
  }
  HWND oldHandle = old != nullptr && old->HandleAllocated() ? old->Handle() : 0;
  // The old child's caption turns inactive, and it is told which child takes over.
  if (oldHandle != 0) {
    SendMessage(oldHandle, WM_NCACTIVATE, 0, 0);
    SendMessage(oldHandle, WM_MDIACTIVATE, oldHandle, static_cast<LPARAM>(child->Handle()));
  }
  if (child->HandleAllocated()) {
    BringWindowToTop(child->Handle());
    SendMessage(child->Handle(), WM_NCACTIVATE, 1, 0);
    SendMessage(child->Handle(), WM_MDIACTIVATE, oldHandle, static_cast<LPARAM>(child->Handle()));
    // The child's form is activated only while the parent form itself is active.
    if (fActive) child->SetActive(true);
  }
}

void TCustomForm::Cascade() {
  if (fClientHandle == 0) return;
  TRect area;
  plat::GetClientRect(fClientHandle, area);
  int step = 0;
  // Walks the children from least to most recently active. Each visible, non-minimized child is
  // offset 22 pixels more than the one before. For an 800x600 area, each becomes 600x450, placed
  // at (0,0), (22,22), (44,44) and so on.
  std::vector<TCustomForm*> order(fMDIChildren.rbegin(), fMDIChildren.rend());
  for (TCustomForm* c : order) {
    if (!c->Visible() || IsIconic(c->Handle())) continue;
    int32_t offset = step++ * 22;
    c->SetBounds(offset, offset, std::max(120, area.Width() * 3 / 4), std::max(80, area.Height() * 3 / 4));
  }
}

void TCustomForm::Tile() {
  if (fClientHandle == 0) return;
  TRect area;
  plat::GetClientRect(fClientHandle, area);
  std::vector<TCustomForm*> shown;
  for (TCustomForm* c : fMDIChildren)
    if (c->Visible() && !IsIconic(c->Handle())) shown.push_back(c);
  if (shown.empty()) return;
  int n = static_cast<int>(shown.size());
  // Full-width strips in recency order. With a height of 600 and 4 children, each strip is 150
  // high at y = 0, 150, 300 and 450. The integer division leaves any remainder at the bottom.
  int32_t h = area.Height() / n;
  for (int i = 0; i < n; ++i) shown[static_cast<size_t>(i)]->SetBounds(0, i * h, area.Width(), h);
}

void TCustomForm::ArrangeIcons() {
  if (fClientHandle == 0) return;
  TRect area;
  plat::GetClientRect(fClientHandle, area);
  int32_t x = 0;
  // Minimized children with a window are laid out left to right, 160x24 each, along the bottom
  // edge of the client area.
  for (TCustomForm* c : fMDIChildren)
    if (c->HandleAllocated() && IsIconic(c->Handle())) {
      SetWindowPos(c->Handle(), 0, x, area.Height() - 24, 160, 24, SWP_NOZORDER | SWP_NOACTIVATE);
      x += 160;
    }
}

void TCustomForm::Next() {
  if (fMDIChildren.size() < 2) return;
  // Activates the least recently active child, and ActivateMDIChild moves it to the front. For
  // example, A,B,C becomes C,A,B.
  ActivateMDIChild(fMDIChildren.back());
}

void TCustomForm::Previous() {
  if (fMDIChildren.size() < 2) return;
  // Activates the second child, then sends the former first child to the back. For example, A,B,C
  // becomes B,A,C and then B,C,A.
  TCustomForm* current = fMDIChildren.front();
  TCustomForm* next = fMDIChildren[1];
  ActivateMDIChild(next);
  auto it = std::find(fMDIChildren.begin(), fMDIChildren.end(), current);
  if (it != fMDIChildren.end()) {
    fMDIChildren.erase(it);
    fMDIChildren.push_back(current);
  }
}

// -- Frame ------------------------------------------------------------------

void TCustomForm::WMNCPaint(TMessage& message) {
  // Default frame painting comes first, so the caption and menu bar are drawn over it.
  DispatchInherited(TCustomForm::StaticClass(), message);
  if (!HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  if (dc == 0) return;
  // The window DC is released even when painting throws, and the exception is passed on.
  try {
    PaintCaption(dc);
    if (HasMenuBar()) PaintMenuBar(dc);
  } catch (...) {
    ReleaseDC(Handle(), dc);
    throw;
  }
  ReleaseDC(Handle(), dc);
}

void TCustomForm::PaintCaption(HDC dc) {
  uint32_t style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  uint32_t exStyle = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_EXSTYLE));
  // Only a window with the full WS_CAPTION style gets a caption drawn.
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  TRect in = GetNonClientInsets(Handle());
  // Example: with a left inset of 4, no client edge and a 300-wide form that has a system menu,
  // the caption is 19 high. The text rect is then {24, 4, 275, 22}: 4+4+16 on the left, and
  // 300-4-19-2 on the right, where `buttons` reserves one caption height.
  int32_t frame = in.Left - ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
  int32_t height = (exStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
  TDCCanvas canvas(dc);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Font()->SetName("MS Sans Serif");
  canvas.Font()->SetSize(8);
  canvas.Font()->SetStyle({fsBold});
  bool active = GetActiveWindow() == Handle() ||
                (fFormStyle == fsMDIChild && fMDIParent != nullptr && fMDIParent->fActiveMDIChild == this);
  canvas.Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
  int32_t textLeft = frame + 4;
  if ((style & WS_SYSMENU) && !(exStyle & WS_EX_TOOLWINDOW) && fBorderStyle != bsDialog) textLeft += 16;
  int32_t buttons = (style & WS_SYSMENU) ? height : 0;
  TRect text{textLeft, frame, Width() - frame - buttons - 2, frame + height - 1};
  std::string caption = Caption();
  canvas.DrawText(caption, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((style & WS_SYSMENU) && !(exStyle & WS_EX_TOOLWINDOW) && fBorderStyle != bsDialog) {
    // The system menu box: the form's icon, or a small window picture.
    TRect box{frame + 2, frame + 1, frame + 18, frame + 17};
    if (!fIcon->Empty()) {
      canvas.StretchDraw(box, fIcon.get());
    } else {
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(clWindow);
      canvas.Pen()->SetColor(clWindowFrame);
      canvas.Rectangle(box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2);
      canvas.Brush()->SetColor(clActiveCaption);
      canvas.FillRect({box.Left + 3, box.Top + 3, box.Right - 3, box.Top + 6});
    }
  }
}

void TCustomForm::PaintMenuBar(HDC dc) {
  TDCCanvas canvas(dc);
  // BarItemRects yields one rect per visible top-level item, in order. `k` advances only on
  // visible items so each item is paired with its own rect, and the loop stops when the rects run
  // out.
  std::vector<TRect> rects = fMenu->BarItemRects(dc);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Font()->SetName("MS Sans Serif");
  canvas.Font()->SetSize(8);
  TMenuItem* items = fMenu->Items();
  size_t k = 0;
  for (int i = 0; i < items->Count() && k < rects.size(); ++i) {
    TMenuItem* item = items->Items(i);
    if (!item->Visible()) continue;
    TRect r = rects[k++];
    canvas.Font()->SetColor(item->Enabled() ? clMenuText : clGrayText);
    canvas.DrawText(item->Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

void TCustomForm::MenuBarClick(TPoint screen) {
  if (!HasMenuBar()) return;
  HDC dc = GetWindowDC(Handle());
  // The rects are in window-DC coordinates, so the screen point is made relative to the window's
  // top-left corner. For example, a window at (100,50) and a click at (130,70) give (30,20).
  std::vector<TRect> rects = fMenu->BarItemRects(dc);
  ReleaseDC(Handle(), dc);
  TRect window;
  GetWindowRect(Handle(), window);
  TPoint p{screen.X - window.Left, screen.Y - window.Top};
  TMenuItem* items = fMenu->Items();
  size_t k = 0;
  for (int i = 0; i < items->Count() && k < rects.size(); ++i) {
    TMenuItem* item = items->Items(i);
    if (!item->Visible()) continue;
    if (PtInRect(rects[k++], p)) {
      // A click on a disabled item is consumed without opening anything.
      if (item->Enabled()) fMenu->OpenItem(item);
      return;
    }
  }
}

void TCustomForm::WMNCLButtonDown(TWMNCHitMessage& message) {
  // Menu-bar clicks are handled here and are not passed to the inherited handler.
  if (message.HitTest() == HTMENU) {
    MenuBarClick({message.XCursor(), message.YCursor()});
    return;
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::SaveToPng(const std::string& fileName, bool withFrame) {
  // A window handle is created if needed, and invalid areas are painted so the surface is current.
  HandleNeeded();
  UpdateWindow(Handle());
  // The pixels come from the top-level window's surface, with this form's window rect made
  // relative to it. Example: a top-level window at (100,100) and a form at (150,130)-(450,330)
  // give the part (50,30)-(350,230).
  HWND top = GetAncestorTopLevel(Handle());
  TSurface* surface = GetWindowSurface(top);
  if (surface == nullptr) throw EInvalidOperation("Form " + Name() + " has no window surface");
  TRect window, topRect;
  GetWindowRect(Handle(), window);
  GetWindowRect(top, topRect);
  TRect part = window;
  OffsetRect(part, -topRect.Left, -topRect.Top);
  // Without the frame, the non-client insets are cut off each side.
  if (!withFrame) {
    TRect in = GetNonClientInsets(Handle());
    part = {part.Left + in.Left, part.Top + in.Top, part.Right - in.Right, part.Bottom - in.Bottom};
  }
  // The image is at least 1x1, even for an empty or inverted part.
  TSurface image(std::max(1, part.Width()), std::max(1, part.Height()));
  image.CopyFrom(*surface, part, 0, 0);
  TFileStream stream(fileName, fmCreate);
  SavePngToStream(image, stream);
}

// ---------------------------------------------------------------------------
// THintWindow.

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  // The hint starts hidden with info-tip colours; ActivateHint shows it.
  SetColor(clInfoBk);
  Canvas()->Font()->SetName("MS Sans Serif");
  Canvas()->Font()->SetSize(8);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A bordered popup that is topmost and has no parent window.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = 0;
}

TRect THintWindow::CalcHintRect(int32_t maxWidth, const std::string& hint) {
  TRect r{0, 0, maxWidth, 0};
  // DT_CALCRECT only measures the word-wrapped text within maxWidth. The extra 6x2 leaves room for
  // the offset Paint uses and for the border. Example: text measuring 100x13 gives {0,0,106,15}.
  Canvas()->DrawText(hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  SetCaption(hint);
  TRect r = rect;
  TRect screen = Backend().ScreenRect();
  // The rect is shifted, not resized. The left edge is checked after the right, so it wins when
  // the hint is wider than the screen. Only the bottom edge is checked vertically. Example: with
  // the screen's right at 1024, a rect from 1000 to 1100 moves by -76.
  if (r.Right > screen.Right) OffsetRect(r, screen.Right - r.Right, 0);
  if (r.Left < screen.Left) OffsetRect(r, screen.Left - r.Left, 0);
  if (r.Bottom > screen.Bottom) OffsetRect(r, 0, screen.Bottom - r.Bottom);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  HandleNeeded();
  // Shows the hint topmost without taking activation from the form under the mouse.
  SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

// Only the window handle goes; the object stays and can show again.
void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  r.Left += 2;
  r.Top += 1;
  Canvas()->Font()->SetColor(clInfoText);
  Canvas()->Brush()->SetStyle(bsClear);
  // The text starts 2 pixels in and 1 pixel down, over a transparent brush so the background fill
  // shows through.
  Canvas()->DrawText(Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// HTTRANSPARENT passes mouse input to the window beneath the hint.
void THintWindow::WMNCHitTest(TWMNCHitTest& message) { message.Result = HTTRANSPARENT; }

// Clicking the hint does not activate it.
void THintWindow::WMMouseActivate(TMessage& message) { message.Result = 3; /* MA_NOACTIVATE */ }

}  // namespace plat
