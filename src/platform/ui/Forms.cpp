// TScrollingWinControl, TCustomForm and TForm (Forms.h): construction from
// form resources, the hooks and the styles. Showing, activation, focus and
// closing are in FormsShow.cpp; MDI, the frame, saving a form as a picture
// and THintWindow in FormsMdi.cpp.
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

namespace {

// The window system shows the icon of a top-level form, or the
// application's when the form has none.
void ShowIconOf(TCustomForm& form) {
  // Only a top-level form with a window gets an icon; a form placed inside another control has no
  // frame of its own.
  if (!form.HandleAllocated() || form.Parent() != nullptr) return;
  const TIcon* icon = form.Icon();
  // A null or empty form icon falls back to the application's icon.
  if ((icon == nullptr || icon->Empty()) && Application != nullptr) icon = Application->Icon();
  // When neither icon has an image, an empty surface and a null mask are passed, so the window
  // shows no icon of its own.
  if (icon == nullptr || icon->Empty())
    Backend().SetWindowIcon(form.Handle(), TSurface(), nullptr);
  else
    Backend().SetWindowIcon(form.Handle(), icon->Image(), &icon->MaskImage());
}

}  // namespace

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TScrollingWinControl)
  b.Declare("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
  // Both scroll messages go to handlers that scroll the form itself and pass scroll-bar-control
  // messages on to the inherited handling.
  b.Message(WM_HSCROLL, &TScrollingWinControl::WMHScrollForm);
  b.Message(WM_VSCROLL, &TScrollingWinControl::WMVScrollForm);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomForm)
  b.Declare("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  b.Declare("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  b.Declare("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  b.Declare("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).NoDefault();
  b.Declare("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).NoDefault();
  b.Declare("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  b.Declare("HelpFile", &TCustomForm::HelpFile, &TCustomForm::SetHelpFile);
  b.Declare("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
  b.Declare("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  b.Declare("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  b.Declare("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(false);
  b.Declare("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
  b.Declare("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  b.Declare("PrintScale", &TCustomForm::PrintScale, &TCustomForm::SetPrintScale).Default(poProportional);
  b.Declare("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  b.Declare("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  b.Declare("WindowMenu", &TCustomForm::WindowMenu, &TCustomForm::SetWindowMenu);
  b.Declare("OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate);
  b.Declare("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose);
  b.Declare("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery);
  b.Declare("OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate);
  b.Declare("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate);
  b.Declare("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy);
  b.Declare("OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide);
  b.Declare("OnPaint", &TCustomForm::OnPaint, &TCustomForm::SetOnPaint);
  b.Declare("OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow);
  b.Declare("OnShortCut", &TCustomForm::OnShortCut, &TCustomForm::SetOnShortCut);
  b.Message(WM_ACTIVATE, &TCustomForm::WMActivate);
  b.Message(WM_CLOSE, &TCustomForm::WMClose);
  b.Message(WM_SYSCOMMAND, &TCustomForm::WMSysCommand);
  b.Message(WM_NCPAINT, &TCustomForm::WMNCPaint);
  b.Message(WM_NCLBUTTONDOWN, &TCustomForm::WMNCLButtonDown);
  b.Message(WM_MOUSEACTIVATE, &TCustomForm::WMMouseActivate);
  b.Message(WM_DESTROY, &TCustomForm::WMDestroy);
  b.Message(WM_SIZE, &TCustomForm::WMSize);
  b.Message(CM_ACTIVATE, &TCustomForm::CMActivate);
  b.Message(CM_DEACTIVATE, &TCustomForm::CMDeactivate);
  b.Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
  b.Message(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged);
  b.Message(CM_TEXTCHANGED, &TCustomForm::CMTextChanged);
  b.Message(CM_RELEASE, &TCustomForm::CMRelease);
  b.Message(CM_MENUCHANGED, &TCustomForm::CMMenuChanged);
  b.Message(CM_ICONCHANGED, &TCustomForm::CMIconChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TForm)
  for (const char* name :
       {"ActiveControl", "AutoScroll", "BorderIcons", "BorderStyle", "Caption", "ClientHeight", "ClientWidth",
        "Color", "Ctl3D", "Enabled", "Font", "FormStyle", "HelpContext", "HelpFile", "Icon", "KeyPreview", "Menu",
        "OldCreateOrder", "ParentFont", "PixelsPerInch", "PopupMenu", "Position", "PrintScale", "Scaled",
        "ShowHint", "Visible", "WindowMenu", "WindowState", "OnActivate", "OnClick", "OnClose", "OnCloseQuery",
        "OnCreate", "OnDblClick", "OnDeactivate", "OnDestroy", "OnDragDrop", "OnDragOver", "OnHide", "OnKeyDown",
        "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnPaint", "OnResize", "OnShortCut",
        "OnShow"})
    b.Publish(name);
  // Re-published with TForm's defaults, which match what Init sets: clBtnFace, no parent font,
  // hidden.
  b.Publish("Color").Default(clBtnFace);
  b.Publish("ParentFont").Default(false);
  b.Publish("Visible").Default(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(THintWindow)
  b.Message(WM_NCHITTEST, &THintWindow::WMNCHitTest);
  b.Message(WM_MOUSEACTIVATE, &THintWindow::WMMouseActivate);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TScrollingWinControl.

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      fHorzScrollBar(std::make_unique<TControlScrollBar>(*this, sbHorizontal)),
      fVertScrollBar(std::make_unique<TControlScrollBar>(*this, sbVertical)) {}

// Setting a range directly switches automatic scrolling off through the field, not SetAutoScroll,
// so the other bar's range is not reset to zero. Negative values become 0.
void TControlScrollBar::SetRange(int32_t value) {
  fControl.fAutoScroll = false;
  fRange = std::max(0, value);
  fControl.UpdateScrollBars();
}

// The position is the owning control's current scroll offset on this bar's axis.
int32_t TControlScrollBar::Position() const { return fControl.ScrollPos(fKind); }

void TControlScrollBar::SetPosition(int32_t value) { fControl.SetScrollPos(fKind, value); }

// A bar counts as visible only while its computed range is positive.
bool TControlScrollBar::IsScrollBarVisible() const { return fControl.ScrollRange(fKind) > 0; }

void TScrollingWinControl::SetAutoScroll(bool value) {
  if (fAutoScroll == value) return;
  fAutoScroll = value;
  // Switching automatic scrolling off zeroes both ranges and scrolls the content back to the
  // origin.
  if (!value) {
    // Without automatic scrolling nothing scrolls until a range is set.
    fHorzScrollBar->fRange = 0;
    fVertScrollBar->fRange = 0;
    SetScrollPos(sbHorizontal, 0);
    SetScrollPos(sbVertical, 0);
  }
  UpdateScrollBars();
}

// The bar styles come from the last computed ranges, so a recreated window keeps the bars it had.
void TScrollingWinControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (fRangeX > 0) params.Style |= WS_HSCROLL;
  if (fRangeY > 0) params.Style |= WS_VSCROLL;
}

// Aligning can move or resize children, which changes the content extent, so the bars are
// recomputed afterwards.
void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
  // The guard stops re-entry while the style change and SetWindowPos below resize the window.
  // Without a window there is no client area to measure, so nothing is computed.
  if (fUpdatingBars || !HandleAllocated()) return;
  fUpdatingBars = true;
  int32_t right = 0, bottom = 0;
  // The extent comes from the visible children that are not aligned. Adding the scroll offset
  // gives their unscrolled position: a child now at Left -40 and Width 100, with fScrollX 50, ends
  // at 110.
  if (fAutoScroll) {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (!c->Visible() || c->Align() != alNone) continue;
      right = std::max(right, c->Left() + c->Width() + fScrollX);
      bottom = std::max(bottom, c->Top() + c->Height() + fScrollY);
    }
    fHorzScrollBar->fRange = right;
    fVertScrollBar->fRange = bottom;
  } else {
    right = fHorzScrollBar->fRange;
    bottom = fVertScrollBar->fRange;
  }
  TRect client = ClientRect();
  uint32_t style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  // The client area as it would be without bars decides whether they are needed.
  int32_t fullWidth = client.Right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int32_t fullHeight = client.Bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool needX = right > fullWidth;
  bool needY = bottom > fullHeight;
  // One bar takes room from the other axis. With fullHeight 300, bottom 290 and a 17-pixel
  // horizontal bar, 290 > 283, so the vertical bar is needed too.
  if (needX && !needY) needY = bottom > fullHeight - GetSystemMetrics(SM_CYHSCROLL);
  if (needY && !needX) needX = right > fullWidth - GetSystemMetrics(SM_CXVSCROLL);
  int32_t viewWidth = fullWidth - (needY ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int32_t viewHeight = fullHeight - (needX ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  // The range is how far the content can scroll: an extent of 500 in a view 400 wide gives fRangeX
  // 100.
  fRangeX = needX ? right - viewWidth : 0;
  fRangeY = needY ? bottom - viewHeight : 0;
  // Only the two bar bits change; the frame is refreshed only when they differ from the window's
  // current style.
  uint32_t wanted = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (needX ? WS_HSCROLL : 0) | (needY ? WS_VSCROLL : 0);
  if (wanted != style) {
    SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(wanted));
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  plat::SetScrollRange(Handle(), SB_HORZ, 0, std::max(0, fRangeX), false);
  plat::SetScrollRange(Handle(), SB_VERT, 0, std::max(0, fRangeY), false);
  // The guard is cleared before clamping, then any position beyond the new range is pulled back,
  // which scrolls the content.
  fUpdatingBars = false;
  if (fScrollX > fRangeX) SetScrollPos(sbHorizontal, fRangeX);
  if (fScrollY > fRangeY) SetScrollPos(sbVertical, fRangeY);
}

void TScrollingWinControl::SetScrollPos(TScrollBarKind kind, int32_t value) {
  int32_t range = kind == sbHorizontal ? fRangeX : fRangeY;
  // The value is clamped into [0, range]; an unchanged position returns before anything scrolls.
  value = std::clamp(value, 0, std::max(0, range));
  int32_t& pos = kind == sbHorizontal ? fScrollX : fScrollY;
  if (value == pos) return;
  // The children move by old minus new, so scrolling from 0 to 30 moves them by -30, toward the
  // top-left.
  int32_t delta = pos - value;
  pos = value;
  if (kind == sbHorizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
  if (HandleAllocated()) plat::SetScrollPos(Handle(), kind == sbHorizontal ? SB_HORZ : SB_VERT, value, true);
}

// Works only with automatic scrolling, and only for a control inside this one. The loop adds each
// intermediate parent's position to get the rectangle in this control's coordinates.
void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!fAutoScroll || control == nullptr || !ContainsControl(control)) return;
  TRect r = control->BoundsRect();
  TControl* p = control->Parent();
  while (p != nullptr && p != this) {
    OffsetRect(r, p->Left(), p->Top());
    p = p->Parent();
  }
  TRect client = ClientRect();
  // A rectangle off the right edge scrolls by the overflow, but never past its left edge. With
  // Left 50, Right 600 and client Right 400, min(200, 50) scrolls by 50, which brings the left
  // edge to 0.
  if (r.Left < 0)
    SetScrollPos(sbHorizontal, fScrollX + r.Left);
  else if (r.Right > client.Right)
    SetScrollPos(sbHorizontal, fScrollX + std::min(r.Right - client.Right, r.Left));
  if (r.Top < 0)
    SetScrollPos(sbVertical, fScrollY + r.Top);
  else if (r.Bottom > client.Bottom)
    SetScrollPos(sbVertical, fScrollY + std::min(r.Bottom - client.Bottom, r.Top));
}

namespace {

// A line step is 8 pixels and a page is the client width or height. SB_BOTTOM asks for 1 << 30,
// which SetScrollPos clamps to the range. Any other code keeps the current position.
int32_t ScrollTarget(const TWMScroll& message, int32_t pos, int32_t page) {
  switch (message.ScrollCode()) {
    case SB_LINEUP: return pos - 8;
    case SB_LINEDOWN: return pos + 8;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return message.Pos();
    case SB_TOP: return 0;
    case SB_BOTTOM: return 1 << 30;
  }
  return pos;
}

}  // namespace

void TScrollingWinControl::WMHScrollForm(TWMScroll& message) {
  // A nonzero ScrollBar handle means the message came from a scroll bar control, not the form's
  // own bar, so the inherited handling gets it.
  if (message.ScrollBar() != 0) {
    DispatchInherited(TScrollingWinControl::StaticClass(), message);
    return;
  }
  SetScrollPos(sbHorizontal, ScrollTarget(message, fScrollX, ClientWidth()));
}

void TScrollingWinControl::WMVScrollForm(TWMScroll& message) {
  if (message.ScrollBar() != 0) {
    DispatchInherited(TScrollingWinControl::StaticClass(), message);
    return;
  }
  SetScrollPos(sbVertical, ScrollTarget(message, fScrollY, ClientHeight()));
}

// ---------------------------------------------------------------------------
// TCustomForm: construction and destruction.

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) { Init(); }

// While resources are read the form is marked fsCreating, and the mark is removed even when
// reading throws. fCreatePending puts off OnCreate until AfterConstruction, once the derived class
// is complete. Designing forms read nothing.
TCustomForm::TCustomForm(TComponent* owner, const TClassInfo& formClass) : TScrollingWinControl(owner) {
  Init();
  if (!Designing()) {
    fFormState.Include(fsCreating);
    try {
      ReadFormResources(formClass);
    } catch (...) {
      fFormState.Exclude(fsCreating);
      throw;
    }
    fFormState.Exclude(fsCreating);
    fCreatePending = true;
  }
}

// Both constructors share these defaults: a 320×240 hidden form in clBtnFace, with its own font
// and color, registered with Screen when one exists.
void TCustomForm::Init() {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  fCanvas = std::make_unique<TControlCanvas>();
  fCanvas->SetControl(this);
  fIcon = std::make_unique<TIcon>();
  SetBounds(0, 0, 320, 240);
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetParentColor(false);
  SetCtl3D(true);
  if (Screen) Screen->AddForm(this);
}

namespace {

// Reads a form resource into a form whose derived part is still being
// constructed: events bind to the published methods of the class being
// built, and the method's object is the form itself (the classes of a form
// derive singly from TObject, so the address is the same whichever class
// looks at it) without a cast to a class the object is not yet.
class TFormResourceReader : public TReader {
public:
  TFormResourceReader(TStream& stream, const TClassInfo& formClass) : TReader(stream), fClass(formClass) {}

protected:
  // Methods are looked up in fClass, the class being built, because the root's dynamic class is
  // not yet the derived one. Names not found there, or a null root, go to the base reader.
  TMethod FindMethod(TComponent* root, const std::string& methodName) override {
    const TMethodEntry* entry = root != nullptr ? FindMethodEntry(fClass, methodName) : nullptr;
    if (entry == nullptr) return TReader::FindMethod(root, methodName);
    TMethod method;
    method.Data = root;
    method.Self = static_cast<void*>(static_cast<TObject*>(root));
    // Code is copied byte for byte from the published entry, together with its thunk and
    // signature, so the event calls the entry's method on the form.
    std::memcpy(method.Code, entry->Code, sizeof method.Code);
    method.Thunk = entry->Thunk;
    method.Signature = entry->Signature;
    return method;
  }

private:
  const TClassInfo& fClass;
};

void ReadOneResource(const TResourceEntry& entry, TCustomForm* form, const TClassInfo& formClass) {
  try {
    std::string binary;
    const void* data = entry.Data;
    size_t size = entry.Size;
    // A resource that does not start with the TPF0 signature, including one shorter than 4 bytes,
    // is taken as form text and converted. binary holds the converted bytes for as long as the
    // stream reads them.
    if (size < 4 || std::memcmp(data, "TPF0", 4) != 0) {
      binary = ObjectTextToBinary(std::string_view(reinterpret_cast<const char*>(entry.Data), entry.Size));
      data = binary.data();
      size = binary.size();
    }
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    TFormResourceReader reader(stream, formClass);
    reader.ReadRootComponent(form);
  } catch (Exception& e) {
    // The same exception object is rethrown with the resource name put before its message.
    e.SetMessage("Form resource " + std::string(entry.Name) + ": " + e.Message());
    throw;
  }
}

}  // namespace

void TCustomForm::ReadFormResources(const TClassInfo& formClass) {
  // The resources of the classes below TForm down to the form's own, the
  // ancestors' first (an inherited form gets their components, then its changes).
  std::vector<const TClassInfo*> chain;
  // The chain runs from the form's class up to, but not including, TForm or TCustomForm. For
  // TDerived → TBase → TForm it holds [TDerived, TBase], and reading goes in reverse, so TBase
  // comes first.
  for (const TClassInfo* c = &formClass; c != nullptr && c != &TForm::StaticClass() && c != &TCustomForm::StaticClass();
       c = c->Parent)
    chain.push_back(c);
  // fBuildingClass marks the class under construction for the length of the reading and is cleared
  // on both paths.
  fBuildingClass = &formClass;
  bool found = false;
  BeginGlobalLoading();
  try {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      // Each class's resource is found by its upper-cased name; a class without its own resource
      // is skipped.
      const TResourceEntry* entry = FindResource(nullptr, UpperCase((*it)->Name), rkForm);
      if (entry == nullptr) continue;
      ReadOneResource(*entry, this, formClass);
      found = true;
    }
    // The read fails only when no class in the chain has a resource. The global loading is
    // notified only after every resource was read, and ended on both paths.
    if (!found) throw EResNotFound("Resource " + std::string(formClass.Name) + " not found");
    NotifyGlobalLoading();
  } catch (...) {
    EndGlobalLoading();
    fBuildingClass = nullptr;
    throw;
  }
  EndGlobalLoading();
  fBuildingClass = nullptr;
}

// Throws EComponentError when the name is missing or the component is not of class cls, so callers
// always get a non-null component of that class.
TComponent* TCustomForm::FindBoundComponent(const std::string& name, const TClassInfo& cls) {
  TComponent* c = FindComponent(name);
  if (c == nullptr) throw EComponentError("Form " + std::string(ClassName()) + " has no component named " + name);
  if (!c->InheritsFrom(cls))
    throw EComponentError("Component " + name + " of form " + ClassName() + " is a " + c->ClassName() + ", not a " +
                          cls.Name);
  return c;
}

// A form that was not freed with delete (a local object) is still forgotten
// by the screen, the application and its MDI relatives.
TCustomForm::~TCustomForm() { ForgetForm(); }

// fForgotten makes this run once, although both BeforeDestruction and the destructor call it.
void TCustomForm::ForgetForm() {
  if (fForgotten) return;
  fForgotten = true;
  // The menu is released both ways: it forgets its form, and the form stops getting its free
  // notification.
  if (fMenu != nullptr) {
    fMenu->fForm = nullptr;
    fMenu->RemoveFreeNotification(this);
    fMenu = nullptr;
  }
  // The form leaves its MDI parent's child list and, if it was the active child, that slot too.
  if (TCustomForm* main = fMDIParent) {
    fMDIParent = nullptr;
    main->fMDIChildren.erase(std::remove(main->fMDIChildren.begin(), main->fMDIChildren.end(), this),
                             main->fMDIChildren.end());
    if (main->fActiveMDIChild == this) main->fActiveMDIChild = nullptr;
  }
  // The children's windows go with the client window; they forget their parent.
  for (TCustomForm* child : fMDIChildren) child->fMDIParent = nullptr;
  fMDIChildren.clear();
  fActiveMDIChild = nullptr;
  if (Screen) Screen->RemoveForm(this);
  if (Application) Application->FormDestroyed(this);
  // The handle is cleared before DestroyWindow, so anything that runs during the destruction sees
  // no client window.
  if (fClientHandle != 0) {
    HWND h = fClientHandle;
    fClientHandle = 0;
    DestroyWindow(h);
  }
}

// OnCreate runs at most once, for forms built from resources. An exception it raises goes to
// Application->HandleException and does not propagate; with no Application it is swallowed.
void TCustomForm::AfterConstruction() {
  if (!fCreatePending) return;
  fCreatePending = false;
  TObjectGuard guard(this);
  try {
    DoCreate();
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::BeforeDestruction() {
  Destroying();
  TObjectGuard guard(this);
  // OnDestroy is skipped for a form whose resource reading failed and left it in fsCreating.
  if (!fFormState.Contains(fsCreating)) {
    try {
      DoDestroy();
    } catch (...) {
      // A destructor path does not throw; the application shows what went wrong.
      try {
        if (Application) Application->HandleException(this);
      } catch (...) {
      }
    }
  }
  ForgetForm();
  TScrollingWinControl::BeforeDestruction();
}

// A streamed ActiveControl is kept only if it can take focus, or if the form is hidden, when focus
// is not needed yet.
void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  if (fActiveControl != nullptr) {
    TWinControl* control = fActiveControl;
    fActiveControl = nullptr;
    if (control->CanFocus() || !Visible()) fActiveControl = control;
  }
}

// Alignment is held off while properties are read, so children are not aligned against a half-read
// form; it is enabled again on both paths.
void TCustomForm::ReadState(TReader& reader) {
  DisableAlign();
  try {
    TScrollingWinControl::ReadState(reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

// When this form is the root being written, its components without a parent, such as menus, follow
// its controls.
void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TScrollingWinControl::GetChildren(proc, root);
  // The form's non-visual components follow its controls.
  if (root == this)
    for (int i = 0; i < ComponentCount(); ++i) {
      TComponent* c = Components(i);
      if (!c->HasParent()) proc(c);
    }
}

// Reading discards the stored TextHeight. Writing measures the height of "0" in the form's font,
// using a separate canvas.
void TCustomForm::DefineProperties(TFiler& filer) {
  TScrollingWinControl::DefineProperties(filer);
  // The height of the form's text when it was designed (used for scaling by
  // the classic forms; kept so that forms read and write unchanged).
  filer.DefineProperty(
      "TextHeight", [](TReader& r) { r.ReadInteger(); },
      [this](TWriter& w) {
        TCanvas measure;
        measure.Font()->Assign(Font());
        w.WriteInteger(measure.TextHeight("0"));
      },
      true);
}

// On removal, every binding that points at the component has its slot nulled and is dropped, so
// fields never keep a freed component.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  for (auto it = fBindings.begin(); it != fBindings.end();) {
    if (it->Target == component) {
      *it->Slot = nullptr;
      it = fBindings.erase(it);
    } else {
      ++it;
    }
  }
  if (component == fMenu) {
    fMenu = nullptr;
    // A removed main menu also takes the menu bar off the window.
    if (HandleAllocated()) SetWindowHasMenu(Handle(), false);
  }
  if (component == fWindowMenu) fWindowMenu = nullptr;
  if (component == fActiveControl) fActiveControl = nullptr;
  if (component == fFocusedControl) fFocusedControl = nullptr;
}

void TCustomForm::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
  TScrollingWinControl::ValidateRename(component, curName, newName);
  if (fDesigner != nullptr) fDesigner->ValidateRename(component, curName, newName);
}

// -- Hooks ------------------------------------------------------------------

void TCustomForm::Activate() {
  // Each hook only calls its event when one is assigned.
  if (fOnActivate) fOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (fOnDeactivate) fOnDeactivate(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (fOnClose) fOnClose(this, action);
}

void TCustomForm::DoCreate() {
  if (fOnCreate) fOnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (fOnDestroy) fOnDestroy(this);
}

void TCustomForm::DoShow() {
  if (fOnShow) fOnShow(this);
}

void TCustomForm::DoHide() {
  if (fOnHide) fOnHide(this);
}

void TCustomForm::Paint() {
  if (fOnPaint) fOnPaint(this);
}

// The canvas holds dc only during painting, and a designer paints its grid in place of Paint. The
// handle is not touched if painting destroyed the form.
void TCustomForm::PaintWindow(HDC dc) {
  fCanvas->SetHandle(dc);
  TObjectGuard guard(this);
  try {
    if (fDesigner != nullptr)
      fDesigner->PaintGrid();
    else
      Paint();
  } catch (...) {
    if (!guard.Destroyed()) fCanvas->SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) fCanvas->SetHandle(0);
}

// -- Styles -----------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& params) {
  // The window class is named after the form's class. The child, tab, group and disabled bits are
  // stripped from the inherited style, and the ones that apply are added back below.
  TScrollingWinControl::CreateParams(params);
  params.WinClassName = ClassName();
  params.Style &= ~(WS_CHILD | WS_TABSTOP | WS_GROUP | WS_DISABLED);
  params.Style |= WS_CLIPCHILDREN;
  if (!Enabled() && !Designing()) params.Style |= WS_DISABLED;
  if (Parent() != nullptr) {
    // A form placed inside another control behaves as a child window.
    params.Style |= WS_CHILD;
    params.WndParent = Parent()->Handle();
  } else if (fFormStyle == fsMDIChild && !Designing()) {
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (main == nullptr || main->fFormStyle != fsMDIForm || main == this)
      throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    main->HandleNeeded();
    params.WndParent = main->ClientHandle();
    params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
    params.ExStyle |= WS_EX_MDICHILD;
  } else {
    // A top-level form is owned by the application's window, or by none when there is no
    // Application.
    params.WndParent = Application ? Application->Handle() : 0;
  }
  TFormBorderStyle style = fBorderStyle;
  // An MDI child with bsNone still gets a sizeable frame.
  if (fFormStyle == fsMDIChild && style == bsNone) style = bsSizeable;
  switch (style) {
    case bsNone:
      if (Parent() == nullptr) params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (style == bsToolWindow || style == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (style != bsNone) {
    if (fBorderIcons.Contains(biSystemMenu)) params.Style |= WS_SYSMENU;
    // The minimize and maximize boxes need a bsSingle or bsSizeable frame and the system menu; the
    // help button appears only on bsDialog.
    if ((style == bsSingle || style == bsSizeable) && fBorderIcons.Contains(biSystemMenu)) {
      if (fBorderIcons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
      if (fBorderIcons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    }
    if (style == bsDialog && fBorderIcons.Contains(biHelp)) params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  // Topmost applies only to a top-level form.
  if (fFormStyle == fsStayOnTop && Parent() == nullptr) params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::CreateWnd() {
  // The application's window is created first because CreateParams makes it the owner of top-level
  // forms.
  if (Application && Parent() == nullptr) Application->HandleNeeded();
  TScrollingWinControl::CreateWnd();
  ShowIconOf(*this);
  if (fMenu != nullptr && Parent() == nullptr) SetWindowHasMenu(Handle(), true);
  if (fFormStyle == fsMDIForm && !Designing()) CreateClientWindow();
  if (fFormStyle == fsMDIChild && !Designing() && Application && Application->MainForm()) {
    TCustomForm* main = Application->MainForm();
    // A child that moves to a new main form first leaves the old parent's list. It then goes to
    // the front of the new list, and only once.
    if (fMDIParent != nullptr && fMDIParent != main) {
      auto& old = fMDIParent->fMDIChildren;
      old.erase(std::remove(old.begin(), old.end(), this), old.end());
    }
    fMDIParent = main;
    if (std::find(main->fMDIChildren.begin(), main->fMDIChildren.end(), this) == main->fMDIChildren.end())
      main->fMDIChildren.insert(main->fMDIChildren.begin(), this);
  }
  // A form whose OnCreate is still pending gets it when its window is created.
  if (fCreatePending) AfterConstruction();
}

void TCustomForm::DestroyWnd() {
  // The MDI client window is destroyed before the form's own window.
  if (fClientHandle != 0) {
    HWND h = fClientHandle;
    fClientHandle = 0;
    DestroyWindow(h);
  }
  TScrollingWinControl::DestroyWnd();
}

bool TCustomForm::HasMenuBar() const { return fMenu != nullptr && Parent() == nullptr; }

void TCustomForm::UpdateWindowStyles() {
  if (!HandleAllocated()) return;
  // A visible form outside the designer changes its style in place, keeping the visible, child,
  // minimized, maximized and scroll-bar bits from the live window. Otherwise the window is
  // recreated.
  if (Showing() && !Designing()) {
    // The frame changes in place.
    TCreateParams params;
    CreateParams(params);
    uint32_t style = (params.Style & ~(WS_VISIBLE | WS_CHILD)) |
                     (static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE)) &
                      (WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL));
    SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(style));
    SetWindowLong(Handle(), GWL_EXSTYLE, static_cast<int32_t>(params.ExStyle));
    // The topmost setting also changes the z-order, either to topmost or back out of it.
    SetWindowPos(Handle(), (params.ExStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    RecreateWnd();
  }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  UpdateWindowStyles();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (fBorderIcons == value) return;
  fBorderIcons = value;
  UpdateWindowStyles();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (fFormStyle == value) return;
  // A form that becomes an MDI child at poDesigned switches to poDefault, except while loading.
  if (value == fsMDIChild && Position() == poDesigned && !Loading()) SetPosition(poDefault);
  // Changes into or out of an MDI style change the window's parent, so they need a new window;
  // other styles only update the frame.
  bool recreate = value == fsMDIChild || fFormStyle == fsMDIChild || value == fsMDIForm || fFormStyle == fsMDIForm;
  if (fFormStyle == fsMDIChild && fMDIParent != nullptr) {
    auto& list = fMDIParent->fMDIChildren;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (fMDIParent->fActiveMDIChild == this) fMDIParent->fActiveMDIChild = nullptr;
    fMDIParent = nullptr;
  }
  fFormStyle = value;
  if (!HandleAllocated()) return;
  if (recreate) {
    bool wasVisible = Visible();
    RecreateWnd();
    (void)wasVisible;
  } else {
    UpdateWindowStyles();
  }
}

void TCustomForm::SetPosition(TPosition value) { fPosition = value; }

// With a window, the state is read from the live window; otherwise the stored state is returned.
TWindowState TCustomForm::WindowState() const {
  if (const_cast<TCustomForm*>(this)->HandleAllocated()) {
    HWND h = const_cast<TCustomForm*>(this)->Handle();
    if (IsIconic(h)) return wsMinimized;
    if (IsZoomed(h)) return wsMaximized;
    return wsNormal;
  }
  return fWindowState;
}

void TCustomForm::WMSize(TWMSize& message) {
  // The state follows the window's while the form shows (the person may
  // maximize or restore it), so it is still right once the window is gone.
  if (!Designing() && Showing()) {
    if (message.SizeType() == SIZE_MAXIMIZED)
      fWindowState = wsMaximized;
    else if (message.SizeType() == SIZE_MINIMIZED)
      fWindowState = wsMinimized;
    else if (message.SizeType() == SIZE_RESTORED)
      fWindowState = wsNormal;
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::SetWindowState(TWindowState value) {
  fWindowState = value;
  if (!Loading() && !Designing() && HandleAllocated() && Showing()) {
    // The commands are indexed by the TWindowState value: normal, minimized, maximized. They are
    // applied only while the form is showing; otherwise the state is only stored.
    static const int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), commands[value]);
  }
}

// The icon is copied into the form's own TIcon, then CM_ICONCHANGED repaints the frame and sets
// the window icon.
void TCustomForm::SetIcon(TIcon* value) {
  fIcon->Assign(value);
  Perform(CM_ICONCHANGED, 0, 0);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (fMenu == value) return;
  // A menu can belong to one form at a time; giving it to a second form throws.
  if (value != nullptr && value->fForm != nullptr && value->fForm != this)
    throw EInvalidOperation("Menu '" + value->Name() + "' is already being used by another form");
  if (fMenu != nullptr) {
    fMenu->fForm = nullptr;
    fMenu->RemoveFreeNotification(this);
  }
  fMenu = value;
  if (value != nullptr) {
    value->fForm = this;
    value->FreeNotification(this);
  }
  // Only a top-level window has a menu bar, so a form placed inside a control does not get one.
  if (HandleAllocated() && Parent() == nullptr) SetWindowHasMenu(Handle(), value != nullptr);
}

void TCustomForm::CMMenuChanged(TMessage&) {
  if (HandleAllocated()) InvalidateFrame(Handle());
}

void TCustomForm::CMIconChanged(TMessage&) {
  if (HandleAllocated()) InvalidateFrame(Handle());
  ShowIconOf(*this);
}

void TCustomForm::CMTextChanged(TMessage& message) {
  // The frame is repainted after the inherited handling, so the caption shows the new text.
  DispatchInherited(TCustomForm::StaticClass(), message);
  if (HandleAllocated()) InvalidateFrame(Handle());
}

}  // namespace plat
