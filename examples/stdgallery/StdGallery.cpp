// The gallery of the standard controls (see StdGallery.h).
#include "StdGallery.h"

#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ComCtrls.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/Mask.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/Spin.h"
#include "platform/stdctrls/StdCtrls.h"

namespace stdgallery {

using namespace plat;

namespace {

// Owner and parent can differ: if the parent lies on a form, the form owns the new control;
// otherwise the parent itself does. A control placed in a group box or scroll box therefore still
// belongs to the form. A negative w or h keeps the size the control has right after construction.
// For example, Add<TButton>(page, "OkButton", 452, 8) keeps the button's default width and height.
template <class T>
T* Add(TWinControl* parent, const char* name, int32_t x, int32_t y, int32_t w = -1, int32_t h = -1) {
  TComponent* owner = GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent;
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w < 0 ? c->Width() : w, h < 0 ? c->Height() : h);
  return c;
}

// A small picture for the image and the speed buttons: a sun over a hill.
std::unique_ptr<TBitmap> Picture(int32_t w, int32_t h) {
  // The sun's diameter uses w / 3 for both axes, so it stays a circle. For 50 x 50 it spans (6, 6)
  // to (22, 22). The hill's ellipse runs from (-25, 33) to (75, 100), so only its upper arc falls
  // inside the picture.
  auto b = std::make_unique<TBitmap>(w, h);
  TCanvas& c = *b->Canvas();
  c.Brush()->SetColor(clAqua);
  c.FillRect({0, 0, w, h});
  c.Brush()->SetColor(clYellow);
  c.Pen()->SetColor(clOlive);
  c.Ellipse(w / 8, h / 8, w / 8 + w / 3, h / 8 + w / 3);
  c.Brush()->SetColor(clGreen);
  c.Pen()->SetColor(clGreen);
  c.Ellipse(-w / 2, h * 2 / 3, w * 3 / 2, h * 2);
  return b;
}

// A 16 x 16 glyph: a coloured square on fuchsia, which is transparent.
std::unique_ptr<TBitmap> Glyph(TColor color) {
  // The square spans 3 to 13 on both axes, leaving a fuchsia border around it, and the black pen
  // outlines it.
  auto b = std::make_unique<TBitmap>(16, 16);
  TCanvas& c = *b->Canvas();
  c.Brush()->SetColor(clFuchsia);
  c.FillRect({0, 0, 16, 16});
  c.Brush()->SetColor(color);
  c.Pen()->SetColor(clBlack);
  c.Rectangle(3, 3, 13, 13);
  return b;
}

}  // namespace

