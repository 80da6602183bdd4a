// Controls: TControl, TWinControl, TGraphicControl, TCustomControl and the
// control canvas.
//
// Design note
// -----------
// * Declaring a control: derive from TGraphicControl (windowless, painted on
//   its parent) or TCustomControl (own window, canvas, focus), put
//   KIV_CLASS(TMyControl, TCustomControl) at the top, and write the table in
//   the .cpp: published properties with b.Prop / b.Publish, message handlers
//   with b.Message(CM_MOUSEENTER, &TMyControl::CMMouseEnter). A handler takes
//   TMessage& or a typed record (Messages.h) and passes the message on with
//   DispatchInherited(TMyControl::StaticClass(), message).
// * Every message reaches a control through WindowProc (a replaceable
//   TWndMethod, default WndProc: the framework's duties, then Dispatch). A
//   component that subclasses a control saves WindowProc(), installs its own
//   and calls the saved one; it puts the saved one back when it goes.
//   Perform sends straight to WindowProc; a window control's handle receives
//   messages through the window manager (hooks first), MainWndProc, WindowProc.
// * Typed hooks are virtual and protected: Click, DblClick, MouseDown,
//   MouseMove, MouseUp, KeyDown, KeyPress, KeyUp, Paint, Resize, DoEnter,
//   DoExit, DragOver, DragDrop, DoEndDrag. They are called from the message
//   handlers of this file, which do the duties first (cancel modes, capture
//   for csCaptureMouse, csClicked for csClickEvents, focus on a click for
//   window controls that are tab stops, KeyPreview, disabled filtering), so
//   an override only adds behaviour; it calls the inherited hook to fire the
//   event. Every call of an event or a hook that might free the control is
//   made under a TObjectGuard and the caller stops when the control is gone.
// * Notifications follow the classic order: the click of a csClickEvents
//   control comes on release inside the control, before the mouse-up event;
//   focus changes send CM_EXIT up to the common parent, then CM_ENTER down to
//   the new control, then Screen's OnActiveControlChange; CM_MOUSEENTER and
//   CM_MOUSELEAVE come from the application's idle step, once per crossing.
// * Handles: a window control gets its window when it is shown inside a
//   showing parent (or when Handle() is asked for); CreateParams fills the
//   window's parameters, CreateWnd makes it, DestroyWnd keeps the text and
//   destroys it, RecreateWnd does both. WM_SIZE reaches a control only once
//   it has a window, synchronously from SetBounds. Alignment runs when the
//   parent has its window, in the classic order top, bottom, left, right,
//   client, inside AdjustClientRect.
// * Painting: Invalidate marks the control's rectangle invalid (a graphic
//   control marks its parent's); the paint pass sends WM_ERASEBKGND (through
//   BeginPaint) and WM_PAINT to each window control with an invalid part;
//   the parent then paints its graphic controls, each translated to its own
//   origin and clipped to its rectangle. Paint overrides draw on Canvas().
// * Dependencies inside ui: messages and the window manager at the bottom,
//   the controls of this header on them, and forms, the application, the
//   screen, menus and dialogs above. Controls reach the forms only through
//   GetParentForm / ValidParentForm and these calls of TCustomForm:
//   SetFocusedControl, DefocusControl, FocusControl, KeyPreview, DoKeyDown,
//   DoKeyPress, DoKeyUp, IsShortCut, WantChildKey, SendCancelMode and
//   Designer (besides what every control has: Perform, Visible, Enabled). A
//   control that needs more of its form goes through one of these or adds a
//   call to this list; forms use the controls freely.
// * Files: the four control classes reference each other throughout (a
//   control's parent is a window control, a window control dispatches to its
//   controls, every hook of TControl is overridden by TWinControl), so they
//   stay one family in this header, larger than most (about 600 lines: a
//   split would cut the two classes' member lists in half along no seam a
//   reader could name). What they share but is not a control lives beside
//   them: the flags, cursors, event types and window parameters in
//   ControlTypes.h (ControlTypes.cpp), the canvases in ControlCanvas.h
//   (ControlCanvas.cpp). TControl, TGraphicControl, TCustomControl and the
//   accelerator helpers are implemented in Controls.cpp, dragging in
//   ControlsDrag.cpp (the drag manager in ControlsPrivate.h), TWinControl in
//   ControlsWinControl.cpp and ControlsFocus.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/ui/ControlCanvas.h"
#include "platform/ui/ControlTypes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowManager.h"

