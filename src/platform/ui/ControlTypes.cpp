// The cursor names of form files and the shift state of mouse messages,
// key data and the keyboard (ControlTypes.h).
#include "platform/ui/ControlTypes.h"

#include "platform/core/Text.h"

namespace plat {

namespace {

struct CursorName {
  int64_t Value;
  const char* Name;
};
const CursorName kCursorNames[] = {
    {crDefault, "crDefault"},
    {crNone, "crNone"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSize, "crSize"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
};

}  // namespace

// Only exact id matches are found; on false `ident` is left untouched. Positive ids registered by
// the program have no entry, so both converters return false for them.
bool CursorToIdent(int64_t cursor, std::string& ident) {
  for (const auto& c : kCursorNames)
    if (c.Value == cursor) {
      ident = c.Name;
      return true;
    }
  return false;
}

// The name match ignores case through SameText, so "CRHOURGLASS" yields crHourGlass (-11); on
// false `cursor` is left untouched.
bool IdentToCursor(const std::string& ident, int64_t& cursor) {
  for (const auto& c : kCursorNames)
    if (SameText(ident, c.Name)) {
      cursor = c.Value;
      return true;
    }
  return false;
}

// Built on the first call as a function-local static and shared by every later caller, such as the
// Cursor and DragCursor property entries.
const TIdentMap& CursorIdents() {
  static const TIdentMap map{&CursorToIdent, &IdentToCursor};
  return map;
}

// Mouse-message key flags give Shift, Ctrl and the three buttons but not Alt, so Alt is read from
// the live keyboard state; a negative GetKeyState means the key is down.
TShiftState KeysToShiftState(uint32_t keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// Alt comes from a bit of the key data itself, Shift and Ctrl from the keyboard state; mouse
// buttons are never included.
TShiftState KeyDataToShiftState(int32_t keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (keyData & 0x20000000) s.Include(ssAlt);
  return s;
}

// Every flag is read from the current keyboard state, none from a message, so it reflects the
// moment of the call.
TShiftState GetShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

}  // namespace plat
