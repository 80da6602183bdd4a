// TCustomComboBox (StdComboBox.h), continued: the combo window. What the system
// combo box class does: the CB_ messages, the drop-down list, keys and the
// mouse.
#include "platform/stdctrls/StdComboBox.h"

#include <algorithm>
#include <cstring>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/EditEngine.h"
#include "platform/stdctrls/StdComboBoxPrivate.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace plat {

using stdctrls::TEditEngine;

// -- The combo window ------------------------------------------------------------------

void TCustomComboBox::DefaultHandler(TMessage& m) {
  // count and dropped are read once, before any case changes the items or closes the list; so
  // CB_DELETESTRING answers with count - 1, the new count.
  auto count = static_cast<int32_t>(fItems.size());
  auto valid = [count](int32_t i) { return i >= 0 && i < count; };
  bool dropped = fDropList != nullptr && fDropList->Showing();
  switch (m.Msg) {
    case CB_ADDSTRING: {
      std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // A null string adds an empty item. A CBS_SORT style inserts where SortedPosition puts it,
      // any other style appends; the answer is what Insert returns.
      m.Result = Insert((ComboStyle() & CBS_SORT) ? SortedPosition(text) : count, text);
      return;
    }
    case CB_INSERTSTRING: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      // -1 appends; any other index outside 0..count fails: with 3 items, 3 appends and 4 gives
      // CB_ERR.
      if (index == -1) index = count;
      if (index < 0 || index > count) {
        m.Result = CB_ERR;
        return;
      }
      m.Result = Insert(index, m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      return;
    }
    case CB_DELETESTRING: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = CB_ERR;
        return;
      }
      fItems.erase(fItems.begin() + index);
      // The selection follows the removal: deleting the selected item clears it, deleting one
      // before it shifts it down, so a selection of 5 becomes 4 when item 2 goes.
      if (fCurSel == index)
        fCurSel = -1;
      else if (fCurSel > index)
        --fCurSel;
      if (dropped) fDropList->Invalidate();
      Invalidate();
      m.Result = count - 1;
      return;
    }
    case CB_RESETCONTENT:
      // Clears items, selection and edit text, and closes the list without choosing.
      fItems.clear();
      fCurSel = -1;
      if (HasEdit()) fEngine->SetText("");
      if (dropped) CloseUp(false);
      Invalidate();
      m.Result = 0;
      return;
    case CB_GETCOUNT: m.Result = count; return;
    case CB_GETCURSEL: m.Result = valid(fCurSel) ? fCurSel : CB_ERR; return;
    case CB_SETCURSEL: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      SetCurSel(index, true);
      // The answer is the index when it names an item, else CB_ERR, whatever SetCurSel made of it.
      m.Result = valid(index) ? index : CB_ERR;
      return;
    }
    case CB_GETLBTEXT: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index) || m.LParam == 0) {
        m.Result = CB_ERR;
        return;
      }
      const std::string& t = fItems[static_cast<size_t>(index)].Text;
      // Copies the text with its terminator, so the caller's buffer must hold CB_GETLBTEXTLEN plus
      // one bytes. The answer leaves the terminator out.
      std::memcpy(reinterpret_cast<char*>(m.LParam), t.c_str(), t.size() + 1);
      m.Result = static_cast<LRESULT>(t.size());
      return;
    }
    case CB_GETLBTEXTLEN: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      m.Result = valid(index) ? static_cast<LRESULT>(fItems[static_cast<size_t>(index)].Text.size()) : CB_ERR;
      return;
    }
    case CB_GETITEMDATA: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      m.Result = valid(index) ? static_cast<LRESULT>(fItems[static_cast<size_t>(index)].Data) : CB_ERR;
      return;
    }
    case CB_SETITEMDATA: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      if (!valid(index)) {
        m.Result = CB_ERR;
        return;
      }
      fItems[static_cast<size_t>(index)].Data = static_cast<uintptr_t>(m.LParam);
      m.Result = 0;
      return;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // The start index comes from WParam; only CB_FINDSTRINGEXACT asks for a whole match, and
      // only CB_SELECTSTRING selects what it found.
      int32_t found = FindPrefix(stdctrls::SignedParam(m.WParam), text, m.Msg == CB_FINDSTRINGEXACT);
      if (m.Msg == CB_SELECTSTRING && found >= 0) SetCurSel(found, true);
      m.Result = found;
      return;
    }
    case CB_SHOWDROPDOWN:
      ShowDropDown(m.WParam != 0);
      m.Result = 1;
      return;
    case CB_GETDROPPEDSTATE: m.Result = dropped ? 1 : 0; return;
    case CB_GETEDITSEL: {
      // A list style has no edit, so it reports 0 and 0.
      auto start = static_cast<uint32_t>(HasEdit() ? fEngine->SelStart() : 0);
      auto end = static_cast<uint32_t>(HasEdit() ? fEngine->SelEnd() : 0);
      if (m.WParam != 0) *reinterpret_cast<uint32_t*>(m.WParam) = start;
      if (m.LParam != 0) *reinterpret_cast<uint32_t*>(m.LParam) = end;
      // Each half of the packed answer holds 16 bits, so each is capped at 0xFFFF while the
      // pointed-to values keep the full numbers: a start of 70000 is stored whole but answered as
      // 65535.
      m.Result = MAKELRESULT(static_cast<int>(std::min<uint32_t>(start, 0xFFFF)),
                             static_cast<int>(std::min<uint32_t>(end, 0xFFFF)));
      return;
    }
    case CB_SETEDITSEL: {
      if (!HasEdit()) {
        m.Result = CB_ERR;
        return;
      }
      // Both halves are signed 16-bit: a start of -1 removes the selection and leaves the caret,
      // and an end of -1 selects to the end of the text, so low 2 and high -1 select from byte 2
      // to the end.
      int start = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam)));
      int end = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(m.LParam)));
      size_t size = fEngine->Text().size();
      if (start < 0)
        fEngine->SetSelection(fEngine->Caret(), fEngine->Caret());
      else
        fEngine->SetSelection(static_cast<size_t>(start), end < 0 ? size : static_cast<size_t>(end));
      Invalidate();
      m.Result = 1;
      return;
    }
    case CB_LIMITTEXT:
      fEngine->SetMaxLength(m.WParam);
      m.Result = 1;
      return;
    case CB_GETITEMHEIGHT:
      // A negative WParam asks for the selection field, answered as EditHeight() minus 6; any
      // other index asks for that item's height.
      m.Result = stdctrls::SignedParam(m.WParam) < 0 ? EditHeight() - 6 : HeightOf(stdctrls::SignedParam(m.WParam));
      return;
    case CB_SETITEMHEIGHT: {
      int32_t index = stdctrls::SignedParam(m.WParam);
      // Only the low word is the height, and 0 is refused.
      int32_t h = LOWORD(static_cast<uintptr_t>(m.LParam));
      if (h <= 0) {
        m.Result = CB_ERR;
        return;
      }
      // A variable style with a valid index changes that item. Otherwise the shared fItemHeight
      // changes when index is not negative or the style is owner-draw; a negative index on any
      // other style changes no height.
      if (IsVariable() && valid(index))
        fItems[static_cast<size_t>(index)].Height = h;
      else if (index >= 0 || IsOwnerDraw())
        fItemHeight = h;
      // Drop-down styles take the height EditHeight() now gives.
      if (fStyle != csSimple) SetHeight(EditHeight());
      Invalidate();
      m.Result = 0;
      return;
    }
    case WM_GETTEXT: {
      if (m.WParam == 0 || m.LParam == 0) {
        m.Result = 0;
        return;
      }
      std::string t = GetText();
      // Cuts to at most WParam - 1 bytes without splitting a UTF-8 sequence, leaving room for the
      // terminator; the answer is the number of bytes copied.
      size_t n = stdctrls::FitUtf8(t, m.WParam - 1);
      std::memcpy(reinterpret_cast<char*>(m.LParam), t.data(), n);
      reinterpret_cast<char*>(m.LParam)[n] = '\0';
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(GetText().size()); return;
    case WM_SETTEXT: {
      std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      if (!HasEdit()) {
        // A list style shows items only: the text selects the item it names.
        int32_t found = FindPrefix(-1, text, true);
        // Only a whole match selects, and the answer is CB_ERR when none matched.
        SetCurSel(found, false);
        m.Result = found >= 0 ? 1 : CB_ERR;
        TWinControl::DefaultHandler(m);
        return;
      }
      // The base handler runs after the engine has the text, and the answer is set to 1 after it;
      // CBN_EDITCHANGE goes out only while a window exists.
      fEngine->SetText(text);
      TWinControl::DefaultHandler(m);
      m.Result = 1;
      Invalidate();
      if (HandleAllocated()) stdctrls::NotifyParent(this, CBN_EDITCHANGE);
      return;
    }
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (HasEdit() ? DLGC_HASSETSEL : 0); return;
    case WM_SETFOCUS:
      // Focus selects the whole edit text.
      if (HasEdit()) fEngine->SelectAll();
      Invalidate();
      stdctrls::NotifyParent(this, CBN_SETFOCUS);
      return;
    case WM_KILLFOCUS:
      // Losing focus ends a mouse selection and closes the list without choosing.
      fMouseSelecting = false;
      if (dropped) CloseUp(false);
      Invalidate();
      stdctrls::NotifyParent(this, CBN_KILLFOCUS);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      HandleKey(static_cast<uint16_t>(m.WParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                GetKeyState(VK_MENU) < 0);
      // Alt+Down and Alt+Up stay here; other system keys also reach the base handler.
      if (m.Msg == WM_SYSKEYDOWN && !(m.WParam == VK_DOWN || m.WParam == VK_UP)) TWinControl::DefaultHandler(m);
      return;
    case WM_CHAR: {
      auto ch = static_cast<char32_t>(m.WParam);
      // Enter and Escape put no characters in; a list style uses typed characters to find items,
      // and the edit ignores Tab.
      if (ch == '\r' || ch == 27) return;
      if (!HasEdit()) {
        TypeAhead(ch);
        return;
      }
      if (ch == '\t') return;
      auto r = fEngine->Char(ch);
      // AfterEdit runs only when the engine did something, and learns whether the text changed.
      if (r != TEditEngine::krNone) AfterEdit(r == TEditEngine::krChanged);
      return;
    }
    case WM_CUT:
      if (HasEdit()) AfterEdit(fEngine->CutToClipboard());
      return;
    case WM_COPY:
      if (HasEdit()) fEngine->CopyToClipboard();
      return;
    case WM_PASTE:
      if (HasEdit()) AfterEdit(fEngine->PasteFromClipboard());
      return;
    case WM_CLEAR:
      if (HasEdit()) AfterEdit(fEngine->ReplaceSelection("", true, true));
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      uint32_t type = ComboStyle() & CBS_TYPEMASK;
      if (type == CBS_SIMPLE) {
        TRect list = SimpleListRect();
        if (PtInRect(list, p)) {
          // Walks rows from fSimpleTop adding heights; a press below the last item leaves i at
          // count and selects nothing.
          int32_t y = list.Top, i = fSimpleTop;
          for (; i < count; ++i) {
            if (p.Y < y + HeightOf(i)) break;
            y += HeightOf(i);
          }
          // SelectByUser can run code that destroys the combo box; the guard then stops the
          // double-click notice.
          TObjectGuard guard(this);
          if (i < count && !SelectByUser(i)) return;
          if (guard.Destroyed()) return;
          if (m.Msg == WM_LBUTTONDBLCLK) stdctrls::NotifyParent(this, CBN_DBLCLK);
          return;
        }
      }
      // A drop-down list opens from anywhere on its field, other styles only from the button; a
      // press while the list is down closes it without choosing.
      if (type == CBS_DROPDOWNLIST || PtInRect(ButtonRect(), p)) {
        if (dropped) {
          CloseUp(false);
          return;
        }
        fButtonPressed = true;
        Invalidate();
        ShowDropDown(true);
        // The pressed look stays only if the list really opened.
        if (fDropList == nullptr || !fDropList->Showing()) fButtonPressed = false;
        return;
      }
      if (HasEdit()) {
        // A double click selects a word; a press starts a drag selection and captures the mouse,
        // so the drag goes on outside the field.
        if (m.Msg == WM_LBUTTONDBLCLK) {
          fEngine->SelectWordAt(p);
        } else {
          fEngine->MouseDown(p, (m.WParam & MK_SHIFT) != 0);
          fMouseSelecting = true;
          SetCapture(Handle());
        }
        Invalidate();
      }
      return;
    }
    case WM_MOUSEMOVE:
      // The drag extends only while the left button is still held.
      if (fMouseSelecting && (m.WParam & MK_LBUTTON)) {
        fEngine->MouseMove({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        Invalidate();
      }
      TWinControl::DefaultHandler(m);
      return;
    case WM_LBUTTONUP:
      if (fMouseSelecting) {
        fMouseSelecting = false;
        // Capture is released only if this window still holds it.
        if (GetCapture() == Handle()) ReleaseCapture();
      }
      if (fButtonPressed) {
        fButtonPressed = false;
        Invalidate();
      }
      TWinControl::DefaultHandler(m);
      return;
    case WM_MOUSEWHEEL: {
      int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // While down, the list scrolls three rows per 120 of delta, against its sign: 240 scrolls 6
      // rows up, and 60 rounds to no scroll. When closed, the selection steps one item, counting
      // from item 0 when none is selected.
      if (dropped)
        fDropList->ScrollBy(-delta / 120 * 3);
      else if (count > 0)
        SelectByUser((fCurSel < 0 ? 0 : fCurSel) + (delta > 0 ? -1 : 1));
      m.Result = 1;
      return;
    }
    case WM_SIZE:
      SyncEngine();
      Invalidate();
      TWinControl::DefaultHandler(m);
      return;
    case WM_WINDOWPOSCHANGING:
      // A drop-down combo box keeps the height of its selection field.
      if (m.LParam != 0 && (ComboStyle() & CBS_TYPEMASK) != CBS_SIMPLE) {
        auto* pos = reinterpret_cast<TWindowPos*>(m.LParam);
        // Only a change that also sizes is touched: the height is forced, and the width is kept.
        if (!(pos->flags & SWP_NOSIZE)) pos->cy = EditHeight();
      }
      TWinControl::DefaultHandler(m);
      return;
    case WM_SETCURSOR:
      // Shows the I-beam only for a client hit inside the edit rect.
      if (HasEdit() && static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam))) == HTCLIENT &&
          Screen != nullptr && PtInRect(EditRect(), ScreenToClient(GetCursorPos()))) {
        Screen->ShowCursorOver(Handle(), crIBeam);
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TWinControl::DefaultHandler(m);
}

void TCustomComboBox::CMWantSpecialKey(TWMKey& message) {
  // While the list is down, Enter and Escape close it instead of pressing buttons.
  bool dropped = fDropList != nullptr && fDropList->Showing();
  if (dropped && (message.CharCode() == VK_RETURN || message.CharCode() == VK_ESCAPE)) {
    // Claiming the key keeps it for the combo box.
    message.Result = 1;
    return;
  }
  // Other keys, or a closed list, go to the handlers TCustomComboBox inherits.
  DispatchInherited(TCustomComboBox::StaticClass(), message);
}

}  // namespace plat
