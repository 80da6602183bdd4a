// Injected input: the person's mouse and keyboard, played by a program.
//
// Each call hands an event to the window manager exactly as a back end does
// (so it goes through hit testing, capture, activation, focus and the
// keyboard state table), then lets the application handle the messages and
// run its idle step (mouse enter/leave, hints). Positions are screen
// coordinates; the control helpers aim at a point of a control's client area.
// Tests of controls and components drive them with these.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Controls.h"

namespace plat::input {

// Handles what the injected events caused (messages, painting, idle step).
void Settle();

void MoveTo(int32_t x, int32_t y);
void MouseDown(TMouseButton button = mbLeft);
void MouseUp(TMouseButton button = mbLeft);
// Moves there, presses and releases.
void Click(int32_t x, int32_t y, TMouseButton button = mbLeft);
void DoubleClick(int32_t x, int32_t y);
void Wheel(int32_t delta);
// Presses and releases at the same place with a drag in between.
void Drag(TPoint from, TPoint to, int32_t steps = 4);

// A point of a control's client area on the screen (default: its centre).
TPoint ScreenPoint(const TControl* control, int32_t x = -1, int32_t y = -1);
void MoveOver(const TControl* control, int32_t x = -1, int32_t y = -1);
void ClickControl(const TControl* control, int32_t x = -1, int32_t y = -1, TMouseButton button = mbLeft);

// Keys. KeyDown/KeyUp change the key alone; PressKey presses the modifiers
// of `shift`, the key, and releases them again; the characters the key types
// (as a US keyboard does) come with it.
void KeyDown(uint16_t virtualKey);
void KeyUp(uint16_t virtualKey);
void PressKey(uint16_t virtualKey, TShiftState shift = {});
// Types text character by character (letters, digits, punctuation, Enter
// for '\r' or '\n', Tab, Backspace '\b', Escape '\x1b'; other characters come as typed
// characters without a key).
void TypeText(const std::string& text);

}  // namespace plat::input
