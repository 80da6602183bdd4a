// The common dialogs answered by script: what Execute returns and what the
// properties hold afterwards, the open dialog's file list on a real folder,
// the checks OK makes (default extension, overwrite, must exist, bad
// names), and the modeless find and replace dialogs' flags and events.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "StdCtrlsTestSupport.h"
#include "platform/gfx/Printer.h"
#include "platform/stdctrls/CommonDialogs.h"
#include "platform/stdctrls/FileCtrl.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdListBox.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace stdtest;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding five files and a "sub" folder, removed again in TearDown.
class CommonDialogTest : public StdCtrlsTest {
protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    // The process id in the folder name keeps test processes running at the same time apart.
    fRoot = (fs::temp_directory_path() / ("kiv-dialogs-" + std::to_string(::getpid()))).string();
    // Clears anything left by an earlier run that had the same id.
    fs::remove_all(fRoot);
    // create_directories also creates fRoot itself.
    fs::create_directories(fRoot + "/sub");
    // The names mix cases. "photo.Bmp.txt" ends in .txt, and "Readme" has no extension at all.
    // Each file holds one byte.
    for (const char* file : {"LOGO.BMP", "a.bmp", "notes.txt", "Readme", "photo.Bmp.txt"})
      std::ofstream(fRoot + "/" + file) << "x";
  }
  void TearDown() override {
    fs::remove_all(fRoot);
    StdCtrlsTest::TearDown();
  }
  // An open dialog on the folder, leaving the current directory alone.
  std::unique_ptr<TOpenDialog> NewOpen(bool save = false) {
    std::unique_ptr<TOpenDialog> d(save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    d->SetInitialDir(fRoot);
    d->SetOptions({ofNoChangeDir});
    return d;
  }
  static std::vector<std::string> ItemsOf(TStrings* s) {
    std::vector<std::string> v;
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
    return v;
  }
  // The texts of the message dialogs asked so far.
  static std::vector<std::string> Messages() {
    std::vector<std::string> v;
    for (const TQuestion& q : Automation().Questions())
      if (q.Kind == qkMessageDialog) v.push_back(q.Text);
    return v;
  }
  std::string fRoot;
};