namespace plat {

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TDragObject;


// What a drag carries (classic TDragObject; the default one is the control).
class TDragObject : public TObject {
  KIV_CLASS(TDragObject, TObject)
public:
  TDragObject() = default;
  TControl* Control() const { return fControl; }
  void SetControl(TControl* control) { fControl = control; }
  virtual TCursor GetDragCursor(bool accepted, int32_t x, int32_t y);
  TControl* DragTarget() const { return fDragTarget; }
  TPoint DragPos() const { return fDragPos; }

private:
  friend class TDragManager;
  TControl* fControl = nullptr;
  TControl* fDragTarget = nullptr;
  TPoint fDragPos;
};

class TControl : public TComponent {
  KIV_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  void BeforeDestruction() override;

  // Parent and position.
  TWinControl* Parent() const { return fParent; }
  virtual void SetParent(TWinControl* parent);
  int32_t Left() const { return fLeft; }
  void SetLeft(int32_t value) { SetBounds(value, fTop, fWidth, fHeight); }
  int32_t Top() const { return fTop; }
  void SetTop(int32_t value) { SetBounds(fLeft, value, fWidth, fHeight); }
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t value) { SetBounds(fLeft, fTop, value, fHeight); }
  int32_t Height() const { return fHeight; }
  void SetHeight(int32_t value) { SetBounds(fLeft, fTop, fWidth, value); }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return {fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  TRect ClientRect() const { return GetClientRect(); }
  int32_t ClientWidth() const { return ClientRect().Right; }
  void SetClientWidth(int32_t value);
  int32_t ClientHeight() const { return ClientRect().Bottom; }
  void SetClientHeight(int32_t value);
  // Screen position of the client area's top-left corner.
  TPoint ClientOrigin() const { return GetClientOrigin(); }
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  TAlign Align() const { return fAlign; }
  void SetAlign(TAlign value);

  // State.
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  void Show();
  void Hide();
  bool Enabled() const { return GetEnabled(); }
  void SetEnabled(bool value) { DoSetEnabled(value); }
  // Visible here and in every parent (and the top window shown).
  bool IsVisibleChain() const;
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return fParentColor; }
  void SetParentColor(bool value);
  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value);
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool value);
  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& value) { SetText(value); }
  std::string Text() const { return GetText(); }
  void SetText(const std::string& value);
  const std::string& Hint() const { return fHint; }
  void SetHint(const std::string& value) { fHint = value; }
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return fParentShowHint; }
  void SetParentShowHint(bool value);
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value);
  TPopupMenu* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  TControlStyle ControlStyle() const { return fControlStyle; }
  void SetControlStyle(TControlStyle value) { fControlStyle = value; }
  TControlState ControlState() const { return fControlState; }
  void SetControlState(TControlState value) { fControlState = value; }
  TDragMode DragMode() const { return fDragMode; }
  void SetDragMode(TDragMode value) { fDragMode = value; }
  TCursor DragCursor() const { return fDragCursor; }
  void SetDragCursor(TCursor value) { fDragCursor = value; }
  int32_t HelpContext() const { return fHelpContext; }
  void SetHelpContext(int32_t value) { fHelpContext = value; }
  bool IsControl() const { return fIsControl; }
  void SetIsControl(bool value) { fIsControl = value; }
  // Stored predicates: values inherited from the parent are not written.
  bool IsColorStored() const { return !fParentColor; }
  bool IsFontStored() const { return !fParentFont; }
  bool IsShowHintStored() const { return !fParentShowHint; }

  // Message path.
  TWndMethod WindowProc() const { return fWindowProc; }
  void SetWindowProc(TWndMethod value);
  LRESULT Perform(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT Perform(TMessage& message);

  // Painting.
  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // Z-order among the siblings.
  void BringToFront();
  void SendToBack();
  virtual void SetZOrder(bool topMost);
  // Moves the control to place `position` among its siblings of the same kind.
  virtual void SetZOrderPosition(int position);

  // Mouse capture (a graphic control captures through its parent's window).
  bool MouseCapture() const;
  void SetMouseCapture(bool value);
  // Dragging.
  void BeginDrag(bool immediate, int32_t threshold = -1);
  void EndDrag(bool drop);
  bool Dragging() const;

  // The classic entry points that descendants and components call.
  TWinControl* GetParentComponentWin() const { return fParent; }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  // The text as the framework stores it (GetTextBuf in the classic).
  std::string GetTextBuf() const { return GetText(); }
  // With csSetCaption a control whose text equals its name follows a rename.
  void SetName(const std::string& newName) override;

  // Events (published by the plain classes).
  TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(TNotifyEvent value) { fOnClick = std::move(value); }
  TNotifyEvent OnDblClick() const { return fOnDblClick; }
  void SetOnDblClick(TNotifyEvent value) { fOnDblClick = std::move(value); }
  TMouseEvent OnMouseDown() const { return fOnMouseDown; }
  void SetOnMouseDown(TMouseEvent value) { fOnMouseDown = std::move(value); }
  TMouseMoveEvent OnMouseMove() const { return fOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent value) { fOnMouseMove = std::move(value); }
  TMouseEvent OnMouseUp() const { return fOnMouseUp; }
  void SetOnMouseUp(TMouseEvent value) { fOnMouseUp = std::move(value); }
  TDragDropEvent OnDragDrop() const { return fOnDragDrop; }
  void SetOnDragDrop(TDragDropEvent value) { fOnDragDrop = std::move(value); }
  TDragOverEvent OnDragOver() const { return fOnDragOver; }
  void SetOnDragOver(TDragOverEvent value) { fOnDragOver = std::move(value); }
  TStartDragEvent OnStartDrag() const { return fOnStartDrag; }
  void SetOnStartDrag(TStartDragEvent value) { fOnStartDrag = std::move(value); }
  TEndDragEvent OnEndDrag() const { return fOnEndDrag; }
  void SetOnEndDrag(TEndDragEvent value) { fOnEndDrag = std::move(value); }
  TNotifyEvent OnResize() const { return fOnResize; }
  void SetOnResize(TNotifyEvent value) { fOnResize = std::move(value); }

  // The click and double click as the program triggers them.
  virtual void Click();
  virtual void DblClick();

  // Called by the drag manager and FindDragTarget.
  void DoDragOver(TDragObject* source, int32_t x, int32_t y, TDragState state, bool& accept);
  void DoDragDrop(TObject* source, int32_t x, int32_t y) { DragDrop(source, x, y); }
  void DoEndDragNotify(TObject* target, int32_t x, int32_t y) { DoEndDrag(target, x, y); }
  void DoStartDragNotify(TDragObject*& dragObject) { DoStartDrag(dragObject); }

protected:
  // Virtual hooks (see the design note).
  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void Resize();
  virtual void DragOver(TObject* source, int32_t x, int32_t y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int32_t x, int32_t y);
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(TObject* target, int32_t x, int32_t y);
  // Changes of state that descendants refine.
  virtual void Changed();
  virtual void RequestAlign();
  virtual void VisibleChanging() {}
  virtual TRect GetClientRect() const;
  virtual TPoint GetClientOrigin() const;
  virtual bool GetEnabled() const { return fEnabled; }
  virtual void DoSetEnabled(bool value);
  virtual std::string GetText() const { return fText; }
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void ReadState(TReader& reader) override;
  // Invalidates the control's area in its parent (graphic controls).
  void InvalidateControl(bool isVisible, bool isOpaque);
  // Sends WM_CANCELMODE to the form unless `sender` is its focused control.
  void SendCancelMode(TControl* sender);

  // The message path.
  virtual void WndProc(TMessage& message);
  void DefaultHandler(TMessage& message) override;

  // Message handlers.
  void WMLButtonDown(TWMMouse& message);
  void WMRButtonDown(TWMMouse& message);
  void WMMButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMRButtonDblClk(TWMMouse& message);
  void WMMButtonDblClk(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMRButtonUp(TWMMouse& message);
  void WMMButtonUp(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void WMCancelMode(TMessage& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMParentFontChanged(TMessage& message);
  void CMParentColorChanged(TMessage& message);
  void CMParentShowHintChanged(TMessage& message);
  void CMHitTest(TCMHitTest& message);
  void CMDesignHitTest(TMessage& message);

  // Fires the mouse hooks from a mouse message.
  void DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift);
  void DoMouseUp(TWMMouse& message, TMouseButton button);

  TControlStyle fControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState fControlState;

private:
  friend class TWinControl;
  friend class TDragManager;
  void FontChanged(TObject* sender);
  void ButtonUp(TWMMouse& message, TMouseButton button, uint16_t vk);
  // Leaves the parent and every global list (once).
  void Detach();

  TWinControl* fParent = nullptr;
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  TAlign fAlign = alNone;
  bool fVisible = true;
  bool fEnabled = true;
  bool fParentFont = true;
  bool fParentColor = true;
  bool fParentShowHint = true;
  bool fShowHint = false;
  bool fIsControl = false;
  bool fSettingParentFont = false;
  bool fDetached = false;
  TColor fColor = clWindow;
  std::unique_ptr<TFont> fFont;
  std::string fText;
  std::string fHint;
  TCursor fCursor = crDefault;
  TCursor fDragCursor = crDrag;
  TDragMode fDragMode = dmManual;
  TPopupMenu* fPopupMenu = nullptr;
  int32_t fHelpContext = 0;
  TWndMethod fWindowProc;
  TNotifyEvent fOnClick;
  TNotifyEvent fOnDblClick;
  TMouseEvent fOnMouseDown;
  TMouseMoveEvent fOnMouseMove;
  TMouseEvent fOnMouseUp;
  TDragDropEvent fOnDragDrop;
  TDragOverEvent fOnDragOver;
  TStartDragEvent fOnStartDrag;
  TEndDragEvent fOnEndDrag;
  TNotifyEvent fOnResize;
};

class TWinControl : public TControl {
  KIV_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;
  // A control hosted in a window that is not a control (its parent window).
  static TWinControl* CreateParented(const TClassInfo& cls, HWND parentWindow);

  // Children.
  int ControlCount() const { return static_cast<int>(fControls.size() + fWinControls.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(TControl* control) const;
  // The enabled (or any, with allowDisabled) child control at a client point, topmost first.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled) const;
  // Sends `message` to every child control in order until one answers (Result != 0).
  void Broadcast(TMessage& message);
  // Sends a message to every child control.
  void NotifyControls(uint32_t msg);

  // The window.
  HWND Handle();
  bool HandleAllocated() const { return fHandle != 0; }
  void HandleNeeded();
  HWND ParentWindow() const { return fParentWindow; }
  void SetParentWindow(HWND value);
  bool Showing() const { return fShowing; }
  void RecreateWnd();
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void SetParent(TWinControl* parent) override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetZOrder(bool topMost) override;
  void SetZOrderPosition(int position) override;
  // Paints the control and its children into `dc` at (x, y).
  void PaintTo(HDC dc, int32_t x, int32_t y);
  void ScrollBy(int32_t dx, int32_t dy);

  // Focus.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  virtual void GetTabOrderList(std::vector<TWinControl*>& list);
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return fTabStop; }
  void SetTabStop(bool value);

  bool Ctl3D() const { return fCtl3D; }
  void SetCtl3D(bool value);
  bool ParentCtl3D() const { return fParentCtl3D; }
  void SetParentCtl3D(bool value);
  TBrush* Brush() const { return fBrush.get(); }

  // Alignment.
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return fAlignLevel != 0; }

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, int order) override;

  TNotifyEvent OnEnter() const { return fOnEnter; }
  void SetOnEnter(TNotifyEvent value) { fOnEnter = std::move(value); }
  TNotifyEvent OnExit() const { return fOnExit; }
  void SetOnExit(TNotifyEvent value) { fOnExit = std::move(value); }
  TKeyEvent OnKeyDown() const { return fOnKeyDown; }
  void SetOnKeyDown(TKeyEvent value) { fOnKeyDown = std::move(value); }
  TKeyPressEvent OnKeyPress() const { return fOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent value) { fOnKeyPress = std::move(value); }
  TKeyEvent OnKeyUp() const { return fOnKeyUp; }
  void SetOnKeyUp(TKeyEvent value) { fOnKeyUp = std::move(value); }

  // Key hooks the form calls for KeyPreview; true when the key was taken.
  bool DoKeyDown(TWMKey& message);
  bool DoKeyPress(TWMKey& message);
  bool DoKeyUp(TWMKey& message);

  // The window procedure the window manager calls (exceptions go to the
  // application's handler).
  void MainWndProc(TMessage& message);
  bool IsCtl3DStored() const { return !fParentCtl3D; }
  // True for controls whose window has no parent (forms, hint windows).
  virtual bool IsTopLevelControl() const { return false; }
  // True when the window has a menu bar in its frame (forms with a main menu).
  virtual bool HasMenuBar() const { return false; }

protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateHandle();
  void DestroyHandle();
  void UpdateShowing();
  void UpdateControlState();
  void UpdateBounds();
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect) { (void)rect; }
  void AlignControl(TControl* control);
  virtual void PaintWindow(HDC dc);
  void PaintHandler(TWMPaint& message);
  void PaintControls(HDC dc, TControl* first);
  void DoEnter();
  void DoExit();
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void ControlsAligned() {}
  TRect GetClientRect() const override;
  TPoint GetClientOrigin() const override;
  std::string GetText() const override;
  void Loaded() override;
  void ReadState(TReader& reader) override;
  void Notification(TComponent* component, TOperation operation) override;
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  // Removes the focus from this control or its children before it hides or goes.
  void RemoveFocus(bool removing);
  void FixupTabList();
  // Menu shortcuts of the popup menus above this control and of its form.
  bool IsMenuKey(TWMKey& message);
  // CreateParams for the window's metrics, before the parent has a window.
  void CreateParamsForMetrics(TCreateParams& params);

  // Message handlers.
  void WMPaint(TWMPaint& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMSize(TWMSize& message);
  void WMMove(TWMMove& message);
  void WMWindowPosChanged(TWMWindowPosMsg& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMSetCursor(TWMSetCursor& message);
  void WMNCHitTest(TWMNCHitTest& message);
  void WMKeyDown(TWMKey& message);
  void WMSysKeyDown(TWMKey& message);
  void WMKeyUp(TWMKey& message);
  void WMSysKeyUp(TWMKey& message);
  void WMChar(TWMKey& message);
  void WMContextMenu(TWMContextMenu& message);
  void WMNCDestroy(TMessage& message);
  void WMCommand(TWMCommand& message);
  void WMDrawItem(TMessage& message);
  void WMMeasureItem(TMessage& message);
  void WMHScroll(TWMScroll& message);
  void WMVScroll(TWMScroll& message);
  void WMLButtonDownFocus(TWMMouse& message);
  void CNKeyDown(TWMKey& message);
  void CNKeyUp(TWMKey& message);
  void CNChar(TWMKey& message);
  void CNSysKeyDown(TWMKey& message);
  void CNSysChar(TWMKey& message);
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMShowingChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMParentCtl3DChanged(TMessage& message);
  void CMShowHintChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMRecreateWnd(TMessage& message);
  void CMCursorChanged(TMessage& message);
  void CMSysColorChange(TMessage& message);
  // Passes the news of a focus change on to the child controls.
  void CMFocusChanged(TMessage& message);

  bool fTabStop = false;

private:
  friend class TControl;
  friend class TCustomForm;
  void ForwardToChildMouse(TMessage& message, bool& handled);
  // Destroys the window and frees the child controls (once).
  void ReleaseWindowAndChildren();
  void UpdateTabOrder(int value);
  void ListInsert(TControl* control);
  void ListRemove(TControl* control);

  HWND fHandle = 0;
  HWND fParentWindow = 0;
  bool fShowing = false;
  bool fReleased = false;
  bool fCtl3D = true;
  bool fParentCtl3D = true;
  int fTabOrder = -1;
  int fAlignLevel = 0;
  std::unique_ptr<TBrush> fBrush;
  std::vector<TControl*> fControls;      // graphic controls, in z-order (bottom first)
  std::vector<TWinControl*> fWinControls;  // window controls, in z-order (bottom first)
  std::vector<TWinControl*> fTabList;    // window controls in tab order
  TNotifyEvent fOnEnter;
  TNotifyEvent fOnExit;
  TKeyEvent fOnKeyDown;
  TKeyPressEvent fOnKeyPress;
  TKeyEvent fOnKeyUp;
};

// A windowless control that paints on its parent's window.
class TGraphicControl : public TControl {
  KIV_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return fCanvas.get(); }

protected:
  virtual void Paint() {}
  void WMPaint(TWMPaint& message);

private:
  std::unique_ptr<TControlCanvas> fCanvas;
};

// A window control with a canvas and a Paint hook.
class TCustomControl : public TWinControl {
  KIV_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return fCanvas.get(); }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
  void WMPaint(TWMPaint& message);

private:
  std::unique_ptr<TControlCanvas> fCanvas;
};

// The window control of a handle (nullptr when the handle belongs to no control).
TWinControl* FindControl(HWND handle);
// The control of any kind at a screen point (graphic controls included).
TControl* FindDragTarget(TPoint screen, bool allowDisabled);
// The form a control sits on (nullptr when it is on none).
TCustomForm* GetParentForm(TControl* control);
// As GetParentForm, but raises EInvalidOperation "Control 'X' has no parent form".
TCustomForm* ValidParentForm(TControl* control);
// The control holding the mouse capture (a graphic control captures through its parent).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// True when `ch` is the accelerator of `caption` ("&Save" has 's').
bool IsAccel(char32_t ch, const std::string& caption);
// The accelerator character of a caption, or 0.
char32_t GetHotKey(const std::string& caption);
// The caption without its '&' markers ("&&" stays one '&').
std::string StripHotkey(const std::string& caption);
// Cancels a drag in progress (Escape, a modal loop starting).
void CancelDrag();
// The drag in progress, or nullptr.
TDragObject* DragObject();

}  // namespace plat
