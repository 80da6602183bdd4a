// TScreen: the list of forms, the active form and control with their change
// events, the registered cursors and the screen metrics.
#include "platform/ui/Screen.h"

#include <algorithm>
#include <map>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Icon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// Owns the cursor's pictures; Shape holds pointers into Image and Mask, so a record must not move
// once registered. The table keeps it behind a unique_ptr so map changes leave those pointers
// valid.
struct CursorRecord {
  TSurface Image;
  TSurface Mask;
  TBackendCursor Shape;
};

// Created on first call and never destroyed, so lookups still work however static objects are torn
// down.
std::map<HCURSOR, std::unique_ptr<CursorRecord>>& CursorTable() {
  static auto* table = new std::map<HCURSOR, std::unique_ptr<CursorRecord>>();
  return *table;
}

// Starts at 1 so that 0 stays "no cursor". Handles only grow, so one is never handed out twice.
HCURSOR gNextCursor = 1;

// An empty mask becomes a null Mask pointer, which lets the back end tell "no mask" from an empty
// picture.
HCURSOR Register(std::unique_ptr<CursorRecord> record) {
  HCURSOR handle = gNextCursor++;
  record->Shape.Image = &record->Image;
  record->Shape.Mask = record->Mask.Empty() ? nullptr : &record->Mask;
  CursorTable()[handle] = std::move(record);
  return handle;
}

}  // namespace

// The hot spot is read only when the data holds the 6-byte header plus one 16-byte directory entry
// (22 bytes) and the type byte is 2 (a cursor file). Otherwise Shape.HotSpot keeps its default.
HCURSOR CreateCursorFromData(const std::string& bytes) {
  auto record = std::make_unique<CursorRecord>();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  DecodeIco(data, bytes.size(), record->Image, record->Mask);
  // The hot spot of a cursor file stands where an icon keeps its planes and depth.
  if (bytes.size() >= 6 + 16 && data[2] == 2) {
    // Both values are little-endian 16-bit, taken from the first directory entry. For example,
    // bytes 10 and 11 of 0x05, 0x00 give x = 5.
    record->Shape.HotSpot = {static_cast<int32_t>(data[6 + 4] | (data[6 + 5] << 8)),
                             static_cast<int32_t>(data[6 + 6] | (data[6 + 7] << 8))};
  }
  return Register(std::move(record));
}

// The resource bytes are copied into a string so the shared decoder can read them.
HCURSOR LoadCursorFromResource(HMODULE module, const std::string& name) {
  TResourceBytes bytes = LoadResource(module, name, rkCursor);
  return CreateCursorFromData(std::string(bytes.View()));
}

// Passing a null mask leaves Mask empty, so Register stores no mask pointer.
HCURSOR CreateCursorFromImage(const TSurface& image, const TSurface* mask, TPoint hotSpot) {
  auto record = std::make_unique<CursorRecord>();
  record->Image = image;
  if (mask != nullptr) record->Mask = *mask;
  record->Shape.HotSpot = hotSpot;
  return Register(std::move(record));
}

const TBackendCursor* CursorShape(HCURSOR cursor) {
  auto& table = CursorTable();
  auto it = table.find(cursor);
  return it == table.end() ? nullptr : &it->second->Shape;
}

KIV_IMPLEMENT_CLASS(TScreen)

TScreen::TScreen(TComponent* owner) : TComponent(owner) {
  // Each chain gets a hook that forwards to the single published event, so calling the chain also
  // reaches OnActiveFormChange or OnActiveControlChange.
  fActiveFormBottomHook = fActiveFormChangeHooks.Add([this](TObject* sender) {
    if (fOnActiveFormChange) fOnActiveFormChange(sender);
  });
  fActiveControlBottomHook = fActiveControlChangeHooks.Add([this](TObject* sender) {
    if (fOnActiveControlChange) fOnActiveControlChange(sender);
  });
}

TScreen::~TScreen() = default;

// Forms and CustomForms index the same vector, and both throw EListError with the bad index.
TForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return ObjectCast<TForm>(fForms[static_cast<size_t>(index)]);
}

