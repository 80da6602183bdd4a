// The font dialog's form: family, style and size lists with their edits,
// the effects, the sample, and the checks OK makes.
#include "platform/stdctrls/FontDialog.h"

#include <memory>
#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdListBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

namespace plat {

// MinFontSize and MaxFontSize default to 0, which the constructor and Read take as no bound;
// Options defaults to fdEffects alone.
KIV_BEGIN_CLASS(TFontDialog)
  b.Prop("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
  b.Prop("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
  b.Prop("Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
  b.Prop("OnApply", &TFontDialog::OnApply, &TFontDialog::SetOnApply);
KIV_END_CLASS

namespace {

// Order matters: the index is 2 for bold plus 1 for italic, so "Bold Italic" is 3; StyleIndex and
// Read rely on it.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// The sizes the list offers; Read also accepts any other size typed into the edit.
const int32_t kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
struct NamedColor {
  const char* Name;
  TColor Color;
};
// Combo item i is kColors[i]; a "Custom" item, once added, is index 16.
const NamedColor kColors[] = {{"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
                              {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
                              {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
                              {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite}};

// Underline and strikeout are ignored: {fsBold, fsUnderline} gives 2, "Bold".
int StyleIndex(TFontStyles style) { return (style.Contains(fsBold) ? 2 : 0) + (style.Contains(fsItalic) ? 1 : 0); }

// Accepts 1 to 4 digits after trimming, so stoi cannot overflow and 9999 is the largest; signs,
// inner spaces and decimals fail, and "0" sets size to 0 but returns false.
bool ParseSize(const std::string& text, int32_t& size) {
  std::string t = Trim(text);
  if (t.empty() || t.size() > 4) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  size = std::stoi(t);
  return size > 0;
}

// An edit over a list: picking an item fills the edit, typing selects the matching item.
struct TPickList {
  TEdit* Edit = nullptr;
  TListBox* List = nullptr;
};

}  // namespace

class TFontDialogForm : public TDialogForm {
  KIV_CLASS(TFontDialogForm, TDialogForm)
public:
  explicit TFontDialogForm(TFontDialog& dialog);

  // Puts the form's values into `font`; false (with a message) when they are not acceptable.
  bool Read(TFont& font, bool quiet);

private:
  TPickList AddPick(const std::string& prefix, const std::string& caption, int32_t x, int32_t width);
  void ListClick(TObject* sender);
  void EditChange(TObject* sender);
  void OkClick(TObject*);
  void ApplyClick(TObject*);
  void UpdateSample();
  void SetColor(TColor color);

  TFontDialog& fDialog;
  TPickList fFace, fStyle, fSize;
  TCheckBox* fStrikeOut = nullptr;
  TCheckBox* fUnderline = nullptr;
  TComboBox* fColor = nullptr;
  TLabel* fSample = nullptr;
  TColor fOtherColor = clBlack;  // a colour not in the list, kept as it came
  // Set while the code itself fills edits or selects list items, so EditChange does not run again
  // for each change it causes.
  bool fSyncing = false;
};
KIV_IMPLEMENT_CLASS(TFontDialogForm)

TPickList TFontDialogForm::AddPick(const std::string& prefix, const std::string& caption, int32_t x, int32_t width) {
  AddLabel(prefix + "Label", caption, x, 6);
  TPickList pick;
  pick.Edit = AddEdit(prefix + "Edit", x, 22, width);
  pick.Edit->SetOnChange(TNotifyEvent(this, &TFontDialogForm::EditChange));
  pick.List = new TListBox(this);
  pick.List->SetName(prefix + "List");
  pick.List->SetParent(this);
  pick.List->SetBounds(x, 44, width, 104);
  pick.List->SetOnClick(TNotifyEvent(this, &TFontDialogForm::ListClick));
  return pick;
}

TFontDialogForm::TFontDialogForm(TFontDialog& dialog) : TDialogForm(Application), fDialog(dialog) {
  DialogKind = "Font";
  SetCaption("Font");
  SetClientWidth(432);
  SetClientHeight(264);
  TFontDialogOptions options = dialog.Options();
  fFace = AddPick("Face", "&Font:", 8, 150);
  fStyle = AddPick("Style", "Font st&yle:", 166, 104);
  fSize = AddPick("Size", "&Size:", 278, 56);
  // Without Screen the face list stays empty, and with fdForceFontExist every face is then
  // refused.
  if (Screen)
    for (int i = 0; i < Screen->Fonts()->Count(); ++i) fFace.List->Items()->Add(Screen->Fonts()->Strings(i));
  for (const char* style : kStyles) fStyle.List->Items()->Add(style);
  // With fdLimitSize only sizes inside the bounds are listed, a bound of 0 or less being open;
  // e.g. min 10 and max 20 list 10, 11, 12, 14, 16, 18 and 20.
  bool limit = options.Contains(fdLimitSize);
  for (int32_t size : kSizes)
    if (!limit || ((dialog.MinFontSize() <= 0 || size >= dialog.MinFontSize()) &&
                   (dialog.MaxFontSize() <= 0 || size <= dialog.MaxFontSize())))
      fSize.List->Items()->Add(std::to_string(size));
  // fdNoFaceSel, fdNoStyleSel and fdNoSizeSel disable only the edits; clicking the list still
  // fills them through ListClick.
  fFace.Edit->SetEnabled(!options.Contains(fdNoFaceSel));
  fStyle.Edit->SetEnabled(!options.Contains(fdNoStyleSel));
  fSize.Edit->SetEnabled(!options.Contains(fdNoSizeSel));

  auto* effects = new TGroupBox(this);
  effects->SetName("EffectsGroup");
  effects->SetParent(this);
  effects->SetCaption("Effects");
  effects->SetBounds(8, 156, 150, 100);
  // Without fdEffects the group is hidden, but its check boxes still start from the font, so Read
  // keeps the font's underline and strikeout.
  effects->SetVisible(options.Contains(fdEffects));
  fStrikeOut = new TCheckBox(this);
  fStrikeOut->SetName("StrikeOutCheck");
  fStrikeOut->SetParent(effects);
  fStrikeOut->SetCaption("Stri&keout");
  fStrikeOut->SetBounds(10, 18, 120, 17);
  // The check boxes reuse EditChange so the sample follows them.
  fStrikeOut->SetOnClick(TNotifyEvent(this, &TFontDialogForm::EditChange));
  fUnderline = new TCheckBox(this);
  fUnderline->SetName("UnderlineCheck");
  fUnderline->SetParent(effects);
  fUnderline->SetCaption("&Underline");
  fUnderline->SetBounds(10, 38, 120, 17);
  fUnderline->SetOnClick(TNotifyEvent(this, &TFontDialogForm::EditChange));
  AddLabel("ColorLabel", "&Color:", 10, 58, effects);
  fColor = new TComboBox(this);
  fColor->SetName("ColorCombo");
  fColor->SetParent(effects);
  fColor->SetStyle(csDropDownList);
  fColor->SetBounds(10, 72, 128, 21);
  for (const NamedColor& c : kColors) fColor->Items()->Add(c.Name);
  fColor->SetOnChange(TNotifyEvent(this, &TFontDialogForm::EditChange));

  auto* sampleBox = new TGroupBox(this);
  sampleBox->SetName("SampleGroup");
  sampleBox->SetParent(this);
  sampleBox->SetCaption("Sample");
  sampleBox->SetBounds(166, 156, 168, 100);
  fSample = AddLabel("SampleText", "AaBbYyZz", 8, 20, sampleBox);
  fSample->SetAutoSize(false);
  fSample->SetBounds(8, 18, 152, 74);
  fSample->SetAlignment(taCenter);
  fSample->SetLayout(tlCenter);

  TButton* ok = AddButton("OKButton", "OK", 348, 22);
  ok->SetDefault(true);
  ok->SetOnClick(TNotifyEvent(this, &TFontDialogForm::OkClick));
  // Cancel ends the modal loop with mrCancel directly; OK goes through OkClick so the values are
  // checked first.
  AddButton("CancelButton", "Cancel", 348, 50, mrCancel)->SetCancel(true);
  TButton* apply = AddButton("ApplyButton", "&Apply", 348, 78);
  apply->SetVisible(options.Contains(fdApplyButton));
  apply->SetOnClick(TNotifyEvent(this, &TFontDialogForm::ApplyClick));
  AddButton("HelpButton", "&Help", 348, 106)->SetVisible(options.Contains(fdShowHelp));

  // The dialog's font.
  TFont* font = dialog.Font();
  // Filling the edits with fSyncing set skips EditChange for each one; the single EditChange call
  // below then selects the matching list items and draws the sample.
  fSyncing = true;
  fFace.Edit->SetText(font->Name());
  fStyle.Edit->SetText(kStyles[StyleIndex(font->Style())]);
  fSize.Edit->SetText(std::to_string(font->Size()));
  fStrikeOut->SetChecked(font->Style().Contains(fsStrikeOut));
  fUnderline->SetChecked(font->Style().Contains(fsUnderline));
  fSyncing = false;
  SetColor(font->Color());
  EditChange(nullptr);
  SetFirstFocus(fFace.Edit);

  // Headless answers fill the controls; Style matches any letter case, writes the name as listed,
  // and throws on anything else.
  AddValue("Name", [this](const std::string& v) { fFace.Edit->SetText(v); });
  AddValue("Size", [this](const std::string& v) { fSize.Edit->SetText(v); });
  AddValue("Style", [this](const std::string& v) {
    for (const char* style : kStyles)
      if (SameText(v, style)) return fStyle.Edit->SetText(style);
    throw EUnansweredQuestion("The scripted value Style=\"" + v +
                              "\" is no font style (Regular, Italic, Bold, Bold Italic)");
  });
  AddValue("Underline", [this](const std::string& v) { fUnderline->SetChecked(ScriptFlag(v)); });
  AddValue("StrikeOut", [this](const std::string& v) { fStrikeOut->SetChecked(ScriptFlag(v)); });
  AddValue("Color", [this](const std::string& v) { SetColor(ScriptColor("Color", v)); });
}

// Selects the item whose RGB equals the colour (the last one if several do) and redraws the
// sample; e.g. clMaroon selects index 1.
void TFontDialogForm::SetColor(TColor color) {
  int index = -1;
  for (size_t i = 0; i < std::size(kColors); ++i)
    if (ColorToRGB(kColors[i].Color) == ColorToRGB(color)) index = static_cast<int>(i);
  if (index < 0) {
    // A colour outside the list stays as it is until another is picked.
    fOtherColor = color;
    // Adds "Custom" only while the list holds just the 16 named colours, so it is never added
    // twice.
    if (fColor->Items()->Count() == static_cast<int>(std::size(kColors))) fColor->Items()->Add("Custom");
    index = static_cast<int>(std::size(kColors));
  }
  fColor->SetItemIndex(index);
  UpdateSample();
}

// Copies the clicked item into its edit; that edit's change then runs EditChange, which reselects
// the item and redraws the sample.
void TFontDialogForm::ListClick(TObject* sender) {
  for (TPickList* pick : {&fFace, &fStyle, &fSize})
    if (sender == pick->List && pick->List->ItemIndex() >= 0)
      pick->Edit->SetText(pick->List->Items()->Strings(pick->List->ItemIndex()));
}

// Selects in each list the item equal to its trimmed edit text, ignoring case (the last match), or
// no item when none matches.
void TFontDialogForm::EditChange(TObject*) {
  if (fSyncing) return;
  fSyncing = true;
  for (TPickList* pick : {&fFace, &fStyle, &fSize}) {
    int32_t index = -1;
    for (int32_t i = 0; i < pick->List->Items()->Count(); ++i)
      if (SameText(pick->List->Items()->Strings(i), Trim(pick->Edit->Text()))) index = i;
    pick->List->SetItemIndex(index);
  }
  fSyncing = false;
  UpdateSample();
}

void TFontDialogForm::UpdateSample() {
  if (fSample == nullptr) return;
  // Reads the form quietly into a copy of the dialog's font; while the input is not acceptable the
  // sample keeps its last font.
  TFont font;
  font.Assign(fDialog.Font());
  if (Read(font, true)) fSample->Font()->Assign(&font);
}

// Checks run in order (face, face in the list under fdForceFontExist, size digits, size bounds,
// style) and the first failure returns false, with its message unless quiet; font is written only
// after all pass.
bool TFontDialogForm::Read(TFont& font, bool quiet) {
  std::string face = Trim(fFace.Edit->Text());
  TFontDialogOptions options = fDialog.Options();
  auto refuse = [quiet](const std::string& text) {
    if (!quiet) MessageDlg(text, mtWarning, {mbOK}, 0);
    return false;
  };
  if (face.empty()) return refuse("Choose a font from the list of fonts.");
  if (options.Contains(fdForceFontExist) && fFace.List->Items()->IndexOf(face) < 0)
    return refuse("There is no font with that name.\nChoose a font from the list of fonts.");
  int32_t size = 0;
  if (!ParseSize(fSize.Edit->Text(), size)) return refuse("Size must be a number.");
  if (options.Contains(fdLimitSize)) {
    // A bound of 0 or less becomes 1 or 1638; with both at 0 the range is 1 to 1638, although
    // ParseSize alone allows up to 9999.
    int32_t lo = fDialog.MinFontSize() > 0 ? fDialog.MinFontSize() : 1;
    int32_t hi = fDialog.MaxFontSize() > 0 ? fDialog.MaxFontSize() : 1638;
    if (size < lo || size > hi)
      return refuse("Size must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " points.");
  }
  // The style list holds kStyles in order, so its index carries the bits: 3 means bold and italic.
  int style = fStyle.List->Items()->IndexOf(Trim(fStyle.Edit->Text()));
  if (style < 0) return refuse("This font style is not available.\nChoose a style from the list of styles.");
  TFontStyles styles;
  if (style & 2) styles += fsBold;
  if (style & 1) styles += fsItalic;
  if (fUnderline->Checked()) styles += fsUnderline;
  if (fStrikeOut->Checked()) styles += fsStrikeOut;
  // Index 16 (Custom) or -1 falls back to fOtherColor.
  int32_t color = fColor->ItemIndex();
  // A face found in the list takes the list's spelling; otherwise the typed name is used as is.
  font.SetName(fFace.List->Items()->IndexOf(face) >= 0
                   ? fFace.List->Items()->Strings(fFace.List->Items()->IndexOf(face))
                   : face);
  font.SetSize(size);
  font.SetStyle(styles);
  font.SetColor(color >= 0 && color < static_cast<int32_t>(std::size(kColors)) ? kColors[color].Color : fOtherColor);
  return true;
}

// A refused value keeps the form open; only acceptable values reach the dialog's font and end the
// modal loop with mrOk.
void TFontDialogForm::OkClick(TObject*) {
  TFont font;
  font.Assign(fDialog.Font());
  if (!Read(font, false)) return;
  fDialog.Font()->Assign(&font);
  SetModalResult(mrOk);
}

// Writes the font and fires OnApply with the form still open; Execute undoes this when the dialog
// ends without OK.
void TFontDialogForm::ApplyClick(TObject*) {
  TFont font;
  font.Assign(fDialog.Font());
  if (!Read(font, false)) return;
  fDialog.Font()->Assign(&font);
  if (fDialog.OnApply()) fDialog.OnApply()(&fDialog);
}

// -- TFontDialog ---------------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), fFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  // Apply may change Font while the form shows; Cancel puts it back.
  TFont before;
  before.Assign(fFont.get());
  // A new form each call, freed by the unique_ptr when Execute returns.
  auto form = std::make_unique<TFontDialogForm>(*this);
  TObjectGuard guard(this);
  bool ok = RunModal(form.get());
  // The guard skips the restore when the dialog, and with it fFont, was freed while the form ran.
  if (!ok && !guard.Destroyed()) fFont->Assign(&before);
  return ok;
}

}  // namespace plat
