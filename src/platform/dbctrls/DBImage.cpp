// TDBImage: the picture control bound to a graphic or blob field.
#include "platform/dbctrls/DBImage.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/MessageRecords.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Registers the reflected properties and their defaults, republishes inherited members, and routes
// messages to the handlers below. The defaults for AutoDisplay, Center, QuickDraw, Stretch and
// BorderStyle equal the field initialisers in DBImage.h.
KIV_BEGIN_CLASS(TDBImage)
  b.Prop("AutoDisplay", &TDBImage::AutoDisplay, &TDBImage::SetAutoDisplay).Default(true);
  b.Prop("BorderStyle", &TDBImage::BorderStyle, &TDBImage::SetBorderStyle).Default(bsSingle);
  b.Prop("Center", &TDBImage::Center, &TDBImage::SetCenter).Default(true);
  b.Prop("DataField", &TDBImage::DataField, &TDBImage::SetDataField);
  b.Prop("DataSource", &TDBImage::DataSource, &TDBImage::SetDataSource);
  b.Prop("QuickDraw", &TDBImage::QuickDraw, &TDBImage::SetQuickDraw).Default(true);
  b.Prop("ReadOnly", &TDBImage::ReadOnly, &TDBImage::SetReadOnly).Default(false);
  b.Prop("Stretch", &TDBImage::Stretch, &TDBImage::SetStretch).Default(false);
  for (const char* name : {"Align",      "Color",       "Ctl3D",       "DragCursor",  "DragMode",       "Enabled",
                           "Font",       "ParentColor", "ParentCtl3D", "ParentFont",  "ParentShowHint", "PopupMenu",
                           "ShowHint",   "TabOrder",    "TabStop",     "Visible",     "OnClick",        "OnDblClick",
                           "OnDragDrop", "OnDragOver",  "OnEndDrag",   "OnEnter",     "OnExit",         "OnKeyDown",
                           "OnKeyPress", "OnKeyUp",     "OnMouseDown", "OnMouseMove", "OnMouseUp",      "OnStartDrag"})
    b.Publish(name);
  // These are published a second time to attach defaults equal to the constructor's SetColor,
  // SetParentColor and SetTabStop calls.
  b.Publish("Color").Default(clWindow);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
  // The cut, copy and paste messages reach the same three methods as the Ctrl+X/C/V and
  // Shift/Ctrl+Insert keys handled in KeyDown and KeyPress.
  b.Message(CM_EXIT, &TDBImage::CMExit);
  b.Message(CM_GETDATALINK, &TDBImage::CMGetDataLink);
  b.Message(WM_LBUTTONDOWN, &TDBImage::WMLButtonDown);
  b.Message(WM_LBUTTONDBLCLK, &TDBImage::WMLButtonDblClk);
  b.Message(WM_CUT, &TDBImage::WMCut);
  b.Message(WM_COPY, &TDBImage::WMCopy);
  b.Message(WM_PASTE, &TDBImage::WMPaste);
KIV_END_CLASS

TDBImage::TDBImage(TComponent* owner)
    : TCustomControl(owner), fDataLink(std::make_unique<TFieldDataLink>()), fPicture(std::make_unique<TPicture>()) {
  // Paint fills the whole client area before drawing, which fits csOpaque; csDoubleClicks is what
  // lets WMLButtonDblClk receive double clicks.
  fControlStyle = {csOpaque, csReplicatable, csDoubleClicks};
  // Keeps the current position and gives a default size of 105 by 105.
  SetBounds(Left(), Top(), 105, 105);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // Every picture change, including those made by LoadPicture, DataChange, cut, paste and Delete,
  // passes through PictureChanged.
  fPicture->SetOnChange(TNotifyEvent(this, &TDBImage::PictureChanged));
  // DataChange is hooked for record changes and UpdateData for writing the picture back; the
  // handler between them is left empty.
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBImage::DataChange), {},
                    TNotifyEvent(this, &TDBImage::UpdateData));
}

// Both event hookups are removed in the body, while the data link and picture still exist, so no
// notification reaches the control as its members are released.
TDBImage::~TDBImage() {
  dbctrls::UnwireLink(*fDataLink);
  fPicture->SetOnChange({});
}

void TDBImage::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

// Turning AutoDisplay on reads the picture at once. Turning it off keeps the current picture until
// the next record change, when DataChange clears it and no longer reloads it.
void TDBImage::SetAutoDisplay(bool value) {
  if (fAutoDisplay == value) return;
  fAutoDisplay = value;
  if (value) LoadPicture();
}

void TDBImage::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  // The border is a window style chosen in CreateParams, so it only takes effect once the window
  // is created again.
  RecreateWnd();
}

void TDBImage::SetCenter(bool value) {
  if (fCenter == value) return;
  fCenter = value;
  Invalidate();
}

void TDBImage::SetStretch(bool value) {
  if (fStretch == value) return;
  fStretch = value;
  Invalidate();
}

