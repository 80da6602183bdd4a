// The memo field editor on real tables (local store and server): its form,
// load and save, Save after unposted typing, find and replace through the
// find and replace dialogs, undo, word wrap and tabs, time and date under a
// fixed clock, printing, posting, and the scrolling tool strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FieldEditorsFixture.h"
#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "data/Kivfdbme.h"
#include "platform/core/DateTime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Printer.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/ui/Messages.h"

using namespace plat;
using namespace kiv;

namespace {

// Fixture for the memo editor on the Body field, run once for each test driver. fReported collects
// each popup report in order.
class MemoEditor : public fetest::FieldEditorDb {
protected:
  // The editor on the memo field, modeless.
  TkivafMemoFieldEdit* Open(bool readOnly = false) {
    TkivafMemoFieldEdit* editor = ExeckivafMemoFieldEdit(fForm, fTable, Field("Body"), 0, readOnly, pfsNormal);
    EXPECT_NE(editor, nullptr);
    if (editor != nullptr) {
      // Each report is appended to fReported in the order it arrives.
      editor->SetOnPopupClick([this](TObject* sender, TEditorMenuItem item) { fReported.emplace_back(sender, item); });
    }
    return editor;
  }
  std::vector<std::pair<TObject*, TEditorMenuItem>> fReported;
};

TEST_P(MemoEditor, TheFormCarriesItsLayoutHintsAndMenu) {
  TkivafMemoFieldEdit* e = Open();
  EXPECT_EQ(e->Caption(), "Edit Body");
  EXPECT_EQ(e->Width(), 463);
  EXPECT_EQ(e->pnlToolbar->Height(), 29);
  EXPECT_EQ(e->EdgePanel1->Height(), 35);
  EXPECT_EQ(e->OKBtn->Width(), 77);
  EXPECT_EQ(e->DBMemo1->Align(), alClient);
  EXPECT_TRUE(e->DBMemo1->WordWrap());
  EXPECT_EQ(e->DBMemo1->ScrollBars(), ssVertical);
  // "first body" is the record's stored text, shown as soon as the editor opens.
  EXPECT_EQ(e->DBMemo1->Text(), "first body");
  // The strip's tools in order, 25 apart, with their hints.
  const std::vector<std::pair<TControl*, std::string>> tools = {{e->psbFileOpen, "Open FIle"},
                                                                {e->psbFileSaveAs, "Save File As"},
                                                                {e->psbFilePrint, "Print"},
                                                                {e->psbEditUndo, "Undo"},
                                                                {e->psbEditCut, "Cut"},
                                                                {e->psbEditCopy, "Copy"},
                                                                {e->psbEditPaste, "Paste"},
                                                                {e->psbEditDelete, "Delete"},
                                                                {e->psbEditSelectAll, "Select All"},
                                                                {e->psbEditTimeDate, "Time/Date"},
                                                                {e->tbEditWordWrap, "WordWrap Off"},
                                                                {e->tbEditTabs, "Tabs On"},
                                                                {e->psbSearchFind, "Find"},
                                                                {e->psbSearchFindNext, "Find Next"},
                                                                {e->psbSearchReplace, "Replace"},
                                                                {e->psbOptionsColor, "Color"},
                                                                {e->psbOptionsFont, "Font"}};
  for (size_t i = 0; i < tools.size(); ++i) {
    // Each tool starts 25 times its position in the strip.
    EXPECT_EQ(tools[i].first->Left(), static_cast<int32_t>(25 * i)) << tools[i].second;
    EXPECT_EQ(tools[i].first->Hint(), tools[i].second);
    // The tools sit on the scrollable strip, not on the toolbar panel, so scrolling moves them all
    // together.
    EXPECT_EQ(tools[i].first->Parent(), e->scrToolbar);
    // The cast treats each tool as a picture speed button and checks that its glyph is not empty.
    EXPECT_FALSE(static_cast<TCustomPicSpeedBtn*>(tools[i].first)->Picture()->Graphic()->Empty());
  }
  // Word wrap starts on and tabs start off, matching the memo's own settings.
  EXPECT_TRUE(e->tbEditWordWrap->Down());
  EXPECT_FALSE(e->tbEditTabs->Down());
  // The popup menu: captions, separators and short cuts.
  TMenuItem* items = e->PopupMenu1->Items();
  std::vector<std::string> captions;
  // A shortcut is appended only when it is non-zero, so separators and the entries without a key
  // keep their bare caption.
  for (int i = 0; i < items->Count(); ++i)
    captions.push_back(items->Items(i)->Caption() + (items->Items(i)->ShortCut() != 0
                                                         ? " " + ShortCutToText(items->Items(i)->ShortCut())
                                                         : std::string()));
  const std::vector<std::string> expected = {"File &Open... Ctrl+O",
                                             "File Save &As...",
                                             "-",
                                             "File Pr&int... Ctrl+P",
                                             "-",
                                             "Edit &Undo Ctrl+Z",
                                             "-",
                                             "Edit Cu&t Ctrl+X",
                                             "Edit &Copy Ctrl+C",
                                             "Edit &Paste Ctrl+V",
                                             "Edit &Delete Del",
                                             "-",
                                             "Edit Select A&ll Ctrl+A",
                                             "Edit Time/Dat&e F5",
                                             "-",
                                             "Edit &WordWrap",
                                             "Edit Ta&bs",
                                             "-",
                                             "Search &Find... Ctrl+F",
                                             "Search Find Ne&xt F3",
                                             "Search &Replace... Ctrl+R",
                                             "-",
                                             "Options Color...",
                                             "Options Font..."};
  EXPECT_EQ(captions, expected);
  EXPECT_TRUE(e->EditWordWrap->Checked());
  // Nothing has been typed yet, so undo starts disabled on both the menu and the button.
  EXPECT_FALSE(e->EditUndo->Enabled());
  EXPECT_FALSE(e->psbEditUndo->Enabled());
  EXPECT_EQ(e->OpenDialog1->Title(), "Open file ...");
  EXPECT_EQ(e->SaveDialog1->Title(), "Save file as ...");
  EXPECT_EQ(e->Filter(), "Text files (*.txt)|*.txt|All files (*.*)|*.*");
  // Filter goes to both file dialogs.
  e->SetFilter("Logs (*.log)|*.log");
  EXPECT_EQ(e->OpenDialog1->Filter(), "Logs (*.log)|*.log");
  EXPECT_EQ(e->SaveDialog1->Filter(), "Logs (*.log)|*.log");
  // Disabling the popup turns off the menu's automatic popup rather than removing the menu.
  e->SetPopupEnabled(false);
  EXPECT_FALSE(e->PopupMenu1->AutoPopup());
}

TEST_P(MemoEditor, LoadAndSaveRoundTripTheFileByteForByte) {
  TkivafMemoFieldEdit* e = Open();
  // Not valid UTF-8, with line breaks of both kinds.
  const std::string bytes = std::string("caf\xE9 \xFF\xFE", 8) + "\r\nsecond line\nthird";
  const std::string in = kivtest::TestPath("in.txt"), out = kivtest::TestPath("out.txt");
  fetest::WriteFile(in, bytes);
  Automation().AnswerDialog(mrOk, {{"FileName", in}});
  // Loading writes the file straight into the field, which starts an edit, and leaves the memo
  // unmodified with nothing to undo.
  e->FileOpenClick(e->FileOpen);
  EXPECT_EQ(fTable->State(), dsEdit);
  EXPECT_EQ(Field("Body")->AsString(), bytes);
  EXPECT_EQ(e->FileName(), in);
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(e->EditUndo->Enabled());
  Automation().AnswerDialog(mrOk, {{"FileName", out}});
  e->FileSaveAsClick(e->psbFileSaveAs);
  // Saving writes the bytes back unchanged, with no decoding or line-break conversion.
  EXPECT_EQ(fetest::ReadFile(out), bytes);
  EXPECT_EQ(e->FileName(), out);
  // A cancelled dialog changes nothing but is reported as well.
  Automation().AnswerDialog(mrCancel);
  e->FileOpenClick(e->psbFileOpen);
  // Three reports: the open, the save, and the cancelled open.
  ASSERT_EQ(fReported.size(), 3u);
  EXPECT_EQ(fReported[0], std::make_pair(static_cast<TObject*>(e->FileOpen), emFileOpen));
  EXPECT_EQ(fReported[1], std::make_pair(static_cast<TObject*>(e->psbFileSaveAs), emFileSaveAs));
  EXPECT_EQ(fReported[2].second, emFileOpen);
  // Cancelling the edit brings back the stored text, so the load never reached the database.
  fTable->Cancel();
  EXPECT_EQ(Field("Body")->AsString(), "first body");
}

TEST_P(MemoEditor, SaveWritesTextTypedButNotYetInTheFieldAndPostingKeepsIt) {
  TkivafMemoFieldEdit* e = Open();
  e->DBMemo1->SetFocus();
  e->DBMemo1->SetSelStart(static_cast<int32_t>(e->DBMemo1->Text().size()));
  // The text goes to the focused memo at the caret, which was put at the end.
  input::TypeText(" typed");
  EXPECT_EQ(e->DBMemo1->Text(), "first body typed");
  EXPECT_EQ(Field("Body")->AsString(), "first body");  // still in the memo only
  const std::string out = kivtest::TestPath("typed.txt");
  Automation().AnswerDialog(mrOk, {{"FileName", out}});
  // Saving writes the memo's text, including typing that is not yet in the field.
  e->FileSaveAsClick(e->FileSaveAs);
  EXPECT_EQ(fetest::ReadFile(out), "first body typed");
  fTable->Post();
  // Closing and reopening the table shows that the typed text was posted, not just held in the
  // buffer.
  fTable->Close();
  fTable->Open();
  EXPECT_EQ(Field("Body")->AsString(), "first body typed");
}

TEST_P(MemoEditor, FindSelectsWithoutMatchCaseAndSaysWhenNothingIsFound) {
  fTable->Edit();
  Field("Body")->SetAsString("xyWORD and word");
  fTable->Post();
  TkivafMemoFieldEdit* e = Open();
  // Through the find dialog: match case off finds the upper-case word.
  Automation().AnswerDialogButton("Find Next", {{"FindText", "word"}});
  e->SearchFindClick(e->psbSearchFind);
  // With match case off, "word" matches "WORD" at offset 2, after "xy".
  EXPECT_EQ(e->DBMemo1->SelStart(), 2);
  EXPECT_EQ(e->DBMemo1->SelLength(), 4);
  // The same text again finds the next one.
  e->FindDialogFind(e->FindDialog1);
  EXPECT_EQ(e->DBMemo1->SelStart(), 11);
  // Find next from the menu; nothing after it, so nothing is reported.
  fReported.clear();
  e->SearchFindNextClick(e->SearchFindNext);
  EXPECT_TRUE(fReported.empty());
  // With match case the upper-case one is skipped.
  e->DBMemo1->SetSelStart(0);
  e->DBMemo1->SetSelLength(0);
  e->FindDialog1->SetFindText("Word");
  e->FindDialog1->SetOptions({frDown, frMatchCase});
  // This answers the information box that a failed search shows.
  Automation().AnswerWith(mrOk);
  e->FindDialogFind(e->FindDialog1);
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Cannot find \"Word\"");
  EXPECT_EQ(Automation().LastQuestion()->DialogType, "Information");
  EXPECT_EQ(Automation().LastQuestion()->Buttons, std::vector<std::string>{"OK"});
  // A failed search leaves the selection where it was.
  EXPECT_EQ(e->DBMemo1->SelStart(), 0);
  EXPECT_EQ(e->DBMemo1->SelLength(), 0);
  // Only a to z fold: an accented capital is not the small letter.
  fTable->Edit();
  // The field changes while the editor is open, and the memo follows it.
  Field("Body")->SetAsString("\xC3\x89t\xC3\xA9");  // "Été"
  e->FindDialog1->SetFindText("\xC3\xA9T\xC3\xA9");
  e->FindDialog1->SetOptions({frDown});
  Automation().AnswerWith(mrOk);
  e->FindDialogFind(e->FindDialog1);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Cannot find \"\xC3\xA9T\xC3\xA9\"");
  fTable->Cancel();
}

