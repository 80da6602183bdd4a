// X key symbols to the classic virtual-key codes, and the text of a key
// symbol when no input method is there.
//
// The virtual key names the key, not the character: letters and digits are
// their upper-case ASCII code whatever the modifiers, punctuation keys the
// codes of their place on a US keyboard. Keys of other layouts that carry a
// letter of the Latin alphabet on their first level take that letter; the
// others take the code of their place on the US keyboard (by the evdev key
// code, which the X key code is 8 above).
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/backends/X11Private.h"

#include "platform/core/Text.h"

namespace plat::x11 {

namespace {

constexpr uint16_t kOemSemicolon = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE,
                   kOemSlash = 0xBF, kOemTilde = 0xC0, kOemOpen = 0xDB, kOemBackslash = 0xDC, kOemClose = 0xDD,
                   kOemQuote = 0xDE, kOem102 = 0xE2;

uint16_t SpecialKey(KeySym k) {
  switch (k) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: case XK_ISO_Left_Tab: return 0x09;
    case XK_Clear: case XK_KP_Begin: return 0x0C;
    case XK_Return: case XK_KP_Enter: return 0x0D;
    case XK_Shift_L: return 0xA0;
    case XK_Shift_R: return 0xA1;
    case XK_Control_L: return 0xA2;
    case XK_Control_R: return 0xA3;
    case XK_Alt_L: case XK_Meta_L: return 0xA4;
    case XK_Alt_R: case XK_Meta_R: case XK_ISO_Level3_Shift: case XK_Mode_switch: return 0xA5;
    case XK_Pause: case XK_Break: return 0x13;
    case XK_Caps_Lock: return 0x14;
    case XK_Escape: return 0x1B;
    case XK_space: case XK_KP_Space: return 0x20;
    case XK_Prior: case XK_KP_Prior: return 0x21;
    case XK_Next: case XK_KP_Next: return 0x22;
    case XK_End: case XK_KP_End: return 0x23;
    case XK_Home: case XK_KP_Home: return 0x24;
    case XK_Left: case XK_KP_Left: return 0x25;
    case XK_Up: case XK_KP_Up: return 0x26;
    case XK_Right: case XK_KP_Right: return 0x27;
    case XK_Down: case XK_KP_Down: return 0x28;
    case XK_Select: return 0x29;
    case XK_Print: case XK_Sys_Req: return 0x2C;
    case XK_Execute: return 0x2B;
    case XK_Insert: case XK_KP_Insert: return 0x2D;
    case XK_Delete: case XK_KP_Delete: return 0x2E;
    case XK_Help: return 0x2F;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    case XK_KP_Multiply: return 0x6A;
    case XK_KP_Add: return 0x6B;
    case XK_KP_Separator: return 0x6C;
    case XK_KP_Subtract: return 0x6D;
    case XK_KP_Decimal: return 0x6E;
    case XK_KP_Divide: return 0x6F;
    case XK_Num_Lock: return 0x90;
    case XK_Scroll_Lock: return 0x91;
    case XK_semicolon: case XK_colon: return kOemSemicolon;
    case XK_equal: case XK_plus: return kOemPlus;
    case XK_comma: case XK_less: return kOemComma;
    case XK_minus: case XK_underscore: return kOemMinus;
    case XK_period: case XK_greater: return kOemPeriod;
    case XK_slash: case XK_question: return kOemSlash;
    case XK_grave: case XK_asciitilde: return kOemTilde;
    case XK_bracketleft: case XK_braceleft: return kOemOpen;
    case XK_backslash: case XK_bar: return kOemBackslash;
    case XK_bracketright: case XK_braceright: return kOemClose;
    case XK_apostrophe: case XK_quotedbl: return kOemQuote;
  }
  if (k >= XK_F1 && k <= XK_F24) return static_cast<uint16_t>(0x70 + (k - XK_F1));
  if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<uint16_t>(0x60 + (k - XK_KP_0));
  return 0;
}

// The US keyboard's key at an evdev position (main block only).
uint16_t KeyAtPosition(unsigned evdev) {
  // Rows of the main block: digits (2..13), QWERTY (16..27), home row
  // (30..41), bottom row (44..53), grave 41, backslash 43, the extra key 86.
  static const char* digits = "1234567890";
  static const char* qwerty = "QWERTYUIOP";
  static const char* home = "ASDFGHJKL";
  static const char* bottom = "ZXCVBNM";
  if (evdev >= 2 && evdev <= 11) return static_cast<uint16_t>(digits[evdev - 2]);
  if (evdev == 12) return kOemMinus;
  if (evdev == 13) return kOemPlus;
  if (evdev >= 16 && evdev <= 25) return static_cast<uint16_t>(qwerty[evdev - 16]);
  if (evdev == 26) return kOemOpen;
  if (evdev == 27) return kOemClose;
  if (evdev >= 30 && evdev <= 38) return static_cast<uint16_t>(home[evdev - 30]);
  if (evdev == 39) return kOemSemicolon;
  if (evdev == 40) return kOemQuote;
  if (evdev == 41) return kOemTilde;
  if (evdev == 43) return kOemBackslash;
  if (evdev >= 44 && evdev <= 50) return static_cast<uint16_t>(bottom[evdev - 44]);
  if (evdev == 51) return kOemComma;
  if (evdev == 52) return kOemPeriod;
  if (evdev == 53) return kOemSlash;
  if (evdev == 86) return kOem102;
  return 0;
}

}  // namespace

uint16_t VirtualKeyOf(KeySym keysym, KeySym base, unsigned keycode) {
  // The keypad follows Num Lock: the symbol with the modifiers decides.
  if ((keysym >= XK_KP_Space && keysym <= XK_KP_9) || keysym == XK_KP_Enter) {
    if (uint16_t vk = SpecialKey(keysym)) return vk;
  }
  if (base >= XK_a && base <= XK_z) return static_cast<uint16_t>(base - XK_a + 'A');
  if (base >= XK_A && base <= XK_Z) return static_cast<uint16_t>(base);
  if (base >= XK_0 && base <= XK_9) return static_cast<uint16_t>(base);
  if (uint16_t vk = SpecialKey(base)) return vk;
  if (uint16_t vk = SpecialKey(keysym)) return vk;
  if (keycode >= 8) {
    if (uint16_t vk = KeyAtPosition(keycode - 8)) return vk;
  }
  return 0;
}

std::string KeySymText(KeySym keysym) {
  std::string out;
  switch (keysym) {
    case XK_Return: case XK_KP_Enter: return "\r";
    case XK_Tab: case XK_ISO_Left_Tab: return "\t";
    case XK_BackSpace: return "\b";
    case XK_Escape: return "\x1b";
  }
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    Utf8Append(out, static_cast<uint32_t>(keysym));
  else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
    Utf8Append(out, static_cast<uint32_t>(keysym - 0x01000000));
  else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    out += static_cast<char>('0' + (keysym - XK_KP_0));
  return out;
}

std::string Latin1ToUtf8(const char* bytes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) Utf8Append(out, static_cast<unsigned char>(bytes[i]));
  return out;
}

bool TypesNoCharacter(uint16_t virtualKey) {
  // Delete and the keypad's navigation keys; their characters in Xlib are
  // controls the classic keyboard never types.
  return virtualKey == 0x2E || (virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D;
}

}  // namespace plat::x11
