// Shared by the files of StdComboBox.h: the list that drops down.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace plat::stdctrls {

// The list of a drop-down combo box: a window of its own that shows over
// everything while the list is down, holds the mouse, and tells the combo
// box which item the person chose. It never takes the focus; the keys stay
// with the combo box.
class TComboDropList : public TCustomControl {
  KIV_CLASS(TComboDropList, TCustomControl)
public:
  // Made with no parent control and hidden; its window is made only by Popup. fCombo is not owned,
  // and every layout and paint step reads its items and heights, so the combo box must outlive the
  // list.
  explicit TComboDropList(TCustomComboBox* combo) : TCustomControl(nullptr), fCombo(combo) {
    fControlStyle = {csOpaque};
    SetVisible(false);
    SetColor(combo->Color());
  }

  int32_t Hot() const { return fHot; }
  // Does nothing for the same row, so moving within a row does not repaint; a new row is scrolled
  // into view. Setting -1 clears the highlight without scrolling, since EnsureVisible ignores
  // negative rows.
  void SetHot(int32_t index) {
    if (fHot == index) return;
    fHot = index;
    EnsureVisible(index);
    Invalidate();
  }
  int32_t Top() const { return fTop; }
  int32_t Rows() const { return fRows; }
  bool Showing() const { return fShown; }

