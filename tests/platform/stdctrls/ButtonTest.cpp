// Push buttons, check boxes, radio buttons, group boxes and labels driven by
// injected mouse and keys: clicks and their order, Space, Enter and Escape
// through dialog keys, accelerators, ModalResult closing a modal form, the
// owner-draw request, and the classic painting.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

class ButtonTest : public StdCtrlsTest {};

// A push button drawn by its owner: logs what each CN_DRAWITEM asked.
class TOwnerButton : public TButton {
  // Registers TOwnerButton with the class machinery under its base TButton, so the message map
  // between KIV_BEGIN_CLASS and KIV_END_CLASS further down belongs to it.
  KIV_CLASS(TOwnerButton, TButton)
public:
  explicit TOwnerButton(TComponent* owner) : TButton(owner) {}
  // One copy of each CN_DRAWITEM request, in arrival order. The tests read back() for the latest
  // request and clear() between steps, so only requests made after that step count.
  std::vector<TDrawItemStruct> Draws;

protected:
  // Keeps every base parameter but swaps the button-type bits for BS_OWNERDRAW. Masking with
  // ~BS_TYPEMASK first matters: OR-ing alone would mix BS_OWNERDRAW with whatever push-button type
  // bits the base set.
  void CreateParams(TCreateParams& params) override {
    TButton::CreateParams(params);
    params.Style = (params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
  }
  // An empty override, so the base version never runs for this button and cannot touch its style
  // through this call.
  void SetButtonStyle(bool) override {}
  // Copies the request before painting, so the test sees exactly what was asked. It then fills
  // rcItem with the face colour, and Result = 1 reports the item as drawn.
  void CNDrawItem(TWMDrawItem& message) {
    Draws.push_back(*message.DrawItemStruct());
    TDCCanvas c(message.DrawItemStruct()->hDC);
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(message.DrawItemStruct()->rcItem);
    message.Result = 1;
  }
};

}  // namespace

KIV_BEGIN_CLASS(TOwnerButton)
  b.Message(CN_DRAWITEM, &TOwnerButton::CNDrawItem);
KIV_END_CLASS

TEST_F(ButtonTest, AClickOnReleaseInsideSpaceAndTheAccelerator) {
  TForm* form = NewForm();
  TButton* button = Make<TButton>(form, 20, 20);
  button->SetCaption("&Go");
  TEdit* edit = Make<TEdit>(form, 20, 60);
  TCounter clicks;
  button->SetOnClick(clicks.Event());
  form->Show();
  // The size a new button gets when none is given: 75 by 25.
  EXPECT_EQ(button->Width(), 75);
  EXPECT_EQ(button->Height(), 25);
  // A press and release inside the button clicks once and also takes the focus.
  Click(button);
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_TRUE(button->Focused());
  // Pressed inside, released outside: no click.
  Clock().Advance(1000);
  input::MoveOver(button);
  input::MouseDown();
  // The form's client point (300, 250) is converted to screen coordinates, which input::MoveTo
  // takes; the release happens there, outside the button.
  TPoint away = form->ClientToScreen({300, 250});
  input::MoveTo(away.X, away.Y);
  input::MouseUp();
  EXPECT_EQ(clicks.Count, 1);
  // Space clicks on its release.
  input::KeyDown(VK_SPACE);
  EXPECT_EQ(clicks.Count, 1);
  // While Space is held down, BM_GETSTATE reports BST_PUSHED, yet the count is still 1.
  EXPECT_EQ(button->Perform(BM_GETSTATE, 0, 0) & BST_PUSHED, static_cast<LRESULT>(BST_PUSHED));
  input::KeyUp(VK_SPACE);
  EXPECT_EQ(clicks.Count, 2);
  // Enter on the focused button, and its accelerator from elsewhere.
  Press(VK_RETURN);
  EXPECT_EQ(clicks.Count, 3);
  // The check box has no text input of its own, so a "g" typed while it has focus reaches the
  // "&Go" accelerator: the count goes from 3 to 4.
  TCheckBox* check = Make<TCheckBox>(form, 200, 20);
  check->SetFocus();
  Type("g");
  EXPECT_EQ(clicks.Count, 4);
  // An edit wants its characters: typing there is text.
  edit->SetFocus();
  Type("g");
  EXPECT_EQ(clicks.Count, 4);
  EXPECT_EQ(edit->Text(), "g");
  // BM_CLICK clicks as the person would.
  button->Perform(BM_CLICK, 0, 0);
  EXPECT_EQ(clicks.Count, 5);
}

