// The CLIPBOARD selection bridged to the in-process clipboard: this process
// takes the selection whenever its clipboard changes and answers other
// programs' requests from it (TARGETS, TIMESTAMP, MULTIPLE, UTF-8 and Latin-1
// text, PNG and BMP pictures, large data in INCR increments); before a read
// of its clipboard it asks the program that owns the selection.
//
// In the process, text is CF_TEXT (UTF-8) and a picture is CF_DIB (a
// device-independent bitmap without its file header); CF_BITMAP holding BMP
// data is offered as a picture too.
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/backends/X11Private.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Png.h"

namespace plat::x11 {

namespace {

// Larger answers go in increments.
constexpr size_t kChunk = 128 * 1024;
// How long a wait lasts for another program's answer, or for the next increment of a transfer.
constexpr auto kAnswerTime = std::chrono::milliseconds(1500);

// The first item of the given format, or nullptr when there is none.
const TClipboardItem* FindItem(const TClipboardContents& contents, uint32_t format) {
  for (const TClipboardItem& item : contents)
    if (item.Format == format) return &item;
  return nullptr;
}

// UTF-8 to Latin-1; characters beyond it become '?'.
std::string Utf8ToLatin1(const std::string& s) {
  // Each code point above 0xFF becomes one '?'; for example, "é€" becomes the byte 0xE9 followed
  // by '?'.
  std::string out;
  for (size_t i = 0; i < s.size();) {
    char32_t cp = Utf8NextChar(s, i);
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return out;
}

// The picture of the contents, if it has one.
bool ContentsPicture(const TClipboardContents& contents, TSurface& picture) {
  // CF_DIB is preferred. CF_BITMAP data starting with "BM" is read as a BMP file, anything else as
  // a DIB. An empty decoded surface counts as no picture.
  try {
    if (const TClipboardItem* dib = FindItem(contents, CF_DIB)) {
      picture = DecodeDib(reinterpret_cast<const uint8_t*>(dib->Data.data()), dib->Data.size()).Pixels;
      return !picture.Empty();
    }
    if (const TClipboardItem* bmp = FindItem(contents, CF_BITMAP)) {
      const auto* data = reinterpret_cast<const uint8_t*>(bmp->Data.data());
      if (bmp->Data.size() >= 2 && bmp->Data[0] == 'B' && bmp->Data[1] == 'M')
        picture = DecodeBmp(data, bmp->Data.size()).Pixels;
      else
        picture = DecodeDib(data, bmp->Data.size()).Pixels;
      return !picture.Empty();
    }
  } catch (const Exception&) {
    // Data that is no readable bitmap is not offered as a picture.
  }
  return false;
}

bool ContentsText(const TClipboardContents& contents, std::string& text) {
  // UTF-8 CF_TEXT is preferred; CF_UNICODETEXT is converted from UTF-16.
  if (const TClipboardItem* t = FindItem(contents, CF_TEXT)) {
    text = t->Data;
    return true;
  }
  if (const TClipboardItem* u = FindItem(contents, CF_UNICODETEXT)) {
    text = Utf16ToUtf8(u->Data);
    return true;
  }
  return false;
}

// A DIB (BMP data without the file header) of a picture.
std::string DibOf(const TSurface& picture) {
  std::string file = EncodeBmp(picture, pf24bit);
  // The BMP file header is 14 bytes; output no longer than that yields an empty DIB.
  return file.size() > 14 ? file.substr(14) : std::string();
}

std::vector<Atom> AtomsOf(const std::string& data) {
  // Xlib hands format-32 property items as longs, so the data is read in long-sized steps; any
  // trailing partial long is ignored.
  std::vector<Atom> atoms(data.size() / sizeof(long));
  for (size_t i = 0; i < atoms.size(); ++i) {
    long v;
    std::memcpy(&v, data.data() + i * sizeof(long), sizeof(long));
    atoms[i] = static_cast<Atom>(v);
  }
  return atoms;
}

}  // namespace

// Installs this bridge as the process clipboard's back end and keeps the previous one for the
// destructor.
Clipboard::Clipboard(TX11Backend::Impl& backend) : fX(backend) { fPrevious = ::plat::Clipboard().SetBackend(this); }

Clipboard::~Clipboard() {
  // The previous back end is restored; if the one that was installed was not this bridge, it is
  // put back in place.
  TClipboardBackend* current = ::plat::Clipboard().SetBackend(fPrevious);
  if (current != this) ::plat::Clipboard().SetBackend(current);  // someone else's: stays
  // Releasing the selection with the time it was taken lets the server drop it only if this
  // process still holds it from then.
  if (fOwner && fX.Dpy) XSetSelectionOwner(fX.Dpy, fX.A.CLIPBOARD, None, fOwnedSince);
}

// The contents are copied, so later Convert calls answer from this snapshot. Forgetting the last
// fetch makes the next fetch after losing the selection count as new.
void Clipboard::ContentsChanged(const TClipboardContents& contents) {
  fContents = contents;
  fLastOwner = 0;
  fLastFetched.clear();
  Time time = fX.LastTime;
  // With no event time seen yet, the server time is taken from the PropertyNotify that an append
  // of zero bytes to KIV_TIME causes. If none arrives in time, CurrentTime is used.
  if (time == CurrentTime) {
    // A server time for the ownership: the time of an empty property change.
    XChangeProperty(fX.Dpy, fX.Leader, fX.A.KIV_TIME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    Atom wanted = fX.A.KIV_TIME;
    auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    while (WaitFor(PropertyNotify, ev, deadline))
      if (ev.xproperty.atom == wanted) {
        time = ev.xproperty.time;
        break;
      }
  }
  XSetSelectionOwner(fX.Dpy, fX.A.CLIPBOARD, fX.Leader, time);
  // Ownership is read back, because the server refuses the request when another client took the
  // selection at a later time.
  fOwner = XGetSelectionOwner(fX.Dpy, fX.A.CLIPBOARD) == fX.Leader;
  fOwnedSince = time;
}

// Returns true with new contents only when another program owns the selection and its data differs
// from the last fetch.
bool Clipboard::FetchContents(TClipboardContents& contents) {
  if (fOwner) return false;  // this process's clipboard is the selection
  ::Window owner = XGetSelectionOwner(fX.Dpy, fX.A.CLIPBOARD);
  if (owner == None || owner == fX.Leader) return false;
  Atom type = None;
  std::string data;
  std::vector<Atom> targets;
  // Without a usable TARGETS answer, every text target is tried blindly, but pictures are not
  // requested.
  if (Request(fX.A.TARGETS, type, data) && (type == fX.A.ATOM || type == fX.A.TARGETS)) targets = AtomsOf(data);
  auto offered = [&](Atom a) { return targets.empty() || std::find(targets.begin(), targets.end(), a) != targets.end(); };
  TClipboardContents result;
  // The first text target that converts wins; STRING data is Latin-1 and is converted to UTF-8.
  for (Atom target : {fX.A.UTF8_STRING, fX.A.TEXT_PLAIN_UTF8, fX.A.STRING, fX.A.TEXT}) {
    if (!offered(target)) continue;
    if (!Request(target, type, data)) continue;
    if (type == fX.A.STRING) data = Latin1ToUtf8(data.data(), static_cast<int>(data.size()));
    result.push_back({CF_TEXT, data});
    break;
  }
  if (!targets.empty()) {
    for (Atom target : {fX.A.IMAGE_PNG, fX.A.IMAGE_BMP}) {
      if (!offered(target) || !Request(target, type, data)) continue;
      try {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        TSurface picture = target == fX.A.IMAGE_PNG ? DecodePng(bytes, data.size()) : DecodeBmp(bytes, data.size()).Pixels;
        // Either picture format is stored in the process as a CF_DIB.
        result.push_back({CF_DIB, DibOf(picture)});
        break;
      } catch (const Exception&) {
        // Unreadable picture data: the next kind, or none.
      }
    }
  }
  // Same owner and identical items means nothing changed, so the caller keeps its own clipboard as
  // it is.
  if (owner == fLastOwner && result.size() == fLastFetched.size() &&
      std::equal(result.begin(), result.end(), fLastFetched.begin(),
                 [](const TClipboardItem& a, const TClipboardItem& b) { return a.Format == b.Format && a.Data == b.Data; }))
    return false;  // nothing new since the last read
  fLastOwner = owner;
  fLastFetched = result;
  contents = std::move(result);
  return true;
}

// Same ownership checks as FetchContents, but asks only for UTF8_STRING and then STRING, without
// TARGETS or pictures.
bool Clipboard::FetchText(std::string& text) {
  if (fOwner) return false;
  ::Window owner = XGetSelectionOwner(fX.Dpy, fX.A.CLIPBOARD);
  if (owner == None || owner == fX.Leader) return false;
  Atom type = None;
  std::string data;
  if (Request(fX.A.UTF8_STRING, type, data)) {
    text = data;
    return true;
  }
  if (Request(fX.A.STRING, type, data)) {
    text = Latin1ToUtf8(data.data(), static_cast<int>(data.size()));
    return true;
  }
  return false;
}

// Returns true when the event belongs to the clipboard and the back end should not look at it
// further.
bool Clipboard::Handle(XEvent& ev) {
  switch (ev.type) {
    case SelectionRequest:
      if (ev.xselectionrequest.owner != fX.Leader) return false;
      Serve(ev.xselectionrequest);
      return true;
    case SelectionClear:
      if (ev.xselectionclear.window != fX.Leader) return false;
      // Losing CLIPBOARD makes later fetches ask the new owner instead of returning early.
      if (ev.xselectionclear.selection == fX.A.CLIPBOARD) fOwner = false;
      return true;
    case SelectionNotify:
      return ev.xselection.requestor == fX.Leader;  // a late answer to a request that gave up
    case PropertyNotify:
      // Notices on the leader window are consumed here; WaitFor picks up the ones it waits for
      // before they reach this point.
      if (ev.xproperty.window == fX.Leader) return true;
      for (const Transfer& t : fTransfers)
        if (t.Requestor == ev.xproperty.window) {
          ContinueTransfer(ev.xproperty);
          return true;
        }
      return false;
    default:
      return false;
  }
}

// Fills type, format and data for one target; false refuses it. TARGETS always lists TARGETS,
// TIMESTAMP and MULTIPLE, adding the text targets when there is text and the picture targets when
// the contents decode as a picture.
bool Clipboard::Convert(Atom target, Atom& type, int& format, std::string& data) {
  const Atoms& a = fX.A;
  std::string text;
  bool hasText = ContentsText(fContents, text);
  auto longs = [&](const std::vector<long>& values) {
    data.assign(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(long));
    format = 32;
  };
  if (target == a.TARGETS) {
    std::vector<long> list = {static_cast<long>(a.TARGETS), static_cast<long>(a.TIMESTAMP),
                              static_cast<long>(a.MULTIPLE)};
    if (hasText)
      for (Atom t : {a.UTF8_STRING, a.TEXT_PLAIN_UTF8, a.STRING, a.TEXT_PLAIN, a.TEXT}) list.push_back(static_cast<long>(t));
    TSurface picture;
    if (ContentsPicture(fContents, picture)) {
      list.push_back(static_cast<long>(a.IMAGE_PNG));
      list.push_back(static_cast<long>(a.IMAGE_BMP));
    }
    type = a.ATOM;
    longs(list);
    return true;
  }
  if (target == a.TIMESTAMP) {
    type = a.INTEGER;
    longs({static_cast<long>(fOwnedSince)});
    return true;
  }
  // Every remaining target is 8-bit data.
  format = 8;
  if (target == a.UTF8_STRING || target == a.TEXT_PLAIN_UTF8 || target == a.TEXT) {
    if (!hasText) return false;
    // A TEXT request is answered as UTF8_STRING.
    type = target == a.TEXT_PLAIN_UTF8 ? a.TEXT_PLAIN_UTF8 : a.UTF8_STRING;
    data = text;
    return true;
  }
  if (target == a.STRING || target == a.TEXT_PLAIN) {
    if (!hasText) return false;
    type = target;
    data = Utf8ToLatin1(text);
    return true;
  }
  if (target == a.IMAGE_PNG || target == a.IMAGE_BMP) {
    TSurface picture;
    if (!ContentsPicture(fContents, picture)) return false;
    type = target;
    // Pictures are decoded and re-encoded on each request; nothing is cached.
    data = target == a.IMAGE_PNG ? EncodePng(picture) : EncodeBmp(picture, pf24bit);
    return true;
  }
  return false;
}

// 8-bit data over kChunk goes by INCR: the property first holds only the total size. Each deletion
// by the requestor then brings the next part. For example, 300 KiB (307200 bytes) goes as 131072,
// 131072 and 45056 bytes, then an empty part.
void Clipboard::Deliver(::Window requestor, Atom property, Atom type, int format, const std::string& data) {
  if (format == 8 && data.size() > kChunk) {
    // In increments: the requestor deletes the property for each next part.
    auto now = std::chrono::steady_clock::now();
    // Transfers older than 60 seconds, and an earlier one to the same requestor and property, are
    // dropped before the new one starts.
    fTransfers.erase(std::remove_if(fTransfers.begin(), fTransfers.end(),
                                    [&](const Transfer& t) {
                                      return now - t.Started > std::chrono::seconds(60) ||
                                             (t.Requestor == requestor && t.Property == property);
                                    }),
                     fTransfers.end());
    // The requestor's PropertyNotify events are needed to see each deletion.
    XSelectInput(fX.Dpy, requestor, PropertyChangeMask);
    long size = static_cast<long>(data.size());
    XChangeProperty(fX.Dpy, requestor, property, fX.A.INCR, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    fTransfers.push_back({requestor, property, type, data, 0, now});
    return;
  }
  // Format-32 data holds longs, so the element count is measured in longs rather than 4-byte
  // units.
  int elements = static_cast<int>(format == 32 ? data.size() / sizeof(long) : data.size() / (format / 8));
  XChangeProperty(fX.Dpy, requestor, property, type, format, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), elements);
}

void Clipboard::ContinueTransfer(const XPropertyEvent& ev) {
  // Only a deletion by the requestor asks for the next part.
  if (ev.state != PropertyDelete) return;
  auto it = std::find_if(fTransfers.begin(), fTransfers.end(),
                         [&](const Transfer& t) { return t.Requestor == ev.window && t.Property == ev.atom; });
  if (it == fTransfers.end()) return;
  size_t n = std::min(kChunk, it->Data.size() - it->Offset);
  XChangeProperty(fX.Dpy, it->Requestor, it->Property, it->Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->Data.data() + it->Offset), static_cast<int>(n));
  it->Offset += n;
  if (n == 0) {
    // The empty part ends the transfer.
    ::Window requestor = it->Requestor;
    fTransfers.erase(it);
    bool more = std::any_of(fTransfers.begin(), fTransfers.end(), [&](const Transfer& t) { return t.Requestor == requestor; });
    // Event selection on the requestor stops only when no other transfer uses it and it is not one
    // of the program's own windows, whose event masks must stay.
    if (!more && fX.FindX(requestor) == nullptr) XSelectInput(fX.Dpy, requestor, NoEventMask);
  }
  // Flushed so the part reaches the requestor without waiting for the event loop.
  XFlush(fX.Dpy);
}

// The reply starts as a refusal (property None) and is changed only when a conversion is
// delivered.
void Clipboard::Serve(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = fX.Dpy;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // A requestor that names no property gets the answer in a property named after the target.
  Atom property = request.property != None ? request.property : request.target;
  // Requests timed before ownership are refused; CurrentTime on either side is accepted.
  bool ours = fOwner && request.selection == fX.A.CLIPBOARD &&
              (request.time == CurrentTime || fOwnedSince == CurrentTime || request.time >= fOwnedSince);
  if (ours && request.target == fX.A.MULTIPLE) {
    // Pairs of (target, property) in the requestor's property; refused
    // conversions get None as their property.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (request.property != None &&
        XGetWindowProperty(fX.Dpy, request.requestor, request.property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                           &format, &count, &after, &raw) == Success &&
        raw != nullptr && format == 32) {
      std::vector<long> pairs(reinterpret_cast<long*>(raw), reinterpret_cast<long*>(raw) + count);
      for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        Atom t = None;
        int f = 8;
        std::string data;
        // MULTIPLE nested inside MULTIPLE is refused, like any target Convert rejects.
        if (static_cast<Atom>(pairs[i]) != fX.A.MULTIPLE && Convert(static_cast<Atom>(pairs[i]), t, f, data))
          Deliver(request.requestor, static_cast<Atom>(pairs[i + 1]), t, f, data);
        else
          pairs[i + 1] = None;
      }
      // The pairs are written back so the requestor sees which conversions were refused.
      XChangeProperty(fX.Dpy, request.requestor, request.property, fX.A.ATOM_PAIR, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
      reply.xselection.property = request.property;
    }
    if (raw) XFree(raw);
  } else if (ours) {
    Atom type = None;
    int format = 8;
    std::string data;
    if (Convert(request.target, type, format, data)) {
      Deliver(request.requestor, property, type, format, data);
      reply.xselection.property = property;
    }
  }
  XSendEvent(fX.Dpy, request.requestor, False, NoEventMask, &reply);
  XFlush(fX.Dpy);
}

// Takes from the queue only the first event of the type for the leader window, matching
// SelectionNotify by requestor; other events stay queued for the pump.
bool Clipboard::WaitFor(int type, XEvent& ev, std::chrono::steady_clock::time_point deadline) {
  struct Wanted {
    int Type;
    ::Window Window;
  } wanted{type, fX.Leader};
  auto match = [](Display*, XEvent* e, XPointer arg) -> Bool {
    auto* w = reinterpret_cast<Wanted*>(arg);
    if (e->type != w->Type) return False;
    if (e->type == SelectionNotify) return e->xselection.requestor == w->Window ? True : False;
    return e->xany.window == w->Window ? True : False;
  };
  for (;;) {
    XFlush(fX.Dpy);
    if (XCheckIfEvent(fX.Dpy, &ev, match, reinterpret_cast<XPointer>(&wanted))) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd fd{ConnectionNumber(fX.Dpy), POLLIN, 0};
    // Data that has arrived is read into the queue, so the next check can find it.
    if (poll(&fd, 1, static_cast<int>(ms + 1)) > 0) XEventsQueued(fX.Dpy, QueuedAfterReading);
  }
}

// Reads the whole property from the leader window, deleting it when remove is set; for an INCR
// sender, that deletion is the request for the next part. Returns false when the property does not
// exist.
bool Clipboard::ReadProperty(Atom property, Atom& type, int& format, std::string& data, bool remove) {
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  data.clear();
  if (XGetWindowProperty(fX.Dpy, fX.Leader, property, 0, LONG_MAX / 4, remove ? True : False, AnyPropertyType, &type,
                         &format, &count, &after, &raw) != Success)
    return false;
  if (raw != nullptr) {
    // Xlib returns format-32 items as longs and format-16 items as shorts, so the byte count
    // follows the format.
    size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    data.assign(reinterpret_cast<const char*>(raw), count * unit);
    XFree(raw);
  }
  return type != None;
}

bool Clipboard::Request(Atom target, Atom& type, std::string& data) {
  Display* d = fX.Dpy;
  // An old value is deleted first, so it cannot be taken for this answer.
  XDeleteProperty(d, fX.Leader, fX.A.KIV_SELECTION);
  XConvertSelection(d, fX.A.CLIPBOARD, target, fX.A.KIV_SELECTION, fX.Leader, CurrentTime);
  XEvent ev;
  if (!WaitFor(SelectionNotify, ev, std::chrono::steady_clock::now() + kAnswerTime)) return false;
  // A property of None is the owner's refusal of the target.
  if (ev.xselection.property == None) return false;
  int format = 0;
  if (!ReadProperty(fX.A.KIV_SELECTION, type, format, data, true)) return false;
  if (type != fX.A.INCR) return true;
  // In increments: each new value is the next part, an empty one ends it.
  std::string whole;
  for (;;) {
    // Each part gets a fresh deadline, so a slow but steady sender is not cut off.
    auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    bool got = false;
    while (WaitFor(PropertyNotify, ev, deadline)) {
      if (ev.xproperty.atom == fX.A.KIV_SELECTION && ev.xproperty.state == PropertyNewValue) {
        got = true;
        break;
      }
    }
    if (!got) return false;
    std::string part;
    type = None;
    ReadProperty(fX.A.KIV_SELECTION, type, format, part, true);
    // A new-value notice whose property was already read and deleted finds nothing; the loop goes
    // on to wait for the next part.
    if (type == None) continue;  // the notice of a part already read
    if (part.empty()) break;
    whole += part;
  }
  data = std::move(whole);
  return true;
}

}  // namespace plat::x11