TEST_F(CommonDialogTest, OpenDialogListsExactlyTheFilesOfTheChosenFilter) {
  struct Case {
    const char* Filter;
    int Index;
    std::vector<std::string> Files;
  };
  // Filter indices count from 1. "*.bmp" matches a.bmp and LOGO.BMP regardless of case, but not
  // photo.Bmp.txt. The "sub" folder never appears among the files.
  const Case cases[] = {
      {"Bitmaps (*.BMP)|*.bmp|All Files (*.*)|*.*", 1, {"a.bmp", "LOGO.BMP"}},
      {"Bitmaps (*.BMP)|*.bmp|All Files (*.*)|*.*", 2, {"a.bmp", "LOGO.BMP", "notes.txt", "photo.Bmp.txt", "Readme"}},
      {"Text|*.txt;*.TXT|Bitmaps|*.bmp", 1, {"notes.txt", "photo.Bmp.txt"}},
      {"Text|*.txt", 7, {"notes.txt", "photo.Bmp.txt"}},  // out of range: the first filter
      // Malformed filters: missing or empty masks show every file.
      {"Only a text", 1, {"a.bmp", "LOGO.BMP", "notes.txt", "photo.Bmp.txt", "Readme"}},
      {"Bitmaps|*.bmp|Others|", 2, {"a.bmp", "LOGO.BMP", "notes.txt", "photo.Bmp.txt", "Readme"}},
      {"||||", 1, {"a.bmp", "LOGO.BMP", "notes.txt", "photo.Bmp.txt", "Readme"}},
      {"", 1, {"a.bmp", "LOGO.BMP", "notes.txt", "photo.Bmp.txt", "Readme"}},
  };
  for (const Case& c : cases) {
    auto d = NewOpen();
    d->SetFilter(c.Filter);
    d->SetFilterIndex(c.Index);
    d->SetFileName("kept.txt");
    std::vector<std::string> shown;
    // Reads the FileList while the dialog is up, then cancels it.
    Automation().OnModalForm("TOpenDialogForm", [&](TCustomForm& f) {
      auto* list = ObjectCast<TFileListBox>(f.FindComponent("FileList"));
      ASSERT_NE(list, nullptr);
      shown = ItemsOf(list->Items());
      f.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute()) << c.Filter;
    // Compared without regard to case or order: "a.bmp" < "LOGO.BMP" < "notes.txt" <
    // "photo.Bmp.txt" < "Readme".
    std::sort(shown.begin(), shown.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(shown, c.Files) << c.Filter << " #" << c.Index;
    // A cancelled dialog leaves the file name alone.
    EXPECT_EQ(d->FileName(), "kept.txt");
  }
}

TEST_F(CommonDialogTest, OpenDialogReturnsTheChosenFilesAndFilter) {
  auto d = NewOpen();
  d->SetFilter("Bitmaps (*.BMP)|*.bmp|All Files (*.*)|*.*");
  // A relative name comes back joined to InitialDir.
  Automation().AnswerDialog(mrOk, {{"FilterIndex", "2"}, {"FileName", "notes.txt"}});
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->FileName(), fRoot + "/notes.txt");
  EXPECT_EQ(ItemsOf(d->Files()), std::vector<std::string>{fRoot + "/notes.txt"});
  EXPECT_EQ(d->FilterIndex(), 2);
  // The scripted answer also records which form was asked and its caption.
  const TQuestion* q = Automation().LastQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->FormClass, "TOpenDialogForm");
  EXPECT_EQ(q->Caption, "Open");

  // Several quoted names with multi-select; a folder in the name is opened.
  d->SetOptions({ofNoChangeDir, ofAllowMultiSelect, ofFileMustExist});
  // Quoted names give one entry each in Files, in the order typed, and FileName is the first of
  // them.
  Automation().AnswerDialog(mrOk, {{"FileName", "\"a.bmp\" \"LOGO.BMP\""}});
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(ItemsOf(d->Files()), (std::vector<std::string>{fRoot + "/a.bmp", fRoot + "/LOGO.BMP"}));
  EXPECT_EQ(d->FileName(), fRoot + "/a.bmp");

  std::ofstream(fRoot + "/sub/inner.txt") << "y";
  // Two answers for one Execute: the first enters the "sub" folder, and the second picks a file
  // inside it.
  Automation().AnswerDialog(mrOk, {{"FileName", "sub"}});
  Automation().AnswerDialog(mrOk, {{"FileName", "inner.txt"}});
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->FileName(), fRoot + "/sub/inner.txt");
}

TEST_F(CommonDialogTest, CancelledDialogsChangeNothing) {
  auto d = NewOpen();
  d->SetFileName("old.txt");
  d->SetFilter("A|*.a|B|*.b");
  d->SetFilterIndex(2);
  // Even ReadOnly in a cancelled answer leaves Options untouched.
  Automation().AnswerDialog(mrCancel, {{"FileName", "notes.txt"}, {"FilterIndex", "1"}, {"ReadOnly", "1"}});
  EXPECT_FALSE(d->Execute());
  EXPECT_EQ(d->FileName(), "old.txt");
  EXPECT_EQ(d->FilterIndex(), 2);
  EXPECT_EQ(d->Files()->Count(), 0);
  EXPECT_EQ(d->Options(), TOpenOptions{ofNoChangeDir});

  TFontDialog font(nullptr);
  font.Font()->SetName("Arial");
  font.Font()->SetSize(10);
  Automation().AnswerDialog(mrCancel, {{"Name", "Courier New"}, {"Size", "20"}});
  EXPECT_FALSE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Arial");
  EXPECT_EQ(font.Font()->Size(), 10);

  TColorDialog color(nullptr);
  color.SetColor(clRed);
  Automation().AnswerDialog(mrCancel, {{"Color", "00FF00"}});
  EXPECT_FALSE(color.Execute());
  EXPECT_EQ(color.Color(), clRed);
  EXPECT_EQ(color.CustomColors()->Count(), 0);
}

