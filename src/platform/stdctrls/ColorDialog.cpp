// The colour dialog's form: the basic and custom swatch grids, the parts
// of the colour with a preview, and the custom colour lines.
#include "platform/stdctrls/ColorDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/Spin.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualKeys.h"

namespace plat {

// Builds and runs the colour dialog's modal form. One swatch-grid control shows the 48 basic
// colours and the 16 custom colours. Three 0..255 spin edits hold the red, green and blue parts of
// the colour being chosen, next to a preview panel. Picking a swatch pushes its colour into the
// spin edits through SetChosen, and editing a part repaints the preview from the clamped parts.
// TColorDialog::Execute builds the form from Color, Options and the CustomColors lines, runs it
// modally, and reads back the chosen colour and all 16 custom swatches only on OK.
KIV_BEGIN_CLASS(TColorDialog)
  b.Prop("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(clBlack);
  b.Prop("Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions{});
KIV_END_CLASS

namespace {

// Six rows of eight: light tints, pure hues, deep shades, darker shades,
// the darkest, then the neutral and earthen colours.
const TColor kBasic[kBasicColorCount] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

// The custom grid has this many swatches: the constructor fills exactly 16, and AddCustomClick and
// Execute wrap around and index by this count.
constexpr int kCustomCount = 16;

// Maps 0..15 to the CustomColors keys by adding the index to 'A', so 0 gives "ColorA" and 2 gives
// "ColorC".
std::string CustomName(int index) { return std::string("Color") + static_cast<char>('A' + index); }

// A grid of colour swatches; a click or the arrow keys choose one.
class TColorSwatches : public TCustomControl {
  KIV_CLASS(TColorSwatches, TCustomControl)
public:
  // The tab stop lets the grid take focus, so it receives the arrow keys handled in KeyDown.
  explicit TColorSwatches(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }

  // Swatch colours in row-major order; a colour's index is also its cell number, and the owning
  // form fills this list and reads it back.
  std::vector<TColor> Colors;
  // Cells per row; Cell divides the width by it, and KeyDown moves up and down by it.
  int32_t Columns = 8;
  // Index of the highlighted swatch, or -1 for none; the form may set it directly, which does not
  // fire OnSelect.
  int32_t Selected = -1;
  TNotifyEvent OnSelect;

  // Ignores an out-of-range index. Otherwise it repaints and fires OnSelect even when the index is
  // unchanged, so pressing an arrow at an edge applies the same colour again.
  void Select(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(Colors.size())) return;
    Selected = index;
    Invalidate();
    if (OnSelect) OnSelect(this);
  }

protected:
  // Splits the client area into equal cells, with the row count rounded up. For the basic grid, 48
  // colours in 8 columns give 6 rows, and 216x132 pixels give 27x22 cells, so index 9 lies at x
  // 27, y 22. Integer division leaves any remainder pixels unused at the right and bottom.
  TRect Cell(int32_t index) const {
    int32_t rows = (static_cast<int32_t>(Colors.size()) + Columns - 1) / Columns;
    int32_t w = Width() / Columns, h = rows ? Height() / rows : 0;
    int32_t x = index % Columns * w, y = index / Columns * h;
    return {x, y, x + w, y + h};
  }

  // Fills the whole client with the face colour, then draws each cell: a sunken edge inset 3
  // pixels, and the colour inset 2 more, so a 27x22 cell shows a 17x12 block. The selected cell
  // also gets a one-pixel frame just inside the cell and, while focused, a focus rectangle on the
  // cell itself.
  void Paint() override {
    TCanvas& c = *Canvas();
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(ClientRect());
    for (int32_t i = 0; i < static_cast<int32_t>(Colors.size()); ++i) {
      TRect r = Cell(i);
      TRect swatch{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
      if (i == Selected) {
        c.Brush()->SetColor(clWindowText);
        c.FrameRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
        if (Focused()) c.DrawFocusRect(r);
      }
      c.DrawEdge(swatch, EDGE_SUNKEN, BF_RECT);
      c.Brush()->SetColor(Colors[static_cast<size_t>(i)]);
      c.FillRect({swatch.Left + 2, swatch.Top + 2, swatch.Right - 2, swatch.Bottom - 2});
    }
  }

  // Takes focus first so the keys follow a click, then selects the first cell under the point; a
  // click outside every cell changes nothing.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus()) SetFocus();
    for (int32_t i = 0; i < static_cast<int32_t>(Colors.size()); ++i)
      if (PtInRect(Cell(i), {x, y})) return Select(i);
  }

  // With nothing selected, moves start from index 0, so VK_RIGHT selects 1. Moves stop at the
  // grid's edges: in the basic grid VK_UP goes from 9 to 1 but stays at 3. Keys other than the
  // four arrows return before Select.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    TCustomControl::KeyDown(key, shift);
    int32_t at = std::max<int32_t>(Selected, 0);
    int32_t count = static_cast<int32_t>(Colors.size());
    switch (key) {
      case VK_LEFT: at = at > 0 ? at - 1 : at; break;
      case VK_RIGHT: at = at + 1 < count ? at + 1 : at; break;
      case VK_UP: at = at >= Columns ? at - Columns : at; break;
      case VK_DOWN: at = at + Columns < count ? at + Columns : at; break;
      default: return;
    }
    Select(at);
  }
};
KIV_IMPLEMENT_CLASS(TColorSwatches)

}  // namespace

// Exposes the same table the form shows, in display order.
const TColor* BasicColors() { return kBasic; }

// The modal form behind TColorDialog::Execute; the colour being chosen lives only in the three
// spin edits.
class TColorDialogForm : public TDialogForm {
  KIV_CLASS(TColorDialogForm, TDialogForm)
public:
  explicit TColorDialogForm(TColorDialog& dialog);

