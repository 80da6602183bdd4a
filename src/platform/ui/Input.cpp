// Injected input through the back-end sink, as a person's input would arrive.
#include "platform/ui/Input.h"

#include "platform/backends/Backend.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowManager.h"

namespace plat::input {

namespace {

// Any button other than left or right maps to the middle button.
TBackendButton ToBackend(TMouseButton b) { return b == mbLeft ? bbLeft : b == mbRight ? bbRight : bbMiddle; }

struct KeyOf {
  uint16_t Key = 0;
  bool Shift = false;
};

// The key of a character on a US keyboard.
KeyOf KeyForChar(char c) {
  // Letters map to their upper-case key code, and upper case needs Shift. Punctuation is looked up
  // by position in parallel tables, and shifted digit symbols map to digit keys: '!' is at index
  // 1, so it gives key '1' with Shift. A character not found gives key 0.
  if (c >= 'a' && c <= 'z') return {static_cast<uint16_t>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<uint16_t>(c), true};
  if (c >= '0' && c <= '9') return {static_cast<uint16_t>(c), false};
  static const char* plain = " -=[];',./\\`";
  static const uint16_t plainKeys[] = {VK_SPACE, 0xBD, 0xBB, 0xDB, 0xDD, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF, 0xDC, 0xC0};
  static const char* shifted = ")!@#$%^&*(_+{}:\"<>?|~";
  static const uint16_t shiftedKeys[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xBD,
                                         0xBB, 0xDB, 0xDD, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF, 0xDC, 0xC0};
  for (int i = 0; plain[i]; ++i)
    if (plain[i] == c) return {plainKeys[i], false};
  for (int i = 0; shifted[i]; ++i)
    if (shifted[i] == c) return {shiftedKeys[i], true};
  return {};
}

// What a key types with the modifiers now held.
std::string TextOfKey(uint16_t vk) {
  // Ctrl with a letter gives its control code, e.g. Ctrl+C gives 3. The low bit of the Caps Lock
  // state flips the case Shift would give. Other keys are found by a reverse search of KeyForChar
  // over printable ASCII for the first character with the same key and Shift state.
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (vk) {
    case VK_RETURN: return "\r";
    case VK_TAB: return "\t";
    case VK_BACK: return "\b";
    case VK_ESCAPE: return "\x1b";
    case VK_SPACE: return " ";
  }
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return std::string(1, static_cast<char>(vk - 'A' + 1));
    bool upper = shift != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    return std::string(1, static_cast<char>(upper ? vk : vk - 'A' + 'a'));
  }
  // Ctrl with any key that is not a letter types nothing.
  if (ctrl) return {};
  if (vk >= '0' && vk <= '9' && !shift) return std::string(1, static_cast<char>(vk));
  for (char c = 32; c < 127; ++c) {
    KeyOf k = KeyForChar(c);
    if (k.Key == vk && k.Shift == shift) return std::string(1, c);
  }
  return {};
}

}  // namespace

void Settle() {
  if (Application == nullptr) return;
  // Processing again after idle handles the messages that idle work posted.
  Application->ProcessMessages();
  Application->DoIdle();
  Application->ProcessMessages();
}

void MoveTo(int32_t x, int32_t y) {
  WindowManagerSink().MouseMove(x, y);
  Settle();
}

void MouseDown(TMouseButton button) {
  TPoint p = GetCursorPos();
  WindowManagerSink().MouseButton(ToBackend(button), true, p.X, p.Y);
  Settle();
}

void MouseUp(TMouseButton button) {
  TPoint p = GetCursorPos();
  WindowManagerSink().MouseButton(ToBackend(button), false, p.X, p.Y);
  Settle();
}

void Click(int32_t x, int32_t y, TMouseButton button) {
  MoveTo(x, y);
  MouseDown(button);
  MouseUp(button);
}

void DoubleClick(int32_t x, int32_t y) {
  Click(x, y);
  Click(x, y);
}

void Wheel(int32_t delta) {
  TPoint p = GetCursorPos();
  WindowManagerSink().MouseWheel(delta, p.X, p.Y);
  Settle();
}

// Steps below 1 become 1. Each move interpolates with integer division, so going from x 0 to 10 in
// 3 steps visits 3, 6 and 10.
void Drag(TPoint from, TPoint to, int32_t steps) {
  MoveTo(from.X, from.Y);
  MouseDown(mbLeft);
  if (steps < 1) steps = 1;
  for (int32_t i = 1; i <= steps; ++i)
    MoveTo(from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps);
  MouseUp(mbLeft);
}

TPoint ScreenPoint(const TControl* control, int32_t x, int32_t y) {
  TRect r = control->ClientRect();
  // A negative coordinate means the middle of the client area: a 100x40 client with x of -1 gives
  // x 50.
  if (x < 0) x = r.Width() / 2;
  if (y < 0) y = r.Height() / 2;
  return control->ClientToScreen({x, y});
}

void MoveOver(const TControl* control, int32_t x, int32_t y) {
  TPoint p = ScreenPoint(control, x, y);
  MoveTo(p.X, p.Y);
}

void ClickControl(const TControl* control, int32_t x, int32_t y, TMouseButton button) {
  TPoint p = ScreenPoint(control, x, y);
  Click(p.X, p.Y, button);
}

void KeyDown(uint16_t virtualKey) {
  // The text depends on the modifiers, which the table knows once queued
  // keys are handled.
  Settle();
  std::string text;
  // Modifier keys send no text.
  bool isModifier = virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
                    (virtualKey >= VK_LSHIFT && virtualKey <= VK_RMENU) || virtualKey == VK_CAPITAL;
  if (!isModifier) text = TextOfKey(virtualKey);
  WindowManagerSink().Key(virtualKey, true, text);
  Settle();
}

void KeyUp(uint16_t virtualKey) {
  WindowManagerSink().Key(virtualKey, false, "");
  Settle();
}

void PressKey(uint16_t virtualKey, TShiftState shift) {
  // Modifiers go down as Shift, Ctrl, Alt and come up in the reverse order, each step settled.
  if (shift.Contains(ssShift)) KeyDown(VK_SHIFT);
  if (shift.Contains(ssCtrl)) KeyDown(VK_CONTROL);
  if (shift.Contains(ssAlt)) KeyDown(VK_MENU);
  KeyDown(virtualKey);
  KeyUp(virtualKey);
  if (shift.Contains(ssAlt)) KeyUp(VK_MENU);
  if (shift.Contains(ssCtrl)) KeyUp(VK_CONTROL);
  if (shift.Contains(ssShift)) KeyUp(VK_SHIFT);
}

void TypeText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR and LF each press Return, so "\r\n" gives two Returns.
    if (c == '\r' || c == '\n') {
      PressKey(VK_RETURN);
      continue;
    }
    if (c == '\t') {
      PressKey(VK_TAB);
      continue;
    }
    if (c == '\b') {
      PressKey(VK_BACK);
      continue;
    }
    if (c == '\x1b') {
      PressKey(VK_ESCAPE);
      continue;
    }
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      // A character beyond the keyboard: it arrives typed, without a key.
      size_t n = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
      WindowManagerSink().Key(0xE7 /* VK_PACKET */, true, text.substr(i, n));
      WindowManagerSink().Key(0xE7, false, "");
      Settle();
      i += n - 1;
      continue;
    }
    KeyOf k = KeyForChar(c);
    // ASCII characters with no key, such as other control codes, are skipped without being typed.
    if (k.Key == 0) continue;
    PressKey(k.Key, k.Shift ? TShiftState{ssShift} : TShiftState{});
  }
}

}  // namespace plat::input