TEST_P(MemoEditor, ReplaceAllOfAByAaEndsWithSixLettersAndTheClipboardKeepsTheReplacement) {
  fTable->Edit();
  Field("Body")->SetAsString("aaa");
  TkivafMemoFieldEdit* e = Open();
  Automation().AnswerDialogButton("Replace All", {{"FindText", "a"}, {"ReplaceText", "aa"}});
  e->SearchReplaceClick(e->psbSearchReplace);
  // Each of the three a's is doubled once, so each search resumes after the inserted text rather
  // than inside it.
  EXPECT_EQ(e->DBMemo1->Text(), "aaaaaa");
  // The replacement goes in through the clipboard, which keeps it afterwards.
  EXPECT_EQ(Clipboard().AsText(), "aa");
  // Replace All leaves nothing to undo and the memo unmodified.
  EXPECT_FALSE(e->EditUndo->Enabled());
  EXPECT_FALSE(e->Modified());
  // A single replace needs an occurrence found first.
  e->DBMemo1->SetSelStart(0);
  e->DBMemo1->SetSelLength(0);
  e->ReplaceDialog1->SetFindText("aaaaaa");
  e->ReplaceDialog1->SetReplaceText("b");
  e->ReplaceDialog1->SetOptions({frDown, frReplace});
  // Without a selection matching the find text, a single replace does nothing.
  e->ReplaceDialogReplace(e->ReplaceDialog1);
  EXPECT_EQ(e->DBMemo1->Text(), "aaaaaa");
  // The find handler also serves the replace dialog and selects all six letters.
  e->FindDialogFind(e->ReplaceDialog1);
  EXPECT_EQ(e->DBMemo1->SelLength(), 6);
  e->ReplaceDialogReplace(e->ReplaceDialog1);
  EXPECT_EQ(e->DBMemo1->Text(), "b");
  fTable->Post();
  EXPECT_EQ(Field("Body")->AsString(), "b");
}

