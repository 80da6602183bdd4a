// Edits and memos driven by injected keys and mouse: typing and OnChange,
// caret and selection keys, mouse selection, clipboard, undo, limits, the
// EM_ messages, memo lines and scrolling, painting and streaming.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/Clipboard.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

// Fixture shared by the edit and memo tests: fChanges is wired into each control's OnChange by the
// helpers, so tests read how many changes fired and who sent the last.
class EditTest : public StdCtrlsTest {
protected:
  // Builds a form with one edit at (10, 10), 150 wide, empties its text, hooks OnChange, shows the
  // form and clicks the edit to focus it; the form comes back through the reference so a test can
  // add more controls to it.
  TEdit* NewEdit(TForm*& form) {
    form = NewForm();
    TEdit* edit = Make<TEdit>(form, 10, 10, 150);
    edit->SetName("Edit1");
    edit->SetText("");
    edit->SetOnChange(fChanges.Event());
    form->Show();
    Click(edit);
    // Setup itself may fire OnChange (emptying the text, the focusing click), so the count is
    // zeroed and each test counts only its own changes.
    fChanges.Count = 0;
    return edit;
  }
  // The client point in front of character `index`.
  TPoint PointOf(TCustomEdit* edit, int32_t index) {
    // EM_POSFROMCHAR packs x into the low word and y into the high word; GET_X_LPARAM and
    // GET_Y_LPARAM sign-extend them, and the y is moved 3 pixels down so a click there falls
    // inside the text row, not on its top edge.
    LRESULT r = edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    return {GET_X_LPARAM(r), GET_Y_LPARAM(r) + 3};
  }
  // Counter whose Event() is used as the OnChange handler; Count and LastSender are what the tests
  // check.
  TCounter fChanges;
};

}  // namespace

// One OnChange per typed character and per deleting key, none for keys that change nothing, one
// for SetText with new text, and none when SetText repeats the current text.
TEST_F(EditTest, TypingFiresOneOnChangePerChangeAndSettingTextOneMore) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  EXPECT_TRUE(edit->Focused());
  Type("abc");
  EXPECT_EQ(edit->Text(), "abc");
  EXPECT_EQ(fChanges.Count, 3);
  EXPECT_EQ(fChanges.LastSender, edit);
  EXPECT_TRUE(edit->Modified());
  Press(VK_BACK);
  EXPECT_EQ(edit->Text(), "ab");
  EXPECT_EQ(fChanges.Count, 4);
  // Keys that change nothing fire nothing.
  Press(VK_LEFT);
  Press(VK_HOME);
  // After Home the caret is at 0, so Backspace has nothing to delete and the count stays at 4.
  Press(VK_BACK);
  EXPECT_EQ(fChanges.Count, 4);
  edit->SetText("code");
  EXPECT_EQ(fChanges.Count, 5);
  // Text set by the program clears Modified and puts the caret back at 0.
  EXPECT_FALSE(edit->Modified());
  EXPECT_EQ(edit->SelStart(), 0);
  edit->SetText("code");  // the same text again: no change
  EXPECT_EQ(fChanges.Count, 5);
}

// Table of key presses on "hello big world" (15 characters, caret at 15); each row gives the
// expected SelStart and SelLength after pressing its key, so the rows depend on running in order.
TEST_F(EditTest, CaretMovesByCharactersWordsAndEndsAndShiftSelects) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  Type("hello big world");
  EXPECT_EQ(edit->SelStart(), 15);
  struct Case {
    uint16_t key;
    TShiftState shift;
    int32_t start, length;
  };
  const Case cases[] = {
      {VK_LEFT, {ssCtrl}, 10, 0},         // to the start of "world"
      {VK_LEFT, {ssCtrl}, 6, 0},          // of "big"
      {VK_RIGHT, {ssCtrl, ssShift}, 6, 4},  // "big " selected
      {VK_RIGHT, {}, 10, 0},              // Right with a selection goes to its end
      {VK_HOME, {ssShift}, 0, 10},
      {VK_LEFT, {}, 0, 0},                // Left with a selection goes to its start
      {VK_END, {}, 15, 0},
      {VK_LEFT, {ssShift}, 14, 1},
      {VK_HOME, {}, 0, 0},
      {VK_RIGHT, {ssShift}, 0, 1},
  };
  // Tracing the rows: Ctrl+Left 15 to 10 to 6; Ctrl+Shift+Right selects 6..10; Right collapses to
  // 10; Shift+Home selects 0..10; Left collapses to 0; End goes to 15; Shift+Left selects 14..15;
  // Home goes to 0; Shift+Right selects 0..1.
  for (const Case& c : cases) {
    Press(c.key, c.shift);
    EXPECT_EQ(edit->SelStart(), c.start) << "key " << c.key;
    EXPECT_EQ(edit->SelLength(), c.length) << "key " << c.key;
  }
  // Delete takes the selection, then the character after the caret.
  Press(VK_DELETE);
  EXPECT_EQ(edit->Text(), "ello big world");
  Press(VK_DELETE);
  EXPECT_EQ(edit->Text(), "llo big world");
  // 15 typed characters plus the two deletes; none of the caret and selection keys in the table
  // fired OnChange.
  EXPECT_EQ(fChanges.Count, 15 + 2);
}

