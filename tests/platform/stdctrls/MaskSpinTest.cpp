// Masked edits, spin edits and spin buttons, status bars and scroll boxes,
// driven by injected keys and mouse; and the registration of every control
// class, so that a text form naming them reads back.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ComCtrls.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/Mask.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/Spin.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdListBox.h"

using namespace plat;
using namespace stdtest;

namespace {

class MaskSpinTest : public StdCtrlsTest {};

}  // namespace

TEST_F(MaskSpinTest, TypingFillsThePositionsOfTheMaskAndSkipsLiterals) {
  TForm* form = NewForm();
  TMaskEdit* edit = Make<TMaskEdit>(form, 10, 10);
  edit->SetEditMask("!(999) 000-0000;0;_");
  EXPECT_EQ(edit->EditText(), "(___) ___-____");
  EXPECT_EQ(edit->MaxLength(), 14);
  TCounter changes;
  edit->SetOnChange(changes.Event());
  form->Show();
  edit->SetFocus();
  Press(VK_HOME);
  Type("555x1234567");
  EXPECT_EQ(edit->EditText(), "(555) 123-4567");
  EXPECT_EQ(changes.Count, 10);  // the letter was refused
  EXPECT_EQ(MessageBeepLog().size(), 1u);
  EXPECT_EQ(edit->Text(), "5551234567");  // the literals are not saved
  // Backspace and Delete blank positions; the literals stay.
  Press(VK_BACK);
  EXPECT_EQ(edit->EditText(), "(555) 123-456_");
  Press(VK_HOME);
  Press(VK_RIGHT);
  Press(VK_DELETE);
  EXPECT_EQ(edit->EditText(), "(_55) 123-456_");
  Press(VK_HOME);
  Press(VK_RIGHT, {ssShift});
  Press(VK_RIGHT, {ssShift});
  Press(VK_RIGHT, {ssShift});
  Type("9");  // the selection "(_5" is blanked first
  EXPECT_EQ(edit->EditText(), "(9_5) 123-456_");
  // Escape puts back what the edit had when it got the focus.
  Press(VK_ESCAPE);
  EXPECT_EQ(edit->EditText(), "(___) ___-____");
}

TEST_F(MaskSpinTest, CaseConversionLiteralsInTextAndSettingText) {
  TForm* form = NewForm();
  TMaskEdit* edit = Make<TMaskEdit>(form, 10, 10);
  edit->SetEditMask(">LL<ll-00;1;*");
  form->Show();
  edit->SetFocus();
  Press(VK_HOME);
  Type("abCD12");
  EXPECT_EQ(edit->EditText(), "ABcd-12");
  EXPECT_EQ(edit->Text(), "ABcd-12");  // literals saved
  edit->SetText("XYzw-34");
  EXPECT_EQ(edit->EditText(), "XYzw-34");
  EXPECT_EQ(FormatMaskText("000-00;0;_", "12345"), "123-45");
  EXPECT_EQ(FormatMaskText("000-00;0;_", "12"), "12_-__");
  // '!': a short text fills the mask from the right, its blanks lead.
  EXPECT_EQ(FormatMaskText("!999;0;_", "5"), "__5");
  EXPECT_EQ(FormatMaskText("!999-99;1;_", "4-56"), "__4-56");
  EXPECT_EQ(FormatMaskText("!999;0;_", "123"), "123");
  EXPECT_FALSE(MaskGetMaskSave("000;0;_"));
  EXPECT_EQ(MaskGetMaskBlank("000;1;#"), '#');
  // No mask: a plain edit.
  edit->SetEditMask("");
  Type("free text");
  EXPECT_NE(edit->Text().find("free text"), std::string::npos);
}

