// Forms: TScrollingWinControl, TCustomForm and TForm.
//
// Design note
// -----------
// * A form is a top-level window control (or an MDI child window inside its
//   main form's client window). Its styles come from BorderStyle,
//   BorderIcons, FormStyle and WindowState; Position places it when it is
//   first shown.
// * Construction from a form resource: a form class passes its class
//   information to the base constructor,
//       TMyForm::TMyForm(TComponent* owner) : TForm(owner, StaticClass()) {
//         BindComponent(Button1, "Button1");  // one line per component field
//       }
//   and TCustomForm reads the form resources of the class and of each of its
//   ancestors up to TForm (named after the class in upper case, as the
//   streaming layer's InitInheritedComponent does), so the components exist
//   and their properties are set when the derived constructor body runs.
//   Events in the resource bind to published methods of the form class by
//   name (b.Method in its class table). BindComponent looks the component up
//   by name (EComponentError when it is missing or of another class) and
//   clears the field when that component is freed, so a field never dangles.
//   TForm(owner) alone builds an empty form without a resource (forms made
//   in code).
// * OnCreate cannot run inside the base constructor (the derived object does
//   not exist yet): it runs in AfterConstruction, which Application's
//   CreateForm calls at once; for a form built with new it runs when the form
//   is first shown or its window is first made, whichever comes first.
// * Show makes the form visible and active; ShowModal disables the other
//   windows, runs a nested message loop until ModalResult is set and returns
//   it. Headless, the modal form is handed to the user-interaction interface
//   (Automation.h) right after it shows: a scripted action answers it, and a
//   modal form nobody answers raises EUnansweredQuestion instead of waiting.
// * Close asks OnCloseQuery, then OnClose with the close action (caHide by
//   default, caMinimize for MDI children); caFree releases the form (a
//   deferred free: Release posts CM_RELEASE, and a form already gone when it
//   arrives frees nothing). Closing the main form terminates the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Icon.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormTypes.h"

namespace plat {

class TMainMenu;
class TMenuItem;
struct TQuestion;
struct TScriptedAnswer;

KIV_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
KIV_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
KIV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
         poMainFormCenter, poOwnerFormCenter)
KIV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
KIV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
KIV_ENUM(TFormStateFlag, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
using TFormState = TSet<TFormStateFlag>;
KIV_ENUM(TPrintScale, poNone, poProportional, poPrintToFit)

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TEvent<void(TWMKey& Msg, bool& Handled)>;

// What the form designer does with a form being designed (the designer
// framework implements it).
class TDesignerHook {
public:
  virtual ~TDesignerHook() = default;
  // True when the designer takes the message (mouse and keys on designed controls).
  virtual bool IsDesignMsg(TControl* sender, TMessage& message) = 0;
  virtual void Modified() = 0;
  virtual void Notification(TComponent* component, TOperation operation) = 0;
  virtual void PaintGrid() = 0;
  virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) = 0;
};

class TScrollingWinControl;

// One scroll bar of a scrolling window control. Range is the extent of the
// contents along the bar (content coordinates, the client area included):
// while the control's AutoScroll is on it follows the children; setting it
// turns AutoScroll off, so a control that lays out its own contents decides
// how far it scrolls. Position is the control's scroll position on the bar.
class TControlScrollBar {
public:
  TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind) : fControl(control), fKind(kind) {}
  TControlScrollBar(const TControlScrollBar&) = delete;
  TControlScrollBar& operator=(const TControlScrollBar&) = delete;

  TScrollBarKind Kind() const { return fKind; }
  int32_t Range() const { return fRange; }
  void SetRange(int32_t value);
  int32_t Position() const;
  void SetPosition(int32_t value);
  // True when the contents exceed the client area along the bar.
  bool IsScrollBarVisible() const;

private:
  friend class TScrollingWinControl;
  TScrollingWinControl& fControl;
  TScrollBarKind fKind;
  int32_t fRange = 0;
};

