// The font dialog: a family, a style, a size, the effects and a sample.
//
// Design note
// -----------
// * The families are the screen's fonts (Screen->Fonts(), the names the
//   font engine maps to installed faces); the sizes are the classic list,
//   kept within MinFontSize..MaxFontSize with fdLimitSize. The sample shows
//   the chosen font as it changes.
// * OK checks what was typed: a size that is no number, a size outside the
//   limits (fdLimitSize) and, with fdForceFontExist, a family that is not
//   in the list are refused with a message and the form stays open.
// * Font is copied into the form and back only on OK (the Apply button of
//   fdApplyButton fires OnApply with the form's values in Font).
// * Script values: Name, Size, Style ("Regular", "Bold", "Italic",
//   "Bold Italic"), Underline, StrikeOut, Color.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/stdctrls/CommonDialog.h"

namespace plat {

KIV_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel,
         fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
         fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
  KIV_CLASS(TFontDialog, TCommonDialog)
public:
  explicit TFontDialog(TComponent* owner);
  ~TFontDialog() override;

  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value) { fFont->Assign(value); }
  TFontDialogOptions Options() const { return fOptions; }
  void SetOptions(TFontDialogOptions value) { fOptions = value; }
  // The size limits fdLimitSize enforces (0: no limit).
  int32_t MinFontSize() const { return fMinFontSize; }
  void SetMinFontSize(int32_t value) { fMinFontSize = value; }
  int32_t MaxFontSize() const { return fMaxFontSize; }
  void SetMaxFontSize(int32_t value) { fMaxFontSize = value; }

  bool Execute() override;

  // Fired by the Apply button (fdApplyButton), Font holding the form's values.
  TNotifyEvent OnApply() const { return fOnApply; }
  void SetOnApply(TNotifyEvent value) { fOnApply = std::move(value); }

private:
  friend class TFontDialogForm;
  std::unique_ptr<TFont> fFont;
  TFontDialogOptions fOptions{fdEffects};
  int32_t fMinFontSize = 0;
  int32_t fMaxFontSize = 0;
  TNotifyEvent fOnApply;
};

}  // namespace plat