TEST_F(MaskSpinTest, LeavingAnIncompleteEditKeepsTheFocusAndReportsTheError) {
  TForm* form = NewForm();
  TMaskEdit* edit = Make<TMaskEdit>(form, 10, 10);
  TEdit* next = Make<TEdit>(form, 10, 50);
  edit->SetEditMask("00/00;1;_");
  form->Show();
  edit->SetFocus();
  Press(VK_HOME);
  Type("1");
  Automation().AnswerWith(mrOk);
  Press(VK_TAB);
  EXPECT_TRUE(edit->Focused());
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_NE(Automation().LastQuestion()->Text.find("Invalid input value"), std::string::npos);
  Type("2");  // the caret sits on the first empty position
  Type("34");
  EXPECT_EQ(edit->EditText(), "12/34");
  Press(VK_TAB);
  EXPECT_TRUE(next->Focused());
  EXPECT_NO_THROW(edit->ValidateEdit());
}

TEST_F(MaskSpinTest, SpinEditsStepWithKeysAndButtonsWithinTheirLimits) {
  TForm* form = NewForm();
  TSpinEdit* spin = Make<TSpinEdit>(form, 10, 10);
  spin->SetMinValue(0);
  spin->SetMaxValue(10);
  spin->SetIncrement(3);
  TCounter changes;
  spin->SetOnChange(changes.Event());
  form->Show();
  EXPECT_EQ(spin->Value(), 0);
  ASSERT_NE(spin->Button(), nullptr);
  EXPECT_EQ(spin->Button()->Parent(), spin);
  spin->SetFocus();
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(spin->Value(), 6);
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(spin->Value(), 10);  // held at the maximum
  Press(VK_DOWN);
  EXPECT_EQ(spin->Value(), 7);
  EXPECT_GE(changes.Count, 4);
  // The down half of the spin button, held: a click, then repeats.
  TTimerSpeedButton* down = spin->Button()->DownButton();
  Clock().Advance(1000);
  input::MoveOver(down);
  input::MouseDown();
  Clock().Advance(401);
  input::Settle();
  Clock().Advance(101);
  input::Settle();
  input::MouseUp();
  EXPECT_EQ(spin->Value(), 0);  // 7, then 4 and 1 repeated, then 0 for the click on release
  EXPECT_TRUE(spin->Focused());  // the edit kept the focus
  // Only what a number has can be typed.
  spin->SelectAll();
  ClearMessageBeepLog();
  Type("4a2");
  EXPECT_EQ(spin->Text(), "42");
  EXPECT_EQ(MessageBeepLog().size(), 1u);
  // Leaving puts the value within the limits.
  TEdit* other = Make<TEdit>(form, 10, 60);
  other->SetFocus();
  EXPECT_EQ(spin->Value(), 10);
  spin->SetEditorEnabled(false);
  spin->SetFocus();
  Type("5");
  EXPECT_EQ(spin->Value(), 10);
}

TEST_F(MaskSpinTest, ASpinButtonReportsItsHalves) {
  TForm* form = NewForm();
  TSpinButton* spin = Make<TSpinButton>(form, 10, 10);
  int ups = 0, downs = 0;
  spin->SetOnUpClick([&ups](TObject*) { ++ups; });
  spin->SetOnDownClick([&downs](TObject*) { ++downs; });
  form->Show();
  EXPECT_EQ(spin->Width(), 20);
  EXPECT_EQ(spin->Height(), 25);
  EXPECT_EQ(spin->UpButton()->Height(), 12);
  Click(spin->UpButton());
  Click(spin->DownButton());
  Click(spin->DownButton());
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 2);
  spin->SetTabStop(true);
  spin->SetFocus();
  Press(VK_UP);
  EXPECT_EQ(ups, 2);
}

