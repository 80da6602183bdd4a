// TApplication: the message loop, idle processing, exception handling, hints
// and the application-wide events.
//
// Design note
// -----------
// * One application object exists, `Application`, created when the ui
//   library loads and freed when it unloads (with the forms it owns). Run
//   shows the main form and loops until Terminate; ProcessMessages handles
//   what is waiting; HandleMessage handles one message or, with nothing
//   waiting, runs the idle step (mouse enter/leave, the hint, OnIdle) and
//   waits.
// * Under a virtual clock (Clock.h) the application installs the clock's
//   advance hook: Advance(ms) steps the clock to each due timer in order,
//   processes the messages of each step, and ends with the idle step, so
//   tests see timers fire in order and nothing waits in real time.
// * Exceptions that escape a message handler reach HandleException: EAbort is
//   silent; otherwise the exception hooks run (see below), whose bottom is
//   OnException when assigned, else ShowException (a message box, answered by
//   the automation script when headless).
// * Application-wide events that several components hook: each has its
//   classic single-handler property (OnException, OnHint, OnIdle,
//   OnActivate, OnDeactivate, OnMessage) and a hook chain (THookChain,
//   ExceptionHooks() ...). A component that must coexist with others adds a
//   hook and removes it with its id when it goes, in any order; a hook passes
//   the call on with CallBelow(its id, ...). The bottom of every chain is the
//   property handler (or the default processing when it is not assigned), so
//   the classic code that sets the property keeps working beneath the hooks.
//   A component that replaces the property (the classic way) must put the
//   old handler back only if the property still holds its own handler.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowManager.h"

namespace plat {

class TCustomForm;
class THintWindow;
class TIcon;

using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TEvent<void(TMsg& Msg, bool& Handled)>;
using THelpEvent = TEvent<bool(uint16_t Command, intptr_t Data, bool& CallHelp)>;
// Information about the hint about to be shown, which the handler may change.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;
  int32_t HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;
  TPoint CursorPos;
};
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;

using TExceptionHooks = THookChain<TObject*, const Exception&>;
using TNotifyHooks = THookChain<TObject*>;
using TIdleHooks = THookChain<TObject*, bool&>;
using TMessageHooks = THookChain<TMsg&, bool&>;

class TApplication : public TComponent {
  KIV_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;
  void BeforeDestruction() override;

