// Forms: construction from a form resource, modal loops answered by script,
// message dialogs, message boxes, input queries, menus, closing and
// releasing, MDI, and the active form change.
#include <gtest/gtest.h>

#include <cstring>

#include "UiTestSupport.h"
#include "support/TestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Modules.h"
#include "platform/core/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

using namespace plat;
using namespace uitest;

namespace {

// A form built from the form resource TTESTRESFORM.
class TTestResForm : public TForm {
  KIV_CLASS(TTestResForm, TForm)
public:
  // Passing StaticClass() gives the base constructor the class whose form resource it streams, so
  // the font read on the next lines is already the resource's 'Arial' and not a default.
  // BindComponent ties Child to the component named "Child", and the first test shows the field
  // drops back to nullptr when that component is freed.
  explicit TTestResForm(TComponent* owner) : TForm(owner, StaticClass()) {
    BindComponent(Child, "Child");
    FontNameAfterResource = Font()->Name();
  }
  // Set by BindComponent from the streamed component named "Child" and reset to nullptr when that
  // component is deleted.
  TLogWinControl* Child = nullptr;
  std::string FontNameAfterResource;
  // Counted by ChildClick, which the resource hooks up through its OnClick = ChildClick line.
  int Clicks = 0;
  // Counted by FormCreate. It must reach exactly 1 whether the form came from CreateForm or from
  // new followed by a first Show.
  int Creates = 0;
  void ChildClick(TObject*) { ++Clicks; }
  void FormCreate(TObject*) { ++Creates; }
};

// The resource text refers to handlers by the strings registered here, "ChildClick" and
// "FormCreate".
KIV_BEGIN_CLASS(TTestResForm)
  b.Method("ChildClick", &TTestResForm::ChildClick);
  b.Method("FormCreate", &TTestResForm::FormCreate);
KIV_END_CLASS

// A form class without a resource.
class TNoResForm : public TForm {
  KIV_CLASS(TNoResForm, TForm)
public:
  // kTable has no entry for this class, so building it is expected to throw EResNotFound with a
  // message naming TNoResForm.
  explicit TNoResForm(TComponent* owner) : TForm(owner, StaticClass()) {}
};
KIV_IMPLEMENT_CLASS(TNoResForm)

const char kFormText[] =
    "object TestResForm: TTestResForm\n"
    "  Left = 50\n"
    "  Top = 60\n"
    "  Caption = 'From the resource'\n"
    "  ClientHeight = 120\n"
    "  ClientWidth = 240\n"
    "  Font.Name = 'Arial'\n"
    "  Font.Height = -13\n"
    "  OnCreate = FormCreate\n"
    "  object Child: TLogWinControl\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 80\n"
    "    Height = 24\n"
    "    OnClick = ChildClick\n"
    "  end\n"
    "end\n";

// One form resource, keyed by the upper-case class name. Its length is sizeof minus one, so the
// string's terminating null is not part of the data.
const TResourceEntry kEntries[] = {
    {"TTESTRESFORM", rkForm, "", reinterpret_cast<const unsigned char*>(kFormText),
     static_cast<uint32_t>(sizeof kFormText - 1)},
};
// The table holds exactly one entry, as the count of 1 states.
const TResourceTable kTable = {kEntries, 1, nullptr, 0};

class FormsTest : public UiTest {
protected:
  // Runs once for the suite. The classes are registered so that streaming can resolve
  // "TTestResForm" and "TLogWinControl" by name. The module carries the table, and its handle is
  // kept for the teardown.
  static void SetUpTestSuite() {
    RegisterClasses({&TLogWinControl::StaticClass(), &TTestResForm::StaticClass()});
    gModule = RegisterModule("ui-test-forms", mkLibrary, &kTable, &kTable);
  }
  static void TearDownTestSuite() { UnregisterModule(gModule); }
  static HMODULE gModule;
};
// Stays null until SetUpTestSuite registers the module, and is released again in
// TearDownTestSuite.
HMODULE FormsTest::gModule = nullptr;

}  // namespace

