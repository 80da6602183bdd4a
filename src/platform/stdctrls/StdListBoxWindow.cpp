// TCustomListBox (StdListBox.h), continued: the list window. What the system
// list box class does: the LB_ messages, keys, type-ahead and the mouse,
// scrolling and the selection models.
#include "platform/stdctrls/StdListBox.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// -- The list window -----------------------------------------------------------------------

void TCustomListBox::WndProc(TMessage& message) {
  // An automatic drag starts after the press has selected its item.
  if (!Designing() && (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && !Dragging() &&
      DragMode() == dmAutomatic) {
    // Dispatch can run user events that free the control. The guard lets the code test for that
    // before it touches any member.
    TObjectGuard guard(this);
    fControlState.Include(csLButtonDown);
    // Runs the normal press handling first, so the item under the mouse is already selected when
    // the drag begins.
    Dispatch(message);
    if (guard.Destroyed()) return;
    // Stops the mouse moves that arrive during the drag from also extending the selection.
    fMouseSelecting = false;
    BeginDrag(false);
    return;
  }
  TWinControl::WndProc(message);
}

// Each case handles one message, stores its answer in m.Result and returns. Only the cases that
// break, plus unknown messages, reach TWinControl::DefaultHandler at the end.
void TCustomListBox::DefaultHandler(TMessage& m) {
  // Holds the item count from before any change. LB_DELETESTRING depends on this, because it works
  // out the new count as count - 1.
  auto count = static_cast<int32_t>(fItems.size());
  auto valid = [count](int32_t i) { return i >= 0 && i < count; };
  switch (m.Msg) {
    case LB_ADDSTRING: {
      std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // With LBS_SORT, the new item goes at the position SortedPosition finds. Otherwise it is
      // appended.
      int32_t index = (ListStyle() & LBS_SORT) ? SortedPosition(text) : count;
      m.Result = Insert(index, text);
      return;
    }
    case LB_INSERTSTRING: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      // -1 means append. With 3 items, for example, the new item goes in at index 3.
      if (index == -1) index = count;
      if (index < 0 || index > count) {
        m.Result = LB_ERR;
        return;
      }
      m.Result = Insert(index, m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      return;
    }
    case LB_DELETESTRING: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = LB_ERR;
        return;
      }
      fItems.erase(fItems.begin() + index);
      // Indices after the deleted item move down by one. At the deleted item itself, fCurSel is
      // cleared, while the caret and anchor keep their number and so point at the next item. For
      // example, deleting index 2 of 5 turns a caret of 4 into 3 and leaves a caret of 2 at 2.
      auto drop = [index](int32_t& i, bool clear) {
        if (i == index)
          i = clear ? -1 : i;
        else if (i > index)
          --i;
      };
      drop(fCurSel, true);
      drop(fAnchor, false);
      drop(fCaret, false);
      int32_t n = count - 1;
      // Pulls caret and anchor back inside the shorter list. Deleting index 2 of 3 while the caret
      // is on it leaves the caret at 2, and this line moves it to 1. An emptied list ends up with
      // -1.
      if (fCaret >= n) fCaret = n - 1;
      if (fAnchor >= n) fAnchor = n - 1;
      // Passes the current top back through ChangeTop, the same path used after resizing and
      // column changes, so it can react to the shorter list.
      ChangeTop(fTop);
      UpdateScrollBars();
      Invalidate();
      m.Result = n;
      return;
    }
    case LB_RESETCONTENT:
      fItems.clear();
      fCurSel = fCaret = fAnchor = -1;
      fTop = 0;
      fScrollX = 0;
      UpdateScrollBars();
      Invalidate();
      m.Result = 0;
      return;
    case LB_GETCOUNT: m.Result = count; return;
    case LB_GETTEXT: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index) || m.LParam == 0) {
        m.Result = LB_ERR;
        return;
      }
      const std::string& t = fItems[static_cast<size_t>(index)].Text;
      // Copies the text and its terminator with no size check, so the caller's buffer must hold
      // LB_GETTEXTLEN + 1 bytes.
      std::memcpy(reinterpret_cast<char*>(m.LParam), t.c_str(), t.size() + 1);
      m.Result = static_cast<LRESULT>(t.size());
      return;
    }
    case LB_GETTEXTLEN: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      m.Result = valid(index) ? static_cast<LRESULT>(fItems[static_cast<size_t>(index)].Text.size()) : LB_ERR;
      return;
    }
    case LB_GETITEMDATA: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      m.Result = valid(index) ? static_cast<LRESULT>(fItems[static_cast<size_t>(index)].Data) : LB_ERR;
      return;
    }
    case LB_SETITEMDATA: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = LB_ERR;
        return;
      }
      fItems[static_cast<size_t>(index)].Data = static_cast<uintptr_t>(m.LParam);
      m.Result = 0;
      return;
    }
    case LB_GETCURSEL:
      // In multi-select mode the caret stands for the current selection. The answer is 0 before
      // any caret is set, and LB_ERR only for an empty list.
      if (IsMulti())
        m.Result = count == 0 ? LB_ERR : std::max(0, fCaret);
      else
        m.Result = valid(fCurSel) ? fCurSel : LB_ERR;
      return;
    case LB_SETCURSEL: {
      if (IsMulti()) {
        m.Result = LB_ERR;
        return;
      }
      int32_t index = stdctrls::SignedParam(m.WParam);
      // An out-of-range index such as -1 clears the selection, and the result is still LB_ERR.
      if (!valid(index)) {
        fCurSel = -1;
        Invalidate();
        m.Result = LB_ERR;
        return;
      }
      fCurSel = fCaret = index;
      EnsureVisible(index);
      Invalidate();
      m.Result = index;
      return;
    }
    case LB_GETSEL: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = LB_ERR;
        return;
      }
      m.Result = IsMulti() ? (fItems[static_cast<size_t>(index)].Selected ? 1 : 0) : (index == fCurSel ? 1 : 0);
      return;
    }
    case LB_SETSEL: {
      // LB_SETSEL carries the index in LParam and the flag in WParam. Index -1 sets every item and
      // does not scroll.
      int32_t index = stdctrls::SignedParam(static_cast<uintptr_t>(m.LParam));
      if (!IsMulti() || (index != -1 && !valid(index))) {
        m.Result = LB_ERR;
        return;
      }
      bool select = m.WParam != 0;
      if (index == -1) {
        for (TItem& item : fItems) item.Selected = select;
      } else {
        fItems[static_cast<size_t>(index)].Selected = select;
        EnsureVisible(index);
      }
      Invalidate();
      m.Result = 0;
      return;
    }
    case LB_GETSELCOUNT: {
      if (!IsMulti()) {
        m.Result = LB_ERR;
        return;
      }
      m.Result = std::count_if(fItems.begin(), fItems.end(), [](const TItem& i) { return i.Selected; });
      return;
    }
    case LB_GETSELITEMS: {
      if (!IsMulti()) {
        m.Result = LB_ERR;
        return;
      }
      auto* out = reinterpret_cast<int32_t*>(m.LParam);
      // room caps how many indices are counted and written, and a null buffer only counts them.
      // For example, with room 2 and items 1, 4 and 7 selected, the buffer gets 1 and 4 and the
      // result is 2.
      int32_t room = stdctrls::SignedParam(m.WParam), n = 0;
      for (int32_t i = 0; i < count && n < room; ++i)
        if (fItems[static_cast<size_t>(i)].Selected) {
          if (out) out[n] = i;
          ++n;
        }
      m.Result = n;
      return;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!IsMulti()) {
        m.Result = LB_ERR;
        return;
      }
      int32_t first, last;
      bool select = true;
      // LB_SELITEMRANGE packs unsigned 16-bit ends into LParam. LB_SELITEMRANGEEX takes signed
      // ends, and a reversed pair deselects: first 5 and last 2 clear items 2 through 5.
      if (m.Msg == LB_SELITEMRANGE) {
        select = m.WParam != 0;
        first = LOWORD(static_cast<uintptr_t>(m.LParam));
        last = HIWORD(static_cast<uintptr_t>(m.LParam));
      } else {
        first = stdctrls::SignedParam(m.WParam);
        last = stdctrls::SignedParam(static_cast<uintptr_t>(m.LParam));
        if (first > last) {
          select = false;
          std::swap(first, last);
        }
      }
      // Ends that fall outside the list are clamped to the existing items instead of failing.
      for (int32_t i = std::max(0, first); i <= std::min(last, count - 1); ++i)
        fItems[static_cast<size_t>(i)].Selected = select;
      Invalidate();
      m.Result = 0;
      return;
    }
    case LB_GETTOPINDEX: m.Result = fTop; return;
    case LB_SETTOPINDEX: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      // Index 0 is accepted on an empty list, so clearing and then scrolling to the top does not
      // report an error.
      if (!valid(index) && !(index == 0 && count == 0)) {
        m.Result = LB_ERR;
        return;
      }
      ChangeTop(index);
      m.Result = 0;
      return;
    }
    case LB_GETCARETINDEX:
      m.Result = count == 0 ? LB_ERR : (IsMulti() ? std::max(0, fCaret) : std::max(0, fCurSel));
      return;
    case LB_SETCARETINDEX: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = LB_ERR;
        return;
      }
      if (!IsMulti()) fCurSel = index;
      fCaret = index;
      // A non-zero LParam asks only for a partly visible item.
      EnsureVisible(index);
      Invalidate();
      m.Result = 0;
      return;
    }
    case LB_GETANCHORINDEX: m.Result = fAnchor; return;
    case LB_SETANCHORINDEX: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = LB_ERR;
        return;
      }
      fAnchor = index;
      m.Result = 0;
      return;
    }
    case LB_GETITEMRECT: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      if (r == nullptr || (!valid(index) && !(index == 0 && count == 0))) {
        m.Result = LB_ERR;
        return;
      }
      // Rows are as wide as the larger of the client area and the horizontal extent, then shifted
      // left by fScrollX.
      int32_t width = std::max(ClientWidth(), fHorzExtent);
      if (ListStyle() & LBS_MULTICOLUMN) {
        int32_t per = PerColumn(), h = StdItemHeight(), w = ColumnWidth();
        // Columns are counted from the column of fTop. With 10 items per column, fTop 20 and index
        // 37, col = 3 - 2 = 1 and row = 7, so the rect starts at x = w and y = 7h.
        int32_t col = index / per - fTop / per, row = index % per;
        *r = {col * w, row * h, col * w + w, row * h + h};
      } else if (!IsVariable()) {
        int32_t h = StdItemHeight();
        *r = {-fScrollX, (index - fTop) * h, width - fScrollX, (index - fTop) * h + h};
      } else {
        // Adds up the heights from fTop down to the item. An item above fTop gets a negative y,
        // found by subtracting the heights between it and fTop.
        int32_t y = 0;
        if (index >= fTop)
          for (int32_t i = fTop; i < index; ++i) y += HeightOf(i);
        else
          for (int32_t i = index; i < fTop; ++i) y -= HeightOf(i);
        *r = {-fScrollX, y, width - fScrollX, y + HeightOf(index)};
      }
      m.Result = 0;
      return;
    }
    case LB_ITEMFROMPOINT: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      int32_t index = ItemAtPos(p, true);
      bool outside = index < 0;
      // When the point hits no item, the high word is 1 and the low word holds the nearest index:
      // fTop for a point above the client area, otherwise the last item, or 0 when the list is
      // empty.
      if (outside) index = count == 0 ? 0 : (p.Y < 0 ? fTop : count - 1);
      m.Result = MAKELRESULT(index, outside ? 1 : 0);
      return;
    }
    case LB_GETITEMHEIGHT: m.Result = HeightOf(stdctrls::SignedParam(m.WParam)); return;
    case LB_SETITEMHEIGHT: {
      // The height comes from the low word of LParam and must be 1 to 255. The variable style
      // needs a valid index and sets that one item; the other styles change the shared height.
      int32_t h = LOWORD(static_cast<uintptr_t>(m.LParam));
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (h <= 0 || h > 255) {
        m.Result = LB_ERR;
        return;
      }
      if (IsVariable()) {
        if (!valid(index)) {
          m.Result = LB_ERR;
          return;
        }
        fItems[static_cast<size_t>(index)].Height = h;
      } else {
        fItemHeight = h;
      }
      UpdateScrollBars();
      Invalidate();
      m.Result = 0;
      return;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      int32_t start = stdctrls::SignedParam(m.WParam);
      int32_t found = LB_ERR;
      for (int32_t k = 0; k < count; ++k) {
        // The search starts just after start and wraps around. With start 2 and 5 items, the order
        // is 3, 4, 0, 1, 2. A start outside the list searches from 0.
        int32_t i = (start + 1 + k) % count;
        if (start < 0 || start >= count) i = k;
        const std::string& item = fItems[static_cast<size_t>(i)].Text;
        // LB_FINDSTRINGEXACT compares whole texts with AnsiSameText. The other two look for a
        // prefix match through StartsWithText.
        bool match = m.Msg == LB_FINDSTRINGEXACT ? AnsiSameText(item, text) : stdctrls::StartsWithText(item, text);
        if (match) {
          found = i;
          break;
        }
      }
      if (m.Msg == LB_SELECTSTRING && found >= 0) {
        // A multi-select list selects only the match. A single-select list moves the selection and
        // caret to it and scrolls it into view.
        if (IsMulti())
          SelectOnly(found);
        else {
          fCurSel = fCaret = found;
          EnsureVisible(found);
          Invalidate();
        }
      }
      m.Result = found;
      return;
    }
    case LB_SETTABSTOPS: {
      // Only a list with the tab-stop style takes tab stops.
      if (!(ListStyle() & LBS_USETABSTOPS)) {
        m.Result = 0;
        return;
      }
      int32_t n = stdctrls::SignedParam(m.WParam);
      auto* stops = reinterpret_cast<const int32_t*>(m.LParam);
      // A negative count, or stops missing when some are expected, fails with 0 and leaves the
      // current tab stops unchanged.
      if (n < 0 || (n > 0 && stops == nullptr)) {
        m.Result = 0;
        return;
      }
      fTabStops.assign(stops, stops + n);
      fHasTabStops = true;
      Invalidate();
      m.Result = 1;
      return;
    }
    case LB_GETHORIZONTALEXTENT: m.Result = fHorzExtent; return;
    case LB_SETHORIZONTALEXTENT:
      fHorzExtent = std::max(0, stdctrls::SignedParam(m.WParam));
      UpdateScrollBars();
      Invalidate();
      m.Result = 0;
      return;
    case LB_SETCOLUMNWIDTH:
      fColumnWidth = std::max(1, stdctrls::SignedParam(m.WParam));
      ChangeTop(fTop);
      UpdateScrollBars();
      Invalidate();
      m.Result = 0;
      return;
    case LB_SETCOUNT: m.Result = LB_ERR; return;
    // Asks the dialog to pass arrow keys and characters through, so that HandleKey and TypeAhead
    // receive them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Losing focus ends any mouse selection in progress. Both focus changes repaint, since the
      // focus state affects how items are drawn.
      if (m.Msg == WM_KILLFOCUS) fMouseSelecting = false;
      Invalidate();
      if (ListStyle() & LBS_NOTIFY) stdctrls::NotifyParent(this, m.Msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return;
    case WM_KEYDOWN:
      // Reads Shift and Ctrl from the keyboard state at the time the message is handled.
      HandleKey(static_cast<uint16_t>(m.WParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
      return;
    case WM_CHAR: TypeAhead(static_cast<char32_t>(m.WParam)); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      bool shift = (m.WParam & MK_SHIFT) != 0, ctrl = (m.WParam & MK_CONTROL) != 0;
      int32_t index = ItemAtPos(p, true);
      // The press turns on drag-selection. fCtrlDrag keeps the Ctrl state of this press for the
      // moves that follow.
      fMouseSelecting = true;
      fCtrlDrag = ctrl;
      TObjectGuard guard(this);
      if (m.Msg == WM_LBUTTONDBLCLK) {
        if (index >= 0 && IsMulti() && !IsExtended()) {
          // The second press of a double click toggles once more.
          ItemClicked(index, shift, ctrl, false);
          if (guard.Destroyed()) return;
        } else if (index >= 0) {
          ItemClicked(index, shift, ctrl, false);
          if (guard.Destroyed()) return;
        }
        // LBN_DBLCLK goes to the parent even when the double click lands on no item.
        if (ListStyle() & LBS_NOTIFY) stdctrls::NotifyParent(this, LBN_DBLCLK);
        return;
      }
      // A press on empty space still reaches ItemClicked, with index -1.
      ItemClicked(index, shift, ctrl, false);
      return;
    }
    case WM_MOUSEMOVE: {
      // Moves count only during a press that this window started, and only while the left button
      // is held.
      if (!fMouseSelecting || !(m.WParam & MK_LBUTTON)) return;
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      int32_t index;
      TRect client = ClientRect();
      if (ListStyle() & LBS_MULTICOLUMN) {
        p.X = std::clamp(p.X, client.Left, client.Right - 1);
        p.Y = std::clamp(p.Y, client.Top, client.Bottom - 1);
        index = ItemAtPos(p, true);
      } else if (p.Y < client.Top) {
        // A pointer above or below a single-column list targets the item just outside the visible
        // rows, so dragging past an edge reaches one item further.
        index = fTop - 1;
      } else if (p.Y >= client.Bottom) {
        index = fTop + VisibleCount();
      } else {
        p.X = std::clamp(p.X, client.Left, client.Right - 1);
        index = ItemAtPos(p, true);
        // Below the last item but inside the client area, the drag goes to the last item.
        if (index < 0 && count > 0) index = count - 1;
      }
      index = std::clamp(index, 0, count - 1);
      // Passing true for dragging marks the call as extending the selection. Shift and Ctrl are
      // passed as false.
      if (count > 0) ItemClicked(index, false, false, true);
      return;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      fMouseSelecting = false;
      // Lets the base handler also process button up and cancel mode.
      TWinControl::DefaultHandler(m);
      return;
    case WM_MOUSEWHEEL: {
      int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // Each 120 units of wheel delta scroll 3 items: a delta of 240 moves the top up by 6.
      // Integer division drops any partial notch, so a delta of 60 does nothing.
      ChangeTop(fTop - delta / 120 * 3);
      m.Result = 1;
      return;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // Messages from a separate scroll bar control carry a non-zero LParam and go to the base
      // handler.
      if (m.LParam != 0) break;
      uint16_t code = LOWORD(m.WParam);
      int pos = static_cast<int16_t>(HIWORD(m.WParam));
      bool multiColumn = (ListStyle() & LBS_MULTICOLUMN) != 0;
      if (m.Msg == WM_VSCROLL || multiColumn) {
        // In multi-column mode, horizontal scrolling moves fTop in whole columns. A page there is
        // the number of visible columns times the items per column. In a single column, a page is
        // one less than the visible count, so one row stays in view.
        int32_t unit = multiColumn ? PerColumn() : 1;
        int32_t page =
            multiColumn ? std::max(1, ClientWidth() / ColumnWidth()) * unit : std::max(1, VisibleCount() - 1);
        switch (code) {
          case SB_LINEUP: ChangeTop(fTop - unit); break;
          case SB_LINEDOWN: ChangeTop(fTop + unit); break;
          case SB_PAGEUP: ChangeTop(fTop - page); break;
          case SB_PAGEDOWN: ChangeTop(fTop + page); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: ChangeTop(pos * unit); break;
          case SB_TOP: ChangeTop(0); break;
          case SB_BOTTOM: ChangeTop(count); break;
          default: break;
        }
      } else {
        // A line step is the font's average character width, and never less than 1 pixel.
        int32_t step = std::max(1, Font()->Instance().Metrics().tmAveCharWidth);
        int32_t old = fScrollX;
        int32_t range = std::max(0, fHorzExtent - ClientWidth());
        switch (code) {
          case SB_LINELEFT: fScrollX -= step; break;
          case SB_LINERIGHT: fScrollX += step; break;
          case SB_PAGELEFT: fScrollX -= ClientWidth(); break;
          case SB_PAGERIGHT: fScrollX += ClientWidth(); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: fScrollX = pos; break;
          case SB_LEFT: fScrollX = 0; break;
          case SB_RIGHT: fScrollX = range; break;
          default: break;
        }
        fScrollX = std::clamp(fScrollX, 0, range);
        if (old != fScrollX) {
          Invalidate();
          UpdateScrollBars();
        }
      }
      m.Result = 0;
      return;
    }
    case WM_SIZE:
      // With a set column count, the column width is ceil((Width - 2) / fColumns). For example,
      // Width 200 and 3 columns give (200 + 0) / 3 = 66.
      if (fColumns > 0 && Width() > 0) fColumnWidth = std::max(1, (Width() + fColumns - 3) / fColumns);
      ChangeTop(fTop);
      UpdateScrollBars();
      Invalidate();
      TWinControl::DefaultHandler(m);
      return;
    case WM_WINDOWPOSCHANGING:
      // The height is adjusted to whole rows only when a handle exists, position data is supplied,
      // LBS_NOINTEGRALHEIGHT is off and the style is not variable.
      if (HandleAllocated() && m.LParam != 0 && !(ListStyle() & LBS_NOINTEGRALHEIGHT) && !IsVariable())
        AdjustIntegralHeight(*reinterpret_cast<TWindowPos*>(m.LParam));
      TWinControl::DefaultHandler(m);
      return;
    default: break;
  }
  TWinControl::DefaultHandler(m);
}

}  // namespace plat