// Fills any windowed parent with three columns starting at x 8, 256 and 452. Every control goes
// through Add, so the same page works inside a form or inside another container.
void BuildStandardControlsPage(TWinControl* page) {
  // Left column: text entry.
  auto* nameLabel = Add<TLabel>(page, "NameLabel", 8, 12);
  nameLabel->SetCaption("&Name:");
  auto* name = Add<TEdit>(page, "NameEdit", 70, 8, 150);
  name->SetText("Jane Smith");
  // Only this label is linked to a control, so its &N accelerator moves the focus to the name
  // edit.
  nameLabel->SetFocusControl(name);
  auto* phoneLabel = Add<TLabel>(page, "PhoneLabel", 8, 40);
  phoneLabel->SetCaption("&Phone:");
  auto* phone = Add<TMaskEdit>(page, "PhoneEdit", 70, 36, 150);
  // The ";0" part of the mask keeps the literal brackets, space and dash out of the text. That is
  // why seven bare digits are assigned on the next line.
  phone->SetEditMask("!(999) 000-0000;0;_");
  phone->SetText("5551234");
  auto* countLabel = Add<TLabel>(page, "CountLabel", 8, 68);
  countLabel->SetCaption("&Copies:");
  auto* count = Add<TSpinEdit>(page, "CopiesEdit", 70, 64, 70);
  count->SetMinValue(1);
  count->SetMaxValue(99);
  // The limits 1 to 99 are set before the value, and 42 lies inside them.
  count->SetValue(42);
  auto* memo = Add<TMemo>(page, "NotesMemo", 8, 96, 212, 80);
  memo->Lines()->SetText("A memo keeps its lines\r\nand wraps the long ones at the right edge of the window.\r\n");
  memo->SetScrollBars(ssVertical);
  auto* colour = Add<TComboBox>(page, "ColourCombo", 8, 184, 100);
  // With csDropDownList only listed items can be chosen. Index 2 is Blue (Red 0, Green 1, Blue 2).
  colour->SetStyle(csDropDownList);
  colour->Items()->SetCommaText("Red,Green,Blue,Yellow");
  colour->SetItemIndex(2);
  auto* city = Add<TComboBox>(page, "CityCombo", 116, 184, 104);
  city->Items()->SetCommaText("Oslo,Paris,Rome");
  // This combo keeps the default style, so its text can be something not in the list, such as
  // Lisbon.
  city->SetText("Lisbon");
  auto* list = Add<TListBox>(page, "FruitList", 8, 214, 100, 92);
  list->Items()->SetCommaText("Apple,Banana,Cherry,Damson,Elder,Fig,Grape,Kiwi");
  list->SetItemIndex(1);
  auto* multi = Add<TListBox>(page, "MultiList", 116, 214, 104, 92);
  multi->SetMultiSelect(true);
  multi->Items()->SetCommaText("First,Second,Third,Fourth");
  // Multi-select is on, so two items can be selected at once: First (0) and Third (2).
  multi->SetSelected(0, true);
  multi->SetSelected(2, true);
  auto* disabled = Add<TLabel>(page, "DisabledLabel", 8, 314);
  disabled->SetCaption("A disabled label");
  disabled->SetEnabled(false);
  auto* hbar = Add<TScrollBar>(page, "HorzBar", 8, 336, 212);
  hbar->SetPosition(30);
  auto* vbar = Add<TScrollBar>(page, "VertBar", 228, 8, 16, 170);
  vbar->SetKind(sbVertical);
  vbar->SetBounds(228, 8, 17, 170);
  vbar->SetPosition(60);

  // Middle column: choices.
  auto* options = Add<TGroupBox>(page, "OptionsGroup", 256, 8, 180, 110);
  options->SetCaption("&Options");
  // Coordinates here are relative to the group box, not the page.
  auto* wrap = Add<TCheckBox>(options, "WrapCheck", 10, 20, 160);
  wrap->SetCaption("Word wrap");
  wrap->SetChecked(true);
  auto* bold = Add<TCheckBox>(options, "BoldCheck", 10, 40, 160);
  bold->SetCaption("Bold");
  auto* mixed = Add<TCheckBox>(options, "MixedCheck", 10, 60, 160);
  mixed->SetCaption("Some of them");
  // Grayed must be allowed first, or the third state has no place among the allowed states.
  mixed->SetAllowGrayed(true);
  mixed->SetState(cbGrayed);
  auto* off = Add<TCheckBox>(options, "OffCheck", 10, 80, 160);
  off->SetCaption("Not available");
  off->SetEnabled(false);
  auto* size = Add<TRadioGroup>(page, "SizeGroup", 256, 124, 180, 86);
  size->SetCaption("Size");
  size->Items()->SetCommaText("Small,Medium,Large");
  // Index 1 selects Medium.
  size->SetItemIndex(1);
  auto* left = Add<TRadioButton>(page, "LeftRadio", 262, 216, 80);
  left->SetCaption("Left");
  left->SetChecked(true);
  auto* right = Add<TRadioButton>(page, "RightRadio", 350, 216, 80);
  right->SetCaption("Right");
  // The box is 66 high, but its four buttons start at tops 4, 32, 60 and 88. The last one starts
  // below the visible area, so the box has content to scroll.
  auto* box = Add<TScrollBox>(page, "ScrollBox1", 256, 240, 180, 66);
  for (int i = 0; i < 4; ++i) {
    auto* inner = Add<TButton>(box, ("Inner" + std::to_string(i)).c_str(), 4, 4 + i * 28, 120);
    inner->SetCaption("Scrolled " + std::to_string(i + 1));
  }
  auto* status = Add<TStatusBar>(page, "StatusBar1", 0, 0);
  status->Panels()->Add()->SetText("Ready");
  // Only the first two panels get a width of 120; the third keeps its default.
  status->Panels()->Items(0)->SetWidth(120);
  status->Panels()->Add()->SetText("42 records");
  status->Panels()->Items(1)->SetWidth(120);
  status->Panels()->Add()->SetText("NUM");

  // Right column: buttons and graphics.
  auto* ok = Add<TButton>(page, "OkButton", 452, 8);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  auto* cancel = Add<TButton>(page, "CancelButton", 540, 8);
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  auto* okBit = Add<TBitBtn>(page, "OkBitBtn", 452, 40);
  okBit->SetKind(bkOK);
  auto* cancelBit = Add<TBitBtn>(page, "CancelBitBtn", 540, 40);
  cancelBit->SetKind(bkCancel);
  auto* help = Add<TBitBtn>(page, "HelpBitBtn", 452, 72);
  help->SetKind(bkHelp);
  auto* gone = Add<TButton>(page, "DisabledButton", 540, 72);
  gone->SetCaption("Disabled");
  gone->SetEnabled(false);
  const TColor colours[] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    // The three speed buttons sit 25 pixels apart and share group index 1, so they act as one
    // group. Only the middle, lime one starts down.
    auto* s = Add<TSpeedButton>(page, ("Speed" + std::to_string(i)).c_str(), 452 + i * 25, 104);
    std::unique_ptr<TBitmap> g = Glyph(colours[i]);
    s->SetGlyph(g.get());
    s->SetGroupIndex(1);
    if (i == 1) s->SetDown(true);
  }
  auto* flat = Add<TSpeedButton>(page, "FlatSpeed", 540, 104, 75);
  flat->SetFlat(true);
  flat->SetCaption("Flat");
  auto* raised = Add<TPanel>(page, "RaisedPanel", 452, 136, 163, 36);
  raised->SetCaption("A raised panel");
  auto* lowered = Add<TPanel>(page, "LoweredPanel", 452, 178, 163, 36);
  lowered->SetCaption("Lowered, inner raised");
  lowered->SetBevelOuter(bvLowered);
  lowered->SetBevelInner(bvRaised);
  lowered->SetBorderWidth(2);
  auto* bevel = Add<TBevel>(page, "Bevel1", 452, 222, 50, 50);
  (void)bevel;
  auto* shape = Add<TShape>(page, "Shape1", 510, 222, 50, 50);
  shape->SetShape(stCircle);
  shape->Brush()->SetColor(clYellow);
  auto* image = Add<TImage>(page, "Image1", 566, 222, 50, 50);
  std::unique_ptr<TBitmap> picture = Picture(50, 50);
  image->Picture()->SetBitmap(picture.get());
  auto* line = Add<TBevel>(page, "Line1", 452, 282, 163, 4);
  // A 4-pixel-high bevel drawn as a top line serves as a horizontal rule.
  line->SetShape(bsTopLine);
  auto* spin = Add<TSpinButton>(page, "SpinButton1", 452, 294);
  (void)spin;
  // Tab order 0 makes the name edit first in the tab sequence of the page.
  name->SetTabOrder(0);
}

TForm* CreateStandardControlsGallery(TComponent* owner) {
  auto* form = new TForm(owner);
  form->SetName("StandardControls");
  form->SetCaption("Standard controls");
  // The outer size set here is provisional: the two calls after it fix the client area at 640 x
  // 380, whatever the border and caption take.
  form->SetBounds(60, 40, 100, 100);
  form->SetClientWidth(640);
  form->SetClientHeight(380);
  BuildStandardControlsPage(form);
  // The edit gets the first focus only if it is found under that name; otherwise the form keeps
  // its default focus.
  if (auto* edit = form->FindComponentOf<TEdit>("NameEdit")) form->SetFirstFocus(edit);
  return form;
}

}  // namespace stdgallery