// CreateForm builds the form from the TTESTRESFORM resource. The checks then show that the
// caption, the client size, the font and the Child control are already streamed in, and that its
// events are bound, by the time the form is handed back.
TEST_F(FormsTest, AFormIsBuiltFromItsResourceBeforeItsConstructorContinues) {
  auto* form = Application->CreateForm(TTestResForm::StaticClass());
  auto* f = static_cast<TTestResForm*>(form);
  fForms.push_back(f);
  EXPECT_EQ(f->Caption(), "From the resource");
  EXPECT_EQ(f->ClientWidth(), 240);
  EXPECT_EQ(f->ClientHeight(), 120);
  EXPECT_EQ(f->FontNameAfterResource, "Arial");
  ASSERT_NE(f->Child, nullptr);
  EXPECT_EQ(f->Child->Parent(), f);
  EXPECT_EQ(f->Child->Width(), 80);
  // OnCreate bound by name ran once, after construction.
  EXPECT_EQ(f->Creates, 1);
  // Shown first so the simulated click lands on a visible child control.
  f->Show();
  input::ClickControl(f->Child);
  EXPECT_EQ(f->Clicks, 1);
  // The bound field forgets a component that is freed.
  delete f->Child;
  EXPECT_EQ(f->Child, nullptr);
  // If CreateForm made f the application's main form, that link is cleared here so it does not
  // outlive the test.
  if (Application->MainForm() == f) Application->SetMainForm(nullptr);
}

// A form made with new has not run OnCreate after its constructor. The first Show runs it, and a
// later Hide and Show does not run it again, so the count stays at 1.
TEST_F(FormsTest, OnCreateOfAFormMadeWithNewRunsWhenItFirstShows) {
  auto* f = new TTestResForm(nullptr);
  fForms.push_back(f);
  EXPECT_EQ(f->Creates, 0);
  f->Show();
  EXPECT_EQ(f->Creates, 1);
  f->Hide();
  f->Show();
  EXPECT_EQ(f->Creates, 1);
}

TEST_F(FormsTest, AFormClassWithoutResourceFailsClearly) {
  try {
    TNoResForm form(nullptr);
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_NE(e.Message().find("TNoResForm"), std::string::npos) << e.Message();
  }
}

