// TCustomForm (Forms.h), continued: showing and placement, activation and the
// focus sequence, closing and the modal loop.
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

// Incremented by every SetFocusedControl: a focus message handler that moves
// the focus elsewhere is noticed by the sequence that sent the message.
int gFocusCount = 0;

// Remembers the focus counter, sends the message synchronously, and returns true only if no
// SetFocusedControl ran while the handler worked; on false the calling sequence gives up, since
// the focus has already moved elsewhere.
bool SendFocusMessage(HWND window, uint32_t msg) {
  int count = gFocusCount;
  SendMessage(window, msg, 0, 0);
  return gFocusCount == count;
}

// Count of default placements made so far; each form placed with poDefault or poDefaultPosOnly
// takes the next of eight cascade steps.
int gDefaultPlacement = 0;

}  // namespace

// -- Showing and placement --------------------------------------------------

void TCustomForm::Show() {
  // SetVisible leads to the showing change, where placement and ShowWindow happen; the window is
  // raised only if a handle already exists.
  SetVisible(true);
  if (HandleAllocated()) BringWindowToTop(Handle());
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::ShowPlaced() {
  // fPlaced makes placement happen once per form, so a later Show keeps wherever the form was
  // moved to.
  if (fPlaced) return;
  fPlaced = true;
  TRect screen = Backend().ScreenRect();
  int32_t w = Width(), h = Height(), x = Left(), y = Top();
  switch (fPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      // For example, a 400x300 form on a 1024x768 screen at 0,0 gets x = (1024-400)/2 = 312 and y
      // = (768-300)/2 = 234.
      x = screen.Left + (screen.Width() - w) / 2;
      y = screen.Top + (screen.Height() - h) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // The owner counts only for poOwnerFormCenter and only when it is a TCustomForm; otherwise
      // the main form is used.
      TCustomForm* center = fPosition == poOwnerFormCenter ? ObjectCast<TCustomForm>(Owner()) : nullptr;
      if (center == nullptr && Application) center = Application->MainForm();
      // Falls back to the screen center when there is no form to center on, when that form is this
      // one, or when this is an MDI child.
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
        // A poDefault MDI child takes three quarters of the main form's client area, but at least
        // 200x120: a client of 800x600 gives 600x450, and one of 240x140 gives 200x120.
        w = std::max(200, area.Width() * 3 / 4);
        h = std::max(120, area.Height() * 3 / 4);
      }
      break;
    }
    case poDefaultSizeOnly:
    case poDesigned: break;
  }
  // SetBounds is called only when something changed.
  if (x != Left() || y != Top() || w != Width() || h != Height()) SetBounds(x, y, w, h);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (Designing()) return;
  // fsShowing catches a Visible change made from OnShow or OnHide, which would otherwise re-enter
  // here in the middle of a show or hide.
  if (fFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  fFormState.Include(fsShowing);
  // The guard reports whether a handler deleted the form; after that no member may be touched, so
  // every later step checks it first.
  TObjectGuard guard(this);
  try {
    if (Showing()) {
      try {
        // An exception from OnShow is passed to the application's handler and does not stop the
        // form from being shown.
        DoShow();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
      if (guard.Destroyed()) return;
      ShowPlaced();
      // Indexed by fWindowState; the normal state never reaches the lookup, because it takes its
      // own branch with SW_SHOW.
      static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
      HWND h = Handle();
      if (fFormStyle == fsMDIChild) {
        // An MDI child is shown without being activated, and then its MDI parent activates it
        // explicitly.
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
        // When the hidden child was the active one, the first other visible child in fMDIChildren
        // order becomes active; if there is none, no child stays active.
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
    // On failure fsShowing is cleared, unless the form is gone, and the exception goes on.
    if (!guard.Destroyed()) fFormState.Exclude(fsShowing);
    throw;
  }
  if (!guard.Destroyed()) fFormState.Exclude(fsShowing);
}

// -- Activation and focus ---------------------------------------------------

void TCustomForm::WMActivate(TWMActivate& message) {
  // An MDI frame outside design is not passed through SetActive; on activation the focus goes to
  // its active child if there is one, else to the frame.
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
    // A form activated with no active control asks FindNextControl for one first, except while
    // designing.
    if (fActiveControl == nullptr && !Designing()) fActiveControl = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
  }
}

void TCustomForm::SetWindowFocus() {
  if (!HandleAllocated()) return;
  // The active control is focused only if it has a handle; otherwise the form is. SetFocus is
  // skipped when that window already has the focus, so no focus messages are sent again.
  TWinControl* focus = fActiveControl != nullptr && fActiveControl->HandleAllocated() ? fActiveControl : this;
  if (GetFocus() != focus->Handle()) plat::SetFocus(focus->Handle());
}

void TCustomForm::CMActivate(TMessage&) {
  // fsActivated is set before Activate runs, and the guard keeps the form's deletion from Activate
  // observable.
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
  // Accepts null, or a control other than the form itself whose parent form is this one and which
  // can take the focus; the CanFocus test is skipped while loading.
  if (!(value == nullptr || (value != this && GetParentForm(value) == this && (Loading() || value->CanFocus()))))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  fActiveControl = value;
  // FreeNotification makes the form hear of the control's destruction.
  if (value != nullptr) value->FreeNotification(this);
  if (!Loading()) {
    // While loading, or while the form is inactive, only the field changes; the window focus moves
    // only on an active form.
    if (fActive) SetWindowFocus();
  }
}

void TCustomForm::SetFirstFocus(TWinControl* control) {
  // Unlike SetActiveControl, this does not check CanFocus and never moves the window focus.
  if (control != nullptr && GetParentForm(control) != this)
    throw EInvalidOperation("Control '" + control->Name() + "' is not on form " + Name());
  fActiveControl = control;
  if (control != nullptr) control->FreeNotification(this);
}

void TCustomForm::FocusControl(TWinControl* control) {
  bool wasActive = fActive;
  SetActiveControl(control);
  // An inactive form's SetActiveControl does not move the focus, so SetFocus then focuses the
  // form's window.
  if (!wasActive) SetFocus();
}

bool TCustomForm::CanFocus() const {
  // A form embedded in a parent uses the inherited rule; a top-level form only needs to be visible
  // and enabled.
  if (Parent() != nullptr) return TScrollingWinControl::CanFocus();
  return Visible() && Enabled();
}

void TCustomForm::SetFocus() {
  // Does nothing for a form that is already active.
  if (!fActive) {
    if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetWindowFocus();
  }
}

// Runs the focus sequence: it deactivates the previous form, activates this one, sends CM_EXIT up
// and CM_ENTER down the control chain, then CM_FOCUSCHANGED. It returns true only if the sequence
// finished, and false when a handler moved the focus or deleted the form or control.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  // A nested call raises the counter, which the outer SendFocusMessage notices.
  ++gFocusCount;
  // Without a designer the active control follows the focus; the form itself is recorded as null.
  if (fDesigner == nullptr) fActiveControl = control != this ? control : nullptr;
  if (control != this && control != nullptr) control->FreeNotification(this);
  if (Screen) Screen->SetActiveState(this, control);
  if (fFormStyle == fsMDIChild && fMDIParent != nullptr && fMDIParent->fActiveMDIChild != this)
    fMDIParent->ActivateMDIChild(this);
  // csFocusing stops a second sequence for a control whose own sequence is still running; the
  // bookkeeping above still happens.
  if (control == nullptr || control->ControlState().Contains(csFocusing)) return false;
  TObjectGuard guard(control);
  TObjectGuard formGuard(this);
  control->SetControlState(control->ControlState() + csFocusing);
  auto done = [&]() {
    // Clears csFocusing on every exit that still has the control alive.
    if (!guard.Destroyed()) control->SetControlState(control->ControlState() - csFocusing);
  };
  // Switching forms: the old focused form is cleared from Screen before it gets CM_DEACTIVATE,
  // then this form becomes the focused form and gets CM_ACTIVATE.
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
  // A null chain means the chain starts at the form itself.
  if (fFocusedControl == nullptr) fFocusedControl = this;
  if (fFocusedControl != control) {
    // Climbs from the old focus until it reaches an ancestor that contains the new control,
    // sending CM_EXIT to each control it leaves. The chain moves up before the message is sent.
    // With the focus on an edit in Panel1 and the target a button in Panel2, the edit and then
    // Panel1 get CM_EXIT.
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
      // Finds the child of the current chain end that lies on the path to the control, so CM_ENTER
      // goes from the outside inward: in the example, to Panel2 and then to the button.
      TWinControl* step = control;
      while (step->Parent() != fFocusedControl) step = step->Parent();
      fFocusedControl = step;
      if (!SendFocusMessage(step->Handle(), CM_ENTER)) {
        done();
        return false;
      }
      if (formGuard.Destroyed() || guard.Destroyed()) return false;
    }
    // Every scrolling ancestor is asked to scroll the control into view, from the nearest outward.
    for (TWinControl* p = control->Parent(); p != nullptr; p = p->Parent())
      if (auto* scrolling = ObjectCast<TScrollingWinControl>(p)) scrolling->ScrollInView(control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    if (formGuard.Destroyed() || guard.Destroyed()) return false;
  }
  done();
  // Screen's last-active record is updated only when the sequence completed.
  if (Screen) Screen->UpdateLastActive();
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  // When a control that holds the focus chain is being removed, the chain falls back to that
  // control's parent.
  if (removing && fFocusedControl != nullptr && control->ContainsControl(fFocusedControl))
    fFocusedControl = control->Parent();
  if (fActiveControl != nullptr && control->ContainsControl(fActiveControl)) {
    // The focus goes back to the form itself.
    fActiveControl = nullptr;
    if (fActive && !Destroyed()) SetWindowFocus();
  }
  // Screen's active control is cleared if it lies inside the control.
  if (Screen && Screen->ActiveControl() != nullptr && control->ContainsControl(Screen->ActiveControl()))
    Screen->SetActiveState(this, nullptr);
}

void TCustomForm::SendCancelMode(TControl* sender) {
  // Only an active form forwards CM_CANCELMODE, and never to the sender itself.
  if (fActive && fActiveControl != nullptr) {
    if (sender != fActiveControl) fActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
  }
}

bool TCustomForm::WantChildKey(TControl*, TMessage&) { return false; }

bool TCustomForm::IsShortCut(TWMKey& message) {
  bool handled = false;
  // The OnShortCut handler goes first; the menu is asked only if the handler did not set handled.
  if (fOnShortCut) fOnShortCut(message, handled);
  if (handled) return true;
  return fMenu != nullptr && fMenu->IsShortCut(message);
}

void TCustomForm::CMDialogKey(TWMKey& message) {
  // A negative key state means the key is held, so none of this applies while Alt is down.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab moves forward through the whole form and Shift+Tab moves backward; Ctrl+Tab falls
          // through to the inherited handling.
          SelectNext(fActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrows move among the siblings of the active control, forward for Right and Down. They
        // return without the inherited handling even when no control is active.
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
    // An MDI frame first asks each child, working on a copy because a child's handler may change
    // the list; the first refusal ends the query.
    std::vector<TCustomForm*> children = fMDIChildren;
    for (TCustomForm* child : children)
      if (!child->CloseQuery()) return false;
  }
  bool canClose = true;
  if (fOnCloseQuery) fOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form only records mrCancel; the modal loop then sees it and runs CloseModal.
  if (fFormState.Contains(fsModal)) {
    fModalResult = mrCancel;
    return;
  }
  TObjectGuard guard(this);
  if (!CloseQuery() || guard.Destroyed()) return;
  TCloseAction action = caHide;
  // An MDI child minimizes if it has a minimize icon, and otherwise does nothing; DoClose may
  // change the action.
  if (fFormStyle == fsMDIChild) action = fBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
  DoClose(action);
  if (guard.Destroyed() || action == caNone) return;
  // Closing the main form ends the application whatever action remains, unless that action is
  // caNone.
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
  // The message is posted rather than handled now, so deletion waits until the running handlers
  // have returned; HandleNeeded gives it a window to be posted to.
  HandleNeeded();
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// Nothing may touch the form after this.
void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMSysCommand(TWMSysCommand& message) {
  switch (message.CmdType()) {
    case SC_MINIMIZE:
      // Minimizing a main form that is not an MDI child minimizes the whole application.
      if (fFormStyle != fsMDIChild && Application && Application->MainForm() == this) {
        Application->Minimize();
        return;
      }
      break;
  }
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::WMDestroy(TMessage& message) {
  // The window's menu flag is cleared before the inherited destroy handling runs.
  if (Menu() != nullptr) SetWindowHasMenu(Handle(), false);
  DispatchInherited(TCustomForm::StaticClass(), message);
}

void TCustomForm::CloseModal() {
  // If CloseQuery refuses, the action stays caNone and fModalResult goes back to mrNone, so the
  // loop keeps running. caFree releases the form, and any other action leaves the result in place,
  // which ends the loop.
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
  // Only a hidden, enabled, non-MDI-child form that is not already modal can be shown modally.
  if (Visible() || !Enabled() || fFormState.Contains(fsModal) || fFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A window holding the mouse capture is told to cancel its mode, and then the capture is
  // released.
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
  // Every other visible, enabled top-level window is disabled and remembered, so that exactly
  // those windows are enabled again afterwards.
  for (HWND h : GetTopLevelWindows())
    if (h != Handle() && IsWindowVisible(h) && IsWindowEnabled(h)) {
      EnableWindow(h, false);
      disabled.push_back(h);
    }
  // The form counts as focused from the start, so its activation comes once
  // (from CM_ACTIVATE below), not again from the first focus change.
  if (Screen) Screen->SetFocusedForm(this);
  TObjectGuard guard(this);
  // The saved focused form is restored only if Screen still lists it, and the old active window
  // only if it still exists and is visible; fsModal and the window's modality are cleared only if
  // the form survived.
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
      // The record index lets the answer be attached once the loop ends.
      size_t record = Automation().Record(question);
      // Headless, the loop runs once before the script is asked, as it would
      // before a person could act: a form that closes itself from what it
      // posted while showing (a WM_CLOSE from OnShow, say) needs no answer.
      bool closedItself = false;
      if (!interaction.Interactive() && Application) {
        Application->ProcessMessages();
        if (guard.Destroyed()) throw EInvalidOperation("The modal form was freed while it was shown");
        // Termination forces mrCancel; otherwise a close request is checked through CloseModal,
        // which may reset it to mrNone.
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
        // Interactive, the loop waits for one message at a time; headless, it drains the queue on
        // each pass.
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
        // Headless, an empty queue with nothing to paint while the form is still open means the
        // script's answer did not close it, so the loop throws instead of spinning.
        if (!interaction.Interactive() && !MessagesWaiting() && !PaintPending())
          throw EUnansweredQuestion("The modal form " + std::string(ClassName()) + " \"" + Caption() +
                                    "\" was not closed by its scripted answer");
      }
      result = fModalResult;
      // With no answer text, the result is recorded, e.g. a result of 2 becomes "ModalResult 2".
      if (question.Answer.empty()) question.Answer = "ModalResult " + std::to_string(result);
      Automation().SetAnswer(record, question.Answer);
      if (!guard.Destroyed() && HandleAllocated()) SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
    } catch (...) {
      // The form is hidden on either path; the outer handler then runs restore and rethrows.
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

}  // namespace plat