TEST_F(CommonDialogTest, DefaultExtIsAppendedOnlyToNamesWithoutExtension) {
  struct Case {
    const char* Typed;
    const char* DefaultExt;
    const char* Chosen;
    bool Different;
  };
  // "report." loses its dot and counts as different. A leading dot in DefaultExt is not doubled,
  // an empty DefaultExt adds nothing, and "REPORT.TXT" matches "txt" regardless of case, so it is
  // not different.
  const Case cases[] = {
      {"report", "txt", "report.txt", false},
      {"report.csv", "txt", "report.csv", true},
      {"report.", "txt", "report", true},
      {"report", ".txt", "report.txt", false},
      {"report", "", "report", false},
      {"REPORT.TXT", "txt", "REPORT.TXT", false},
      {"sub/report", "txt", "sub/report.txt", false},
  };
  for (const Case& c : cases) {
    auto d = NewOpen(true);
    d->SetDefaultExt(c.DefaultExt);
    Automation().AnswerDialog(mrOk, {{"FileName", c.Typed}});
    ASSERT_TRUE(d->Execute()) << c.Typed;
    EXPECT_EQ(d->FileName(), fRoot + "/" + c.Chosen) << c.Typed;
    EXPECT_EQ(d->Options().Contains(ofExtensionDifferent), c.Different) << c.Typed;
  }
}

TEST_F(CommonDialogTest, SaveDialogAsksBeforeOverwriting) {
  auto d = NewOpen(true);
  d->SetOptions({ofNoChangeDir, ofOverwritePrompt});
  d->SetDefaultExt("txt");
  d->SetFileName("before");
  // "notes" becomes notes.txt, which exists: No keeps the dialog open.
  Automation().AnswerDialog(mrOk, {{"FileName", "notes"}});
  Automation().AnswerWith(mrNo);
  Automation().AnswerDialog(mrCancel);
  EXPECT_FALSE(d->Execute());
  EXPECT_EQ(d->FileName(), "before");
  ASSERT_EQ(Messages().size(), 1u);
  // The question names the full path after the extension was added.
  EXPECT_EQ(Messages()[0], fRoot + "/notes.txt already exists.\nDo you want to replace it?");

  Automation().AnswerDialog(mrOk, {{"FileName", "notes"}});
  Automation().AnswerWith(mrYes);
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->FileName(), fRoot + "/notes.txt");
  // No dialog form is left behind once Execute returns.
  EXPECT_EQ(d->Form(), nullptr);

  // A new name asks nothing; without the option nothing is asked either.
  Automation().Reset();
  Automation().AnswerDialog(mrOk, {{"FileName", "fresh"}});
  ASSERT_TRUE(d->Execute());
  d->SetOptions({ofNoChangeDir});
  Automation().AnswerDialog(mrOk, {{"FileName", "notes"}});
  ASSERT_TRUE(d->Execute());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CommonDialogTest, OkRefusesMissingFilesAndBadNamesWithAMessage) {
  struct Case {
    TOpenOptions Options;
    std::string Typed;
    std::string Message;  // the start of the message shown
  };
  // The control-character and 255-byte checks run without any option set.
  const Case cases[] = {
      {{ofFileMustExist},
       "missing.txt",
       fRoot + "/missing.txt\nFile not found.\nPlease verify the correct file name was given."},
      {{ofPathMustExist},
       "nowhere/x.txt",
       fRoot + "/nowhere/x.txt\nPath does not exist.\nPlease verify the correct path was given."},
      {{},
       std::string("bad\x01name"),
       std::string("bad\x01name\nThis file name is not valid: it holds a control character.")},
      {{},
       std::string(300, 'n'),
       std::string(300, 'n') + "\nThis file name is not valid: a part of it is longer than 255 bytes."},
  };
  for (const Case& c : cases) {
    // A reset for each case, so Messages holds only this case's message.
    Automation().Reset();
    auto d = NewOpen();
    d->SetOptions(c.Options + ofNoChangeDir);
    d->SetFileName("kept");
    Automation().AnswerDialog(mrOk, {{"FileName", c.Typed}});
    // OK dismisses the message, and the dialog, still open, is then cancelled.
    Automation().AnswerWith(mrOk);
    Automation().AnswerDialog(mrCancel);
    EXPECT_FALSE(d->Execute()) << c.Message;
    EXPECT_EQ(d->FileName(), "kept");
    ASSERT_EQ(Messages().size(), 1u) << c.Message;
    EXPECT_EQ(Messages()[0], c.Message);
  }
  // The create question: Yes accepts the missing file.
  auto d = NewOpen();
  d->SetOptions({ofNoChangeDir, ofCreatePrompt});
  Automation().AnswerDialog(mrOk, {{"FileName", "new.txt"}});
  // Yes to the create question accepts the missing file.
  Automation().AnswerWith(mrYes);
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(d->FileName(), fRoot + "/new.txt");
}