TEST_F(ButtonTest, DefaultAndCancelAnswerEnterAndEscape) {
  TForm* form = NewForm();
  TEdit* edit = Make<TEdit>(form, 20, 20);
  TButton* ok = Make<TButton>(form, 20, 60);
  TButton* cancel = Make<TButton>(form, 120, 60);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  TCounter okClicks, cancelClicks;
  ok->SetOnClick(okClicks.Event());
  cancel->SetOnClick(cancelClicks.Event());
  form->Show();
  // With focus in the edit, Enter goes to the Default button and Escape to the Cancel button, one
  // click each.
  edit->SetFocus();
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(okClicks.Count, 1);
  EXPECT_EQ(cancelClicks.Count, 1);
  // The default frame moves to the focused button: Enter now presses it.
  cancel->SetFocus();
  // The style is read back from the window itself, so the test checks the real BS_ type bits and
  // not a property. Focusing cancel made it BS_DEFPUSHBUTTON and turned ok back into
  // BS_PUSHBUTTON.
  EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, static_cast<int32_t>(BS_PUSHBUTTON));
  EXPECT_EQ(GetWindowLong(cancel->Handle(), GWL_STYLE) & BS_TYPEMASK, static_cast<int32_t>(BS_DEFPUSHBUTTON));
  Press(VK_RETURN);
  EXPECT_EQ(okClicks.Count, 1);
  EXPECT_EQ(cancelClicks.Count, 2);
  // Once focus is back on a control that is not a button, the default frame returns to the Default
  // button.
  edit->SetFocus();
  EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, static_cast<int32_t>(BS_DEFPUSHBUTTON));
  // A disabled default button does not answer.
  ok->SetEnabled(false);
  Press(VK_RETURN);
  EXPECT_EQ(okClicks.Count, 1);
}

