// The button window family: TButtonControl (pressing by mouse and Space,
// BN_CLICKED, the check state, the BM_ messages), the push button TButton,
// TCustomCheckBox / TCheckBox and TRadioButton.
#pragma once

#include "platform/core/Alignment.h"
#include "platform/core/EnumInfo.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormTypes.h"

namespace plat {

KIV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// The common part of the button window: pressing by mouse and Space,
// BN_CLICKED on release, the check state, BM_ messages.
class TButtonControl : public TWinControl {
  KIV_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* owner);

protected:
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool value) { (void)value; }
  // While set, a change of the check state fires no Click (the focus
  // arriving with a mouse press).
  bool ClicksDisabled() const { return fClicksDisabled; }
  void SetClicksDisabled(bool value) { fClicksDisabled = value; }
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  // Paints the button window (the push, check or radio look, or the
  // owner-draw request).
  virtual void PaintButton(TCanvas& canvas);
  void CreateWindowHandle(const TCreateParams& params) override;
  // The BS_ type of the window (low four bits of its style).
  uint32_t ButtonType() const;
  bool Pressed() const { return fPressed; }
  uint32_t CheckState() const { return fCheck; }
  void SetCheckState(uint32_t value);
  void CMEnabledChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMFontChanged(TMessage& message);

private:
  void SetPressed(bool value);
  void ReleaseButton(bool click);
  void PaintPush(TCanvas& canvas);
  void PaintCheck(TCanvas& canvas, bool radio);

  bool fClicksDisabled = false;
  bool fPressed = false;
  bool fTracking = false;   // the mouse holds the button
  bool fSpaceDown = false;  // Space holds the button
  uint32_t fCheck = BST_UNCHECKED;
  uint32_t fStyle = BS_PUSHBUTTON;  // the style given at creation (no window yet)
};

class TButton : public TButtonControl {
  KIV_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* owner);

  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  // Sets the form's ModalResult to the button's, then fires OnClick.
  void Click() override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  // Shows the button as the active default one (the thick frame) or not.
  virtual void SetButtonStyle(bool isDefault);
  // True while the button is the one Enter presses.
  bool Active() const { return fActive; }
  void CNCommand(TWMCommand& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMFocusChanged(TCMFocusChanged& message);

private:
  bool fCancel = false;
  bool fDefault = false;
  bool fActive = false;
  TModalResult fModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  KIV_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool value) { fAllowGrayed = value; }
  bool Checked() const { return GetChecked(); }
  bool GetChecked() const override { return fState == cbChecked; }
  void SetChecked(bool value) override;
  TCheckBoxState State() const { return fState; }
  void SetState(TCheckBoxState value);

protected:
  // Unchecked, then grayed (with AllowGrayed), then checked, in turn.
  virtual void Toggle();
  void Click() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taRightJustify;
  bool fAllowGrayed = false;
  TCheckBoxState fState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  KIV_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
  KIV_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool Checked() const { return fChecked; }
  bool GetChecked() const override { return fChecked; }
  // Checking a radio button unchecks the radio buttons beside it.
  void SetChecked(bool value) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taRightJustify;
  bool fChecked = false;
};

}  // namespace plat
