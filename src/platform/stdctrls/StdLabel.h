// TCustomLabel / TLabel: the windowless label that sizes itself to its text
// and passes its accelerator on to FocusControl.
#pragma once

#include <string>

#include "platform/core/Alignment.h"
#include "platform/core/EnumInfo.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"

namespace plat {

KIV_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)

class TCustomLabel : public TGraphicControl {
  KIV_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);
  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* value);
  TTextLayout Layout() const { return fLayout; }
  void SetLayout(TTextLayout value);
  bool ShowAccelChar() const { return fShowAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return !fControlStyle.Contains(csOpaque); }
  void SetTransparent(bool value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);

protected:
  // Sizes the label to its text when AutoSize is on (not while reading).
  virtual void AdjustBounds();
  // Draws (or with DT_CALCRECT measures) the text in `rect`; a disabled
  // label draws it embossed.
  virtual void DoDrawText(TRect& rect, uint32_t flags);
  // The text to show (the caption).
  virtual std::string GetLabelText();
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMTextChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taLeftJustify;
  bool fAutoSize = true;
  TWinControl* fFocusControl = nullptr;
  TTextLayout fLayout = tlTop;
  bool fShowAccelChar = true;
  bool fWordWrap = false;
};

class TLabel : public TCustomLabel {
  KIV_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

}  // namespace plat