TCustomForm* TScreen::CustomForms(int index) const {
  if (index < 0 || index >= CustomFormCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fForms[static_cast<size_t>(index)];
}

int TScreen::IndexOfForm(TCustomForm* form) const {
  auto it = std::find(fForms.begin(), fForms.end(), form);
  return it == fForms.end() ? -1 : static_cast<int>(it - fForms.begin());
}

TForm* TScreen::ActiveForm() const { return ObjectCast<TForm>(fActiveCustomForm); }

// Adding a form that is already listed does nothing, so the list holds each form once.
void TScreen::AddForm(TCustomForm* form) {
  if (std::find(fForms.begin(), fForms.end(), form) == fForms.end()) fForms.push_back(form);
}

// Clears the active, focused and last-seen references too, even when the form was not listed.
void TScreen::RemoveForm(TCustomForm* form) {
  fForms.erase(std::remove(fForms.begin(), fForms.end(), form), fForms.end());
  FormGone(form);
}

// Moves the form to index 0, which is why Forms(0) is the most recently activated form. A form
// that is not listed is ignored.
void TScreen::BringFormToFront(TCustomForm* form) {
  auto it = std::find(fForms.begin(), fForms.end(), form);
  if (it == fForms.end()) return;
  fForms.erase(it);
  fForms.insert(fForms.begin(), form);
}

// Only records the state. The change events fire later, when UpdateLastActive runs.
void TScreen::SetActiveState(TCustomForm* form, TWinControl* control) {
  fActiveCustomForm = form;
  fActiveControl = control;
  if (form != nullptr) BringFormToFront(form);
}

// Compares against the values seen at the last call and fires the form chain before the control
// chain. A second call with no change in between fires nothing.
void TScreen::UpdateLastActive() {
  if (fLastActiveForm != fActiveCustomForm) {
    fLastActiveForm = fActiveCustomForm;
    fActiveFormChangeHooks.Call(this);
  }
  if (fLastActiveControl != fActiveControl) {
    fLastActiveControl = fActiveControl;
    fActiveControlChangeHooks.Call(this);
  }
}

void TScreen::FormGone(TCustomForm* form) {
  if (fActiveCustomForm == form) {
    fActiveCustomForm = nullptr;
    fActiveControl = nullptr;
  }
  if (fFocusedForm == form) fFocusedForm = nullptr;
  if (fLastActiveForm == form) fLastActiveForm = nullptr;
  // Controls inside the form are dropped as well, so later comparisons never use pointers into a
  // freed form.
  if (fActiveControl != nullptr && GetParentForm(fActiveControl) == form) fActiveControl = nullptr;
  if (fLastActiveControl != nullptr && GetParentForm(fLastActiveControl) == form) fLastActiveControl = nullptr;
}

void TScreen::ControlGone(TControl* control) {
  if (fActiveControl == control) fActiveControl = nullptr;
  if (fLastActiveControl == control) fLastActiveControl = nullptr;
  // A form is also a control, so a dying form leaves the list too.
  if (auto* form = ObjectCast<TCustomForm>(control)) {
    fForms.erase(std::remove(fForms.begin(), fForms.end(), form), fForms.end());
    FormGone(form);
  }
}

// Targets the window under the mouse, falling back to the active window. For crDefault the window
// picks its own cursor: the LParam packs HTCLIENT in the low word and WM_MOUSEMOVE in the high
// word, giving 0x02000001.
void TScreen::SetCursor(TCursor value) {
  if (fCursor == value) return;
  fCursor = value;
  TPoint p = GetCursorPos();
  HWND h = WindowFromPoint(p);
  if (h == 0) h = GetActiveWindow();
  if (h == 0) return;
  if (value != crDefault)
    ShowCursorOver(h, value);
  else
    SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// A linear search; an id that was never registered gives 0.
HCURSOR TScreen::Cursors(int index) const {
  for (const auto& [id, handle] : fCursors)
    if (id == index) return handle;
  return 0;
}

// Replaces the entry for an id that already exists, so each id has at most one entry.
void TScreen::SetCursors(int index, HCURSOR cursor) {
  for (auto& entry : fCursors)
    if (entry.first == index) {
      entry.second = cursor;
      return;
    }
  fCursors.emplace_back(index, cursor);
}

// The cursor is set on the top-level ancestor. Without a registered shape, only Id is set, and the
// back end draws its standard cursor for that id.
void TScreen::ShowCursorOver(HWND window, TCursor cursor) {
  HWND top = GetAncestorTopLevel(window);
  if (top == 0) return;
  TBackendCursor shape;
  if (const TBackendCursor* registered = CursorShape(Cursors(cursor))) shape = *registered;
  shape.Id = cursor;
  Backend().SetCursor(top, shape);
}

// Unlike SetCursor, this does not fall back to the active window when no window is under the
// mouse.
void TScreen::SetDragCursorShown(TCursor cursor, bool shown) {
  HWND h = WindowFromPoint(GetCursorPos());
  if (h == 0) return;
  if (shown)
    ShowCursorOver(h, cursor);
  else
    SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

int32_t TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }

int32_t TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

// Built once on first use. The fixed names are listed in alphabetical order.
TStrings* TScreen::Fonts() {
  if (!fFonts) {
    // The families the font engine shows by name (the classic names map to
    // installed faces; see the font engine).
    auto* list = new TStringList();
    fFonts.reset(list);
    for (const char* name : {"Arial", "Courier New", "MS Sans Serif", "System", "Times New Roman"})
      fFonts->Add(name);
  }
  return fFonts.get();
}

}  // namespace plat
