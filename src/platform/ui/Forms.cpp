// TScrollingWinControl, TCustomForm, TForm and THintWindow: construction from
// form resources, styles, showing and placement, activation and the focus
// sequence, closing, modal loops, MDI, the frame's caption and menu bar, and
// saving a form as a picture.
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
  if (!form.HandleAllocated() || form.Parent() != nullptr) return;
  const TIcon* icon = form.Icon();
  if ((icon == nullptr || icon->Empty()) && Application != nullptr) icon = Application->Icon();
  if (icon == nullptr || icon->Empty())
    Backend().SetWindowIcon(form.Handle(), TSurface(), nullptr);
  else
    Backend().SetWindowIcon(form.Handle(), icon->Image(), &icon->MaskImage());
}

// Incremented by every SetFocusedControl: a focus message handler that moves
// the focus elsewhere is noticed by the sequence that sent the message.
int gFocusCount = 0;

bool SendFocusMessage(HWND window, uint32_t msg) {
  int count = gFocusCount;
  SendMessage(window, msg, 0, 0);
  return gFocusCount == count;
}

int gDefaultPlacement = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TScrollingWinControl)
  b.Declare("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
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

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

void TScrollingWinControl::SetAutoScroll(bool value) {
  if (fAutoScroll == value) return;
  fAutoScroll = value;
  if (!value) {
    SetScrollPos(sbHorizontal, 0);
    SetScrollPos(sbVertical, 0);
  }
  UpdateScrollBars();
}

void TScrollingWinControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (fRangeX > 0) params.Style |= WS_HSCROLL;
  if (fRangeY > 0) params.Style |= WS_VSCROLL;
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
  if (fUpdatingBars || !HandleAllocated()) return;
  fUpdatingBars = true;
  int32_t right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    right = std::max(right, c->Left() + c->Width() + fScrollX);
    bottom = std::max(bottom, c->Top() + c->Height() + fScrollY);
  }
  TRect client = ClientRect();
  uint32_t style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  // The client area as it would be without bars decides whether they are needed.
  int32_t fullWidth = client.Right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int32_t fullHeight = client.Bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool needX = fAutoScroll && right > fullWidth;
  bool needY = fAutoScroll && bottom > fullHeight;
  if (needX && !needY) needY = bottom > fullHeight - GetSystemMetrics(SM_CYHSCROLL);
  if (needY && !needX) needX = right > fullWidth - GetSystemMetrics(SM_CXVSCROLL);
  int32_t viewWidth = fullWidth - (needY ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int32_t viewHeight = fullHeight - (needX ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  fRangeX = needX ? right - viewWidth : 0;
  fRangeY = needY ? bottom - viewHeight : 0;
  uint32_t wanted = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (needX ? WS_HSCROLL : 0) | (needY ? WS_VSCROLL : 0);
  if (wanted != style) {
    SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(wanted));
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  plat::SetScrollRange(Handle(), SB_HORZ, 0, std::max(0, fRangeX), false);
  plat::SetScrollRange(Handle(), SB_VERT, 0, std::max(0, fRangeY), false);
  fUpdatingBars = false;
  if (fScrollX > fRangeX) SetScrollPos(sbHorizontal, fRangeX);
  if (fScrollY > fRangeY) SetScrollPos(sbVertical, fRangeY);
}

void TScrollingWinControl::SetScrollPos(TScrollBarKind kind, int32_t value) {
  int32_t range = kind == sbHorizontal ? fRangeX : fRangeY;
  value = std::clamp(value, 0, std::max(0, range));
  int32_t& pos = kind == sbHorizontal ? fScrollX : fScrollY;
  if (value == pos) return;
  int32_t delta = pos - value;
  pos = value;
  if (kind == sbHorizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
  if (HandleAllocated()) plat::SetScrollPos(Handle(), kind == sbHorizontal ? SB_HORZ : SB_VERT, value, true);
}

void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!fAutoScroll || control == nullptr || !ContainsControl(control)) return;
  TRect r = control->BoundsRect();
  TControl* p = control->Parent();
  while (p != nullptr && p != this) {
    OffsetRect(r, p->Left(), p->Top());
    p = p->Parent();
  }
  TRect client = ClientRect();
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
  TMethod FindMethod(TComponent* root, const std::string& methodName) override {
    const TMethodEntry* entry = root != nullptr ? FindMethodEntry(fClass, methodName) : nullptr;
    if (entry == nullptr) return TReader::FindMethod(root, methodName);
    TMethod method;
    method.Data = root;
    method.Self = static_cast<void*>(static_cast<TObject*>(root));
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
    if (size < 4 || std::memcmp(data, "TPF0", 4) != 0) {
      binary = ObjectTextToBinary(std::string_view(reinterpret_cast<const char*>(entry.Data), entry.Size));
      data = binary.data();
      size = binary.size();
    }
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    TFormResourceReader reader(stream, formClass);
    reader.ReadRootComponent(form);
  } catch (Exception& e) {
    e.SetMessage("Form resource " + std::string(entry.Name) + ": " + e.Message());
    throw;
  }
}

}  // namespace