TEST_P(MemoEditor, TypingEnablesUndoAndUndoResetsIt) {
  TkivafMemoFieldEdit* e = Open();
  int changes = 0;
  // The memo's change event is passed on with the editor, not the memo, as sender.
  e->SetOnMemoChange([&](TObject* sender) {
    EXPECT_EQ(sender, e);
    ++changes;
  });
  e->DBMemo1->SetFocus();
  e->DBMemo1->SetSelStart(0);
  input::TypeText("x");
  EXPECT_EQ(e->DBMemo1->Text(), "xfirst body");
  // At least one change is required, since the number of change events per keystroke is not fixed.
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(e->EditUndo->Enabled());
  EXPECT_TRUE(e->psbEditUndo->Enabled());
  // Undo restores the text, turns undo off again and clears the modified flag.
  e->EditUndoClick(e->psbEditUndo);
  EXPECT_EQ(e->DBMemo1->Text(), "first body");
  EXPECT_FALSE(e->EditUndo->Enabled());
  EXPECT_FALSE(e->psbEditUndo->Enabled());
  EXPECT_FALSE(e->Modified());
  ASSERT_FALSE(fReported.empty());
  EXPECT_EQ(fReported.back(), std::make_pair(static_cast<TObject*>(e->psbEditUndo), emEditUndo));
}