TEST_F(MaskSpinTest, StatusBarsShowPanelsSideBySideOrOneSimplePanel) {
  TForm* form = NewForm(300, 200);
  TStatusBar* bar = Make<TStatusBar>(form, 0, 0);
  TStatusPanel* first = bar->Panels()->Add();
  first->SetWidth(80);
  first->SetText("Ready");
  TStatusPanel* second = bar->Panels()->Add();
  second->SetWidth(60);
  second->SetStyle(psOwnerDraw);
  TStatusPanel* third = bar->Panels()->Add();
  third->SetText("NUM");
  std::vector<TRect> drawn;
  bar->SetOnDrawPanel([&drawn](TStatusBar*, TStatusPanel*, const TRect& r) { drawn.push_back(r); });
  form->Show();
  EXPECT_EQ(bar->Align(), alBottom);
  EXPECT_EQ(bar->Top(), 200 - 19);
  EXPECT_EQ(bar->Width(), 300);
  EXPECT_EQ(bar->PanelRect(0), (TRect{0, 2, 80, 19}));
  EXPECT_EQ(bar->PanelRect(1), (TRect{82, 2, 142, 19}));
  EXPECT_EQ(bar->PanelRect(2), (TRect{144, 2, 300 - 12, 19}));  // the last one to the size grip
  input::Settle();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), (TRect{83, 3, 141, 18}));
  // A lowered panel: shadow on top, highlight below.
  EXPECT_TRUE(PixelIs(bar, 40, 2, clBtnShadow));
  EXPECT_TRUE(PixelIs(bar, 40, 18, clBtnHighlight));
  EXPECT_GT(CountPixels(bar, {2, 3, 78, 18}, clBtnText), 5);
  bar->SetSimplePanel(true);
  bar->SetSimpleText("Saving");
  EXPECT_EQ(bar->PanelRect(0), (TRect{0, 2, 288, 19}));
  EXPECT_GT(CountPixels(bar, {2, 3, 80, 18}, clBtnText), 5);
  // Panels stream as a collection.
  form->SetName("Holder");
  bar->SetName("Status");
  bar->SetSimplePanel(false);
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Panels = <"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* bar2 = copy->FindComponentOf<TStatusBar>("Status");
  ASSERT_NE(bar2, nullptr);
  ASSERT_EQ(bar2->Panels()->Count(), 3);
  EXPECT_EQ(bar2->Panels()->Items(0)->Text(), "Ready");
  EXPECT_EQ(bar2->Panels()->Items(1)->Style(), psOwnerDraw);
  EXPECT_EQ(bar2->Panels()->Items(1)->Width(), 60);
}