void TCustomForm::ReadFormResources(const TClassInfo& formClass) {
  // The resources of the classes below TForm down to the form's own, the
  // ancestors' first (an inherited form gets their components, then its changes).
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = &formClass; c != nullptr && c != &TForm::StaticClass() && c != &TCustomForm::StaticClass();
       c = c->Parent)
    chain.push_back(c);
  fBuildingClass = &formClass;
  bool found = false;
  BeginGlobalLoading();
  try {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const TResourceEntry* entry = FindResource(nullptr, UpperCase((*it)->Name), rkForm);
      if (entry == nullptr) continue;
      ReadOneResource(*entry, this, formClass);
      found = true;
    }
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

TComponent* TCustomForm::FindBoundComponent(const std::string& name, const TClassInfo& cls) {
  TComponent* c = FindComponent(name);
  if (c == nullptr)
    throw EComponentError("Form " + std::string(ClassName()) + " has no component named " + name);
  if (!c->InheritsFrom(cls))
    throw EComponentError("Component " + name + " of form " + ClassName() + " is a " + c->ClassName() + ", not a " +
                          cls.Name);
  return c;
}

// A form that was not freed with delete (a local object) is still forgotten
// by the screen, the application and its MDI relatives.
TCustomForm::~TCustomForm() { ForgetForm(); }