TEST_P(MemoEditor, WordWrapAndTabsToggleTheMemoTheMenuAndTheButtons) {
  TkivafMemoFieldEdit* e = Open();
  // Turning wrap off also switches the scroll bars to both directions.
  e->EditWordWrapClick(e->EditWordWrap);
  EXPECT_FALSE(e->DBMemo1->WordWrap());
  EXPECT_EQ(e->DBMemo1->ScrollBars(), ssBoth);
  EXPECT_FALSE(e->EditWordWrap->Checked());
  EXPECT_FALSE(e->tbEditWordWrap->Down());
  // The hint names what the next click would do.
  EXPECT_EQ(e->tbEditWordWrap->Hint(), "WordWrap On");
  // A real click on the button goes through the same toggle as the menu item.
  input::ClickControl(e->tbEditWordWrap);
  EXPECT_TRUE(e->DBMemo1->WordWrap());
  EXPECT_EQ(e->DBMemo1->ScrollBars(), ssVertical);
  EXPECT_TRUE(e->EditWordWrap->Checked());
  EXPECT_TRUE(e->tbEditWordWrap->Down());
  EXPECT_FALSE(e->DBMemo1->WantTabs());
  input::ClickControl(e->tbEditTabs);
  EXPECT_TRUE(e->DBMemo1->WantTabs());
  EXPECT_TRUE(e->EditTabs->Checked());
  EXPECT_TRUE(e->tbEditTabs->Down());
  e->EditTabsClick(e->EditTabs);
  EXPECT_FALSE(e->DBMemo1->WantTabs());
  EXPECT_FALSE(e->tbEditTabs->Down());
  // Reports arrive as menu, button, button, menu, so the second is the wrap button and the fourth
  // is the tabs item.
  ASSERT_EQ(fReported.size(), 4u);
  EXPECT_EQ(fReported[1], std::make_pair(static_cast<TObject*>(e->tbEditWordWrap), emEditWordWrap));
  EXPECT_EQ(fReported[3], std::make_pair(static_cast<TObject*>(e->EditTabs), emEditTabs));
}