// The form is modal while the script runs: it is visible and its owner is disabled. Once ShowModal
// returns, the owner is enabled again, and the dialog is hidden and no longer modal.
TEST_F(FormsTest, AModalFormIsClosedByItsScriptedActionAndShowModalReturnsItsResult) {
  TForm* owner = NewForm("OwnerForm");
  owner->Show();
  TForm* dialog = NewForm("Dialog");
  dialog->SetCaption("Pick one");
  TLog log;
  dialog->SetOnShow([&](TObject*) { log.push_back("show"); });
  dialog->SetOnActivate([&](TObject*) { log.push_back("activate"); });
  dialog->SetOnClose([&](TObject*, TCloseAction& a) { log.push_back("close " + std::to_string(a)); });
  bool ownerDisabled = false;
  // The script is matched by form class name. It runs after OnShow and OnActivate, and setting a
  // modal result is what ends the loop, which then fires OnClose.
  Automation().OnModalForm("TForm", [&](TCustomForm& f) {
    log.push_back("action");
    ownerDisabled = !IsWindowEnabled(owner->Handle());
    EXPECT_TRUE(f.Visible());
    f.SetModalResult(mrYes);
  });
  EXPECT_EQ(dialog->ShowModal(), mrYes);
  EXPECT_EQ(Join(log), "show, activate, action, close 1");
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  // Every modal loop records exactly one question, with its kind, caption and form class.
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_EQ(Automation().Questions()[0].Kind, qkModalForm);
  EXPECT_EQ(Automation().Questions()[0].Caption, "Pick one");
  EXPECT_EQ(Automation().Questions()[0].FormClass, "TForm");
  // A visible form cannot be made modal.
  dialog->Show();
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

// With no scripted answer, ShowModal throws instead of blocking. The message names the class and
// the quoted caption, and the form ends up hidden and not modal.
TEST_F(FormsTest, AModalFormNobodyAnswersRaisesInsteadOfWaiting) {
  TForm* dialog = NewForm("Lonely");
  dialog->SetCaption("Nobody answers");
  try {
    dialog->ShowModal();
    FAIL() << "no error";
  } catch (const EUnansweredQuestion& e) {
    EXPECT_NE(e.Message().find("modal form TForm \"Nobody answers\""), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  // An action that does not close the form is an error too, not a hang.
  Automation().OnModalForm("TForm", [](TCustomForm&) {});
  EXPECT_THROW(dialog->ShowModal(), EUnansweredQuestion);
}

// OnShow posts WM_CLOSE, so the modal loop closes on its own with mrCancel. The question is still
// logged, and its answer says the form closed itself.
TEST_F(FormsTest, AModalFormThatClosesItselfNeedsNoScriptedAnswer) {
  TForm* dialog = NewForm("SelfClosing");
  dialog->SetCaption("Closes itself");
  TLog log;
  dialog->SetOnShow([&](TObject*) {
    log.push_back("show");
    PostMessage(dialog->Handle(), WM_CLOSE, 0, 0);
  });
  dialog->SetOnClose([&](TObject*, TCloseAction&) { log.push_back("close"); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(Join(log), "show, close");
  EXPECT_FALSE(dialog->Visible());
  // Still recorded as a question, with how it ended.
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Caption, "Closes itself");
  EXPECT_EQ(Automation().LastQuestion()->Answer, "closed by the form itself");
  // A close the form refuses leaves it to the script, which still must answer.
  dialog->SetOnCloseQuery([&](TObject*, bool& canClose) {
    log.push_back("query");
    canClose = false;
  });
  log.clear();
  // The posted close is refused by OnCloseQuery and no script is set, so the loop must throw. Only
  // "show, query" is logged, because OnClose never runs.
  EXPECT_THROW(dialog->ShowModal(), EUnansweredQuestion);
  EXPECT_EQ(Join(log), "show, query");
  EXPECT_FALSE(dialog->Visible());
  // The script's action runs after what the form posted itself.
  dialog->SetOnCloseQuery(TCloseQueryEvent());
  // The new OnShow only posts a user message and logs nothing, which is why the expected log is
  // just "action, close".
  dialog->SetOnShow([&](TObject*) { PostMessage(dialog->Handle(), WM_USER + 7, 0, 0); });
  Automation().OnModalForm("TForm", [&](TCustomForm& f) {
    log.push_back("action");
    f.SetModalResult(mrOk);
  });
  log.clear();
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(Join(log), "action, close");
}

// AnswerWith sets the result of the next dialog. Caption and DialogType both come from
// mtConfirmation, the buttons are listed in set order, and the answer is recorded as the numeric
// modal result.
TEST_F(FormsTest, MessageDialogsAreAnsweredFromTheScriptAndRecorded) {
  Automation().AnswerWith(mrNo);
  EXPECT_EQ(MessageDlg("Save the changes?", mtConfirmation, mbYesNoCancel, 0), mrNo);
  const TQuestion* q = Automation().LastQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Kind, qkMessageDialog);
  EXPECT_EQ(q->Text, "Save the changes?");
  EXPECT_EQ(q->Caption, "Confirmation");
  EXPECT_EQ(q->DialogType, "Confirmation");
  EXPECT_EQ(Join(q->Buttons), "Yes, No, Cancel");
  EXPECT_EQ(q->Answer, "modal result 7");

  // AnswerWithButton picks the answer by button caption, so "Retry" yields mrRetry.
  Automation().AnswerWithButton("Retry");
  EXPECT_EQ(MessageDlg("Disk not ready", mtError, mbAbortRetryIgnore, 0), mrRetry);
  // A result the dialog has no button for does not fit.
  Automation().AnswerWith(mrYes);
  EXPECT_THROW(MessageDlg("Only OK here", mtInformation, {mbOK}, 0), EUnansweredQuestion);
  // Reset drops the scripted answers, so the next dialog is unanswered. The error message quotes
  // the text and names the dialog type.
  Automation().Reset();
  try {
    MessageDlg("Delete the record?", mtWarning, {mbYes, mbNo}, 0);
    FAIL() << "no error";
  } catch (const EUnansweredQuestion& e) {
    EXPECT_NE(e.Message().find("\"Delete the record?\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Warning"), std::string::npos) << e.Message();
  }
}

// Enter presses the default button, which is Yes here, and Escape presses the cancel button, No.
// Tab moves the focus from Yes to No, so the Space that follows presses No.
TEST_F(FormsTest, TheKeyboardAnswersAMessageDialogThroughItsDefaultAndCancelButtons) {
  Automation().OnModalForm("TMessageForm", [](TCustomForm&) { input::PressKey(VK_RETURN); });
  EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
  Automation().OnModalForm("TMessageForm", [](TCustomForm&) { input::PressKey(VK_ESCAPE); });
  EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  Automation().OnModalForm("TMessageForm", [](TCustomForm&) {
    input::PressKey(VK_TAB);
    input::PressKey(VK_SPACE);
  });
  EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  // A click on the button.
  Automation().OnModalForm("TMessageForm", [](TCustomForm& f) {
    // The buttons are components named after their captions, so the single OK button is found as
    // "OK".
    auto* ok = ObjectCast<TControl>(f.FindComponent("OK"));
    ASSERT_NE(ok, nullptr);
    input::ClickControl(ok);
  });
  EXPECT_EQ(MessageDlg("Done.", mtInformation, {mbOK}, 0), mrOk);
}

TEST_F(FormsTest, AMessageDialogIsARealFormLaidOutInDialogUnits) {
  // CreateMessageDialog returns an unowned form. The unique_ptr frees it at the end of the test,
  // after the modal run.
  TCustomForm* dialog = CreateMessageDialog("Line one\r\nLine two", mtWarning, {mbOK, mbCancel});
  std::unique_ptr<TCustomForm> owned(dialog);
  EXPECT_EQ(dialog->BorderStyle(), bsDialog);
  EXPECT_EQ(dialog->Caption(), "Warning");
  auto* ok = ObjectCast<TControl>(dialog->FindComponent("OK"));
  auto* cancel = ObjectCast<TControl>(dialog->FindComponent("Cancel"));
  auto* image = ObjectCast<TControl>(dialog->FindComponent("Image"));
  auto* message = ObjectCast<TControl>(dialog->FindComponent("Message"));
  ASSERT_TRUE(ok && cancel && image && message);
  // The layout checks: the icon is 32 wide and the text sits to its right. The buttons share one
  // row, left to right in set order, below both the icon and the text and inside the client area.
  EXPECT_EQ(image->Width(), 32);
  EXPECT_GT(message->Left(), image->Left() + image->Width());
  EXPECT_EQ(ok->Top(), cancel->Top());
  EXPECT_LT(ok->Left(), cancel->Left());
  EXPECT_GE(ok->Top(), std::max(image->Top() + image->Height(), message->Top() + message->Height()));
  EXPECT_LE(ok->Top() + ok->Height(), dialog->ClientHeight());
  // Painted: saved while it shows.
  std::string file = kivtest::TestPath("dialog.png");
  Automation().OnModalForm("TMessageForm", [&](TCustomForm& f) {
    f.SaveToPng(file);
    f.SetModalResult(mrCancel);
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(kivtest::FileExists(file));
}

// MB_ICONEXCLAMATION is reported as a "Warning" dialog type. ShowMessage takes Application->Title
// as its caption and is answered with IDOK.
TEST_F(FormsTest, MessageBoxesAndShowMessage) {
  Automation().AnswerWith(IDRETRY);
  EXPECT_EQ(Application->MessageBox("Try again?", "Disk", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
  const TQuestion* q = Automation().LastQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Kind, qkMessageBox);
  EXPECT_EQ(q->Caption, "Disk");
  EXPECT_EQ(q->DialogType, "Warning");
  EXPECT_EQ(Join(q->Buttons), "Retry, Cancel");
  Automation().AnswerWith(IDOK);
  ShowMessage("Saved");
  EXPECT_EQ(Automation().LastQuestion()->Caption, Application->Title());
  EXPECT_EQ(Automation().LastQuestion()->Text, "Saved");
  // An unscripted message box raises an error that names it.
  try {
    Application->MessageBox("Format the disk?", "Danger", MB_YESNO);
    FAIL() << "no error";
  } catch (const EUnansweredQuestion& e) {
    EXPECT_NE(e.Message().find("message box \"Format the disk?\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Yes, No"), std::string::npos) << e.Message();
  }
}

// AnswerInput supplies the text. Passing false as the second argument cancels instead, so
// InputQuery returns false and leaves value unchanged at "Smith".
TEST_F(FormsTest, InputQueryTakesTypedOrScriptedText) {
  std::string value = "old";
  Automation().AnswerInput("Smith");
  EXPECT_TRUE(InputQuery("Customer", "Name:", value));
  EXPECT_EQ(value, "Smith");
  EXPECT_EQ(Automation().LastQuestion()->Kind, qkInputQuery);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Name:");
  Automation().AnswerInput("ignored", false);
  EXPECT_FALSE(InputQuery("Customer", "Name:", value));
  EXPECT_EQ(value, "Smith");
  // Typing replaces the selected old value; Enter presses OK.
  Automation().OnModalForm("TInputQueryForm", [](TCustomForm&) { input::TypeText("Jones\r"); });
  EXPECT_TRUE(InputQuery("Customer", "Name:", value));
  EXPECT_EQ(value, "Jones");
  // The keys type x, delete it with backspace, type Y and then press Escape. The cancel means
  // InputBox returns its default, "kept".
  Automation().OnModalForm("TInputQueryForm", [](TCustomForm&) { input::TypeText("x\bY\x1b"); });
  EXPECT_EQ(InputBox("Customer", "Name:", "kept"), "kept");
}

TEST_F(FormsTest, PopupMenusAskWhichItemToRun) {
  TForm* form = NewForm();
  auto* menu = new TPopupMenu(form);
  TLog log;
  // Each item is owned by the form. The lambda captures the caption by value, so every click logs
  // that item's own raw caption, '&' included.
  auto item = [&](TMenuItem* parent, const std::string& caption) {
    auto* i = new TMenuItem(form);
    i->SetCaption(caption);
    i->SetOnClick([&log, caption](TObject*) { log.push_back(caption); });
    parent->Add(i);
    return i;
  };
  item(menu->Items(), "&Cut");
  item(menu->Items(), "&Copy");
  TMenuItem* more = item(menu->Items(), "More");
  item(more, "Deep");
  auto* target = new TLogWinControl(form);
  target->SetParent(form);
  target->SetBounds(10, 10, 100, 50);
  target->SetPopupMenu(menu);
  form->Show();
  Automation().AnswerMenu("Copy");
  // A right click on the target opens its popup menu, which becomes the question. The answer
  // "Copy" matches the caption with its '&' removed, as the Items list "Cut, Copy, More" shows.
  input::ClickControl(target, 5, 5, mbRight);
  EXPECT_EQ(Join(log), "&Copy");
  EXPECT_EQ(menu->PopupComponent(), target);
  const TQuestion* q = Automation().LastQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Kind, qkPopupMenu);
  EXPECT_EQ(Join(q->Items), "Cut, Copy, More");
  EXPECT_EQ(q->Answer, "Copy");
  log.clear();
  // A slash-separated path walks into the submenu, and both More and Deep run their OnClick in
  // that order.
  Automation().AnswerMenu("More/Deep");
  menu->Popup(200, 200);
  EXPECT_EQ(Join(log), "More, Deep");
  log.clear();
  // An empty answer dismisses the menu and runs nothing.
  Automation().AnswerMenu("");
  menu->Popup(200, 200);
  EXPECT_TRUE(log.empty());
  // "Paste" matches no item, so Popup throws. The answer is used up, so the second Popup throws as
  // well.
  Automation().AnswerMenu("Paste");
  EXPECT_THROW(menu->Popup(200, 200), EUnansweredQuestion);
  EXPECT_THROW(menu->Popup(200, 200), EUnansweredQuestion);  // nothing queued
}

TEST_F(FormsTest, MainMenuShortcutsAndTheMenuBar) {
  TForm* form = NewForm();
  auto* menu = new TMainMenu(form);
  TLog log;
  auto* file = new TMenuItem(form);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  auto* save = new TMenuItem(form);
  save->SetCaption("&Save");
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  save->SetOnClick([&](TObject*) { log.push_back("save"); });
  file->Add(save);
  auto* open = new TMenuItem(form);
  open->SetCaption("&Open...");
  open->SetOnClick([&](TObject*) { log.push_back("open"); });
  file->Add(open);
  // Recorded before SetMenu so the client height can be compared once the menu bar takes room
  // inside the frame.
  int clientBefore = form->ClientHeight();
  form->SetMenu(menu);
  auto* w = new TLogWinControl(form);
  w->SetParent(form);
  form->Show();
  EXPECT_EQ(form->ClientHeight(), clientBefore - 19);  // the bar takes its place in the frame
  // Ctrl+S reaches the Save item through its shortcut even though no menu is open.
  input::PressKey('S', {ssCtrl});
  EXPECT_EQ(Join(log), "save");
  EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");
  // Parsing is case-insensitive: "ctrl+s" gives the same shortcut that prints as "Ctrl+S".
  EXPECT_EQ(TextToShortCut("ctrl+s"), save->ShortCut());
  // A click on the bar opens the drop-down: a question.
  Automation().AnswerMenu("Open...");
  TRect window;
  GetWindowRect(form->Handle(), window);
  TRect in = GetNonClientInsets(form->Handle());
  // The point is 10 pixels right of the client area's left edge and 9 above its top, which lands
  // on the menu bar over File. That opens File's drop-down as a question, whose caption and items
  // have their '&' removed.
  input::Click(window.Left + in.Left + 10, window.Top + in.Top - 9);
  EXPECT_EQ(Join(log), "save, open");
  EXPECT_EQ(Automation().LastQuestion()->Caption, "File");
  EXPECT_EQ(Join(Automation().LastQuestion()->Items), "Save, Open...");
}

// Radio items that share a group index are exclusive, so checking b unchecks a. After c moves to
// group 2, checking it leaves b checked.
TEST_F(FormsTest, RadioItemsCheckOneOfTheirGroup) {
  TMainMenu menu(nullptr);
  TMenuItem a(nullptr), b(nullptr), c(nullptr);
  for (TMenuItem* i : {&a, &b, &c}) {
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
    menu.Items()->Add(i);
  }
  a.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  EXPECT_TRUE(b.Checked());
  c.SetGroupIndex(2);
  c.SetChecked(true);
  EXPECT_TRUE(b.Checked());
}

TEST_F(FormsTest, CloseAsksThenHidesOrFreesWithADeferredRelease) {
  TForm* form = NewForm("Closing");
  form->Show();
  TLog log;
  bool allow = false;
  form->SetOnCloseQuery([&](TObject*, bool& canClose) {
    log.push_back("query");
    canClose = allow;
  });
  // OnCloseQuery refuses while allow is false, so the first Close leaves the form visible. The
  // second Close hides it.
  form->Close();
  EXPECT_TRUE(form->Visible());
  allow = true;
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(Join(log), "query, query");
  // caFree releases: the form goes once the messages waiting are handled.
  auto* freed = new TForm(nullptr);
  freed->Show();
  bool destroyed = false;
  freed->SetOnDestroy([&](TObject*) { destroyed = true; });
  // caFree does not free the form during Close. The window and the form remain until
  // ProcessMessages handles the pending release, and only then do OnDestroy and the window's end
  // happen.
  freed->SetOnClose([](TObject*, TCloseAction& a) { a = caFree; });
  HWND h = freed->Handle();
  freed->Close();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(IsWindow(h));
  Application->ProcessMessages();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(h));
  // The close box asks the same way.
  form->Show();
  log.clear();
  // The window manager's close request is queued. ProcessMessages delivers it, and it goes through
  // the same OnCloseQuery and hide path as Close.
  WindowManagerSink().WindowCloseRequested(form->Handle());
  Application->ProcessMessages();
  EXPECT_EQ(Join(log), "query");
  EXPECT_FALSE(form->Visible());
}

// Closing the main form only sets Terminated, and the form stays visible. The saved main form and
// the terminated flag are restored so that later tests run normally.
TEST_F(FormsTest, ClosingTheMainFormTerminatesTheApplication) {
  TForm* main = NewForm("Main");
  TCustomForm* saved = Application->MainForm();
  Application->SetMainForm(main);
  main->Show();
  main->Close();
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(main->Visible());
  Application->SetMainForm(saved);
  Application->ResetTerminated();
}

TEST_F(FormsTest, MDIChildrenLiveInTheMainFormsClientWindow) {
  TForm* main = NewForm("MdiMain");
  // fsMDIForm gives the main form a client window once it is shown, and MDI children are parented
  // to that window.
  main->SetFormStyle(fsMDIForm);
  TCustomForm* saved = Application->MainForm();
  Application->SetMainForm(main);
  main->Show();
  ASSERT_NE(main->ClientHandle(), 0u);
  TForm* child1 = NewForm("Child1");
  child1->SetFormStyle(fsMDIChild);
  // poDesigned makes the form keep the bounds set next. child2 shows that an MDI child otherwise
  // starts with poDefault.
  child1->SetPosition(poDesigned);
  child1->SetBounds(0, 0, 150, 100);
  child1->Show();
  TForm* child2 = NewForm("Child2");
  child2->SetFormStyle(fsMDIChild);
  EXPECT_EQ(child2->Position(), poDefault);  // MDI children take the system's places
  child2->SetPosition(poDesigned);
  child2->SetBounds(160, 0, 150, 100);
  child2->Show();
  EXPECT_EQ(GetParent(child1->Handle()), main->ClientHandle());
  EXPECT_EQ(main->MDIChildCount(), 2);
  // The child shown last is active, and clicking child1 makes it active instead.
  EXPECT_EQ(main->ActiveMDIChild(), child2);
  input::ClickControl(child1, 5, 5);
  EXPECT_EQ(main->ActiveMDIChild(), child1);
  // An MDI child needs an MDI main form.
  Application->SetMainForm(nullptr);
  TForm* orphan = NewForm("Orphan");
  orphan->SetFormStyle(fsMDIChild);
  EXPECT_THROW(orphan->Show(), EInvalidOperation);
  orphan->SetFormStyle(fsNormal);
  Application->SetMainForm(saved);
}

TEST_F(FormsTest, ActiveFormChangesAreReported) {
  TForm* a = NewForm("FormA");
  TForm* b = NewForm("FormB");
  TLog log;
  // Screen is shared by all tests and this handler captures the local log, so it is removed at the
  // end. Showing a again, while it is already visible, still counts as an active-form change.
  Screen->SetOnActiveFormChange([&](TObject*) {
    log.push_back(Screen->ActiveCustomForm() ? Screen->ActiveCustomForm()->Name() : "none");
  });
  a->Show();
  b->Show();
  a->Show();
  EXPECT_EQ(Join(log), "FormA, FormB, FormA");
  EXPECT_EQ(Screen->ActiveCustomForm(), a);
  Screen->SetOnActiveFormChange(nullptr);
}

TEST_F(FormsTest, ApplicationActivationFollowsTheForeground) {
  TForm* form = NewForm();
  form->Show();
  TLog log;
  Application->SetOnDeactivate([&](TObject*) { log.push_back("deactivate"); });
  Application->SetOnActivate([&](TObject*) { log.push_back("activate"); });
  // Losing the foreground leaves no foreground window and fires OnDeactivate. Regaining it gives
  // the foreground back to the form and fires OnActivate. Both handlers capture locals, so they
  // are cleared.
  SetApplicationForeground(false);
  EXPECT_EQ(GetForegroundWindow(), 0u);
  SetApplicationForeground(true);
  EXPECT_EQ(GetForegroundWindow(), form->Handle());
  EXPECT_EQ(Join(log), "deactivate, activate");
  Application->SetOnDeactivate(nullptr);
  Application->SetOnActivate(nullptr);
}

namespace {

// Notes its form's window state when it is freed with the form, after the
// form's window is gone.
class TStateWitness : public TComponent {
  KIV_CLASS(TStateWitness, TComponent)
public:
  // Passing the form as owner makes the form free the witness along with itself. BeforeDestruction
  // then reads the form's WindowState during that teardown.
  TStateWitness(TCustomForm* form, TWindowState* seen) : TComponent(form), fForm(form), fSeen(seen) {}
  void BeforeDestruction() override {
    *fSeen = fForm->WindowState();
    TComponent::BeforeDestruction();
  }

private:
  TCustomForm* fForm;
  // Where the state read during destruction is written, so the test can check it after the form is
  // deleted.
  TWindowState* fSeen;
};

KIV_IMPLEMENT_CLASS(TStateWitness)

}  // namespace

// Each case sends system commands in order and expects the last one to decide the state. The state
// must read the same on the live form and from the witness during the form's deletion.
TEST_F(FormsTest, TheWindowStateTheUserChoseOutlivesTheWindow) {
  const struct {
    const char* name;
    std::vector<uint32_t> commands;
    TWindowState expected;
  } cases[] = {
      {"maximized", {SC_MAXIMIZE}, wsMaximized},
      {"maximized, restored", {SC_MAXIMIZE, SC_RESTORE}, wsNormal},
      {"minimized", {SC_MINIMIZE}, wsMinimized},
      {"minimized, maximized", {SC_MINIMIZE, SC_MAXIMIZE}, wsMaximized},
  };
  for (const auto& c : cases) {
    auto* form = new TForm(nullptr);
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    TWindowState seen = wsNormal;
    // The pointer is not kept; the form owns the witness and frees it when the form is deleted.
    new TStateWitness(form, &seen);
    // SendMessage is handled before it returns, so WindowState can be checked right after the
    // loop.
    for (uint32_t command : c.commands) SendMessage(form->Handle(), WM_SYSCOMMAND, command, 0);
    EXPECT_EQ(form->WindowState(), c.expected) << c.name;
    delete form;
    EXPECT_EQ(seen, c.expected) << c.name;
  }
  // A state set while hidden stays set when the bounds change before showing.
  auto* hidden = new TForm(nullptr);
  // HandleNeeded creates the window without showing it. The maximized state is set on that hidden
  // window, and IsZoomed confirms it survived the later SetBounds once the form is shown.
  hidden->HandleNeeded();
  hidden->SetWindowState(wsMaximized);
  hidden->SetBounds(10, 10, 300, 200);
  hidden->Show();
  EXPECT_TRUE(IsZoomed(hidden->Handle()));
  delete hidden;
}