void TCustomForm::ForgetForm() {
  if (fForgotten) return;
  fForgotten = true;
  if (fMenu != nullptr) {
    fMenu->fForm = nullptr;
    fMenu->RemoveFreeNotification(this);
    fMenu = nullptr;
  }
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
  if (fClientHandle != 0) {
    HWND h = fClientHandle;
    fClientHandle = 0;
    DestroyWindow(h);
  }
}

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

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  if (fActiveControl != nullptr) {
    TWinControl* control = fActiveControl;
    fActiveControl = nullptr;
    if (control->CanFocus() || !Visible()) fActiveControl = control;
  }
}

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

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TScrollingWinControl::GetChildren(proc, root);
  // The form's non-visual components follow its controls.
  if (root == this)
    for (int i = 0; i < ComponentCount(); ++i) {
      TComponent* c = Components(i);
      if (!c->HasParent()) proc(c);
    }
}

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
    params.WndParent = Application ? Application->Handle() : 0;
  }
  TFormBorderStyle style = fBorderStyle;
  if (fFormStyle == fsMDIChild && style == bsNone) style = bsSizeable;
  switch (style) {
    case bsNone:
      if (Parent() == nullptr) params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow:
      params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (style == bsToolWindow || style == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (style != bsNone) {
    if (fBorderIcons.Contains(biSystemMenu)) params.Style |= WS_SYSMENU;
    if ((style == bsSingle || style == bsSizeable) && fBorderIcons.Contains(biSystemMenu)) {
      if (fBorderIcons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
      if (fBorderIcons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    }
    if (style == bsDialog && fBorderIcons.Contains(biHelp)) params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (fFormStyle == fsStayOnTop && Parent() == nullptr) params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::CreateWnd() {
  if (Application && Parent() == nullptr) Application->HandleNeeded();
  TScrollingWinControl::CreateWnd();
  ShowIconOf(*this);
  if (fMenu != nullptr && Parent() == nullptr) SetWindowHasMenu(Handle(), true);
  if (fFormStyle == fsMDIForm && !Designing()) CreateClientWindow();
  if (fFormStyle == fsMDIChild && !Designing() && Application && Application->MainForm()) {
    TCustomForm* main = Application->MainForm();
    if (fMDIParent != nullptr && fMDIParent != main) {
      auto& old = fMDIParent->fMDIChildren;
      old.erase(std::remove(old.begin(), old.end(), this), old.end());
    }
    fMDIParent = main;
    if (std::find(main->fMDIChildren.begin(), main->fMDIChildren.end(), this) == main->fMDIChildren.end())
      main->fMDIChildren.insert(main->fMDIChildren.begin(), this);
  }
  if (fCreatePending) AfterConstruction();
}

void TCustomForm::DestroyWnd() {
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
  if (Showing() && !Designing()) {
    // The frame changes in place.
    TCreateParams params;
    CreateParams(params);
    uint32_t style = (params.Style & ~(WS_VISIBLE | WS_CHILD)) |
                     (static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE)) & (WS_VISIBLE | WS_CHILD | WS_MINIMIZE |
                                                                                  WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL));
    SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(style));
    SetWindowLong(Handle(), GWL_EXSTYLE, static_cast<int32_t>(params.ExStyle));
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
  if (value == fsMDIChild && Position() == poDesigned && !Loading()) SetPosition(poDefault);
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

TWindowState TCustomForm::WindowState() const {
  if (const_cast<TCustomForm*>(this)->HandleAllocated()) {
    HWND h = const_cast<TCustomForm*>(this)->Handle();
    if (IsIconic(h)) return wsMinimized;
    if (IsZoomed(h)) return wsMaximized;
    return wsNormal;
  }
  return fWindowState;
}

void TCustomForm::SetWindowState(TWindowState value) {
  fWindowState = value;
  if (!Loading() && !Designing() && HandleAllocated() && Showing()) {
    static const int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), commands[value]);
  }
}

void TCustomForm::SetIcon(TIcon* value) {
  fIcon->Assign(value);
  Perform(CM_ICONCHANGED, 0, 0);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (fMenu == value) return;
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
  DispatchInherited(TCustomForm::StaticClass(), message);
  if (HandleAllocated()) InvalidateFrame(Handle());
}

// -- Showing and placement --------------------------------------------------

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) BringWindowToTop(Handle());
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::ShowPlaced() {
  if (fPlaced) return;
  fPlaced = true;
  TRect screen = Backend().ScreenRect();
  int32_t w = Width(), h = Height(), x = Left(), y = Top();
  switch (fPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      x = screen.Left + (screen.Width() - w) / 2;
      y = screen.Top + (screen.Height() - h) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* center = fPosition == poOwnerFormCenter ? ObjectCast<TCustomForm>(Owner()) : nullptr;
      if (center == nullptr && Application) center = Application->MainForm();
      if (center != nullptr && center != this && fFormStyle != fsMDIChild) {
        x = center->Left() + (center->Width() - w) / 2;
        y = center->Top() + (center->Height() - h) / 2;
      } else {
        x = screen.Left + (screen.Width() - w) / 2;
        y = screen.Top + (screen.Height() - h) / 2;
      }
      break;
    }
    case poDefault:
    case poDefaultPosOnly: {
      // Cascading places, as the system gives them.
      int step = gDefaultPlacement++ % 8;
      x = (fFormStyle == fsMDIChild ? 0 : screen.Left + 22) + step * 22;
      y = (fFormStyle == fsMDIChild ? 0 : screen.Top + 22) + step * 22;
      if (fPosition == poDefault && fFormStyle == fsMDIChild && Application && Application->MainForm()) {
        TRect area;
        plat::GetClientRect(Application->MainForm()->ClientHandle(), area);
        w = std::max(200, area.Width() * 3 / 4);
        h = std::max(120, area.Height() * 3 / 4);
      }
      break;
    }
    case poDefaultSizeOnly:
    case poDesigned:
      break;
  }
  if (x != Left() || y != Top() || w != Width() || h != Height()) SetBounds(x, y, w, h);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (Designing()) return;
  if (fFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  fFormState.Include(fsShowing);
  TObjectGuard guard(this);
  try {
    if (Showing()) {
      try {
        DoShow();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
      if (guard.Destroyed()) return;
      ShowPlaced();
      static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
      HWND h = Handle();
      if (fFormStyle == fsMDIChild) {
        ShowWindow(h, fWindowState == wsMaximized ? SW_MAXIMIZE : SW_SHOWNA);
        if (fMDIParent != nullptr) fMDIParent->ActivateMDIChild(this);
      } else if (fWindowState == wsNormal) {
        ShowWindow(h, SW_SHOW);
      } else {
        ShowWindow(h, commands[fWindowState]);
      }
    } else {
      try {
        DoHide();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
      if (guard.Destroyed()) return;
      if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
      if (fFormStyle == fsMDIChild && fMDIParent != nullptr) {
        TCustomForm* main = fMDIParent;
        if (main->fActiveMDIChild == this) {
          main->fActiveMDIChild = nullptr;
          for (TCustomForm* other : main->fMDIChildren)
            if (other != this && other->Visible()) {
              main->ActivateMDIChild(other);
              break;
            }
        }
      }
    }
  } catch (...) {
    if (!guard.Destroyed()) fFormState.Exclude(fsShowing);
    throw;
  }
  if (!guard.Destroyed()) fFormState.Exclude(fsShowing);
}

// -- Activation and focus ---------------------------------------------------

void TCustomForm::WMActivate(TWMActivate& message) {
  if (fFormStyle != fsMDIForm || Designing()) SetActive(message.Active() != WA_INACTIVE);
  if (fFormStyle == fsMDIForm && message.Active() != WA_INACTIVE) {
    if (fActiveMDIChild != nullptr)
      fActiveMDIChild->SetWindowFocus();
    else
      SetWindowFocus();
    fActive = true;
  } else if (fFormStyle == fsMDIForm) {
    fActive = false;
  }
}

void TCustomForm::WMMouseActivate(TMessage& message) { DispatchInherited(TCustomForm::StaticClass(), message); }

void TCustomForm::SetActive(bool value) {
  fActive = value;
  if (value) {
    if (fActiveControl == nullptr && !Designing()) fActiveControl = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
  }
}

void TCustomForm::SetWindowFocus() {
  if (!HandleAllocated()) return;
  TWinControl* focus = fActiveControl != nullptr && fActiveControl->HandleAllocated() ? fActiveControl : this;
  if (GetFocus() != focus->Handle()) plat::SetFocus(focus->Handle());
}

void TCustomForm::CMActivate(TMessage&) {
  fFormState.Include(fsActivated);
  TObjectGuard guard(this);
  Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
  TObjectGuard guard(this);
  Deactivate();
}

void TCustomForm::SetActiveControl(TWinControl* value) {
  if (fActiveControl == value) return;
  if (!(value == nullptr || (value != this && GetParentForm(value) == this && (Loading() || value->CanFocus()))))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  fActiveControl = value;
  if (value != nullptr) value->FreeNotification(this);
  if (!Loading()) {
    if (fActive) SetWindowFocus();
  }
}

void TCustomForm::SetFirstFocus(TWinControl* control) {
  if (control != nullptr && GetParentForm(control) != this)
    throw EInvalidOperation("Control '" + control->Name() + "' is not on form " + Name());
  fActiveControl = control;
  if (control != nullptr) control->FreeNotification(this);
}

void TCustomForm::FocusControl(TWinControl* control) {
  bool wasActive = fActive;
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

bool TCustomForm::CanFocus() const {
  if (Parent() != nullptr) return TScrollingWinControl::CanFocus();
  return Visible() && Enabled();
}

void TCustomForm::SetFocus() {
  if (!fActive) {
    if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetWindowFocus();
  }
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  ++gFocusCount;
  if (fDesigner == nullptr) fActiveControl = control != this ? control : nullptr;
  if (control != this && control != nullptr) control->FreeNotification(this);
  if (Screen) Screen->SetActiveState(this, control);
  if (fFormStyle == fsMDIChild && fMDIParent != nullptr && fMDIParent->fActiveMDIChild != this)
    fMDIParent->ActivateMDIChild(this);
  if (control == nullptr || control->ControlState().Contains(csFocusing)) return false;
  TObjectGuard guard(control);
  TObjectGuard formGuard(this);
  control->SetControlState(control->ControlState() + csFocusing);
  auto done = [&]() {
    if (!guard.Destroyed()) control->SetControlState(control->ControlState() - csFocusing);
  };
  if (Screen && Screen->FocusedForm() != this) {
    if (TCustomForm* previous = Screen->FocusedForm()) {
      HWND h = previous->HandleAllocated() ? previous->Handle() : 0;
      Screen->SetFocusedForm(nullptr);
      if (h != 0 && !SendFocusMessage(h, CM_DEACTIVATE)) {
        done();
        return false;
      }
    }
    if (formGuard.Destroyed()) return false;
    Screen->SetFocusedForm(this);
    if (!SendFocusMessage(Handle(), CM_ACTIVATE)) {
      done();
      return false;
    }
  }
  if (formGuard.Destroyed() || guard.Destroyed()) return false;
  if (fFocusedControl == nullptr) fFocusedControl = this;
  if (fFocusedControl != control) {
    while (fFocusedControl != nullptr && !fFocusedControl->ContainsControl(control)) {
      TWinControl* leaving = fFocusedControl;
      HWND h = leaving->HandleAllocated() ? leaving->Handle() : 0;
      fFocusedControl = leaving->Parent();
      if (h != 0 && !SendFocusMessage(h, CM_EXIT)) {
        done();
        return false;
      }
      if (formGuard.Destroyed() || guard.Destroyed()) return false;
    }
    while (fFocusedControl != control) {
      TWinControl* step = control;
      while (step->Parent() != fFocusedControl) step = step->Parent();
      fFocusedControl = step;
      if (!SendFocusMessage(step->Handle(), CM_ENTER)) {
        done();
        return false;
      }
      if (formGuard.Destroyed() || guard.Destroyed()) return false;
    }
    for (TWinControl* p = control->Parent(); p != nullptr; p = p->Parent())
      if (auto* scrolling = ObjectCast<TScrollingWinControl>(p)) scrolling->ScrollInView(control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    if (formGuard.Destroyed() || guard.Destroyed()) return false;
  }
  done();
  if (Screen) Screen->UpdateLastActive();
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (removing && fFocusedControl != nullptr && control->ContainsControl(fFocusedControl))
    fFocusedControl = control->Parent();
  if (fActiveControl != nullptr && control->ContainsControl(fActiveControl)) {
    // The focus goes back to the form itself.
    fActiveControl = nullptr;
    if (fActive && !Destroyed()) SetWindowFocus();
  }
  if (Screen && Screen->ActiveControl() != nullptr && control->ContainsControl(Screen->ActiveControl()))
    Screen->SetActiveState(this, nullptr);
}

void TCustomForm::SendCancelMode(TControl* sender) {
  if (fActive && fActiveControl != nullptr) {
    if (sender != fActiveControl) fActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
  }
}

bool TCustomForm::WantChildKey(TControl*, TMessage&) { return false; }

bool TCustomForm::IsShortCut(TWMKey& message) {
  bool handled = false;
  if (fOnShortCut) fOnShortCut(message, handled);
  if (handled) return true;
  return fMenu != nullptr && fMenu->IsShortCut(message);
}

void TCustomForm::CMDialogKey(TWMKey& message) {
  if (GetKeyState(VK_MENU) >= 0) {
    switch (message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(fActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (fActiveControl != nullptr && fActiveControl->Parent() != nullptr) {
          fActiveControl->Parent()->SelectNext(fActiveControl,
                                               message.CharCode() == VK_RIGHT || message.CharCode() == VK_DOWN, false);
          message.Result = 1;
        }
        return;
    }
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

// -- Closing ----------------------------------------------------------------

bool TCustomForm::CloseQuery() {
  if (fFormStyle == fsMDIForm) {
    std::vector<TCustomForm*> children = fMDIChildren;
    for (TCustomForm* child : children)
      if (!child->CloseQuery()) return false;
  }
  bool canClose = true;
  if (fOnCloseQuery) fOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (fFormState.Contains(fsModal)) {
    fModalResult = mrCancel;
    return;
  }
  TObjectGuard guard(this);
  if (!CloseQuery() || guard.Destroyed()) return;
  TCloseAction action = caHide;
  if (fFormStyle == fsMDIChild) action = fBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
  DoClose(action);
  if (guard.Destroyed() || action == caNone) return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::Release() {
  if (Destroyed()) return;
  HandleNeeded();
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMSysCommand(TWMSysCommand& message) {
  switch (message.CmdType()) {
    case SC_MINIMIZE:
      if (fFormStyle != fsMDIChild && Application && Application->MainForm() == this) {
        Application->Minimize();
        return;
      }
      break;
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::WMDestroy(TMessage& message) {
  if (Menu() != nullptr) SetWindowHasMenu(Handle(), false);
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  TObjectGuard guard(this);
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (guard.Destroyed()) return;
  switch (action) {
    case caNone: fModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::DescribeQuestion(TQuestion& question) const {
  question.Kind = qkModalForm;
  question.Caption = Caption();
  question.FormClass = ClassName();
}

bool TCustomForm::ApplyScriptedAnswer(const TScriptedAnswer&) { return false; }

TModalResult TCustomForm::ShowModal() {
  CancelDrag();
  if (Visible() || !Enabled() || fFormState.Contains(fsModal) || fFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  fFormState.Include(fsModal);
  HWND activeWindow = GetActiveWindow();
  TCustomForm* savedFocused = Screen ? Screen->FocusedForm() : nullptr;
  TCursor savedCursor = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crDefault);
  // The other windows of the program take no input meanwhile.
  std::vector<HWND> disabled;
  HandleNeeded();
  // The window system keeps the form above its owner, as a modal window.
  Backend().SetWindowModal(Handle(), activeWindow, true);
  for (HWND h : GetTopLevelWindows())
    if (h != Handle() && IsWindowVisible(h) && IsWindowEnabled(h)) {
      EnableWindow(h, false);
      disabled.push_back(h);
    }
  // The form counts as focused from the start, so its activation comes once
  // (from CM_ACTIVATE below), not again from the first focus change.
  if (Screen) Screen->SetFocusedForm(this);
  TObjectGuard guard(this);
  auto restore = [&]() {
    for (HWND h : disabled) EnableWindow(h, true);
    if (Screen) {
      if (savedFocused != nullptr && Screen->IndexOfForm(savedFocused) >= 0) Screen->SetFocusedForm(savedFocused);
      Screen->SetCursor(savedCursor);
    }
    if (activeWindow != 0 && IsWindow(activeWindow) && IsWindowVisible(activeWindow)) SetActiveWindow(activeWindow);
    if (!guard.Destroyed()) fFormState.Exclude(fsModal);
    if (!guard.Destroyed() && HandleAllocated()) Backend().SetWindowModal(Handle(), 0, false);
  };
  TModalResult result = mrNone;
  try {
    Show();
    try {
      SendMessage(Handle(), CM_ACTIVATE, 0, 0);
      fModalResult = mrNone;
      TQuestion question;
      DescribeQuestion(question);
      TUserInteraction& interaction = UserInteraction();
      size_t record = Automation().Record(question);
      // Headless, the loop runs once before the script is asked, as it would
      // before a person could act: a form that closes itself from what it
      // posted while showing (a WM_CLOSE from OnShow, say) needs no answer.
      bool closedItself = false;
      if (!interaction.Interactive() && Application) {
        Application->ProcessMessages();
        if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
        if (Application->Terminated())
          fModalResult = mrCancel;
        else if (fModalResult != mrNone)
          CloseModal();
        if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
        closedItself = fModalResult != mrNone;
        if (closedItself && question.Answer.empty()) question.Answer = "closed by the form itself";
      }
      if (!closedItself) interaction.ModalFormShown(*this, question);
      if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
      while (!closedItself) {
        if (Application) {
          if (interaction.Interactive())
            Application->HandleMessage();
          else
            Application->ProcessMessages();
        }
        if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
        if (Application && Application->Terminated())
          fModalResult = mrCancel;
        else if (fModalResult != mrNone)
          CloseModal();
        if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
        if (fModalResult != mrNone) break;
        if (!interaction.Interactive() && !MessagesWaiting() && !PaintPending())
          throw EUnansweredQuestion("The modal form " + std::string(ClassName()) + " \"" + Caption() +
                                    "\" was not closed by its scripted answer");
      }
      result = fModalResult;
      if (question.Answer.empty()) question.Answer = "ModalResult " + std::to_string(result);
      Automation().SetAnswer(record, question.Answer);
      if (!guard.Destroyed() && HandleAllocated()) SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
    } catch (...) {
      if (!guard.Destroyed()) Hide();
      throw;
    }
    if (!guard.Destroyed()) Hide();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

// -- MDI --------------------------------------------------------------------

void TCustomForm::CreateClientWindow() {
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
  SetWindowPos(fClientHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Realign();
}

void TCustomForm::ClientWndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: {
      TDCCanvas canvas(message.WParam);
      canvas.Brush()->SetColor(clAppWorkSpace);
      TRect r;
      plat::GetClientRect(fClientHandle, r);
      canvas.FillRect(r);
      message.Result = 1;
      return;
    }
    case WM_MDIGETACTIVE:
      message.Result = fActiveMDIChild != nullptr && fActiveMDIChild->HandleAllocated()
                           ? static_cast<LRESULT>(fActiveMDIChild->Handle())
                           : 0;
      return;
    case WM_MDIACTIVATE:
      if (TCustomForm* child = ObjectCast<TCustomForm>(FindControl(message.WParam))) ActivateMDIChild(child);
      return;
    case WM_MDICASCADE: Cascade(); return;
    case WM_MDITILE: Tile(); return;
    case WM_MDIICONARRANGE: ArrangeIcons(); return;
    case WM_MDINEXT:
      if (message.LParam)
        Previous();
      else
        Next();
      return;
  }
  message.Result = DefWindowProc(fClientHandle, message.Msg, message.WParam, message.LParam);
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
  TScrollingWinControl::AlignControls(control, rect);
  if (fClientHandle != 0)
    SetWindowPos(fClientHandle, HWND_BOTTOM, rect.Left, rect.Top, std::max(0, rect.Width()),
                 std::max(0, rect.Height()), SWP_NOACTIVATE);
}

int TCustomForm::MDIChildCount() const {
  int n = 0;
  for (TCustomForm* c : fMDIChildren)
    if (c->fFormStyle == fsMDIChild) ++n;
  return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
  if (index < 0 || index >= static_cast<int>(fMDIChildren.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fMDIChildren[static_cast<size_t>(index)];
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (fFormStyle != fsMDIForm) return nullptr;
  return fActiveMDIChild;
}

void TCustomForm::ActivateMDIChild(TCustomForm* child) {
  if (child == nullptr || fActiveMDIChild == child) return;
  TCustomForm* old = fActiveMDIChild;
  fActiveMDIChild = child;
  auto it = std::find(fMDIChildren.begin(), fMDIChildren.end(), child);
  if (it != fMDIChildren.end()) {
    fMDIChildren.erase(it);
    fMDIChildren.insert(fMDIChildren.begin(), child);
  }
  HWND oldHandle = old != nullptr && old->HandleAllocated() ? old->Handle() : 0;
  if (oldHandle != 0) {
    SendMessage(oldHandle, WM_NCACTIVATE, 0, 0);
    SendMessage(oldHandle, WM_MDIACTIVATE, oldHandle, static_cast<LPARAM>(child->Handle()));
  }
  if (child->HandleAllocated()) {
    BringWindowToTop(child->Handle());
    SendMessage(child->Handle(), WM_NCACTIVATE, 1, 0);
    SendMessage(child->Handle(), WM_MDIACTIVATE, oldHandle, static_cast<LPARAM>(child->Handle()));
    if (fActive) child->SetActive(true);
  }
}

void TCustomForm::Cascade() {
  if (fClientHandle == 0) return;
  TRect area;
  plat::GetClientRect(fClientHandle, area);
  int step = 0;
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
  int32_t h = area.Height() / n;
  for (int i = 0; i < n; ++i) shown[static_cast<size_t>(i)]->SetBounds(0, i * h, area.Width(), h);
}

void TCustomForm::ArrangeIcons() {
  if (fClientHandle == 0) return;
  TRect area;
  plat::GetClientRect(fClientHandle, area);
  int32_t x = 0;
  for (TCustomForm* c : fMDIChildren)
    if (c->HandleAllocated() && IsIconic(c->Handle())) {
      SetWindowPos(c->Handle(), 0, x, area.Height() - 24, 160, 24, SWP_NOZORDER | SWP_NOACTIVATE);
      x += 160;
    }
}

void TCustomForm::Next() {
  if (fMDIChildren.size() < 2) return;
  ActivateMDIChild(fMDIChildren.back());
}

void TCustomForm::Previous() {
  if (fMDIChildren.size() < 2) return;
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
  DispatchInherited(TCustomForm::StaticClass(), message);
  if (!HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  if (dc == 0) return;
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
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  TRect in = GetNonClientInsets(Handle());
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
      if (item->Enabled()) fMenu->OpenItem(item);
      return;
    }
  }
}

void TCustomForm::WMNCLButtonDown(TWMNCHitMessage& message) {
  if (message.HitTest() == HTMENU) {
    MenuBarClick({message.XCursor(), message.YCursor()});
    return;
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::SaveToPng(const std::string& fileName, bool withFrame) {
  HandleNeeded();
  UpdateWindow(Handle());
  HWND top = GetAncestorTopLevel(Handle());
  TSurface* surface = GetWindowSurface(top);
  if (surface == nullptr) throw EInvalidOperation("Form " + Name() + " has no window surface");
  TRect window, topRect;
  GetWindowRect(Handle(), window);
  GetWindowRect(top, topRect);
  TRect part = window;
  OffsetRect(part, -topRect.Left, -topRect.Top);
  if (!withFrame) {
    TRect in = GetNonClientInsets(Handle());
    part = {part.Left + in.Left, part.Top + in.Top, part.Right - in.Right, part.Bottom - in.Bottom};
  }
  TSurface image(std::max(1, part.Width()), std::max(1, part.Height()));
  image.CopyFrom(*surface, part, 0, 0);
  TFileStream stream(fileName, fmCreate);
  SavePngToStream(image, stream);
}

// ---------------------------------------------------------------------------
// THintWindow.

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  Canvas()->Font()->SetName("MS Sans Serif");
  Canvas()->Font()->SetSize(8);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = 0;
}

TRect THintWindow::CalcHintRect(int32_t maxWidth, const std::string& hint) {
  TRect r{0, 0, maxWidth, 0};
  Canvas()->DrawText(hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  SetCaption(hint);
  TRect r = rect;
  TRect screen = Backend().ScreenRect();
  if (r.Right > screen.Right) OffsetRect(r, screen.Right - r.Right, 0);
  if (r.Left < screen.Left) OffsetRect(r, screen.Left - r.Left, 0);
  if (r.Bottom > screen.Bottom) OffsetRect(r, 0, screen.Bottom - r.Bottom);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  HandleNeeded();
  SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  r.Left += 2;
  r.Top += 1;
  Canvas()->Font()->SetColor(clInfoText);
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->DrawText(Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::WMNCHitTest(TWMNCHitTest& message) { message.Result = HTTRANSPARENT; }

void THintWindow::WMMouseActivate(TMessage& message) { message.Result = 3; /* MA_NOACTIVATE */ }

}  // namespace plat