// A window control that can scroll its contents (forms and scroll boxes).
class TScrollingWinControl : public TWinControl {
  KIV_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* owner);
  bool AutoScroll() const { return fAutoScroll; }
  void SetAutoScroll(bool value);
  // Scrolls so that `control` is in view (when AutoScroll is on).
  void ScrollInView(TControl* control);
  // The scroll position of each bar (0 when it does not scroll).
  int32_t ScrollPos(TScrollBarKind kind) const { return kind == sbHorizontal ? fScrollX : fScrollY; }
  // Extent of the contents beyond the client area along each bar.
  int32_t ScrollRange(TScrollBarKind kind) const { return kind == sbHorizontal ? fRangeX : fRangeY; }
  void SetScrollPos(TScrollBarKind kind, int32_t value);
  TControlScrollBar* HorzScrollBar() const { return fHorzScrollBar.get(); }
  TControlScrollBar* VertScrollBar() const { return fVertScrollBar.get(); }

protected:
  void CreateParams(TCreateParams& params) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void WMHScrollForm(TWMScroll& message);
  void WMVScrollForm(TWMScroll& message);
  // Recomputes the ranges from the children and shows the bars that are needed.
  void UpdateScrollBars();

private:
  friend class TControlScrollBar;
  bool fAutoScroll = true;
  bool fUpdatingBars = false;
  std::unique_ptr<TControlScrollBar> fHorzScrollBar;
  std::unique_ptr<TControlScrollBar> fVertScrollBar;
  int32_t fScrollX = 0;
  int32_t fScrollY = 0;
  int32_t fRangeX = 0;
  int32_t fRangeY = 0;
};

class TCustomForm : public TScrollingWinControl {
public:
  using inherited = TScrollingWinControl;
  static const TClassInfo& StaticClass();
  // While the constructor reads the form resources the form answers with the
  // class it is being built as, so the reader finds that class's published
  // properties and methods although the derived part is not built yet.
  const TClassInfo& ClassType() const override { return fBuildingClass ? *fBuildingClass : StaticClass(); }

private:
  const TClassInfo* fBuildingClass = nullptr;

public:
  // An empty form (no resource is read).
  explicit TCustomForm(TComponent* owner);
  // A form built from the resources of `formClass` and its ancestors.
  TCustomForm(TComponent* owner, const TClassInfo& formClass);
  ~TCustomForm() override;
  void BeforeDestruction() override;
  // Runs OnCreate once (see the design note).
  virtual void AfterConstruction();

  // Showing.
  void Show();
  virtual TModalResult ShowModal();
  void Hide();
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages waiting for it are handled.
  void Release();
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  bool Active() const { return fActive; }
  TFormState FormState() const { return fFormState; }
  bool Modal() const { return fFormState.Contains(fsModal); }