  // Forms. CreateForm constructs the form owned by the application, runs its
  // creation (OnCreate), stores it in `reference` and makes the first one the
  // main form.
  template <class T>
  T* CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    FormCreated(form);
    return form;
  }
  TCustomForm* CreateForm(const TClassInfo& formClass);
  TCustomForm* MainForm() const { return fMainForm; }
  // The main form when forms are built without CreateForm (before Run).
  void SetMainForm(TCustomForm* form);

  // The loop.
  void Run();
  void ProcessMessages();
  void HandleMessage();
  // Takes and handles one message; false when there was none.
  bool ProcessMessage(TMsg& msg);
  void Terminate();
  bool Terminated() const { return fTerminated; }
  // Clears Terminated (a program that runs several loops one after another).
  void ResetTerminated() { fTerminated = false; }
  // The idle step without waiting (mouse enter/leave, hint, OnIdle).
  void DoIdle();

  // Exceptions.
  // Called inside a catch block: handles the exception in flight.
  void HandleException(TObject* sender);
  void ShowException(const Exception& e);
  // The exception being handled by HandleException (to raise it again), or null.
  std::exception_ptr CurrentException() const { return fCurrentException; }
  TExceptionEvent OnException() const { return fOnException; }
  void SetOnException(TExceptionEvent value) { fOnException = std::move(value); }
  TExceptionHooks& ExceptionHooks() { return fExceptionHooks; }

  // The system message box (answered by the automation script when headless);
  // returns the id of the button pressed (IDOK, IDYES, ...).
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags = MB_OK);

  // Identity.
  std::string ExeName() const;
  void SetExeName(const std::string& value) { fExeName = value; }
  std::string Title() const;
  void SetTitle(const std::string& value);
  TIcon* Icon() const { return fIcon.get(); }
  void SetIcon(TIcon* value);
  // The application's hidden window (made on first need).
  HWND Handle() { HandleNeeded(); return fHandle; }
  void HandleNeeded();
  bool Active() const;
  void Minimize();
  void Restore();
  void BringToFront();
  // Help: the contexts asked for are recorded.
  bool HelpContext(int32_t context);
  bool HelpCommand(uint16_t command, intptr_t data);
  const std::vector<int32_t>& HelpContexts() const { return fHelpContexts; }
  const std::string& HelpFile() const { return fHelpFile; }
  void SetHelpFile(const std::string& value) { fHelpFile = value; }

  // Hints.
  const std::string& Hint() const { return fHint; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool value);
  TColor HintColor() const { return fHintColor; }
  void SetHintColor(TColor value) { fHintColor = value; }
  int32_t HintPause() const { return fHintPause; }
  void SetHintPause(int32_t value) { fHintPause = value; }
  int32_t HintShortPause() const { return fHintShortPause; }
  void SetHintShortPause(int32_t value) { fHintShortPause = value; }
  int32_t HintHidePause() const { return fHintHidePause; }
  void SetHintHidePause(int32_t value) { fHintHidePause = value; }
  void CancelHint();
  void ActivateHint(TPoint cursorPos);
  // The hint window while a hint shows, else nullptr.
  THintWindow* HintWindow() const;
  // The control under the mouse as the last idle step saw it.
  TControl* MouseControl() const { return fMouseControl; }

  // Events.
  TNotifyEvent OnHint() const { return fOnHint; }
  void SetOnHint(TNotifyEvent value) { fOnHint = std::move(value); }
  TNotifyHooks& HintHooks() { return fHintHooks; }
  TIdleEvent OnIdle() const { return fOnIdle; }
  void SetOnIdle(TIdleEvent value) { fOnIdle = std::move(value); }
  TIdleHooks& IdleHooks() { return fIdleHooks; }
  TNotifyEvent OnActivate() const { return fOnActivate; }
  void SetOnActivate(TNotifyEvent value) { fOnActivate = std::move(value); }
  TNotifyHooks& ActivateHooks() { return fActivateHooks; }
  TNotifyEvent OnDeactivate() const { return fOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent value) { fOnDeactivate = std::move(value); }
  TNotifyHooks& DeactivateHooks() { return fDeactivateHooks; }
  TMessageEvent OnMessage() const { return fOnMessage; }
  void SetOnMessage(TMessageEvent value) { fOnMessage = std::move(value); }
  TMessageHooks& MessageHooks() { return fMessageHooks; }
  TNotifyEvent OnMinimize() const { return fOnMinimize; }
  void SetOnMinimize(TNotifyEvent value) { fOnMinimize = std::move(value); }
  TNotifyEvent OnRestore() const { return fOnRestore; }
  void SetOnRestore(TNotifyEvent value) { fOnRestore = std::move(value); }
  THelpEvent OnHelp() const { return fOnHelp; }
  void SetOnHelp(THelpEvent value) { fOnHelp = std::move(value); }
  TShowHintEvent OnShowHint() const { return fOnShowHint; }
  void SetOnShowHint(TShowHintEvent value) { fOnShowHint = std::move(value); }

  // Called by the controls.
  void HintMouseMessage(TControl* control, TMessage& message);
  void ControlDestroyed(TControl* control);
  // Called by forms: a form is going (main form cleared, hint forgotten).
  void FormDestroyed(TCustomForm* form);
  // Runs OnCreate of a form built by CreateForm.
  void FormCreated(TCustomForm* form);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void WndProc(TMessage& message);
  void Idle(bool wait);
  TControl* DoMouseIdle();
  bool IsKeyMsg(TMsg& msg);
  bool IsHintMsg(TMsg& msg);
  bool IsMDIMsg(TMsg& msg);
  void AdvanceTime(uint64_t target);
  void HintTimerExpired();
  void DoActivate(bool active);

  HWND fHandle = 0;
  TCustomForm* fMainForm = nullptr;
  bool fTerminated = false;
  bool fRunning = false;
  std::string fExeName;
  std::string fTitle;
  bool fTitleSet = false;
  std::unique_ptr<TIcon> fIcon;
  std::string fHelpFile;
  std::vector<int32_t> fHelpContexts;
  std::exception_ptr fCurrentException;
  // Hints.
  std::string fHint;
  bool fShowHint = true;
  TColor fHintColor = clInfoBk;
  int32_t fHintPause = 500;
  int32_t fHintShortPause = 50;
  int32_t fHintHidePause = 2500;
  TControl* fHintControl = nullptr;
  TControl* fMouseControl = nullptr;
  bool fHintActive = false;
  int fHintTimerMode = 0;  // 0 none, 1 waiting to show, 2 waiting to hide
  THintWindow* fHintWindow = nullptr;
  // Events and hooks.
  TExceptionEvent fOnException;
  TExceptionHooks fExceptionHooks;
  TNotifyEvent fOnHint;
  TNotifyHooks fHintHooks;
  TIdleEvent fOnIdle;
  TIdleHooks fIdleHooks;
  TNotifyEvent fOnActivate;
  TNotifyHooks fActivateHooks;
  TNotifyEvent fOnDeactivate;
  TNotifyHooks fDeactivateHooks;
  TMessageEvent fOnMessage;
  TMessageHooks fMessageHooks;
  TNotifyEvent fOnMinimize;
  TNotifyEvent fOnRestore;
  THelpEvent fOnHelp;
  TShowHintEvent fOnShowHint;
  TClockAdvanceHook fPreviousClockHook;
};

// The application object (see the note).
extern TApplication* Application;

// The first line of a hint ("short|long" gives "short"), and the rest.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

}  // namespace plat