void TDBImage::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // With Ctl3D the border is a sunken client edge, otherwise a plain WS_BORDER frame. Any other
  // border style adds neither.
  if (fBorderStyle == bsSingle) {
    if (Ctl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

void TDBImage::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBImage::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

// -- Field and picture -----------------------------------------------------------

void TDBImage::LoadPicture() {
  // The field is read at most once per record; Enter, a double click or turning on AutoDisplay do
  // nothing more until DataChange clears the flag.
  if (fPictureLoaded) return;
  // A bound field that is not a blob field is left unread and the flag stays false. With no field
  // at all, the picture is cleared and marked as loaded.
  auto* field = dynamic_cast<TBlobField*>(fDataLink->Field());
  if (fDataLink->Field() != nullptr && field == nullptr) return;
  // fPictureLoaded is still false while SetGraphic runs below, so PictureChanged does not count
  // the load itself as a modification of the record.
  TObjectGuard guard(this);
  if (field == nullptr || field->IsNull()) {
    fPicture->SetGraphic(nullptr);
  } else {
    // The blob is copied into memory and rewound so the bitmap reads from the first byte.
    TMemoryStream stream;
    field->SaveToStream(stream);
    stream.SetPosition(0);
    TBitmap bitmap;
    // A value that is no picture shows nothing rather than failing the
    // scroll that brought its record.
    try {
      bitmap.LoadFromStream(stream);
    } catch (const Exception&) {
      // A failed read leaves an empty bitmap, which the next step stores as no graphic.
      bitmap.SetSize(0, 0);
    }
    if (guard.Destroyed()) return;
    // An empty bitmap, from a failed read or a zero-sized picture, becomes no graphic, so Paint,
    // Cut and UpdateData treat it as absent.
    fPicture->SetGraphic(bitmap.Empty() ? nullptr : &bitmap);
  }
  if (guard.Destroyed()) return;
  // The flag is set only after the graphic is in place, so later changes count as edits and the
  // load itself does not.
  fPictureLoaded = true;
  Invalidate();
}

void TDBImage::DataChange(TObject*) {
  TObjectGuard guard(this);
  // The flag is cleared and the old picture dropped first, so the previous record's picture never
  // shows. With AutoDisplay off, Paint then shows the parenthesised label until LoadPicture runs.
  fPictureLoaded = false;
  fPicture->SetGraphic(nullptr);
  if (guard.Destroyed()) return;
  if (fAutoDisplay) LoadPicture();
  if (!guard.Destroyed()) Invalidate();
}

void TDBImage::PictureChanged(TObject*) {
  // Only a change made after loading counts as an edit. The SetGraphic calls in LoadPicture and
  // DataChange run while the flag is false, so they do not mark the record modified.
  if (fPictureLoaded) fDataLink->Modified();
  Invalidate();
}

void TDBImage::UpdateData(TObject*) {
  // The picture is written back when the link asks for the control's data. A field that is not a
  // blob field is left unchanged.
  auto* field = dynamic_cast<TBlobField*>(fDataLink->Field());
  if (field == nullptr) return;
  auto* bitmap = dynamic_cast<TBitmap*>(fPicture->Graphic());
  // No graphic, a graphic that is not a bitmap, or an empty bitmap all clear the field instead of
  // storing bytes.
  if (bitmap == nullptr || bitmap->Empty()) {
    field->Clear();
    return;
  }
  TMemoryStream stream;
  bitmap->SaveToStream(stream);
  stream.SetPosition(0);
  field->LoadFromStream(stream);
}

// -- Clipboard -------------------------------------------------------------------

void TDBImage::CopyToClipboard() {
  // Only a non-empty bitmap is copied; any other graphic leaves the clipboard as it was.
  auto* bitmap = dynamic_cast<TBitmap*>(fPicture->Graphic());
  if (bitmap == nullptr || bitmap->Empty()) return;
  TMemoryStream stream;
  bitmap->SaveToStream(stream);
  // The bitmap's stream bytes go under CF_BITMAP, the same bytes that PasteFromClipboard reads
  // back through LoadFromStream.
  Clipboard().SetData(CF_BITMAP, stream.Bytes());
}

void TDBImage::CutToClipboard() {
  // With no graphic there is nothing to cut, so the dataset is not put into edit mode.
  if (fPicture->Graphic() == nullptr) return;
  TObjectGuard guard(this);
  // When Edit fails the control beeps and both the picture and the clipboard stay unchanged.
  if (!fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  // The copy is made before the picture is cleared. Clearing then goes through PictureChanged and
  // marks the record modified if the picture had been loaded.
  CopyToClipboard();
  fPicture->SetGraphic(nullptr);
}

void TDBImage::PasteFromClipboard() {
  std::string bytes;
  TBitmap bitmap;
  // CF_DIB is tried first and loaded from its raw bytes; CF_BITMAP is read as a stream in the
  // layout that CopyToClipboard writes. With neither format the method returns before the dataset
  // is touched.
  if (Clipboard().GetData(CF_DIB, bytes)) {
    bitmap.LoadFromDIB(bytes.data(), bytes.size());
  } else if (Clipboard().GetData(CF_BITMAP, bytes)) {
    TMemoryStream stream(bytes);
    bitmap.LoadFromStream(stream);
  } else {
    return;
  }
  // The clipboard is read before Edit, so an empty clipboard never puts the dataset into edit
  // mode.
  TObjectGuard guard(this);
  if (!fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  // The flag is set before SetGraphic so PictureChanged counts the paste as a modification, even
  // when the field's own picture had never been read.
  fPictureLoaded = true;
  fPicture->SetGraphic(&bitmap);
}

void TDBImage::WMCut(TMessage&) { CutToClipboard(); }
void TDBImage::WMCopy(TMessage&) { CopyToClipboard(); }
void TDBImage::WMPaste(TMessage&) { PasteFromClipboard(); }

// -- Keys and mouse --------------------------------------------------------------

void TDBImage::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // The inherited handler runs first, so an OnKeyDown handler can change or zero the key before
  // these shortcuts are checked.
  TCustomControl::KeyDown(key, shift);
  if (guard.Destroyed()) return;
  if (key == VK_INSERT && shift.Contains(ssShift)) {
    PasteFromClipboard();
  } else if (key == VK_INSERT && shift.Contains(ssCtrl)) {
    CopyToClipboard();
  } else if (key == VK_DELETE && shift.Contains(ssShift)) {
    CutToClipboard();
  } else if (key == VK_DELETE && fPictureLoaded && fPicture->Graphic() != nullptr) {
    if (!fDataLink->Edit()) {
      if (!guard.Destroyed()) MessageBeep(0);
      return;
    }
    if (!guard.Destroyed()) fPicture->SetGraphic(nullptr);
  }
}

void TDBImage::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomControl::KeyPress(key);
  if (guard.Destroyed()) return;
  switch (key) {
    // The control characters 3, 22 and 24 are the ones Ctrl+C, Ctrl+V and Ctrl+X produce.
    case 3: CopyToClipboard(); break;
    case 22: PasteFromClipboard(); break;
    case 24: CutToClipboard(); break;
    // Enter reads a picture that AutoDisplay off left unread.
    case '\r': LoadPicture(); break;
    // Escape makes the link reset, which puts the field's own picture back in place of unsaved
    // changes.
    case 27: fDataLink->Reset(); break;
    default: break;
  }
}

void TDBImage::WMLButtonDown(TWMMouse& message) {
  // The control takes focus before the inherited handling. If focusing destroyed the control, the
  // message is not passed on.
  if (TabStop() && CanFocus()) {
    TObjectGuard guard(this);
    SetFocus();
    if (guard.Destroyed()) return;
  }
  DispatchInherited(TDBImage::StaticClass(), message);
}

void TDBImage::WMLButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  // A double click reads the picture before the inherited handler, which is how a control with
  // AutoDisplay off shows it on demand.
  LoadPicture();
  if (guard.Destroyed()) return;
  DispatchInherited(TDBImage::StaticClass(), message);
}

void TDBImage::CMExit(TMessage& message) {
  // The inherited exit handling runs only when UpdateOnExit returns true.
  if (dbctrls::UpdateOnExit(this, *fDataLink)) DispatchInherited(TDBImage::StaticClass(), message);
}

// -- Painting --------------------------------------------------------------------

TRect TDBImage::DestRect() const {
  TRect client = ClientRect();
  const int32_t w = fPicture->Width(), h = fPicture->Height();
  // With Stretch on, or with a picture that has no size, the whole client area is used.
  if (fStretch || w <= 0 || h <= 0) return client;
  TRect r(0, 0, w, h);
  // The picture keeps its own size and is either centred or placed at the top-left corner. For
  // example, a 40x30 picture in a 100x80 client area is offset by (30, 25) and fills
  // (30,25)-(70,55). A picture larger than the client area gets a negative offset and is cut off
  // on both sides.
  if (fCenter) OffsetRect(r, (client.Width() - w) / 2, (client.Height() - h) / 2);
  return r;
}

void TDBImage::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Font()->Assign(Font());
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(ClientRect());
  // The picture is drawn once loaded, at design time, or while csPaintCopy is set. Otherwise the
  // placeholder text is drawn.
  if (fPictureLoaded || Designing() || ControlState().Contains(csPaintCopy)) {
    if (TGraphic* graphic = fPicture->Graphic()) {
      TRect r = DestRect();
      if (fStretch)
        canvas.StretchDraw(r, graphic);
      else
        canvas.Draw(r.Left, r.Top, graphic);
    }
  } else {
    // The placeholder is the field's display label in parentheses, or the DataField text when no
    // field is bound.
    std::string text = Designing() ? Name() : "(" + (Field() ? Field()->DisplayLabel() : DataField()) + ")";
    TRect r = ClientRect();
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  // The focus rectangle is drawn last, on top of the picture or the text.
  if (Focused()) {
    TRect r = ClientRect();
    canvas.DrawFocusRect(r);
  }
}

}  // namespace plat