TEST_P(MemoEditor, TimeAndDateGoInThroughTheClipboardUnderAFixedClock) {
  // The fixed clock makes the inserted text predictable: 14:05 on the leap day.
  fClock->Clock().SetNow(EncodeDateTime(2024, 2, 29, 14, 5, 0, 0));
  TkivafMemoFieldEdit* e = Open();
  e->DBMemo1->SetSelStart(6);
  e->DBMemo1->SetSelLength(4);  // "body"
  // The time and date replace the selected "body" and put the table into edit.
  e->EditTimeDateClick(e->psbEditTimeDate);
  EXPECT_EQ(e->DBMemo1->Text(), "first 2:05 PM 2/29/2024");
  // The insertion goes through the clipboard, which keeps the inserted text.
  EXPECT_EQ(Clipboard().AsText(), "2:05 PM 2/29/2024");
  EXPECT_EQ(fTable->State(), dsEdit);
}

TEST_P(MemoEditor, PrintingWritesSixtyLinesAPageAtLeftTwenty) {
  auto* printer = new TRecordingPrinter;
  // SetPrinter returns the previous printer, which stays in old until it is put back at the end.
  std::unique_ptr<TPrinter> old(SetPrinter(printer));
  std::string text;
  // 61 lines with CRLF between them and no break after the last, one more than a page holds.
  for (int i = 1; i <= 61; ++i) text += "line " + std::to_string(i) + (i < 61 ? "\r\n" : "");
  fTable->Edit();
  Field("Body")->SetAsString(text);
  TkivafMemoFieldEdit* e = Open();
  Automation().AnswerDialog(mrOk);
  e->FilePrintClick(e->FilePrint);
  std::vector<std::vector<TCanvasCall>> pages;
  // Only text-out calls are kept for each page, so the count is the number of printed lines.
  for (const auto& page : printer->Pages()) {
    pages.emplace_back();
    for (const TCanvasCall& call : page)
      if (call.Op == coTextOut) pages.back().push_back(call);
  }
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 60u);
  // The first argument of the text call is the x position, 20.
  EXPECT_EQ(pages[0][0].Args[0], 20);
  EXPECT_EQ(pages[0][59].Text, "line 60");
  EXPECT_EQ(pages[1][0].Text, "line 61");
  // An empty memo prints nothing; a cancelled dialog neither.
  Field("Body")->SetAsString("");
  Automation().AnswerDialog(mrOk);
  e->FilePrintClick(e->FilePrint);
  Automation().AnswerDialog(mrCancel);
  e->FilePrintClick(e->psbFilePrint);
  // Only the first print started a job. The empty memo and the cancelled dialog printed nothing.
  EXPECT_EQ(printer->JobCount(), 1);
  // Each of the three print clicks is reported, including the two that printed nothing.
  EXPECT_EQ(fReported.size(), 3u);
  fTable->Cancel();
  // The recording printer comes back from SetPrinter and is deleted once the old one is restored.
  delete SetPrinter(old.release());
}

