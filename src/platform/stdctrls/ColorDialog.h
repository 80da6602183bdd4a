// The colour dialog: the 48 basic colours, 16 custom colours and, opened
// full, the red, green and blue parts of the colour with a preview.
//
// Design note
// -----------
// * Clicking a swatch (or moving onto it with the arrow keys) chooses its
//   colour; the parts' spin edits show and change the colour being chosen.
//   "Add to Custom Colors" puts it into the selected custom swatch (the
//   next one after each addition).
// * CustomColors holds the custom swatches as "ColorA=RRGGBB" ...
//   "ColorP=RRGGBB" lines (red first, hexadecimal); lines missing or
//   malformed leave their swatch white. OK writes all 16 back.
// * cdFullOpen shows the parts at once, cdPreventFullOpen disables the
//   button that shows them.
// * Script values: Color (a name such as clRed, or RRGGBB), Red, Green,
//   Blue (0..255).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Color.h"
#include "platform/stdctrls/CommonDialog.h"

namespace plat {

KIV_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = TSet<TColorDialogOption>;

// The 48 basic colours in the order the dialog shows them (8 per row).
const TColor* BasicColors();
constexpr int kBasicColorCount = 48;

class TColorDialog : public TCommonDialog {
  KIV_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(TComponent* owner);
  ~TColorDialog() override;

  TColor Color() const { return fColor; }
  void SetColor(TColor value) { fColor = value; }
  TStrings* CustomColors() const { return fCustomColors.get(); }
  void SetCustomColors(TStrings* value) { fCustomColors->Assign(value); }
  TColorDialogOptions Options() const { return fOptions; }
  void SetOptions(TColorDialogOptions value) { fOptions = value; }

  bool Execute() override;

private:
  TColor fColor = clBlack;
  std::unique_ptr<TStringList> fCustomColors;
  TColorDialogOptions fOptions;
};

}  // namespace plat