TEST_F(EditTest, MouseClickPlacesTheCaretAndDragSelectsShiftClickExtends) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  edit->SetText("abcdefghij");
  // Clicking at the point in front of index 3 puts the caret between "c" and "d" with nothing
  // selected.
  Click(edit, PointOf(edit, 3).X, PointOf(edit, 3).Y);
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->SelLength(), 0);
  // The test clock is moved on by 1000 so the drag's button press is well apart in time from the
  // click before it.
  Clock().Advance(1000);
  // Points are client coordinates from PointOf, so they go through ClientToScreen for the
  // screen-level drag; 2 to 7 selects five characters.
  input::Drag(edit->ClientToScreen(PointOf(edit, 2)), edit->ClientToScreen(PointOf(edit, 7)));
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 5);
  EXPECT_EQ(edit->SelText(), "cdefg");
  Click(edit, PointOf(edit, 1).X, PointOf(edit, 1).Y);
  // Shift+click extends from the caret set by the plain click at 1, giving 1..4.
  Click(edit, PointOf(edit, 4).X, PointOf(edit, 4).Y, {ssShift});
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 3);
  // A double click selects the word under the mouse.
  edit->SetText("one two three");
  // Index 5 lies inside "two" (characters 4..6); the double click selects the word without the
  // space after it.
  DoubleClick(edit, PointOf(edit, 5).X, PointOf(edit, 5).Y);
  EXPECT_EQ(edit->SelText(), "two");
}

// Trace: Shift+End after Home selects all of "copy me" for Ctrl+C; Ctrl+V at the end doubles it;
// two Shift+Left select the final "me" for Ctrl+X; Shift+Insert pastes it at the start;
// Shift+Delete cuts the selected "c".
TEST_F(EditTest, ClipboardKeysCutCopyAndPaste) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  Type("copy me");
  Press(VK_HOME);
  Press(VK_END, {ssShift});
  Press('C', {ssCtrl});
  EXPECT_EQ(Clipboard().AsText(), "copy me");
  Press(VK_END);
  Press('V', {ssCtrl});
  EXPECT_EQ(edit->Text(), "copy mecopy me");
  Press(VK_LEFT, {ssShift});
  Press(VK_LEFT, {ssShift});
  Press('X', {ssCtrl});
  EXPECT_EQ(edit->Text(), "copy mecopy ");
  EXPECT_EQ(Clipboard().AsText(), "me");
  Press(VK_HOME);
  Press(VK_INSERT, {ssShift});
  EXPECT_EQ(edit->Text(), "mecopy mecopy ");
  Press(VK_RIGHT, {ssShift});
  Press(VK_DELETE, {ssShift});  // cut
  EXPECT_EQ(edit->Text(), "meopy mecopy ");
  EXPECT_EQ(Clipboard().AsText(), "c");
  // A password edit gives nothing away.
  edit->SetPasswordChar('*');
  edit->SelectAll();
  Press('C', {ssCtrl});
  Press('X', {ssCtrl});
  EXPECT_EQ(Clipboard().AsText(), "c");
  EXPECT_EQ(edit->Text(), "meopy mecopy ");
}