TEST_F(ButtonTest, ModalResultClosesTheModalForm) {
  TForm* owner = NewForm();
  owner->Show();
  // The dialog has no owner. It is pushed onto the fixture's fForms list like the other forms.
  auto* dialog = new TForm(nullptr);
  fForms.push_back(dialog);
  dialog->SetBounds(200, 200, 200, 120);
  TButton* ok = Make<TButton>(dialog, 10, 10);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  TButton* cancel = Make<TButton>(dialog, 100, 10);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  // The handler runs once the modal "TForm" is showing. Clicking ok, whose ModalResult is mrOk,
  // ends ShowModal with that value.
  Automation().OnModalForm("TForm", [this, ok](TCustomForm&) { Click(ok); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // This time Escape is pressed instead. The Cancel button answers it, and its mrCancel becomes
  // the result.
  Automation().OnModalForm("TForm", [](TCustomForm&) { input::PressKey(VK_ESCAPE); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(ButtonTest, PushButtonPaintingShowsTheFaceFrameAndFocus) {
  TForm* form = NewForm();
  TButton* plain = Make<TButton>(form, 20, 20);
  TButton* focused = Make<TButton>(form, 120, 20);
  // Empty captions keep text off the pixels checked below.
  focused->SetCaption("");
  plain->SetCaption("");
  form->Show();
  focused->SetFocus();
  // The raised face: highlight outside top-left, dark shadow outside bottom-right.
  EXPECT_TRUE(PixelIs(plain, 0, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(plain, 74, 24, cl3DDkShadow));
  EXPECT_TRUE(PixelIs(plain, 73, 23, clBtnShadow));
  EXPECT_TRUE(PixelIs(plain, 37, 12, clBtnFace));
  // The focused one: a frame, then the face, and the dotted focus rectangle
  // four pixels in (every other pixel inverted).
  EXPECT_TRUE(PixelIs(focused, 0, 0, clWindowFrame));
  EXPECT_TRUE(PixelIs(focused, 1, 1, clBtnHighlight));
  // The dots alternate, so one of the two neighbours (4,4) and (5,4) must differ from the face.
  // Column 3, just outside the dotted rectangle, stays plain face.
  bool dotted = !PixelIs(focused, 4, 4, clBtnFace) || !PixelIs(focused, 5, 4, clBtnFace);
  EXPECT_TRUE(dotted);
  EXPECT_TRUE(PixelIs(focused, 3, 4, clBtnFace));
  // Pressed: a shadow frame inside the black one.
  input::MoveOver(focused);
  input::MouseDown();
  // While the mouse is held down, (1,1) turns from highlight to shadow.
  EXPECT_TRUE(PixelIs(focused, 1, 1, clBtnShadow));
  input::MouseUp();
}

TEST_F(ButtonTest, ADisabledCaptionIsEmbossed) {
  TForm* form = NewForm();
  TButton* button = Make<TButton>(form, 20, 20, 100, 30);
  button->SetCaption("WWWW");
  button->SetEnabled(false);
  form->Show();
  // The middle of the 100 by 30 button, where the wide "WWWW" caption lands. A disabled caption
  // shows at least six highlight and six shadow pixels there, and not one pixel in clBtnText.
  TRect text{10, 5, 90, 25};
  EXPECT_GT(CountPixels(button, text, clBtnHighlight), 5);
  EXPECT_GT(CountPixels(button, text, clBtnShadow), 5);
  EXPECT_EQ(CountPixels(button, text, clBtnText), 0);
}

TEST_F(ButtonTest, OwnerDrawnButtonsGetCnDrawItemWithTheClassicStates) {
  TForm* form = NewForm();
  auto* button = Make<TOwnerButton>(form, 20, 20);
  form->Show();
  // Lets queued painting run before Draws is read.
  input::Settle();
  ASSERT_FALSE(button->Draws.empty());
  TDrawItemStruct first = button->Draws.back();
  EXPECT_EQ(first.CtlType, ODT_BUTTON);
  EXPECT_EQ(first.hwndItem, button->Handle());
  // rcItem is the whole client area of the default-sized button.
  EXPECT_EQ(first.rcItem, (TRect{0, 0, 75, 25}));
  EXPECT_EQ(first.itemAction, ODA_DRAWENTIRE);
  // Emptied so the next checks see only the requests caused by the press.
  button->Draws.clear();
  input::MoveOver(button);
  input::MouseDown();
  input::Settle();
  ASSERT_FALSE(button->Draws.empty());
  // While held down, the button is both selected and focused.
  EXPECT_EQ(button->Draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
  input::MouseUp();
  input::Settle();
  // On release only ODS_FOCUS remains.
  EXPECT_EQ(button->Draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), ODS_FOCUS);
  button->SetEnabled(false);
  input::Settle();
  EXPECT_NE(button->Draws.back().itemState & ODS_DISABLED, 0u);
}

TEST_F(ButtonTest, CheckBoxesToggleByMouseSpaceAndCode) {
  TForm* form = NewForm();
  TCheckBox* box = Make<TCheckBox>(form, 20, 20);
  box->SetCaption("&Wrap");
  TCounter clicks;
  box->SetOnClick(clicks.Event());
  form->Show();
  // The default size of a check box: 97 by 17.
  EXPECT_EQ(box->Width(), 97);
  EXPECT_EQ(box->Height(), 17);
  Click(box);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks.Count, 1);
  Press(VK_SPACE);
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(clicks.Count, 2);
  // Setting the state in code clicks too (the classic check box does).
  box->SetChecked(true);
  EXPECT_EQ(clicks.Count, 3);
  EXPECT_EQ(box->Perform(BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  // With AllowGrayed, clicks cycle Unchecked, Grayed, Checked, then Unchecked again.
  box->SetAllowGrayed(true);
  box->SetState(cbUnchecked);
  for (TCheckBoxState expected : {cbGrayed, cbChecked, cbUnchecked}) {
    Click(box);
    EXPECT_EQ(box->State(), expected);
  }
  // The accelerator focuses and toggles.
  TButton* other = Make<TButton>(form, 20, 60);
  other->SetFocus();
  // The "&Wrap" accelerator focuses the box and toggles it. AllowGrayed is still on, so Unchecked
  // becomes Grayed.
  Type("w");
  EXPECT_TRUE(box->Focused());
  EXPECT_EQ(box->State(), cbGrayed);
  // The box is drawn sunken in the window colour, with the mark when checked.
  box->SetState(cbUnchecked);
  // The 13-pixel box is centred vertically. With a client height of 17, top = (17 - 13) / 2 = 2.
  int32_t top = (box->ClientHeight() - 13) / 2;
  // The sunken box: shadow at its top-left corner, and at (6, top+6) the window colour, which
  // becomes clWindowText once checked.
  EXPECT_TRUE(PixelIs(box, 0, top, clBtnShadow));
  EXPECT_TRUE(PixelIs(box, 6, top + 6, clWindow));
  box->SetState(cbChecked);
  EXPECT_TRUE(PixelIs(box, 6, top + 6, clWindowText));
}

TEST_F(ButtonTest, RadioButtonsKeepOneCheckedAndArrowsMoveTheCheck) {
  TForm* form = NewForm();
  TGroupBox* group = Make<TGroupBox>(form, 10, 10);
  TRadioButton* a = Make<TRadioButton>(group, 10, 20);
  TRadioButton* b = Make<TRadioButton>(group, 10, 40);
  TRadioButton* c = Make<TRadioButton>(group, 10, 60);
  TRadioButton* elsewhere = Make<TRadioButton>(form, 220, 20);
  // Checked before the others, to show that it stays checked while the group box's buttons change.
  elsewhere->SetChecked(true);
  TCounter clicks;
  b->SetOnClick(clicks.Event());
  form->Show();
  Click(b);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(clicks.Count, 1);
  Click(a);
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_TRUE(elsewhere->Checked());  // another parent, another group
  // Only the checked radio button of a group is a tab stop.
  EXPECT_TRUE(a->TabStop());
  EXPECT_FALSE(b->TabStop());
  // The arrow keys move the focus within the group and check as they go.
  Press(VK_DOWN);
  EXPECT_TRUE(b->Focused());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(clicks.Count, 2);
  Press(VK_DOWN);
  EXPECT_TRUE(c->Checked());
  // Clicking the checked button again clicks nothing.
  Click(c);
  EXPECT_EQ(clicks.Count, 2);
}

TEST_F(ButtonTest, GroupBoxesFrameTheirChildrenAndPassTheAcceleratorOn) {
  TForm* form = NewForm();
  TGroupBox* group = Make<TGroupBox>(form, 10, 10);
  group->SetCaption("&Options");
  TEdit* inside = Make<TEdit>(group, 10, 20);
  TButton* button = Make<TButton>(form, 250, 20);
  form->Show();
  // The default size of a group box: 185 by 105.
  EXPECT_EQ(group->Width(), 185);
  EXPECT_EQ(group->Height(), 105);
  button->SetFocus();
  // The group box's accelerator passes focus on to the edit inside it.
  Type("o");
  EXPECT_TRUE(inside->Focused());
  // An aligned child fills the inside of the frame below the caption.
  TEdit* filled = Make<TEdit>(group, 0, 0);
  filled->SetAutoSize(false);
  filled->SetAlign(alClient);
  // The height of one text line in the group's font. The caption band uses it: an aligned child
  // starts at h + 2, so a 16-pixel line would put its top at 18.
  int32_t h = group->Font()->Instance().Metrics().tmHeight;
  EXPECT_EQ(filled->Top(), h + 2);
  EXPECT_EQ(filled->Left(), 2);
  // An inset of two pixels on each side: 185 - 4.
  EXPECT_EQ(filled->Width(), 185 - 4);
  // The etched frame: shadow then highlight.
  EXPECT_TRUE(PixelIs(group, 0, h / 2 + 10, clBtnShadow));
  EXPECT_TRUE(PixelIs(group, 1, h / 2 + 10, clBtnHighlight));
}

TEST_F(ButtonTest, LabelsSizeToTheirTextAndPassTheirAcceleratorToFocusControl) {
  TForm* form = NewForm();
  // Before it has a parent or caption, a label has the default size 65 by 17.
  auto* label = new TLabel(form);
  EXPECT_EQ(label->Width(), 65);
  EXPECT_EQ(label->Height(), 17);
  label->SetParent(form);
  TEdit* edit = Make<TEdit>(form, 100, 20);
  TButton* button = Make<TButton>(form, 20, 100);
  label->SetCaption("&Name:");
  TCanvas* c = label->Canvas();
  // The canvas gets the label's font so that the measurements match. AutoSize fits "Name:",
  // without the ampersand.
  c->Font()->Assign(label->Font());
  EXPECT_EQ(label->Width(), c->TextWidth("Name:"));
  EXPECT_EQ(label->Height(), c->TextHeight("Name:"));
  // A right-aligned label keeps its right edge.
  label->SetAlignment(taRightJustify);
  int32_t right = label->Left() + label->Width();
  label->SetCaption("&Full name:");
  EXPECT_EQ(label->Left() + label->Width(), right);
  label->SetFocusControl(edit);
  form->Show();
  button->SetFocus();
  Type("f");
  EXPECT_TRUE(edit->Focused());
  // Without ShowAccelChar the ampersand is text and no accelerator.
  button->SetFocus();
  // Without ShowAccelChar, "&" is drawn as text and "f" no longer moves the focus.
  label->SetShowAccelChar(false);
  Type("f");
  EXPECT_TRUE(button->Focused());
  // Freeing the focus control clears the reference.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(ButtonTest, ADisabledLabelIsEmbossedAndTransparencyShowsTheParent) {
  TForm* form = NewForm();
  // A red form shows through a transparent label, so the colours can be told apart.
  form->SetColor(clRed);
  TLabel* label = Make<TLabel>(form, 20, 20);
  // AutoSize is turned off so that the 80 by 20 bounds hold.
  label->SetAutoSize(false);
  label->SetBounds(20, 20, 80, 20);
  label->SetCaption("WWWW");
  label->SetColor(clBlue);
  form->Show();
  TRect all{0, 0, 80, 20};
  // The far corner lies past the text and shows the label's own blue.
  EXPECT_TRUE(PixelIs(label, 79, 19, clBlue));
  EXPECT_GT(CountPixels(label, all, clWindowText), 5);
  label->SetEnabled(false);
  EXPECT_GT(CountPixels(label, all, clBtnHighlight), 5);
  EXPECT_GT(CountPixels(label, all, clBtnShadow), 5);
  EXPECT_EQ(CountPixels(label, all, clWindowText), 0);
  label->SetTransparent(true);
  EXPECT_TRUE(PixelIs(label, 79, 19, clRed));
  // Layout places one line at the top, the middle or the bottom.
  label->SetEnabled(true);
  label->SetTransparent(false);
  label->SetBounds(20, 20, 80, 60);
  // Scans rows from the top and returns the first row holding clWindowText ink, or -1 if there is
  // none.
  auto firstInkRow = [&]() {
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 80; ++x)
        if (PixelIs(label, x, y, clWindowText)) return y;
    return -1;
  };
  int32_t top = firstInkRow();
  label->SetLayout(tlCenter);
  int32_t middle = firstInkRow();
  label->SetLayout(tlBottom);
  int32_t bottom = firstInkRow();
  // Top, centre and bottom layouts put the first inked row strictly lower each time.
  EXPECT_LT(top, middle);
  EXPECT_LT(middle, bottom);
}

TEST_F(ButtonTest, ButtonsCheckBoxesAndLabelsStreamTheirState) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TButton* ok = Make<TButton>(form, 5, 5);
  ok->SetName("Ok");
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  TCheckBox* box = Make<TCheckBox>(form, 5, 40);
  box->SetName("Box");
  box->SetAllowGrayed(true);
  box->SetState(cbGrayed);
  TRadioButton* radio = Make<TRadioButton>(form, 5, 70);
  radio->SetName("Radio");
  radio->SetChecked(true);
  TLabel* label = Make<TLabel>(form, 5, 100);
  label->SetName("Caption1");
  label->SetCaption("Hello");
  label->SetFocusControl(ok);
  label->SetWordWrap(true);
  std::string text = ComponentToText(form);
  // mrOk is written as its number, 1.
  EXPECT_NE(text.find("ModalResult = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("State = cbGrayed"), std::string::npos) << text;
  // The focus control is stored by its component name.
  EXPECT_NE(text.find("FocusControl = Ok"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  // Read into a new, empty form; the named components are found there.
  TextToComponent(text, copy);
  auto* ok2 = copy->FindComponentOf<TButton>("Ok");
  auto* box2 = copy->FindComponentOf<TCheckBox>("Box");
  auto* radio2 = copy->FindComponentOf<TRadioButton>("Radio");
  auto* label2 = copy->FindComponentOf<TLabel>("Caption1");
  ASSERT_TRUE(ok2 && box2 && radio2 && label2);
  EXPECT_TRUE(ok2->Default());
  EXPECT_EQ(ok2->ModalResult(), mrOk);
  EXPECT_EQ(box2->State(), cbGrayed);
  EXPECT_TRUE(radio2->Checked());
  // The reference now points to the copy's button, not to the original.
  EXPECT_EQ(label2->FocusControl(), ok2);
  EXPECT_TRUE(label2->WordWrap());
  EXPECT_EQ(label2->Caption(), "Hello");
}