TEST_F(CommonDialogTest, UnscriptedOrMisscriptedDialogsFailLoudly) {
  auto d = NewOpen();
  try {
    d->Execute();
    FAIL() << "no error";
  } catch (const EUnansweredQuestion& e) {
    // With no script at all, Execute throws, and the message names the form class.
    EXPECT_NE(e.Message().find("TOpenDialogForm"), std::string::npos) << e.Message();
  }
  Automation().Reset();
  Automation().AnswerDialog(mrOk, {{"Colour", "red"}});
  try {
    d->Execute();
    FAIL() << "no error";
  } catch (const EUnansweredQuestion& e) {
    // An answer naming a value the form lacks is refused. The message names the bad key and
    // mentions FileName.
    EXPECT_NE(e.Message().find("no value \"Colour\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("FileName"), std::string::npos) << e.Message();
  }
  // A check that keeps the form open with no further answer is reported too.
  Automation().Reset();
  d->SetOptions({ofNoChangeDir, ofFileMustExist});
  Automation().AnswerDialog(mrOk, {{"FileName", "missing"}});
  Automation().AnswerWith(mrOk);
  // The refused name keeps the form open with no answer left, which throws too. Form() is null
  // afterwards.
  EXPECT_THROW(d->Execute(), EUnansweredQuestion);
  EXPECT_EQ(d->Form(), nullptr);
}

TEST_F(CommonDialogTest, OpenDialogChangesTheCurrentFolderUnlessTold) {
  std::string before = fs::current_path().string();
  auto d = NewOpen();
  // With no options, ofNoChangeDir is off, so the chosen folder becomes the current one. The test
  // then restores the old folder by hand.
  d->SetOptions({});
  Automation().AnswerDialog(mrOk, {{"Folder", fRoot + "/sub"}, {"FileName", "x.txt"}});
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(fs::current_path().string(), fRoot + "/sub");
  fs::current_path(before);
  d->SetOptions({ofNoChangeDir});
  Automation().AnswerDialog(mrOk, {{"Folder", fRoot + "/sub"}, {"FileName", "x.txt"}});
  ASSERT_TRUE(d->Execute());
  EXPECT_EQ(fs::current_path().string(), before);
}

TEST_F(CommonDialogTest, FontDialogReturnsTheChosenFontAndChecksTheSize) {
  TFontDialog d(nullptr);
  d.Font()->SetName("Arial");
  d.Font()->SetSize(10);
  Automation().AnswerDialog(
      mrOk,
      {{"Name", "courier new"}, {"Size", "14"}, {"Style", "Bold Italic"}, {"Underline", "1"}, {"Color", "clRed"}});
  ASSERT_TRUE(d.Execute());
  // Typed in lower case, the name comes back as the list spells it.
  EXPECT_EQ(d.Font()->Name(), "Courier New");  // as the list spells it
  EXPECT_EQ(d.Font()->Size(), 14);
  // "Bold Italic" and Underline = 1 give three styles.
  EXPECT_EQ(d.Font()->Style(), (TFontStyles{fsBold, fsItalic, fsUnderline}));
  EXPECT_EQ(d.Font()->Color(), clRed);

  // Sizes outside the limits, and sizes that are no number, are refused.
  d.SetOptions({fdEffects, fdLimitSize});
  d.SetMinFontSize(8);
  d.SetMaxFontSize(20);
  // 36 exceeds the limit and "big" is no number. Each refusal shows a message, which is OK'd, and
  // the dialog stays open. Then 20 is accepted, so the upper limit is inclusive.
  Automation().AnswerDialog(mrOk, {{"Size", "36"}});
  Automation().AnswerWith(mrOk);
  Automation().AnswerDialog(mrOk, {{"Size", "big"}});
  Automation().AnswerWith(mrOk);
  Automation().AnswerDialog(mrOk, {{"Size", "20"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.Font()->Size(), 20);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Size must be between 8 and 20 points.", "Size must be a number."}));

  // The family list is the screen's fonts; the sample shows the choice.
  Automation().OnModalForm("TFontDialogForm", [](TCustomForm& f) {
    auto* list = ObjectCast<TListBox>(f.FindComponent("FaceList"));
    ASSERT_NE(list, nullptr);
    // The face list holds as many entries as the screen has fonts. ApplyValue updates the sample's
    // font at once.
    EXPECT_EQ(list->Items()->Count(), Screen->Fonts()->Count());
    static_cast<TDialogForm&>(f).ApplyValue("Name", "Times New Roman");
    auto* sample = ObjectCast<TControl>(f.FindComponent("SampleText"));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Font()->Name(), "Times New Roman");
    f.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(d.Execute());
}

TEST_F(CommonDialogTest, ColorDialogReturnsTheColorAndCustomColors) {
  TColorDialog d(nullptr);
  d.SetOptions({cdFullOpen});
  // Custom colours are Name=hex entries. ColorB is malformed on purpose.
  d.CustomColors()->Add("ColorA=112233");
  d.CustomColors()->Add("ColorB=not a colour");
  // Choose a colour, add it to the custom colours (the first swatch), then OK.
  Automation().AnswerDialogButton("Add to Custom Colors", {{"Color", "FF8000"}});
  Automation().AnswerDialog(mrOk, {{"Green", "64"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.Color(), RGB(255, 64, 0));
  EXPECT_EQ(d.CustomColors()->Values("ColorA"), "FF8000");
  // Malformed or unset entries read back as white.
  EXPECT_EQ(d.CustomColors()->Values("ColorB"), "FFFFFF");  // malformed: white
  EXPECT_EQ(d.CustomColors()->Values("ColorP"), "FFFFFF");

  // A click on a basic swatch chooses its colour.
  Automation().OnModalForm("TColorDialogForm", [this](TCustomForm& f) {
    auto* basic = ObjectCast<TControl>(f.FindComponent("BasicColors"));
    ASSERT_NE(basic, nullptr);
    // Second row, first column.
    Click(basic, basic->Width() / 16, basic->Height() / 6 + basic->Height() / 12);
    static_cast<TDialogForm&>(f).PressButton("OK");
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.Color(), BasicColors()[8]);
  EXPECT_EQ(d.Color(), RGB(255, 0, 0));
}

TEST_F(CommonDialogTest, PrintDialogsChecksThePageRangeAndSetsThePrinter) {
  // The printer is shared state. Its copies, orientation and paper are saved here and restored at
  // the end.
  TPrinter* printer = Printer();
  int copies = printer->Copies();
  TPrinterOrientation orientation = printer->Orientation();
  TPaperSize paper = printer->PaperSize();
  TPrintDialog d(nullptr);
  d.SetOptions({poPageNums});
  d.SetMinPage(1);
  d.SetMaxPage(10);
  // ToPage 11 exceeds MaxPage 10, then ToPage 1 precedes FromPage 2; each gets a message. The
  // later answers set only ToPage, and FromPage keeps its 2.
  Automation().AnswerDialog(mrOk, {{"PrintRange", "Pages"}, {"FromPage", "2"}, {"ToPage", "11"}});
  Automation().AnswerWith(mrOk);
  Automation().AnswerDialog(mrOk, {{"ToPage", "1"}});
  Automation().AnswerWith(mrOk);
  Automation().AnswerDialog(mrOk, {{"ToPage", "5"}, {"Copies", "3"}, {"Collate", "yes"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.PrintRange(), prPageNums);
  EXPECT_EQ(d.FromPage(), 2);
  EXPECT_EQ(d.ToPage(), 5);
  EXPECT_EQ(d.Copies(), 3);
  EXPECT_TRUE(d.Collate());
  EXPECT_EQ(printer->Copies(), 3);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"This value is not within the page range.\nEnter a number between 1 and 10.",
                                      "The first page of the range comes after its last page."}));

  // The selection is offered only with poSelection.
  Automation().AnswerDialog(mrOk, {{"PrintRange", "Selection"}});
  // Without poSelection the answer cannot be applied, so Execute throws and PrintRange keeps its
  // value.
  EXPECT_THROW(d.Execute(), EUnansweredQuestion);
  EXPECT_EQ(d.PrintRange(), prPageNums);
  Automation().Reset();
  d.SetOptions({poPageNums, poSelection});
  Automation().AnswerDialog(mrOk, {{"PrintRange", "Selection"}});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.PrintRange(), prSelection);

  // Setup... from the print dialog, then Cancel: the set-up still applies.
  Automation().AnswerDialogButton("Setup...");
  Automation().AnswerDialog(mrOk, {{"Orientation", "Landscape"}, {"PaperSize", "Letter"}});
  Automation().AnswerDialog(mrCancel);
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(printer->Orientation(), poLandscape);
  EXPECT_EQ(printer->PaperSize(), psLetter);
  EXPECT_EQ(d.PrintRange(), prSelection);
  printer->SetCopies(copies);
  printer->SetOrientation(orientation);
  printer->SetPaperSize(paper);
}

// Counts the find dialog's events and the options they came with.
struct FindLog {
  std::vector<std::string> Events;
  std::vector<TFindOptions> Options;
  void Find(TObject* s) { Add("find", s); }
  void Replace(TObject* s) { Add("replace", s); }
  // Records the event name together with the sender's options as they stood when the event fired.
  // The senders here are find and replace dialogs, read through TFindDialog.
  void Add(const char* what, TObject* s) {
    Events.push_back(what);
    Options.push_back(static_cast<TFindDialog*>(s)->Options());
  }
};

TEST_F(CommonDialogTest, FindAndReplaceButtonsSetTheirFlagAndFireWhileTheDialogStaysOpen) {
  struct Case {
    const char* Button;
    const char* Event;
    TFindOption Flag;
  };
  const Case cases[] = {
      {"Find Next", "find", frFindNext}, {"Replace", "replace", frReplace}, {"Replace All", "replace", frReplaceAll}};
  TReplaceDialog d(nullptr);
  FindLog log;
  d.SetOnFind(TNotifyEvent(&log, &FindLog::Find));
  d.SetOnReplace(TNotifyEvent(&log, &FindLog::Replace));
  d.SetFindText("old");
  d.SetReplaceText("new");
  // The dialog is modeless: Execute returns true at once, and its form stays shown.
  ASSERT_TRUE(d.Execute());
  ASSERT_NE(d.Form(), nullptr);
  TDialogForm* form = d.Form();
  EXPECT_TRUE(form->Visible());
  form->ApplyValue("MatchCase", "1");
  for (const Case& c : cases) {
    ASSERT_TRUE(form->PressButton(c.Button)) << c.Button;
    ASSERT_FALSE(log.Events.empty());
    EXPECT_EQ(log.Events.back(), c.Event) << c.Button;
    TFindOptions o = log.Options.back();
    // Each button sets its own flag only, so the flags of earlier presses are gone.
    for (TFindOption f : {frFindNext, frReplace, frReplaceAll})
      EXPECT_EQ(o.Contains(f), f == c.Flag) << c.Button << " flag " << int(f);
    EXPECT_TRUE(o.Contains(frMatchCase));
    EXPECT_EQ(d.Form(), form) << c.Button;
    EXPECT_TRUE(form->Visible()) << c.Button;
  }
  EXPECT_EQ(d.FindText(), "old");
  EXPECT_EQ(d.ReplaceText(), "new");
  // Nothing to find: the action buttons are disabled.
  form->ApplyValue("FindText", "");
  // With an empty FindText the action buttons refuse to be pressed.
  EXPECT_FALSE(form->PressButton("Find Next"));
  ASSERT_TRUE(form->PressButton("Cancel"));
  EXPECT_EQ(d.Form(), nullptr);
  // Cancel closes the dialog without raising an event, so the count stays at 3.
  EXPECT_EQ(log.Events.size(), 3u);
}

TEST_F(CommonDialogTest, FindDialogTakesAScriptedAnswerAndComesToTheTopWithoutActivation) {
  TForm* editor = NewForm();
  editor->Show();
  TFindDialog d(nullptr);
  d.SetOptions({frDown, frHideWholeWord});
  FindLog log;
  d.SetOnFind(TNotifyEvent(&log, &FindLog::Find));
  // Down = 0 clears frDown, and MatchCase = 1 adds frMatchCase. With frHideWholeWord the
  // whole-word check is hidden.
  Automation().AnswerDialogButton("Find Next", {{"FindText", "needle"}, {"Down", "0"}, {"MatchCase", "1"}});
  ASSERT_TRUE(d.Execute());
  ASSERT_EQ(log.Events, std::vector<std::string>{"find"});
  EXPECT_EQ(d.FindText(), "needle");
  EXPECT_EQ(log.Options[0], (TFindOptions{frFindNext, frMatchCase, frHideWholeWord}));
  EXPECT_FALSE(ObjectCast<TControl>(d.Form()->FindComponent("WholeWordCheck"))->Visible());

  // The person goes back to the editor; Execute again raises the dialog only.
  editor->SetFocus();
  input::Settle();
  ASSERT_TRUE(editor->Active());
  TDialogForm* form = d.Form();
  // A second Execute reuses the open form and brings it up without activating it.
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.Form(), form);
  EXPECT_TRUE(editor->Active());
  EXPECT_FALSE(form->Active());
  // The position moves the open form and survives CloseDialog.
  d.SetPosition({40, 50});
  EXPECT_EQ(form->Left(), 40);
  EXPECT_EQ(form->Top(), 50);
  d.CloseDialog();
  EXPECT_EQ(d.Form(), nullptr);
  EXPECT_EQ(d.Position(), (TPoint{40, 50}));
}

TEST_F(CommonDialogTest, FindHandlersMayCloseOrFreeTheDialog) {
  auto* d = new TFindDialog(nullptr);
  d->SetFindText("x");
  // The handler closes the dialog from inside the button press, and Form() is null afterwards.
  d->SetOnFind(TNotifyEvent([d](TObject*) { d->CloseDialog(); }));
  d->Execute();
  ASSERT_TRUE(d->Form()->PressButton("Find Next"));
  EXPECT_EQ(d->Form(), nullptr);
  input::Settle();
  // The handler frees the dialog itself, and d is not used after that. The guard watches the form,
  // which Settle lets finish being destroyed.
  d->SetOnFind(TNotifyEvent([d](TObject*) { delete d; }));
  d->Execute();
  TDialogForm* form = d->Form();
  TObjectGuard guard(form);
  ASSERT_TRUE(form->PressButton("Find Next"));
  input::Settle();
  EXPECT_TRUE(guard.Destroyed());
}

}  // namespace