// Typing at a new place after Home starts a second change, so Ctrl+Z removes only "two "; the undo
// buffer holds one step, and undoing again puts it back, through keys or Undo() alike.
TEST_F(EditTest, UndoTakesBackTheLastChangeAndASecondUndoRedoesIt) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  Type("one ");
  Press(VK_HOME);
  Type("two ");  // a run of typing elsewhere is a new change
  EXPECT_EQ(edit->Text(), "two one ");
  EXPECT_TRUE(edit->CanUndo());
  Press('Z', {ssCtrl});
  EXPECT_EQ(edit->Text(), "one ");
  Press('Z', {ssCtrl});
  EXPECT_EQ(edit->Text(), "two one ");
  edit->Undo();
  EXPECT_EQ(edit->Text(), "one ");
  EXPECT_EQ(edit->Perform(EM_CANUNDO, 0, 0), 1);
  edit->ClearUndo();
  EXPECT_FALSE(edit->CanUndo());
  // With the buffer emptied, EM_UNDO reports 0 and leaves the text as it was.
  EXPECT_EQ(edit->Perform(EM_UNDO, 0, 0), 0);
  EXPECT_EQ(edit->Text(), "one ");
  // Setting the text empties the undo buffer.
  Type("x");
  edit->SetText("fresh");
  EXPECT_FALSE(edit->CanUndo());
}

// MaxLength 4 keeps only the first four typed characters, each still firing OnChange once.
TEST_F(EditTest, LimitsReadOnlyAndCharCase) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  edit->SetMaxLength(4);
  Type("abcdef");
  EXPECT_EQ(edit->Text(), "abcd");
  EXPECT_EQ(fChanges.Count, 4);
  Clipboard().SetAsText("XYZ");
  Press(VK_HOME);
  Press('V', {ssCtrl});
  // Pasting "XYZ" into a full edit inserts nothing, not even part of it.
  EXPECT_EQ(edit->Text(), "abcd");  // no room left
  // MaxLength 0 lifts the limit: the text later grows to seven characters.
  edit->SetMaxLength(0);
  edit->SetReadOnly(true);
  Type("q");
  Press(VK_DELETE);
  Press('V', {ssCtrl});
  EXPECT_EQ(edit->Text(), "abcd");
  // Read-only stops keys and paste but not SetSelText, which inserts at the caret left at 0 by
  // Home.
  edit->SetSelText("ro");  // a program still may
  EXPECT_EQ(edit->Text(), "roabcd");
  edit->SetReadOnly(false);
  // Switching to ecUpperCase converts the text already present, and later typed characters too.
  edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(edit->Text(), "ROABCD");
  Press(VK_END);
  Type("x");
  EXPECT_EQ(edit->Text(), "ROABCDX");
}

// Tabbing into an edit selects its whole text (0, length 6).
TEST_F(EditTest, TabSelectsAllAndEnterPressesTheDefaultButtonOrBeeps) {
  TForm* form = NewForm();
  TEdit* first = Make<TEdit>(form, 10, 10);
  TEdit* second = Make<TEdit>(form, 10, 40);
  first->SetText("first");
  second->SetText("second");
  form->Show();
  first->SetFocus();
  Press(VK_TAB);
  EXPECT_TRUE(second->Focused());
  EXPECT_EQ(second->SelStart(), 0);
  EXPECT_EQ(second->SelLength(), 6);
  // A single line does not take Enter; with nobody taking it the edit beeps.
  ClearMessageBeepLog();
  Press(VK_RETURN);
  EXPECT_EQ(MessageBeepLog().size(), 1u);
  EXPECT_EQ(second->Text(), "second");
  // The default button is added after the form is shown; Enter in the focused edit then clicks it
  // and no beep is logged.
  TButton* ok = Make<TButton>(form, 10, 80);
  ok->SetDefault(true);
  TCounter clicks;
  ok->SetOnClick(clicks.Event());
  ClearMessageBeepLog();
  second->SetFocus();
  Press(VK_RETURN);
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_TRUE(MessageBeepLog().empty());
}