  // Rebuilt from the spin edits on each call, so it reflects both swatch picks and typed parts.
  TColor Chosen() const { return RGB(Part(0), Part(1), Part(2)); }
  std::vector<TColor> Custom() const { return fCustom->Colors; }

private:
  TSpinEdit* AddPart(int index, const std::string& caption);
  // Clamps the spin edit's value to 0..255 before narrowing it to a byte, so an entry of 300 reads
  // as 255 instead of wrapping.
  uint8_t Part(int index) const { return static_cast<uint8_t>(std::clamp(fParts[index]->Value(), 0, 255)); }
  void SetChosen(TColor color);
  void SwatchSelect(TObject* sender);
  void PartChange(TObject*);
  void DefineClick(TObject*);
  void AddCustomClick(TObject*);
  void ShowParts(bool show);

  TColorSwatches* fBasic = nullptr;
  TColorSwatches* fCustom = nullptr;
  TSpinEdit* fParts[3] = {};
  TPanel* fPreview = nullptr;
  // The full-open controls (preview, part labels and edits, add button), which ShowParts shows or
  // hides together.
  std::vector<TControl*> fFullPart;
  // True while SetChosen writes the three parts, so PartChange leaves the preview alone until all
  // three are set.
  bool fSetting = false;
};
KIV_IMPLEMENT_CLASS(TColorDialogForm)

TSpinEdit* TColorDialogForm::AddPart(int index, const std::string& caption) {
  static const char* const names[] = {"Red", "Green", "Blue"};
  // Rows sit 28 pixels apart from y 132, so red, green and blue land at 132, 160 and 188; each
  // label is 4 pixels lower to line up with its edit's text.
  int32_t y = 132 + index * 28;
  fFullPart.push_back(AddLabel(std::string(names[index]) + "Label", caption, 236, y + 4));
  auto* spin = new TSpinEdit(this);
  spin->SetName(std::string(names[index]) + "Edit");
  spin->SetParent(this);
  spin->SetBounds(286, y, 60, 21);
  spin->SetMinValue(0);
  spin->SetMaxValue(255);
  spin->SetOnChange(TNotifyEvent(this, &TColorDialogForm::PartChange));
  fFullPart.push_back(spin);
  return spin;
}

// Created with Application as its owner; Execute also holds it in a unique_ptr, which destroys it
// when the run ends.
TColorDialogForm::TColorDialogForm(TColorDialog& dialog) : TDialogForm(Application) {
  DialogKind = "Color";
  SetCaption("Color");
  SetClientHeight(262);
  AddLabel("BasicLabel", "&Basic colors:", 8, 6);
  fBasic = new TColorSwatches(this);
  fBasic->SetName("BasicColors");
  fBasic->SetParent(this);
  fBasic->SetBounds(8, 22, 216, 132);
  fBasic->Colors.assign(kBasic, kBasic + kBasicColorCount);
  fBasic->OnSelect = TNotifyEvent(this, &TColorDialogForm::SwatchSelect);
  AddLabel("CustomLabel", "&Custom colors:", 8, 160);
  fCustom = new TColorSwatches(this);
  fCustom->SetName("CustomColors");
  fCustom->SetParent(this);
  fCustom->SetBounds(8, 176, 216, 44);
  // Each swatch starts white and stays white when its line is absent or, after trimming, is not
  // six hex digits, because HexToColor writes only on success.
  for (int i = 0; i < kCustomCount; ++i) {
    TColor color = clWhite;
    HexToColor(Trim(dialog.CustomColors()->Values(CustomName(i))), color);
    fCustom->Colors.push_back(color);
  }
  // The first custom swatch is preselected, so the first addition fills ColorA.
  fCustom->Selected = 0;
  fCustom->OnSelect = TNotifyEvent(this, &TColorDialogForm::SwatchSelect);
  TButton* define = AddButton("DefineButton", "&Define Custom Colors >>", 8, 230);
  define->SetWidth(216);
  // Disabled under cdPreventFullOpen; ShowParts also disables it once the parts are visible.
  define->SetEnabled(!dialog.Options().Contains(cdPreventFullOpen));
  define->SetOnClick(TNotifyEvent(this, &TColorDialogForm::DefineClick));

  fPreview = new TPanel(this);
  fPreview->SetName("Preview");
  fPreview->SetParent(this);
  fPreview->SetBounds(236, 22, 110, 96);
  fPreview->SetBevelOuter(bvLowered);
  fPreview->SetCaption("");
  fFullPart.push_back(fPreview);
  fParts[0] = AddPart(0, "&Red:");
  fParts[1] = AddPart(1, "&Green:");
  fParts[2] = AddPart(2, "Bl&ue:");
  TButton* add = AddButton("AddCustomButton", "&Add to Custom Colors", 236, 230);
  add->SetWidth(110);
  add->SetOnClick(TNotifyEvent(this, &TColorDialogForm::AddCustomClick));
  fFullPart.push_back(add);

  // ShowParts places OK, Cancel and Help by finding them under these names, so these buttons must
  // exist before it is called below.
  TButton* ok = AddButton("OKButton", "OK", 0, 0, mrOk);
  ok->SetDefault(true);
  AddButton("CancelButton", "Cancel", 0, 0, mrCancel)->SetCancel(true);
  AddButton("HelpButton", "&Help", 0, 0)->SetVisible(dialog.Options().Contains(cdShowHelp));
  ShowParts(dialog.Options().Contains(cdFullOpen));

  // ColorToRGB turns a system colour into plain RGB, so it can match a basic swatch and be split
  // into parts.
  TColor color = ColorToRGB(dialog.Color());
  SetChosen(color);
  // The loop has no break, so a colour listed twice highlights its later index; a colour not in
  // the table leaves no basic swatch selected.
  for (int i = 0; i < kBasicColorCount; ++i)
    if (kBasic[i] == color) fBasic->Selected = i;
  SetFirstFocus(fBasic);

  // Color accepts whatever ScriptColor parses and goes through SetChosen like a swatch pick. Red,
  // Green and Blue take a whole number and reject values outside 0..255 with EUnansweredQuestion
  // before touching the spin edit.
  AddValue("Color", [this](const std::string& v) { SetChosen(ScriptColor("Color", v)); });
  for (int i = 0; i < 3; ++i) {
    static const char* const names[] = {"Red", "Green", "Blue"};
    AddValue(names[i], [this, i](const std::string& v) {
      int32_t n = ScriptNumber(names[i], v);
      if (n < 0 || n > 255)
        throw EUnansweredQuestion(std::string("The scripted value ") + names[i] + " must lie between 0 and 255");
      fParts[i]->SetValue(n);
    });
  }
}

// Widens the client from 300 to 432 pixels when showing the parts. It moves OK, Cancel and Help to
// x 356 (or 232 when hidden), stacked at y 22, 50 and 78.
void TColorDialogForm::ShowParts(bool show) {
  for (TControl* c : fFullPart) c->SetVisible(show);
  SetClientWidth(show ? 432 : 300);
  int32_t x = show ? 356 : 232;
  int32_t y = 22;
  for (const char* name : {"OKButton", "CancelButton", "HelpButton"}) {
    FindButton(name)->SetBounds(x, y, 66, 23);
    y += 28;
  }
  // Only the constructor and DefineClick call this, so once opened the parts stay visible and the
  // button that opens them stays disabled.
  if (show) FindButton("DefineButton")->SetEnabled(false);
}

// Splits the colour into its three bytes: RGB(255, 128, 0) sets the edits to 255, 128 and 0. With
// fSetting raised, PartChange skips the preview, and the preview is then set once from the parts.
void TColorDialogForm::SetChosen(TColor color) {
  TColor rgb = ColorToRGB(color);
  fSetting = true;
  fParts[0]->SetValue(GetRValue(rgb));
  fParts[1]->SetValue(GetGValue(rgb));
  fParts[2]->SetValue(GetBValue(rgb));
  fSetting = false;
  fPreview->SetColor(Chosen());
}

void TColorDialogForm::SwatchSelect(TObject* sender) {
  auto* swatches = static_cast<TColorSwatches*>(sender);
  // Both grids share this handler; a grid with no selection leaves the colour alone.
  if (swatches->Selected >= 0) SetChosen(swatches->Colors[static_cast<size_t>(swatches->Selected)]);
}

void TColorDialogForm::PartChange(TObject*) {
  if (!fSetting) fPreview->SetColor(Chosen());
}

void TColorDialogForm::DefineClick(TObject*) { ShowParts(true); }

void TColorDialogForm::AddCustomClick(TObject*) {
  // Writes the chosen colour into the selected custom swatch (index 0 if none), then selects the
  // next one, wrapping from 15 to 0. Selected is set directly, so OnSelect does not fire and the
  // spin edits keep the colour just added.
  int32_t at = std::max<int32_t>(fCustom->Selected, 0);
  fCustom->Colors[static_cast<size_t>(at)] = Chosen();
  fCustom->Selected = (at + 1) % kCustomCount;
  fCustom->Invalidate();
}

// -- TColorDialog --------------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), fCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() {
  auto form = std::make_unique<TColorDialogForm>(*this);
  // Cancel, or any result other than OK, returns false before anything is copied back.
  if (!RunModal(form.get())) return false;
  fColor = form->Chosen();
  std::vector<TColor> custom = form->Custom();
  // Writes all 16 swatches as six-digit hex under their ColorX keys, including the ones that
  // started white.
  for (int i = 0; i < kCustomCount; ++i)
    fCustomColors->SetValues(CustomName(i), ColorToHex(custom[static_cast<size_t>(i)]));
  return true;
}

}  // namespace plat
