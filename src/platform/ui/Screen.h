// TScreen: the forms on the screen, the active form and control, the mouse
// cursors and the screen's metrics.
//
// `Screen` is created with the ui library. Forms register themselves while
// they exist; Forms(0) is the form most recently active. OnActiveFormChange
// and OnActiveControlChange fire after each focus change that changes them
// (after the CM_EXIT / CM_ENTER sequence); each also has a hook chain for
// components that hook it alongside others (see Application.h for the rules).
//
// Cursors: Cursors(id) is the cursor shown for a cursor id. The standard ids
// (crArrow ... crHandPoint) are drawn by the back end; a program registers
// its own (or replaces a standard one) with SetCursors(id, LoadCursor(...)).
// Cursor(), when not crDefault, overrides every control's cursor (the classic
// hourglass during long work).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/Backend.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Resources.h"
#include "platform/core/Strings.h"
#include "platform/ui/Controls.h"

namespace plat {

class TCustomForm;
class TForm;

// A cursor picture registered with the screen.
using HCURSOR = uintptr_t;

// Loads the cursor resource `name` (a .cur file) of a loaded module (0 = any);
// raises EResNotFound when there is none.
HCURSOR LoadCursorFromResource(HMODULE module, const std::string& name);
// A cursor from .cur file bytes; raises EInvalidGraphic for bad data.
HCURSOR CreateCursorFromData(const std::string& bytes);
// A cursor from a picture, its mask (white = transparent) and its hot spot.
HCURSOR CreateCursorFromImage(const TSurface& image, const TSurface* mask, TPoint hotSpot);
// The picture of a registered cursor (nullptr for 0 and unknown handles).
const TBackendCursor* CursorShape(HCURSOR cursor);

class TScreen : public TComponent {
  KIV_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int FormCount() const { return static_cast<int>(fForms.size()); }
  TForm* Forms(int index) const;
  int CustomFormCount() const { return static_cast<int>(fForms.size()); }
  TCustomForm* CustomForms(int index) const;
  int IndexOfForm(TCustomForm* form) const;
  TForm* ActiveForm() const;
  TCustomForm* ActiveCustomForm() const { return fActiveCustomForm; }
  TWinControl* ActiveControl() const { return fActiveControl; }
  // The form that has the focus (the application may be in the background).
  TCustomForm* FocusedForm() const { return fFocusedForm; }

  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value);
  // The registered cursor of an id; 0 for a standard cursor.
  HCURSOR Cursors(int index) const;
  void SetCursors(int index, HCURSOR cursor);

  int32_t Width() const;
  int32_t Height() const;
  int32_t PixelsPerInch() const { return 96; }
  // Installed font family names, sorted.
  TStrings* Fonts();

  TNotifyEvent OnActiveControlChange() const { return fOnActiveControlChange; }
  void SetOnActiveControlChange(TNotifyEvent value) { fOnActiveControlChange = std::move(value); }
  THookChain<TObject*>& ActiveControlChangeHooks() { return fActiveControlChangeHooks; }
  TNotifyEvent OnActiveFormChange() const { return fOnActiveFormChange; }
  void SetOnActiveFormChange(TNotifyEvent value) { fOnActiveFormChange = std::move(value); }
  THookChain<TObject*>& ActiveFormChangeHooks() { return fActiveFormChangeHooks; }

  // Used by forms and controls.
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveState(TCustomForm* form, TWinControl* control);
  void SetFocusedForm(TCustomForm* form) { fFocusedForm = form; }
  void BringFormToFront(TCustomForm* form);
  // Fires the change events when the active form or control changed since last time.
  void UpdateLastActive();
  // Shows `cursor` over the window (through the registered cursors).
  void ShowCursorOver(HWND window, TCursor cursor);
  // The drag cursor shown while dragging (shown = false ends it).
  void SetDragCursorShown(TCursor cursor, bool shown);
  // A form is going: forget it everywhere.
  void FormGone(TCustomForm* form);
  void ControlGone(TControl* control);

private:
  std::vector<TCustomForm*> fForms;
  TCustomForm* fActiveCustomForm = nullptr;
  TWinControl* fActiveControl = nullptr;
  TCustomForm* fFocusedForm = nullptr;
  TCustomForm* fLastActiveForm = nullptr;
  TWinControl* fLastActiveControl = nullptr;
  TCursor fCursor = crDefault;
  std::vector<std::pair<int, HCURSOR>> fCursors;
  std::unique_ptr<TStrings> fFonts;
  TNotifyEvent fOnActiveControlChange;
  THookChain<TObject*> fActiveControlChangeHooks;
  TNotifyEvent fOnActiveFormChange;
  THookChain<TObject*> fActiveFormChangeHooks;
  int fActiveControlBottomHook = 0;
  int fActiveFormBottomHook = 0;
};

extern TScreen* Screen;

}  // namespace plat