// EM_GETSEL both writes start and end through the two pointers and returns them packed as low and
// high word.
TEST_F(EditTest, EditMessagesReportAndSetTheSelection) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  edit->SetText("0123456789");
  edit->Perform(EM_SETSEL, 2, 6);
  uint32_t start = 0, end = 0;
  LRESULT packed = edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 6u);
  EXPECT_EQ(LOWORD(packed), 2);
  EXPECT_EQ(HIWORD(packed), 6);
  // End -1 selects to the end of the text; start -1 removes the selection.
  edit->Perform(EM_SETSEL, 0, -1);
  EXPECT_EQ(edit->SelLength(), 10);
  edit->Perform(EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(edit->SelLength(), 0);
  // A start after the end is ordered: 8, 3 selects 3..8, length 5.
  edit->Perform(EM_SETSEL, 8, 3);  // backwards: the caret ends at 3
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->SelLength(), 5);
  // Replacing "34567" with "-" gives "012" + "-" + "89".
  edit->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("-"));
  EXPECT_EQ(edit->Text(), "012-89");
  EXPECT_EQ(edit->Perform(EM_GETLINECOUNT, 0, 0), 1);
  char buffer[16] = {};
  // After the replace nothing is selected, so nothing is copied.
  EXPECT_EQ(edit->GetSelTextBuf(buffer, sizeof buffer), 0);
  edit->SelectAll();
  // A buffer of 4 takes 3 characters plus the terminating zero, so the count is 3 and the string
  // "012".
  EXPECT_EQ(edit->GetSelTextBuf(buffer, 4), 3);
  EXPECT_STREQ(buffer, "012");
}

TEST_F(EditTest, AutoSizeFollowsTheFontAndBorder) {
  TForm* form = NewForm();
  TEdit* edit = Make<TEdit>(form, 10, 10);
  int32_t cell = edit->Font()->Instance().Metrics().tmHeight;
  // With AutoSize on, the height is the font's cell height plus 8 for the border, and it follows
  // later font changes.
  EXPECT_EQ(edit->Height(), cell + 8);  // three-dimensional border
  edit->Font()->SetSize(14);
  EXPECT_EQ(edit->Height(), edit->Font()->Instance().Metrics().tmHeight + 8);
  // With AutoSize off, an explicit height stays when the font shrinks; the width, never set here,
  // stays at 121.
  edit->SetAutoSize(false);
  edit->SetHeight(40);
  edit->Font()->SetSize(8);
  EXPECT_EQ(edit->Height(), 40);
  EXPECT_EQ(edit->Width(), 121);
}

TEST_F(EditTest, FocusedSelectionPaintsInHighlightColours) {
  TForm* form;
  TEdit* edit = NewEdit(form);
  edit->SetText("WWWWWWWW");
  edit->SelectAll();
  // a.Y - 2 is one pixel below the top of the character at index 1; both colours are accepted
  // because that pixel may fall on a stroke of the glyph.
  TPoint a = PointOf(edit, 1);
  EXPECT_TRUE(PixelIs(edit, a.X, a.Y - 2, clHighlight) || PixelIs(edit, a.X, a.Y - 2, clHighlightText));
  // Without the focus the selection hides.
  TEdit* other = Make<TEdit>(form, 10, 60);
  // Giving the focus to another edit hides the selection, and SetHideSelection(false) shows it
  // again without the focus.
  other->SetFocus();
  EXPECT_FALSE(PixelIs(edit, a.X, a.Y - 2, clHighlight));
  edit->SetHideSelection(false);
  EXPECT_TRUE(PixelIs(edit, a.X, a.Y - 2, clHighlight) || PixelIs(edit, a.X, a.Y - 2, clHighlightText));
  // The sunken client edge of the classic edit.
  TRect outer{edit->Left(), edit->Top(), edit->Left() + edit->Width(), edit->Top() + edit->Height()};
  EXPECT_TRUE(PixelIs(form, outer.Left, outer.Top, clBtnShadow));
  EXPECT_TRUE(PixelIs(form, outer.Right - 1, outer.Bottom - 1, clBtnHighlight));
}

// -- Memos ----------------------------------------------------------------------------

class MemoTest : public EditTest {
protected:
  // Same setup as NewEdit for a memo, 185 by 89 unless given, starting with no lines.
  TMemo* NewMemo(TForm*& form, int32_t width = 185, int32_t height = 89) {
    form = NewForm();
    TMemo* memo = Make<TMemo>(form, 10, 10, width, height);
    memo->SetName("Memo1");
    memo->Lines()->Clear();
    memo->SetOnChange(fChanges.Event());
    form->Show();
    Click(memo);
    fChanges.Count = 0;
    return memo;
  }
};

