// Spin controls: TSpinButton (a pair of up and down buttons that repeat
// while held) and TSpinEdit (an edit for a whole number with a spin button
// inside, MinValue, MaxValue, Increment and Value).
#pragma once

#include <cstdint>

#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Timer.h"

namespace plat {

KIV_ENUM(TTimeBtnStateFlag, tbFocusRect, tbAllowTimer)
using TTimeBtnState = TSet<TTimeBtnStateFlag>;

// A speed button that clicks again and again while it is held (after 400
// ms, then every 100 ms).
class TTimerSpeedButton : public TSpeedButton {
  KIV_CLASS(TTimerSpeedButton, TSpeedButton)
public:
  explicit TTimerSpeedButton(TComponent* owner);
  ~TTimerSpeedButton() override;
  TTimeBtnState TimeBtnState() const { return fTimeBtnState; }
  void SetTimeBtnState(TTimeBtnState value);

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;

private:
  void TimerExpired(TObject* sender);
  TTimer* fRepeatTimer = nullptr;  // owned by the button (component ownership)
  TTimeBtnState fTimeBtnState;
};

class TSpinButton : public TWinControl {
  KIV_CLASS(TSpinButton, TWinControl)
public:
  explicit TSpinButton(TComponent* owner);

  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* value);
  // The glyph and NumGlyphs accessors forward straight to fUpButton and fDownButton and
  // dereference them, so both buttons must exist before any of them is called; the pointers start
  // as nullptr.
  TBitmap* UpGlyph() const { return fUpButton->Glyph(); }
  void SetUpGlyph(TBitmap* value);
  TBitmap* DownGlyph() const { return fDownButton->Glyph(); }
  void SetDownGlyph(TBitmap* value);
  TNumGlyphs UpNumGlyphs() const { return fUpButton->NumGlyphs(); }
  void SetUpNumGlyphs(TNumGlyphs value) { fUpButton->SetNumGlyphs(value); }
  TNumGlyphs DownNumGlyphs() const { return fDownButton->NumGlyphs(); }
  void SetDownNumGlyphs(TNumGlyphs value) { fDownButton->SetNumGlyphs(value); }
  // UpButton and DownButton return the same two objects the glyph accessors use, so a glyph set
  // through either path lands on the same button.
  TTimerSpeedButton* UpButton() const { return fUpButton; }
  TTimerSpeedButton* DownButton() const { return fDownButton; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  // The handlers are stored by value: the setters move their argument in, and the getters return a
  // copy.
  TNotifyEvent OnUpClick() const { return fOnUpClick; }
  void SetOnUpClick(TNotifyEvent value) { fOnUpClick = std::move(value); }
  TNotifyEvent OnDownClick() const { return fOnDownClick; }
  void SetOnDownClick(TNotifyEvent value) { fOnDownClick = std::move(value); }

protected:
  // KeyDown takes the key by reference, so an override can change the key the caller sees
  // afterwards.
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DefaultHandler(TMessage& message) override;
  void WMSize(TWMSize& message);

private:
  TTimerSpeedButton* CreateButton(bool up);
  void AdjustSize(int32_t& width, int32_t& height);
  void BtnClick(TObject* sender);
  void BtnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void SetFocusBtn(TTimerSpeedButton* button);

  TTimerSpeedButton* fUpButton = nullptr;
  TTimerSpeedButton* fDownButton = nullptr;
  TTimerSpeedButton* fFocusedButton = nullptr;
  TWinControl* fFocusControl = nullptr;
  TNotifyEvent fOnUpClick;
  TNotifyEvent fOnDownClick;
};

class TSpinEdit : public TCustomEdit {
  KIV_CLASS(TSpinEdit, TCustomEdit)
public:
  explicit TSpinEdit(TComponent* owner);

  TSpinButton* Button() const { return fButton; }
  bool EditorEnabled() const { return fEditorEnabled; }
  // These setters store the value as given, with no check of range or order, so a MinValue above
  // MaxValue or an Increment of 0 is kept unchanged.
  void SetEditorEnabled(bool value) { fEditorEnabled = value; }
  int32_t Increment() const { return fIncrement; }
  void SetIncrement(int32_t value) { fIncrement = value; }
  int32_t MinValue() const { return fMinValue; }
  void SetMinValue(int32_t value) { fMinValue = value; }
  int32_t MaxValue() const { return fMaxValue; }
  void SetMaxValue(int32_t value) { fMaxValue = value; }
  // The number in the text (MinValue when the text is no number).
  int32_t Value() const;
  void SetValue(int32_t value);
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
  // The value within MinValue and MaxValue (no limits while they are equal).
  int32_t CheckValue(int32_t value) const;
  // These three are virtual, so a subclass can replace the character test and what each spin
  // button does when pressed.
  virtual bool IsValidChar(char32_t key) const;
  virtual void UpClick(TObject* sender);
  virtual void DownClick(TObject* sender);
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WMSize(TWMSize& message);
  void WMPaste(TMessage& message);
  void WMCut(TMessage& message);
  void CMExit(TMessage& message);

private:
  void SetEditRect();
  int32_t MinHeight() const;

  // Both limits start at 0, so CheckValue's equal-limits rule applies and a new TSpinEdit has no
  // bounds until a limit changes; for example, SetMaxValue(10) alone gives the range 0 to 10.
  TSpinButton* fButton = nullptr;
  int32_t fIncrement = 1;
  int32_t fMinValue = 0;
  int32_t fMaxValue = 0;
  // fEditorEnabled starts true, and its setter only stores the flag without triggering anything
  // else.
  bool fEditorEnabled = true;
};

}  // namespace plat