TEST_P(MemoEditor, TheToolStripScrollsInStepsWhenThePanelIsNarrow) {
  TkivafMemoFieldEdit* e = Open();
  // Full width: no scrolling.
  EXPECT_EQ(e->pnlToolbar->Width(), e->ClientWidth());
  // The 17 tools at 25 each need 425, which is the strip's full width here, so neither scroll
  // button is enabled.
  EXPECT_EQ(e->psbScrollRight->Left(), 437);
  EXPECT_EQ(e->scrToolbar->Width(), 425);
  EXPECT_FALSE(e->psbScrollLeft->Enabled());
  EXPECT_FALSE(e->psbScrollRight->Enabled());
  // Below the full width the strip is width - 25 and the right button sits at width - 13.
  e->SetClientWidth(300);
  ASSERT_EQ(e->pnlToolbar->Width(), 300);
  EXPECT_EQ(e->scrToolbar->Width(), 275);
  EXPECT_EQ(e->psbScrollRight->Left(), 287);
  EXPECT_TRUE(e->psbScrollRight->Enabled());
  EXPECT_FALSE(e->psbScrollLeft->Enabled());
  input::ClickControl(e->psbScrollRight);
  EXPECT_EQ(e->ToolbarOffset(), 1);
  EXPECT_TRUE(e->psbScrollLeft->Enabled());
  // One step moves each tool left by 25.
  EXPECT_EQ(e->psbFileOpen->Left(), -25);
  for (int i = 0; i < 5; ++i) e->psbScrollRightClick(e->psbScrollRight);
  EXPECT_EQ(e->ToolbarOffset(), 6);
  // An offset of 6 hides 150, leaving 425 - 150 = 275. The 275-wide strip is not less than that,
  // so the right button turns off.
  EXPECT_FALSE(e->psbScrollRight->Enabled());  // 275 is not less than 425 - 150
  e->psbScrollLeftClick(e->psbScrollLeft);
  // Back at offset 5, 275 is less than 425 - 125 = 300, so the right button is enabled again.
  EXPECT_EQ(e->ToolbarOffset(), 5);
  EXPECT_TRUE(e->psbScrollRight->Enabled());
  // A resize of the strip scrolls back to the start.
  e->SetClientWidth(400);
  EXPECT_EQ(e->ToolbarOffset(), 0);
  EXPECT_EQ(e->psbFileOpen->Left(), 0);
  EXPECT_EQ(e->scrToolbar->Width(), 375);
  // The threshold: 451 still scrolls, 452 shows everything.
  e->SetClientWidth(451);
  EXPECT_EQ(e->psbScrollRight->Left(), 438);
  e->SetClientWidth(452);
  EXPECT_EQ(e->psbScrollRight->Left(), 437);
  EXPECT_EQ(e->scrToolbar->Width(), 425);
}

