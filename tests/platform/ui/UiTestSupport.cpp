/*
 * Gives each ui test a clean starting state and two controls that report what reaches them. SetUp
 * resets the automation script, the beep log and the terminated flag, and parks the mouse. NewForm
 * records every form it makes, so TearDown can free them newest first and then settle input, reset
 * the script and drop capture. TLogControl and TLogWinControl add one line per mouse, key, focus,
 * size or crossing event to whatever TLog a test points Log at, then pass the event to the base
 * class, so a log keeps the order the controls saw things in. Join turns a log into one string
 * that a test can compare.
 */
#include "UiTestSupport.h"

namespace uitest {

std::string Join(const TLog& log) {
  std::string out;
  for (size_t i = 0; i < log.size(); ++i) {
    // A separator goes before every entry except the first, so {"a", "b"} gives "a, b" and an
    // empty log gives an empty string.
    if (i) out += ", ";
    out += log[i];
  }
  return out;
}

void UiTest::SetUp() {
  Automation().Reset();
  ClearMessageBeepLog();
  Application->ResetTerminated();
  input::MoveTo(1000, 740);  // away from every window
}

void UiTest::TearDown() {
  // Forms are freed newest first, then the list is cleared so no pointer to a freed form is left
  // in it.
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  fForms.clear();
  input::Settle();
  Automation().Reset();
  ReleaseCapture();
}

TForm* UiTest::NewForm(const std::string& name) {
  auto* form = new TForm(nullptr);
  form->SetName(name);
  // The form is only created and placed here; tests that need it on screen call Show themselves.
  form->SetBounds(100, 100, 400, 300);
  // TearDown frees every form in this list, so a test that deletes one of these forms itself must
  // also take it out of fForms.
  fForms.push_back(form);
  return form;
}

// -- TLogControl ------------------------------------------------------------

KIV_BEGIN_CLASS(TLogControl)
  b.Message(CM_MOUSEENTER, &TLogControl::CMMouseEnter);
  b.Message(CM_MOUSELEAVE, &TLogControl::CMMouseLeave);
KIV_END_CLASS

TLogControl::TLogControl(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 30); }

void TLogControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The coordinates are the ones the base class passes in, and " double" is added when the press
  // carries ssDouble, so the second press of a double click can be told from a plain press.
  if (Log) Log->push_back(Name() + " down " + std::to_string(x) + "," + std::to_string(y) + (shift.Contains(ssDouble) ? " double" : ""));
  // The line is logged before the inherited call, so the press appears ahead of anything the base
  // handling goes on to log.
  TGraphicControl::MouseDown(button, shift, x, y);
}
void TLogControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (Log) Log->push_back(Name() + " move " + std::to_string(x) + "," + std::to_string(y));
  TGraphicControl::MouseMove(shift, x, y);
}
void TLogControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (Log) Log->push_back(Name() + " up " + std::to_string(x) + "," + std::to_string(y));
  TGraphicControl::MouseUp(button, shift, x, y);
}
void TLogControl::Click() {
  if (Log) Log->push_back(Name() + " click");
  TGraphicControl::Click();
}
void TLogControl::DblClick() {
  if (Log) Log->push_back(Name() + " dblclick");
  TGraphicControl::DblClick();
}
void TLogControl::Paint() {
  // Paints are counted even when no log is attached, so tests can check repaints without a log.
  ++Paints;
  Canvas()->Brush()->SetColor(Fill);
  Canvas()->FillRect(ClientRect());
}
// Crossings are only logged; the message is not passed on to any inherited handler.
void TLogControl::CMMouseEnter(TMessage&) {
  if (Log) Log->push_back(Name() + " enter");
}
void TLogControl::CMMouseLeave(TMessage&) {
  if (Log) Log->push_back(Name() + " leave");
}

// -- TLogWinControl ---------------------------------------------------------

KIV_BEGIN_CLASS(TLogWinControl)
  b.Publish("OnClick");
  b.Message(WM_SIZE, &TLogWinControl::WMSize);
  b.Message(CM_ENTER, &TLogWinControl::CMEnter);
  b.Message(CM_EXIT, &TLogWinControl::CMExit);
  b.Message(CM_MOUSEENTER, &TLogWinControl::CMMouseEnter);
  b.Message(CM_MOUSELEAVE, &TLogWinControl::CMMouseLeave);
  b.Message(CM_DIALOGCHAR, &TLogWinControl::CMDialogChar);
KIV_END_CLASS

TLogWinControl::TLogWinControl(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 60, 24);
  // With a tab stop the control can take focus, which the focus, key and accelerator events logged
  // below depend on.
  SetTabStop(true);
}

void TLogWinControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Unlike TLogControl, the press and release lines here carry no coordinates, so expected strings
  // differ between the two controls.
  if (Log) Log->push_back(Name() + " down");
  TCustomControl::MouseDown(button, shift, x, y);
}
void TLogWinControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (Log) Log->push_back(Name() + " move " + std::to_string(x) + "," + std::to_string(y));
  TCustomControl::MouseMove(shift, x, y);
}
void TLogWinControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (Log) Log->push_back(Name() + " up");
  TCustomControl::MouseUp(button, shift, x, y);
}
void TLogWinControl::Click() {
  if (Log) Log->push_back(Name() + " click");
  TCustomControl::Click();
}
void TLogWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (Log) Log->push_back(Name() + " keydown " + std::to_string(key));
  TCustomControl::KeyDown(key, shift);
}
void TLogWinControl::KeyPress(char32_t& key) {
  // The character is narrowed to one char, so only characters below 0x80 appear as themselves.
  if (Log) Log->push_back(Name() + " keypress " + std::string(1, static_cast<char>(key)));
  TCustomControl::KeyPress(key);
}
void TLogWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (Log) Log->push_back(Name() + " keyup " + std::to_string(key));
  TCustomControl::KeyUp(key, shift);
}
void TLogWinControl::Paint() {
  ++Paints;
  Canvas()->Brush()->SetColor(clBlue);
  Canvas()->FillRect(ClientRect());
}
void TLogWinControl::WMSize(TWMSize& m) {
  ++Sizes;
  if (Log) Log->push_back(Name() + " size " + std::to_string(m.Width()) + "x" + std::to_string(m.Height()));
  // DispatchInherited with this class passes the message to the handlers above TLogWinControl, so
  // the base control still handles the resize after it has been counted.
  DispatchInherited(TLogWinControl::StaticClass(), m);
}
void TLogWinControl::CMEnter(TMessage& m) {
  if (Log) Log->push_back(Name() + " enter");
  DispatchInherited(TLogWinControl::StaticClass(), m);
}
void TLogWinControl::CMExit(TMessage& m) {
  if (Log) Log->push_back(Name() + " exit");
  DispatchInherited(TLogWinControl::StaticClass(), m);
}
void TLogWinControl::CMMouseEnter(TMessage&) {
  if (Log) Log->push_back(Name() + " mouseenter");
}
void TLogWinControl::CMMouseLeave(TMessage&) {
  if (Log) Log->push_back(Name() + " mouseleave");
}
void TLogWinControl::CMDialogChar(TWMKey& m) {
  // If the character is the accelerator in the caption, Result 1 claims it and inherited handling
  // is skipped; any other character is passed on.
  if (IsAccel(static_cast<char32_t>(m.WParam), Caption())) {
    if (Log) Log->push_back(Name() + " accel");
    m.Result = 1;
    return;
  }
  DispatchInherited(TLogWinControl::StaticClass(), m);
}

}  // namespace uitest
