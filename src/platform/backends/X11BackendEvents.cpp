// The X11 back end (X11Backend.h), continued: the events. Pointer, keyboard,
// focus, exposure and configuration events of the X windows become the input
// and notifications the window manager expects.
#include "platform/backends/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/backends/X11Private.h"
#include "platform/core/Exceptions.h"

namespace plat {

using namespace x11;

// ---------------------------------------------------------------------------
// Events.

void TX11Backend::Impl::SyncToggles(TBackendSink& sink) {
  // Reads the Caps, Num and Scroll Lock lights by their XKB indicator names; each name the server
  // answers for sets its flag and marks that at least one indicator was found.
  bool caps = false, num = false, scroll = false;
  Bool on = False;
  Atom names[3] = {XInternAtom(Dpy, "Caps Lock", False), XInternAtom(Dpy, "Num Lock", False),
                   XInternAtom(Dpy, "Scroll Lock", False)};
  bool* flags[3] = {&caps, &num, &scroll};
  bool anyIndicator = false;
  for (int i = 0; i < 3; ++i)
    if (XkbGetNamedIndicator(Dpy, names[i], nullptr, &on, nullptr, nullptr)) {
      *flags[i] = on != False;
      anyIndicator = true;
    }
  // With no named indicator, only Caps Lock can be recovered, from the Lock modifier bit of the
  // pointer query; Num and Scroll stay reported as off.
  if (!anyIndicator) {
    ::Window r, c;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(Dpy, Root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    caps = (mask & LockMask) != 0;
  }
  // Reported on each FocusIn, because the locks may have changed while another program had the
  // focus.
  sink.KeyToggles(caps, num, scroll);
}

void TX11Backend::Impl::ReleaseKeys(TBackendSink& sink) {
  // Keys held while the focus goes elsewhere are released there: the
  // program must not see them stuck down.
  std::map<unsigned, uint16_t> pressed;
  // Swapping empties PressedKeys before any Key call, so each recorded keycode is released once,
  // and a later KeyRelease for it falls to the lookup path.
  pressed.swap(PressedKeys);
  for (auto& [code, vk] : pressed) sink.Key(vk, false, "");
}

// Returns whether a key event reached the sink. A release uses the virtual key recorded at the
// press, keyed by keycode, so the release matches the press even if modifiers changed in between.
// Only a key never seen pressed is looked up anew.
bool TX11Backend::Impl::HandleKey(XKeyEvent& ev, WindowRec& w, TBackendSink& sink) {
  if (ev.type == KeyRelease) {
    auto it = PressedKeys.find(ev.keycode);
    uint16_t vk = 0;
    if (it != PressedKeys.end()) {
      vk = it->second;
      PressedKeys.erase(it);
    } else {
      KeySym sym = NoSymbol;
      char buffer[8];
      XLookupString(&ev, buffer, sizeof(buffer), &sym, nullptr);
      vk = VirtualKeyOf(sym, XLookupKeysym(&ev, 0), ev.keycode);
    }
    if (vk == 0) return false;
    sink.Key(vk, false, "");
    return true;
  }
  // A press goes through the window's input method when it has one, so composed and dead-key input
  // arrives as UTF-8 text.
  KeySym sym = NoSymbol;
  std::string text;
  if (w.InputContext != nullptr) {
    char buffer[64];
    Status status = 0;
    int n = Xutf8LookupString(w.InputContext, &ev, buffer, sizeof(buffer), &sym, &status);
    // On overflow, n is the byte count the text needs, so a second lookup into a buffer of exactly
    // n bytes gets all of it.
    if (status == XBufferOverflow) {
      std::string big(static_cast<size_t>(n), '\0');
      n = Xutf8LookupString(w.InputContext, &ev, big.data(), n, &sym, &status);
      text = big.substr(0, static_cast<size_t>(std::max(0, n)));
    } else if (status == XLookupChars || status == XLookupBoth) {
      text.assign(buffer, static_cast<size_t>(std::max(0, n)));
    }
    // XLookupChars and XLookupNone carry no keysym, so the virtual key comes from the key's
    // unshifted keysym instead.
    if (status == XLookupChars || status == XLookupNone) sym = NoSymbol;
  } else {
    // Without an input method, XLookupString gives Latin-1 bytes, which are converted to UTF-8;
    // when it types nothing, the keysym's own text is used.
    char buffer[64];
    int n = XLookupString(&ev, buffer, sizeof(buffer), &sym, nullptr);
    text = n > 0 ? Latin1ToUtf8(buffer, n) : KeySymText(sym);
  }
  // Keycode 0 is what an input method's committed text carries; it gets no virtual key and goes
  // down the packet path below.
  uint16_t vk = ev.keycode != 0
                    ? VirtualKeyOf(sym != NoSymbol ? sym : XLookupKeysym(&ev, 0), XLookupKeysym(&ev, 0), ev.keycode)
                    : 0;
  // Characters the key does not type in the classic sense.
  if (vk != 0 && TypesNoCharacter(vk)) text.clear();
  // NUL and DEL bytes are dropped, so a key whose lookup yields 0x7F reports a key with empty
  // text.
  std::string typed;
  for (char ch : text) {
    auto u = static_cast<unsigned char>(ch);
    if (u == 0 || u == 0x7F) continue;
    typed += ch;
  }
  // With no virtual key, only text can be delivered: it goes as a VK_PACKET press with the text,
  // followed at once by its release.
  if (vk == 0) {
    if (typed.empty()) return false;
    // Text the input method composed, without a key of its own.
    sink.Key(0xE7 /* VK_PACKET */, true, typed);
    sink.Key(0xE7, false, "");
    return true;
  }
  // Remembered so the matching KeyRelease reports this same virtual key.
  PressedKeys[ev.keycode] = vk;
  sink.Key(vk, true, typed);
  return true;
}

// Returns true when the event produced input or a notification for the sink. NoteTime runs first
// so the clipboard can take ownership with the latest server time. The clipboard sees each event
// before the window lookup, since its events are for its own window and requestors. Events of
// windows not in the table are dropped.
bool TX11Backend::Impl::Handle(XEvent& ev, TBackendSink& sink) {
  NoteTime(ev);
  if (ev.type == MappingNotify) {
    XRefreshKeyboardMapping(&ev.xmapping);
    return false;
  }
  if (Clip && Clip->Handle(ev)) return false;
  WindowRec* w = FindX(ev.xany.window);
  if (w == nullptr) return false;
  HWND h = w->Handle;
  switch (ev.type) {
    case Expose: {
      // X window coordinates lack the platform frame the window manager replaces, so the left and
      // top insets move them into the surface's coordinates.
      TRect r = Bounds(ev.xexpose.x + w->Decoration.Left, ev.xexpose.y + w->Decoration.Top, ev.xexpose.width,
                       ev.xexpose.height);
      sink.WindowExposed(h, r);
      return true;
    }
    // The parent is remembered because ConfigureNotify coordinates are relative to it.
    case ReparentNotify: w->Parent = ev.xreparent.parent; return false;
    case ConfigureNotify: {
      const XConfigureEvent& c = ev.xconfigure;
      TPoint origin = w->ReportedOrigin;
      // Coordinates are on the root when the window sits on the root or the
      // window manager says so (a synthetic event); inside a frame a real
      // event tells the size only.
      if (c.send_event || w->Parent == Root || w->Parent == 0) origin = {c.x, c.y};
      TRect geometry = Bounds(origin.X, origin.Y, c.width, c.height);
      auto now = std::chrono::steady_clock::now();
      while (!w->Expected.empty() && now - w->Expected.front().When > std::chrono::seconds(2)) w->Expected.pop_front();
      auto it = std::find_if(w->Expected.begin(), w->Expected.end(),
                             [&](const WindowRec::Request& r) { return r.Geometry == geometry; });
      if (it != w->Expected.end()) {
        // The answer to a request of the program: it knows already.
        w->Expected.erase(w->Expected.begin(), it + 1);
        w->ReportedOrigin = origin;
        w->ReportedSize = {c.width, c.height};
        return false;
      }
      // A geometry nobody asked for clears all expectations, so the ones still waiting cannot
      // match later events.
      w->Expected.clear();
      bool sized = c.width != w->ReportedSize.X || c.height != w->ReportedSize.Y;
      bool moved = origin.X != w->ReportedOrigin.X || origin.Y != w->ReportedOrigin.Y;
      w->ReportedOrigin = origin;
      w->ReportedSize = {c.width, c.height};
      w->Geometry = geometry;
      if (!sized && !moved) return false;
      // Outer bounds add the decoration insets back. For example, an inside of 800x600 at (100,50)
      // with insets 4, 23, 4, 4 gives 808x627 at (96,27).
      int32_t outerW = c.width + w->Decoration.Left + w->Decoration.Right;
      int32_t outerH = c.height + w->Decoration.Top + w->Decoration.Bottom;
      int32_t outerX = origin.X - w->Decoration.Left, outerY = origin.Y - w->Decoration.Top;
      w->Params.Bounds = Bounds(outerX, outerY, outerW, outerH);
      if (sized) {
        // The shared-memory image was sized for the old size, so it is released before the sink
        // repaints at the new size.
        ReleaseShm(*w);
        sink.WindowResized(h, outerW, outerH);
      }
      // WindowResized may have destroyed the window, so its record is looked up again before the
      // move is reported.
      if (moved && (w = Find(h)) != nullptr) sink.WindowMoved(h, outerX, outerY);
      return true;
    }
    // Mapping a visible window that was minimized is a restore done from the desktop; after the
    // sink call the record is found again, in case the call removed it.
    case MapNotify: {
      w->Mapped = true;
      bool delivered = false;
      if (w->State == kWindowMinimized && w->Visible) {
        w->State = kWindowNormal;
        sink.WindowStateChanged(h, kWindowNormal);
        delivered = true;
        if ((w = Find(h)) == nullptr) return true;
      }
      // Focus and the capture grab wait until the window is mapped, because X applies them only to
      // a viewable window.
      if (w->FocusWhenMapped) FocusWindow(*w);
      if (Capture == h)
        XGrabPointer(Dpy, w->Xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
      return delivered;
    }
    case UnmapNotify:
      w->Mapped = false;
      w->NetState.clear();
      return false;
    case PropertyNotify: {
      // Only a new WM_STATE value matters: the window manager sets it to IconicState when the
      // person minimizes the window.
      if (ev.xproperty.atom != A.WM_STATE || ev.xproperty.state != PropertyNewValue) return false;
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      long state = NormalState;
      if (XGetWindowProperty(Dpy, w->Xid, A.WM_STATE, 0, 2, False, A.WM_STATE, &type, &format, &count, &after, &data) ==
              Success &&
          data != nullptr && format == 32 && count >= 1)
        state = reinterpret_cast<long*>(data)[0];
      if (data) XFree(data);
      if (state == IconicState && w->State != kWindowMinimized && w->Visible) {
        w->State = kWindowMinimized;
        sink.WindowStateChanged(h, kWindowMinimized);
        return true;
      }
      return false;
    }
    case FocusIn:
      // Focus moves caused by grabs, and ones into the pointer's or a child window, are no real
      // activation change and are ignored.
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer ||
          ev.xfocus.detail == NotifyInferior)
        return false;
      // A FocusIn for the same window whose FocusOut is still pending cancels that deactivation,
      // so a focus bounce reports no loss.
      if (FocusOutPending == h) FocusOutPending = 0;
      if (w->InputContext) XSetICFocus(w->InputContext);
      SyncToggles(sink);
      sink.WindowFocusChanged(h, true);
      return true;
    case FocusOut:
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer ||
          ev.xfocus.detail == NotifyInferior)
        return false;
      if (w->InputContext) XUnsetICFocus(w->InputContext);
      // Held keys are released here, before the deactivation is reported, so no key stays down in
      // the program.
      ReleaseKeys(sink);
      // Reported after the batch unless another window of ours takes the
      // focus in it (a change between our own windows is no deactivation).
      if (FocusOutPending != 0 && FocusOutPending != h) sink.WindowFocusChanged(FocusOutPending, false);
      FocusOutPending = h;
      return true;
    case KeyPress:
    case KeyRelease: return HandleKey(ev.xkey, *w, sink);
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = ev.xbutton;
      // Every click is delivered, even on a disabled window; the loop below only also raises and
      // focuses each visible modal window.
      TPoint p = ScreenPoint(*w, b.x, b.y);
      if (ev.type == ButtonPress && !w->Enabled) {
        // A click on a window a modal form disabled brings that form forward.
        for (auto& [other, rec] : Windows)
          if (rec->Modal && rec->Visible) {
            XRaiseWindow(Dpy, rec->Xid);
            FocusWindow(*rec);
          }
      }
      sink.PointerIn(h);
      if (b.button >= 1 && b.button <= 3) {
        TBackendButton button = b.button == 1 ? bbLeft : b.button == 2 ? bbMiddle : bbRight;
        sink.MouseButton(button, ev.type == ButtonPress, p.X, p.Y);
        return true;
      }
      // Buttons 4 and 5 are the wheel: each press is one notch of +120 or -120; their releases,
      // and any other button, are not delivered.
      if ((b.button == 4 || b.button == 5) && ev.type == ButtonPress) {
        sink.MouseWheel(b.button == 4 ? 120 : -120, p.X, p.Y);
        return true;
      }
      return false;
    }
    case MotionNotify: {
      // Only the latest position of a run of moves matters.
      XEvent next;
      while (XCheckTypedWindowEvent(Dpy, w->Xid, MotionNotify, &next)) ev = next;
      // ev may now be a later motion event, so its time is noted again.
      NoteTime(ev);
      TPoint p = ScreenPoint(*w, ev.xmotion.x, ev.xmotion.y);
      sink.PointerIn(h);
      sink.MouseMove(p.X, p.Y);
      return true;
    }
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = ev.xcrossing;
      // Crossings caused by a grab or into a child window change nothing for the program.
      if (c.mode == NotifyGrab || c.detail == NotifyInferior) return false;
      // While the pointer is captured, or when a grab ends, a LeaveNotify is ignored, so the
      // captured window keeps receiving the pointer.
      if (ev.type == LeaveNotify && (Capture != 0 || c.mode == NotifyUngrab)) return false;
      TPoint p = ScreenPoint(*w, c.x, c.y);
      sink.PointerIn(ev.type == EnterNotify ? h : 0);
      sink.MouseMove(p.X, p.Y);
      return true;
    }
    case ClientMessage: {
      const XClientMessageEvent& m = ev.xclient;
      if (m.message_type != A.WM_PROTOCOLS || m.format != 32) return false;
      Atom protocol = static_cast<Atom>(m.data.l[0]);
      // The window manager's ping is answered by returning the same message to the root window,
      // which shows the program is not hanging; the sink is not told.
      if (protocol == A._NET_WM_PING) {
        XEvent reply = ev;
        reply.xclient.window = Root;
        XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
        return false;
      }
      if (protocol == A.WM_DELETE_WINDOW) {
        if (!w->Enabled) {
          // The owner of a modal form does not close while it is up.
          for (auto& [other, rec] : Windows)
            if (rec->Modal && rec->Visible) FocusWindow(*rec);
          return false;
        }
        sink.WindowCloseRequested(h);
        return true;
      }
      return false;
    }
    default: return false;
  }
}

// Returns true when X events are queued, and false at the deadline, on a poll error, or when the
// wake pipe was written. watchWake leaves the pipe out when only X events may end the wait.
bool TX11Backend::Impl::WaitReadable(std::chrono::steady_clock::time_point deadline, bool watchWake) {
  for (;;) {
    // Flushed first, so requests made before the wait reach the server and their answers can
    // arrive.
    XFlush(Dpy);
    if (XEventsQueued(Dpy, QueuedAlready) > 0) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd fds[2] = {{ConnectionNumber(Dpy), POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    // Adding 1 ms keeps the truncated milliseconds from waking just before the deadline; no single
    // wait exceeds a second.
    int r = poll(fds, watchWake ? 2 : 1, static_cast<int>(std::min<long long>(ms + 1, 1000)));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && watchWake && (fds[1].revents & POLLIN)) {
      char buffer[64];
      // The pipe is read until a read returns no more bytes, so several Wake calls end only this
      // one wait.
      while (read(WakePipe[0], buffer, sizeof(buffer)) > 0) {
      }
      return false;
    }
    if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      // Reads what arrived (and detects a broken connection).
      if (XEventsQueued(Dpy, QueuedAfterReading) > 0) return true;
    }
  }
}

}  // namespace plat