TEST_P(MemoEditor, AFoundLineStandsHalfAPageBelowTheTop) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + (i < 100 ? "\r\n" : "");
  fTable->Edit();
  Field("Body")->SetAsString(text);
  TkivafMemoFieldEdit* e = Open();
  e->FindDialog1->SetFindText("line 80");
  e->FindDialogFind(e->FindDialog1);
  ASSERT_EQ(e->DBMemo1->SelLength(), 7);
  ASSERT_EQ(e->DBMemo1->Perform(EM_LINEFROMCHAR, e->DBMemo1->SelStart(), 0), 79);
  // The visible lines count with the font's line height in pixels.
  TBitmap measure(1, 1);
  measure.Canvas()->Font()->Assign(e->DBMemo1->Font());
  const int32_t lineHeight = measure.Canvas()->TextHeight("Wg");
  ASSERT_GT(lineHeight, 0);
  const int32_t visible = e->DBMemo1->Height() / lineHeight;
  // The found line lands about half the visible lines below the top. For example, 15 visible lines
  // give 79 - 8 = 71.
  EXPECT_EQ(e->DBMemo1->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 79 - (visible + 1) / 2);
  // The search returns focus to the memo.
  EXPECT_TRUE(e->DBMemo1->Focused());
  fTable->Cancel();
}

TEST_P(MemoEditor, ClipboardColourFontAndToolbarCommands) {
  TkivafMemoFieldEdit* e = Open();
  e->EditSelectAllClick(e->EditSelectAll);
  // Select all covers the 10 characters of "first body".
  EXPECT_EQ(e->DBMemo1->SelLength(), 10);
  e->EditCopyClick(e->psbEditCopy);
  EXPECT_EQ(Clipboard().AsText(), "first body");
  e->DBMemo1->SetSelStart(0);
  e->DBMemo1->SetSelLength(6);
  e->EditCutClick(e->EditCut);
  EXPECT_EQ(e->DBMemo1->Text(), "body");
  EXPECT_EQ(Clipboard().AsText(), "first ");
  e->DBMemo1->SetSelStart(4);
  // Paste at offset 4 inserts "first " after "body".
  e->EditPasteClick(e->psbEditPaste);
  EXPECT_EQ(e->DBMemo1->Text(), "bodyfirst ");
  e->DBMemo1->SetSelStart(0);
  e->DBMemo1->SetSelLength(4);
  // Delete removes the selection without touching the clipboard.
  e->EditDeleteClick(e->psbEditDelete);
  EXPECT_EQ(e->DBMemo1->Text(), "first ");
  // The colour dialog is answered with a colour name, which the editor applies to the memo.
  Automation().AnswerDialog(mrOk, {{"Color", "clYellow"}});
  e->OptionsColorClick(e->psbOptionsColor);
  EXPECT_EQ(e->DBMemo1->Color(), clYellow);
  Automation().AnswerDialog(mrOk, {{"Name", "Courier New"}, {"Size", "14"}});
  e->OptionsFontClick(e->OptionsFont);
  EXPECT_EQ(e->DBMemo1->Font()->Name(), "Courier New");
  EXPECT_EQ(e->DBMemo1->Font()->Size(), 14);
  // A cancelled colour dialog keeps the colour.
  Automation().AnswerDialog(mrCancel);
  e->OptionsColorClick(e->OptionsColor);
  EXPECT_EQ(e->DBMemo1->Color(), clYellow);
  const std::vector<TEditorMenuItem> expected = {emEditSelectAll, emEditCopy,     emEditCut,     emEditPaste,
                                                 emEditDelete,    emOptionsColor, emOptionsFont, emOptionsColor};
  ASSERT_EQ(fReported.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(fReported[i].second, expected[i]) << i;
  // Hiding the toolbar hides the panel and is reflected by the getter.
  e->SetToolbarVisible(false);
  EXPECT_FALSE(e->pnlToolbar->Visible());
  EXPECT_FALSE(e->ToolbarVisible());
  // Posting stores the text left after the cut, paste and delete.
  fTable->Post();
  EXPECT_EQ(Field("Body")->AsString(), "first ");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MemoEditor, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
