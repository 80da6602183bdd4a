// The message and input-query forms: built from the real push buttons,
// labels and edits, the Help button, and their installation as the dialog
// forms of MessageDlg, MessageBox and InputQuery.
#include <functional>
#include <memory>
#include <string>

#include "StdCtrlsTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/stdctrls/MessageForms.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Dialogs.h"

using namespace plat;
using namespace stdtest;

namespace {

using MessageFormsTest = StdCtrlsTest;

TEST_F(MessageFormsTest, TheMessageFormIsMadeOfStandardButtonsAndALabel) {
  // CreateMessageDialog hands back a form the caller owns, so the unique_ptr deletes it at the end
  // of the test; the Is<TMessageForm> check must pass before the casts below mean anything.
  std::unique_ptr<TCustomForm> dialog(CreateMessageDialog("Save the changes?", mtConfirmation, mbYesNoCancel));
  ASSERT_TRUE(dialog->Is<TMessageForm>());
  struct Case {
    const char* Name;
    const char* Caption;
    TModalResult Result;
    bool Default, Cancel;
  };
  // For mbYesNoCancel, the test expects Yes to be the Default button and Cancel to be the Cancel
  // button, with No being neither.
  for (const Case& c : {Case{"Yes", "&Yes", mrYes, true, false}, Case{"No", "&No", mrNo, false, false},
                        Case{"Cancel", "Cancel", mrCancel, false, true}}) {
    auto* button = ObjectCast<TButton>(dialog->FindComponent(c.Name));
    ASSERT_NE(button, nullptr) << c.Name;
    EXPECT_EQ(button->Caption(), c.Caption);
    EXPECT_EQ(button->ModalResult(), c.Result) << c.Name;
    EXPECT_EQ(button->Default(), c.Default) << c.Name;
    EXPECT_EQ(button->Cancel(), c.Cancel) << c.Name;
  }
  auto* message = ObjectCast<TLabel>(dialog->FindComponent("Message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Caption(), "Save the changes?");
  EXPECT_TRUE(message->WordWrap());
  // A click on a button closes the form with its result.
  Automation().OnModalForm("TMessageForm", [&](TCustomForm& f) { Click(ObjectCast<TControl>(f.FindComponent("No"))); });
  EXPECT_EQ(dialog->ShowModal(), mrNo);
}

TEST_F(MessageFormsTest, TheHelpButtonShowsTheHelpTopicAndLeavesTheDialogOpen) {
  // The test compares against a count taken first, so help contexts recorded by earlier tests do
  // not matter.
  size_t before = Application->HelpContexts().size();
  Automation().OnModalForm("TMessageForm", [&](TCustomForm& f) {
    Click(ObjectCast<TControl>(f.FindComponent("Help")));
    // An mrNone result means the Help click did not close the form, so the OK click is still
    // needed to end the modal loop.
    EXPECT_EQ(f.ModalResult(), mrNone);
    Click(ObjectCast<TControl>(f.FindComponent("OK")));
  });
  // The help context passed here (4711) is expected to be the last entry in the application's help
  // contexts after the dialog returns.
  EXPECT_EQ(MessageDlg("Read the manual.", mtInformation, {mbOK, mbHelp}, 4711), mrOk);
  ASSERT_EQ(Application->HelpContexts().size(), before + 1);
  EXPECT_EQ(Application->HelpContexts().back(), 4711);
}

TEST_F(MessageFormsTest, TheInputQueryEditsTheValueInAStandardEdit) {
  std::string value = "Smith";
  Automation().OnModalForm("TInputQueryForm", [&](TCustomForm& f) {
    auto* edit = ObjectCast<TEdit>(f.FindComponent("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->SelText(), "Smith");  // all of it selected, so typing replaces it
    auto* prompt = ObjectCast<TLabel>(f.FindComponent("Prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Caption(), "Name:");
    ASSERT_NE(ObjectCast<TButton>(f.FindComponent("OKButton")), nullptr);
    // "Jones" replaces the selected "Smith", End moves the caret after it, and "-Miller" is
    // appended, giving "Jones-Miller". The trailing \r presses Enter, which closes the form with
    // OK.
    Type("Jones");
    Press(VK_END);
    Type("-Miller\r");
  });
  EXPECT_TRUE(InputQuery("Customer", "Name:", value));
  EXPECT_EQ(value, "Jones-Miller");
}

TEST_F(MessageFormsTest, WithoutInstalledFormsTheCallsSayWhatIsMissing) {
  // The copy of the installed forms lets the final SetDialogForms restore them for the tests that
  // follow.
  const TDialogForms installed = DialogForms();
  ASSERT_NE(installed.CreateMessageForm, nullptr);
  ASSERT_NE(installed.RunInputQuery, nullptr);
  MessageFormsShutDown();
  EXPECT_EQ(DialogForms().CreateMessageForm, nullptr);
  std::string value = "kept";
  // The helper reports a failure if the call returns normally; the error message must mention the
  // standard controls.
  auto expectMissing = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_NE(e.Message().find("standard controls"), std::string::npos) << e.Message();
    }
  };
  expectMissing([] { MessageDlg("Delete?", mtWarning, {mbYes, mbNo}, 0); });
  expectMissing([] { MessageBox(0, "Retry?", "Disk", MB_RETRYCANCEL); });
  expectMissing([&] { InputQuery("Customer", "Name:", value); });
  // An InputQuery that throws leaves the caller's string untouched.
  EXPECT_EQ(value, "kept");
  // The start-up step installs them again, and does not replace forms a
  // program installed itself.
  MessageFormsStartUp();
  EXPECT_EQ(DialogForms().CreateMessageForm, installed.CreateMessageForm);
  // The automation answers the next modal dialog with mrYes instead of waiting for input.
  Automation().AnswerWith(mrYes);
  EXPECT_EQ(MessageDlg("Delete?", mtWarning, {mbYes, mbNo}, 0), mrYes);
  auto custom = [](const std::string&, const std::string&, std::string& v) {
    v = "from the program";
    return true;
  };
  SetDialogForms({installed.CreateMessageForm, custom});
  // The program's own query function is installed at this point, so start-up fills in only the
  // missing message form.
  MessageFormsStartUp();
  EXPECT_TRUE(InputQuery("Customer", "Name:", value));
  EXPECT_EQ(value, "from the program");
  // After shutdown the message form is cleared, yet the next InputQuery is still expected to
  // succeed through the program's function.
  MessageFormsShutDown();
  EXPECT_EQ(DialogForms().CreateMessageForm, nullptr);
  EXPECT_TRUE(InputQuery("Customer", "Name:", value));
  SetDialogForms(installed);
}

}  // namespace