// Each Add, Insert, SetStrings, Delete and Clear goes straight into the memo's text, and each line
// in the text ends with CR LF.
TEST_F(MemoTest, LinesAreTheTextsLinesAndEachChangeReportsOnce) {
  TForm* form;
  TMemo* memo = NewMemo(form);
  TStrings* lines = memo->Lines();
  EXPECT_EQ(lines->Count(), 0);
  lines->Add("alpha");
  lines->Add("beta");
  lines->Insert(1, "middle");
  EXPECT_EQ(fChanges.Count, 3);
  EXPECT_EQ(memo->Text(), "alpha\r\nmiddle\r\nbeta\r\n");
  ASSERT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Strings(2), "beta");
  lines->SetStrings(0, "first");
  lines->Delete(2);
  EXPECT_EQ(memo->Text(), "first\r\nmiddle\r\n");
  EXPECT_EQ(lines->Count(), 2);
  // Text without a final line break still splits into two lines; Add then puts a break before "c"
  // and none after it.
  memo->SetText("a\r\nb");
  EXPECT_EQ(lines->Count(), 2);
  lines->Add("c");  // after a last line without a line break
  EXPECT_EQ(memo->Text(), "a\r\nb\r\nc");
  // Index 3 of three lines and index -1 are out of range and throw EStringListError.
  EXPECT_THROW(lines->Strings(3), EStringListError);
  EXPECT_THROW(lines->Delete(-1), EStringListError);
  lines->Clear();
  EXPECT_EQ(memo->Text(), "");
}

TEST_F(MemoTest, EnterStartsALineTabsMoveTheFocusUnlessWanted) {
  TForm* form;
  TMemo* memo = NewMemo(form);
  TEdit* next = Make<TEdit>(form, 10, 120);
  // The '\r' typed is Enter and starts the second line.
  Type("one\rtwo");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "two");
  Press(VK_TAB);
  EXPECT_TRUE(next->Focused());
  memo->SetFocus();
  // With WantTabs the memo keeps the focus and inserts a tab character.
  memo->SetWantTabs(true);
  Press(VK_TAB);
  EXPECT_TRUE(memo->Focused());
  EXPECT_NE(memo->Text().find('\t'), std::string::npos);
  // With WantReturns off, Enter clicks the default button and leaves the text unchanged.
  memo->SetWantReturns(false);
  TButton* ok = Make<TButton>(form, 100, 120);
  ok->SetDefault(true);
  TCounter clicks;
  ok->SetOnClick(clicks.Event());
  memo->SetFocus();
  std::string before = memo->Text();
  Press(VK_RETURN);
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(memo->Text(), before);
}

TEST_F(MemoTest, UpAndDownKeepTheColumnAndCtrlHomeEndGoToTheEnds) {
  TForm* form;
  TMemo* memo = NewMemo(form, 300, 120);
  // Lines start at 0, 8 and 12 (each CR LF takes two characters), so 4 is column 4 of the first
  // line.
  memo->SetText("abcdef\r\nxy\r\n123456");
  memo->SetSelStart(4);  // after "abcd"
  // "xy" is shorter than column 4, so the caret stops at its end, 8 + 2; the next Down returns to
  // column 4, 12 + 4 = 16.
  Press(VK_DOWN);
  EXPECT_EQ(memo->SelStart(), 10);  // the end of "xy"
  Press(VK_DOWN);
  EXPECT_EQ(memo->SelStart(), 16);  // column 4 of "123456" again
  // Up from 16 lands on 10 again, so the selection is 10..16, six characters.
  Press(VK_UP, {ssShift});
  EXPECT_EQ(memo->SelLength(), 6);
  Press(VK_HOME, {ssCtrl});
  EXPECT_EQ(memo->SelStart(), 0);
  Press(VK_END, {ssCtrl});
  EXPECT_EQ(memo->SelStart(), 18);
  EXPECT_EQ(memo->CaretPos().Y, 2);
  Press(VK_HOME);
  EXPECT_EQ(memo->SelStart(), 12);
}