  // screen is in screen coordinates, and rows is how many rows paging and clamping count by. The
  // window is destroyed and made again because CreateParams reads fScroll only when the window is
  // made. tracking says the press that opened the list is still held, so its release over an item
  // chooses it.
  void Popup(const TRect& screen, int32_t rows, bool scroll, bool tracking) {
    fRows = rows;
    fScroll = scroll;
    fTracking = tracking;
    fPressedInside = false;
    if (HandleAllocated()) DestroyHandle();
    SetBounds(screen.Left, screen.Top, screen.Width(), screen.Height());
    HandleNeeded();
    // Shown topmost without activation, so the combo box keeps the focus.
    SetWindowPos(Handle(), HWND_TOPMOST, screen.Left, screen.Top, screen.Width(), screen.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    fShown = true;
    EnsureVisible(fHot);
    UpdateBar();
    Invalidate();
    // Capture comes last, once the window is shown; from here every press, even one outside the
    // list, reaches DefaultHandler below.
    SetCapture(Handle());
  }

  void Close() {
    // Closing twice does nothing. The window is hidden, not destroyed, and fHot is left as it was.
    if (!fShown) return;
    fShown = false;
    fTracking = false;
    if (HandleAllocated()) {
      if (GetCapture() == Handle()) ReleaseCapture();
      SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  // Moves fTop just enough to show index, counting fRows rows: with fTop 0 and fRows 5, index 7
  // gives fTop 3, showing rows 3 to 7.
  void EnsureVisible(int32_t index) {
    if (index < 0) return;
    if (index < fTop)
      fTop = index;
    else if (index >= fTop + fRows)
      fTop = index - fRows + 1;
    ClampTop();
  }

  void ScrollBy(int32_t rows) {
    int32_t old = fTop;
    fTop += rows;
    ClampTop();
    // The bar and the paint are updated only when the clamp let fTop move.
    if (old != fTop) {
      UpdateBar();
      Invalidate();
    }
  }

  // The item row at a client y, -1 outside the items.
  int32_t ItemAt(int32_t y) const {
    if (y < 0) return -1;
    int32_t at = 0;
    auto count = static_cast<int32_t>(fCombo->fItems.size());
    // Sums row heights from fTop, so rows of different heights work: with heights 10 and 20 from
    // fTop, y 15 is past 10 and within 30, giving fTop + 1. A y below the last item gives -1.
    for (int32_t i = fTop; i < count; ++i) {
      int32_t h = fCombo->HeightOf(i);
      if (y < at + h) return i;
      at += h;
    }
    return -1;
  }

  TRect RowRect(int32_t index) const {
    int32_t y = 0;
    // Adds heights from fTop, so index is meant to be at or after fTop; for a row above it the
    // loop adds nothing and the rect starts at 0.
    for (int32_t i = fTop; i < index; ++i) y += fCombo->HeightOf(i);
    return {0, y, ClientWidth(), y + fCombo->HeightOf(index)};
  }

protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    // A bordered popup with no parent window; the vertical bar exists only when Popup asked for
    // it.
    params.Style = WS_POPUP | WS_BORDER | (fScroll ? WS_VSCROLL : 0);
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = 0;
    params.DoubleClicks = false;
  }
  bool IsTopLevelControl() const override { return true; }

  // Fills the client with the combo box's current colour, then has the combo box paint each row
  // that starts above the client bottom, the hot row as selected and focused.
  void Paint() override {
    TCanvas& c = *Canvas();
    TRect client = ClientRect();
    c.Brush()->SetColor(fCombo->Color());
    c.Brush()->SetStyle(bsSolid);
    c.FillRect(client);
    HDC dc = static_cast<TControlCanvas*>(Canvas())->Handle();
    auto count = static_cast<int32_t>(fCombo->fItems.size());
    TObjectGuard guard(fCombo);
    for (int32_t i = fTop; i < count; ++i) {
      TRect r = RowRect(i);
      if (r.Top >= client.Bottom) break;
      uint32_t state = i == fHot ? (ODS_SELECTED | ODS_FOCUS) : 0;
      fCombo->PaintItem(c, dc, i, r, state, true);
      // Painting an item can run code that destroys the combo box; then nothing more of it is
      // touched. The count is read again because that code may also change the items.
      if (guard.Destroyed()) return;
      count = static_cast<int32_t>(fCombo->fItems.size());
    }
  }

  void DefaultHandler(TMessage& m) override {
    switch (m.Msg) {
      case WM_MOUSEACTIVATE:
        m.Result = 3;  // MA_NOACTIVATE
        return;
      case WM_MOUSEMOVE: {
        TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // Outside the client the highlight stays where it was, though capture still brings the
        // moves here.
        if (PtInRect(ClientRect(), p)) {
          int32_t i = ItemAt(p.Y);
          if (i >= 0) SetHot(i);
        }
        return;
      }
      case WM_LBUTTONDOWN: {
        TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // Any press ends the tracking of the opening press.
        fTracking = false;
        if (PtInRect(ClientRect(), p)) {
          // A press on an item only highlights it; the choice is made on release.
          fPressedInside = true;
          int32_t i = ItemAt(p.Y);
          if (i >= 0) SetHot(i);
          return;
        }
        // Mouse coordinates are client-relative, so the whole window, border and bar included,
        // starts at minus the non-client insets: with insets of 1 and 1 and a width of 100, outer
        // runs from -1 to 99.
        TRect outer{-GetNonClientInsets(Handle()).Left, -GetNonClientInsets(Handle()).Top, 0, 0};
        outer.Right = outer.Left + Width();
        outer.Bottom = outer.Top + Height();
        if (PtInRect(outer, p)) {
          // The bar beside the items: arrows step, the track pages.
          if (p.X >= ClientWidth()) {
            // The top and bottom 16 pixels of the client height count as the arrows; a press
            // between them pages by fRows towards the half it falls in.
            if (p.Y < 16)
              ScrollBy(-1);
            else if (p.Y >= ClientHeight() - 16)
              ScrollBy(1);
            else
              ScrollBy(p.Y < ClientHeight() / 2 ? -fRows : fRows);
          }
          return;
        }
        // A press elsewhere closes the list and is not passed on.
        fCombo->CloseUp(false);
        return;
      }
      case WM_LBUTTONUP: {
        TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // Any release clears the pressed look of the combo box's button.
        fCombo->fButtonPressed = false;
        fCombo->Invalidate();
        if (PtInRect(ClientRect(), p)) {
          int32_t i = ItemAt(p.Y);
          // An item is chosen only if the press began on an item or the opening press is still
          // held; fHot is set first so that closing reports that row.
          if (i >= 0 && (fPressedInside || fTracking)) {
            fHot = i;
            fCombo->CloseUp(true);
          }
        }
        // The release of the press that opened the list keeps it open.
        fTracking = false;
        fPressedInside = false;
        return;
      }
      // The mode is cancelled: the list closes without choosing.
      case WM_CANCELMODE: fCombo->CloseUp(false); return;
      case WM_VSCROLL:
        // LParam 0 means the message comes from the window's own bar. The thumb position is a
        // signed 16-bit value, turned into a step from fTop.
        if (m.LParam == 0) {
          switch (LOWORD(m.WParam)) {
            case SB_LINEUP: ScrollBy(-1); break;
            case SB_LINEDOWN: ScrollBy(1); break;
            case SB_PAGEUP: ScrollBy(-fRows); break;
            case SB_PAGEDOWN: ScrollBy(fRows); break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK: ScrollBy(static_cast<int16_t>(HIWORD(m.WParam)) - fTop); break;
            default: break;
          }
          return;
        }
        break;
      default: break;
    }
    TCustomControl::DefaultHandler(m);
  }

private:
  void ClampTop() {
    auto count = static_cast<int32_t>(fCombo->fItems.size());
    // The last top shows the last fRows items, and it is never below 0: 10 items in 4 rows allow
    // tops 0 to 6; 3 items allow only 0.
    fTop = std::clamp(fTop, 0, std::max(0, count - fRows));
  }
  void UpdateBar() {
    // Only when the window exists and was made with a bar.
    if (!HandleAllocated() || !fScroll) return;
    TScrollInfo si;
    si.nPage = fRows;
    si.nMax = std::max(0, static_cast<int32_t>(fCombo->fItems.size()) - fRows);
    si.nPos = fTop;
    SetScrollInfo(Handle(), SB_VERT, si, true);
  }

  // Not owned.
  TCustomComboBox* fCombo;
  // -1 when no row is highlighted.
  int32_t fHot = -1;
  int32_t fTop = 0;
  // Rows shown at once, as Popup gave them; paging and clamping count in rows, not pixels.
  int32_t fRows = 1;
  bool fScroll = false;
  bool fShown = false;
  bool fTracking = false;       // the press that opened the list is still held
  bool fPressedInside = false;  // a press began on an item
};

}  // namespace plat::stdctrls