  // Appearance.
  TFormBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return fBorderIcons; }
  void SetBorderIcons(TBorderIcons value);
  TFormStyle FormStyle() const { return fFormStyle; }
  void SetFormStyle(TFormStyle value);
  TPosition Position() const { return fPosition; }
  void SetPosition(TPosition value);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  TIcon* Icon() const { return fIcon.get(); }
  void SetIcon(TIcon* value);
  TMainMenu* Menu() const { return fMenu; }
  void SetMenu(TMainMenu* value);
  TMenuItem* WindowMenu() const { return fWindowMenu; }
  void SetWindowMenu(TMenuItem* value) { fWindowMenu = value; }
  bool KeyPreview() const { return fKeyPreview; }
  void SetKeyPreview(bool value) { fKeyPreview = value; }
  int32_t PixelsPerInch() const { return fPixelsPerInch; }
  void SetPixelsPerInch(int32_t value) { fPixelsPerInch = value; }
  bool Scaled() const { return fScaled; }
  void SetScaled(bool value) { fScaled = value; }
  TPrintScale PrintScale() const { return fPrintScale; }
  void SetPrintScale(TPrintScale value) { fPrintScale = value; }
  bool OldCreateOrder() const { return fOldCreateOrder; }
  void SetOldCreateOrder(bool value) { fOldCreateOrder = value; }
  const std::string& HelpFile() const { return fHelpFile; }
  void SetHelpFile(const std::string& value) { fHelpFile = value; }
  // The form's own canvas (its client area).
  TCanvas* Canvas() const { return fCanvas.get(); }

  // Focus.
  TWinControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TWinControl* value);
  // The control that gets the focus when the form first activates (a form
  // being built in code, before it can show).
  void SetFirstFocus(TWinControl* control);
  void FocusControl(TWinControl* control);
  void SetFocus() override;
  bool CanFocus() const override;
  // Moves the focus to `control`: CM_EXIT up to the common parent, CM_ENTER
  // down to it, then the screen's change events. False when a handler moved
  // the focus elsewhere meanwhile.
  bool SetFocusedControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  TWinControl* FocusedControl() const { return fFocusedControl; }
  void SendCancelMode(TControl* sender);
  virtual bool WantChildKey(TControl* child, TMessage& message);
  bool IsShortCut(TWMKey& message);

  // MDI.
  HWND ClientHandle() const { return fClientHandle; }
  int MDIChildCount() const;
  TCustomForm* MDIChildren(int index) const;
  TCustomForm* ActiveMDIChild() const;
  // Makes `child` the active MDI child (brought to the top, caption active, focused).
  void ActivateMDIChild(TCustomForm* child);
  void Cascade();
  void Tile();
  void ArrangeIcons();
  void Next();
  void Previous();

  // Design time.
  TDesignerHook* Designer() const { return fDesigner; }
  void SetDesigner(TDesignerHook* value) { fDesigner = value; }

  // Saves the form's client area (or the whole window with its frame) as a
  // PNG file; paints what is invalid first.
  void SaveToPng(const std::string& fileName, bool withFrame = true);

  // The automation interface describes a modal form by this; dialogs refine it.
  virtual void DescribeQuestion(TQuestion& question) const;
  // Applies a queued scripted answer (message and input dialogs); false when
  // the form does not take answers of that kind.
  virtual bool ApplyScriptedAnswer(const TScriptedAnswer& answer);

  // Events.
  TNotifyEvent OnActivate() const { return fOnActivate; }
  void SetOnActivate(TNotifyEvent value) { fOnActivate = std::move(value); }
  TCloseEvent OnClose() const { return fOnClose; }
  void SetOnClose(TCloseEvent value) { fOnClose = std::move(value); }
  TCloseQueryEvent OnCloseQuery() const { return fOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent value) { fOnCloseQuery = std::move(value); }
  TNotifyEvent OnCreate() const { return fOnCreate; }
  void SetOnCreate(TNotifyEvent value) { fOnCreate = std::move(value); }
  TNotifyEvent OnDeactivate() const { return fOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent value) { fOnDeactivate = std::move(value); }
  TNotifyEvent OnDestroy() const { return fOnDestroy; }
  void SetOnDestroy(TNotifyEvent value) { fOnDestroy = std::move(value); }
  TNotifyEvent OnHide() const { return fOnHide; }
  void SetOnHide(TNotifyEvent value) { fOnHide = std::move(value); }
  TNotifyEvent OnPaint() const { return fOnPaint; }
  void SetOnPaint(TNotifyEvent value) { fOnPaint = std::move(value); }
  TNotifyEvent OnShow() const { return fOnShow; }
  void SetOnShow(TNotifyEvent value) { fOnShow = std::move(value); }
  TShortCutEvent OnShortCut() const { return fOnShortCut; }
  void SetOnShortCut(TShortCutEvent value) { fOnShortCut = std::move(value); }

  // Binds a component field of a derived form (see the design note).
  template <class T>
  void BindComponent(T*& field, const std::string& name) {
    field = CheckedCast<T>(FindBoundComponent(name, T::StaticClass()));
    fBindings.push_back({field, reinterpret_cast<TComponent**>(&field)});
  }

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void PaintWindow(HDC dc) override;
  void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) override;
  void ReadState(TReader& reader) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool IsTopLevelControl() const override { return true; }
  bool HasMenuBar() const override;
  void DefineProperties(TFiler& filer) override;
  void AlignControls(TControl* control, TRect& rect) override;
  // Hooks (fire the events).
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoClose(TCloseAction& action);
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void Paint();

  // Message handlers.
  void WMActivate(TWMActivate& message);
  void WMClose(TMessage& message);
  void WMSysCommand(TWMSysCommand& message);
  void WMNCPaint(TMessage& message);
  void WMNCLButtonDown(TWMNCHitMessage& message);
  void WMMouseActivate(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMSize(TWMSize& message);
  void CMActivate(TMessage& message);
  void CMDeactivate(TMessage& message);
  void CMDialogKey(TWMKey& message);
  void CMShowingChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMRelease(TMessage& message);
  void CMMenuChanged(TMessage& message);
  void CMIconChanged(TMessage& message);

private:
  friend class TScreen;
  friend class TApplication;
  void Init();
  void ForgetForm();
  void ReadFormResources(const TClassInfo& formClass);
  TComponent* FindBoundComponent(const std::string& name, const TClassInfo& cls);
  void SetActive(bool value);
  void SetWindowFocus();
  void ShowPlaced();
  void CloseModal();
  void CreateClientWindow();
  void ClientWndProc(TMessage& message);
  void UpdateWindowStyles();
  void PaintCaption(HDC windowDC);
  void PaintMenuBar(HDC windowDC);
  void MenuBarClick(TPoint screen);

  struct Binding {
    TComponent* Target;
    TComponent** Slot;
  };
  std::vector<Binding> fBindings;
  TWinControl* fActiveControl = nullptr;
  TWinControl* fFocusedControl = nullptr;
  TFormBorderStyle fBorderStyle = bsSizeable;
  TBorderIcons fBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle fFormStyle = fsNormal;
  TPosition fPosition = poDesigned;
  TWindowState fWindowState = wsNormal;
  std::unique_ptr<TIcon> fIcon;
  TMainMenu* fMenu = nullptr;
  TMenuItem* fWindowMenu = nullptr;
  bool fKeyPreview = false;
  bool fActive = false;
  bool fScaled = true;
  bool fOldCreateOrder = false;
  bool fCreatePending = false;
  bool fPlaced = false;
  bool fForgotten = false;
  int32_t fPixelsPerInch = 96;
  TPrintScale fPrintScale = poProportional;
  std::string fHelpFile;
  TModalResult fModalResult = mrNone;
  TFormState fFormState;
  HWND fClientHandle = 0;
  std::vector<TCustomForm*> fMDIChildren;  // MDI parent: its children, most recently active first
  TCustomForm* fActiveMDIChild = nullptr;
  TCustomForm* fMDIParent = nullptr;  // MDI child: the main form whose client window holds it
  TDesignerHook* fDesigner = nullptr;
  std::unique_ptr<TControlCanvas> fCanvas;
  TNotifyEvent fOnActivate;
  TCloseEvent fOnClose;
  TCloseQueryEvent fOnCloseQuery;
  TNotifyEvent fOnCreate;
  TNotifyEvent fOnDeactivate;
  TNotifyEvent fOnDestroy;
  TNotifyEvent fOnHide;
  TNotifyEvent fOnPaint;
  TNotifyEvent fOnShow;
  TShortCutEvent fOnShortCut;
};

// The plain form: publishes what TCustomForm declares.
class TForm : public TCustomForm {
  KIV_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  TForm(TComponent* owner, const TClassInfo& formClass) : TCustomForm(owner, formClass) {}
};

// The small window that shows a hint.
class THintWindow : public TCustomControl {
  KIV_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(TComponent* owner);
  // Shows the hint text in `rect` (screen coordinates).
  void ActivateHint(const TRect& rect, const std::string& hint);
  // The rectangle a hint text needs, at most `maxWidth` wide.
  TRect CalcHintRect(int32_t maxWidth, const std::string& hint);
  void ReleaseHandle();

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  bool IsTopLevelControl() const override { return true; }
  void WMNCHitTest(TWMNCHitTest& message);
  void WMMouseActivate(TMessage& message);
};

}  // namespace plat