TEST_F(MaskSpinTest, AScrollBoxScrollsItsChildrenIntoView) {
  TForm* form = NewForm();
  TScrollBox* box = Make<TScrollBox>(form, 10, 10, 150, 100);
  TEdit* near = Make<TEdit>(box, 5, 5);
  TEdit* far = Make<TEdit>(box, 5, 300);
  form->Show();
  EXPECT_NE(GetWindowLong(box->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLong(box->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, static_cast<int32_t>(WS_EX_CLIENTEDGE));
  box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(near->Top(), 5 - 8);
  box->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(near->Top(), 5);
  far->SetFocus();
  EXPECT_GE(far->Top(), 0);
  EXPECT_LE(far->Top() + far->Height(), box->ClientHeight());
  EXPECT_GT(box->ScrollPos(sbVertical), 0);
  // ScrollBy moves every child.
  int32_t before = near->Top();
  box->ScrollBy(0, 10);
  EXPECT_EQ(near->Top(), before + 10);
}

TEST_F(MaskSpinTest, EveryControlClassIsRegisteredAndReadsFromAForm) {
  for (const char* name :
       {"TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TRadioButton", "TListBox", "TComboBox", "TGroupBox",
        "TScrollBar", "TPanel", "TBevel", "TShape", "TImage", "TRadioGroup", "TBitBtn", "TSpeedButton", "TMaskEdit",
        "TStatusBar", "TSpinButton", "TSpinEdit", "TScrollBox"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  const char* text =
      "object Holder: TForm\n"
      "  Left = 10\n  Top = 10\n  Width = 400\n  Height = 300\n"
      "  object Label1: TLabel\n    Left = 8\n    Top = 8\n    Caption = '&Name'\n    FocusControl = Edit1\n  end\n"
      "  object Edit1: TEdit\n    Left = 60\n    Top = 8\n    Width = 121\n    Height = 21\n    TabOrder = 0\n"
      "    Text = 'Smith'\n  end\n"
      "  object Panel1: TPanel\n    Left = 8\n    Top = 40\n    Width = 200\n    Height = 100\n"
      "    BevelOuter = bvLowered\n    Caption = ''\n    TabOrder = 1\n"
      "    object CheckBox1: TCheckBox\n      Left = 8\n      Top = 8\n      Width = 97\n      Height = 17\n"
      "      Caption = 'Active'\n      Checked = True\n      State = cbChecked\n      TabOrder = 0\n    end\n"
      "    object ListBox1: TListBox\n      Left = 8\n      Top = 30\n      Width = 120\n      Height = 60\n"
      "      ItemHeight = 13\n      Items.Strings = (\n        'one'\n        'two')\n      TabOrder = 1\n    end\n"
      "  end\n"
      "  object BitBtn1: TBitBtn\n    Left = 220\n    Top = 40\n    Width = 75\n    Height = 25\n"
      "    TabOrder = 2\n    Kind = bkCancel\n  end\n"
      "  object SpinEdit1: TSpinEdit\n    Left = 220\n    Top = 80\n    Width = 60\n    Height = 22\n"
      "    MaxValue = 9\n    MinValue = 1\n    TabOrder = 3\n    Value = 5\n  end\n"
      "end\n";
  auto* form = new TForm(nullptr);
  fForms.push_back(form);
  TextToComponent(text, form);
  auto* label = form->FindComponentOf<TLabel>("Label1");
  auto* edit = form->FindComponentOf<TEdit>("Edit1");
  auto* box = form->FindComponentOf<TCheckBox>("CheckBox1");
  auto* list = form->FindComponentOf<TListBox>("ListBox1");
  auto* bit = form->FindComponentOf<TBitBtn>("BitBtn1");
  auto* spin = form->FindComponentOf<TSpinEdit>("SpinEdit1");
  ASSERT_TRUE(label && edit && box && list && bit && spin);
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(edit->Text(), "Smith");
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(box->Parent()->Name(), "Panel1");
  EXPECT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(bit->Caption(), "Cancel");
  EXPECT_TRUE(bit->Cancel());
  EXPECT_EQ(spin->Value(), 5);
  // And written again it reads the same.
  std::string again = ComponentToText(form);
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(again, copy);
  EXPECT_EQ(ComponentToText(copy), again);
}

// The scroll box under real input: a press on the arrows and the track of
// its bar scrolls the children, and tabbing to a child out of view brings it
// into view.
TEST_F(MaskSpinTest, AScrollBoxScrollsUnderTheMouseAndFollowsTheFocus) {
  TForm* form = NewForm();
  TScrollBox* box = Make<TScrollBox>(form, 10, 10, 150, 100);
  TEdit* near = Make<TEdit>(box, 5, 5);
  TEdit* far = Make<TEdit>(box, 5, 300);
  form->Show();
  near->SetFocus();
  ASSERT_NE(GetWindowLong(box->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  TPoint client = box->ClientToScreen({0, 0});
  int32_t barX = client.X + box->ClientWidth() + 8;
  // The down arrow at the bottom of the bar: one line.
  input::Click(barX, client.Y + box->ClientHeight() - 4);
  EXPECT_EQ(near->Top(), 5 - 8);
  EXPECT_EQ(box->ScrollPos(sbVertical), 8);
  // The up arrow takes it back.
  input::Click(barX, client.Y + 4);
  EXPECT_EQ(near->Top(), 5);
  EXPECT_EQ(box->ScrollPos(sbVertical), 0);
  // The track below the thumb: a page.
  input::Click(barX, client.Y + box->ClientHeight() - 24);
  EXPECT_GT(box->ScrollPos(sbVertical), 8);
  EXPECT_EQ(near->Top(), 5 - box->ScrollPos(sbVertical));
  input::Click(barX, client.Y + 4);
  while (box->ScrollPos(sbVertical) > 0) input::Click(barX, client.Y + 4);
  // Tab moves the focus to the far edit, which scrolls into view.
  Press(VK_TAB);
  EXPECT_TRUE(far->Focused());
  EXPECT_GE(far->Top(), 0);
  EXPECT_LE(far->Top() + far->Height(), box->ClientHeight());
  EXPECT_EQ(near->Top(), 5 - box->ScrollPos(sbVertical));
}