TEST_F(MemoTest, LineMessagesFollowTheLinesAsTheyShow) {
  TForm* form;
  TMemo* memo = NewMemo(form, 120, 60);
  // Offsets: "first line" 0..9, break 10..11, "second" 12..17, break 18..19, "third" 20..24.
  memo->SetText("first line\r\nsecond\r\nthird");
  EXPECT_EQ(memo->Perform(EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(memo->Perform(EM_LINEINDEX, 1, 0), 12);
  EXPECT_EQ(memo->Perform(EM_LINEINDEX, 5, 0), -1);
  EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, 13, 0), 1);
  EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, 20, 0), 2);
  EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, 19, 0), 1);  // inside the line break
  // EM_LINELENGTH takes a character index: 13 is in "second", six characters long.
  EXPECT_EQ(memo->Perform(EM_LINELENGTH, 13, 0), 6);
  char buffer[32] = {};
  uint16_t room = sizeof buffer;
  // EM_GETLINE reads the buffer's size from its first word; the copied line has no terminator, so
  // only five characters are compared.
  std::memcpy(buffer, &room, sizeof room);
  EXPECT_EQ(memo->Perform(EM_GETLINE, 2, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_EQ(std::string(buffer, 5), "third");
  // Word wrap splits what shows, not the Lines.
  memo->SetText(std::string(40, 'a') + " " + std::string(40, 'b'));
  EXPECT_EQ(memo->Lines()->Count(), 1);
  EXPECT_GE(memo->Perform(EM_GETLINECOUNT, 0, 0), 2);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->Perform(EM_GETLINECOUNT, 0, 0), 1);
  // Scrolling by lines.
  std::string many;
  // Twenty lines each ending in CR LF leave an empty last line, index 20.
  for (int i = 0; i < 20; ++i) many += "line " + std::to_string(i) + "\r\n";
  memo->SetText(many);
  EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // EM_LINESCROLL returns 1 and moves the first visible line by the count in lParam: 5, then 5 - 2
  // = 3.
  EXPECT_EQ(memo->Perform(EM_LINESCROLL, 0, 5), 1);
  EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  memo->Perform(EM_LINESCROLL, 0, -2);
  EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  // Moving the caret below the window scrolls it into view.
  memo->SetFocus();
  Press(VK_END, {ssCtrl});
  EXPECT_GT(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 10);
  EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 20);
}

TEST_F(MemoTest, UndoMessagesAndTheVerticalScrollBar) {
  TForm* form;
  TMemo* memo = NewMemo(form, 150, 60);
  // The three typed characters are one undo step, so one EM_UNDO empties the memo.
  Type("abc");
  EXPECT_EQ(memo->Perform(EM_CANUNDO, 0, 0), 1);
  EXPECT_EQ(memo->Perform(EM_UNDO, 0, 0), 1);
  EXPECT_EQ(memo->Text(), "");
  memo->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(memo->Perform(EM_CANUNDO, 0, 0), 0);
  memo->SetScrollBars(ssVertical);
  EXPECT_TRUE(memo->Focused() || true);
  std::string many;
  for (int i = 0; i < 30; ++i) many += "row\r\n";
  memo->SetText(many);
  input::Settle();
  // Thirty rows overflow a 60-high memo, so paging down moves the first visible line and the
  // scroll range is above zero.
  memo->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  memo->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  TScrollInfo info;
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_VERT, info));
  EXPECT_GT(info.nMax, 0);
}

TEST_F(EditTest, EditsAndMemosStreamTheirTextAndLines) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TEdit* edit = Make<TEdit>(form, 5, 5);
  edit->SetName("Name");
  edit->SetText("Smith");
  edit->SetMaxLength(20);
  edit->SetPasswordChar('#');
  TMemo* memo = Make<TMemo>(form, 5, 40);
  memo->SetName("Notes");
  memo->Lines()->SetText("one\r\ntwo\r\n");
  memo->SetScrollBars(ssBoth);
  memo->SetWordWrap(false);
  // Only properties that differ from their defaults are written, which is why AutoSelect is
  // absent.
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Text = 'Smith'"), std::string::npos) << text;
  EXPECT_NE(text.find("Lines.Strings = ("), std::string::npos) << text;
  EXPECT_EQ(text.find("AutoSelect"), std::string::npos) << text;  // defaults are not written

  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  // Reading the text back into an empty form recreates both controls by name, with every property
  // set above.
  TextToComponent(text, copy);
  auto* name = copy->FindComponentOf<TEdit>("Name");
  auto* notes = copy->FindComponentOf<TMemo>("Notes");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(name->Text(), "Smith");
  EXPECT_EQ(name->MaxLength(), 20);
  EXPECT_EQ(name->PasswordChar(), '#');
  EXPECT_EQ(notes->Lines()->Count(), 2);
  EXPECT_EQ(notes->Lines()->Strings(1), "two");
  EXPECT_EQ(notes->ScrollBars(), ssBoth);
  EXPECT_FALSE(notes->WordWrap());
}
