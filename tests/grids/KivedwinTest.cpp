// The data-aware edit window on real tables (local store and server): the
// layouts with fixed font metrics, the read-only rules, typing with real
// keys, the painting of right-aligned fields, the events, the double click
// and a form round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "grids/Kivedwin.h"
#include "platform/core/Clock.h"
#include "platform/core/TextForm.h"
#include "platform/db/DbTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/stdctrls/Grids.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace plat;
using namespace kiv;

namespace {

// Gives each test a reset automation state, a virtual clock and the forms it creates. On
// destruction it lifts any modifier key still down, deletes the forms newest first, settles input,
// resets automation again and releases mouse capture.
class UiScope {
public:
  UiScope() {
    Automation().Reset();
    // Parks the pointer to the right of the forms the tests create, which start at x 50 and have
    // client widths of about 740 here.
    input::MoveTo(1000, 740);
  }
  ~UiScope() {
    // GetKeyState is negative while a key is down, so a test that stopped in the middle of a
    // Shift, Ctrl or Alt chord does not leave that key held for the next test.
    for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
      if (GetKeyState(key) < 0) input::KeyUp(key);
    // The scope owns every form that NewForm returns and deletes them in reverse order of
    // creation.
    for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
    input::Settle();
    Automation().Reset();
    ReleaseCapture();
  }
  // SetBounds places the form at 50,50 first, and the client size set afterwards replaces its
  // width and height. The name carries the form count so that each form's name is unique within
  // the scope.
  TForm* NewForm(int32_t width, int32_t height) {
    auto* form = new TForm(nullptr);
    form->SetName("EditWinForm" + std::to_string(fForms.size()));
    form->SetBounds(50, 50, 100, 100);
    form->SetClientWidth(width);
    form->SetClientHeight(height);
    fForms.push_back(form);
    return form;
  }

private:
  // As a member, the clock scope is still alive while the destructor body deletes the forms.
  TVirtualClockScope fClock;
  std::vector<TForm*> fForms;
};

// Forces the built-in font so that text widths and heights are fixed. It is restored on any exit,
// including a failed ASSERT.
struct FontScope {
  FontScope() { SetBuiltinFontForced(true); }
  ~FontScope() { SetBuiltinFontForced(false); }
};

class EditWinDb : public dbtest::DbTest {
protected:
  void SetUp() override {
    dbtest::DbTest::SetUp();
    // A skipped driver gets no UiScope, so fUi stays null and TearDown's reset does nothing.
    if (IsSkipped()) return;
    fUi = std::make_unique<UiScope>();
  }
  void TearDown() override {
    // The forms, with the windows and data sources they own, are deleted before the base tear-down
    // runs.
    fUi.reset();
    dbtest::DbTest::TearDown();
  }
  // A customers table of five fields and three records, open at the first.
  TTable* Customers(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> fields{"Id:Integer", "Name:String:20", "City:String:20", "Qty:Integer", "Note:String:10"};
    // Extra fields follow Note, so they take indexes 5 and up. The events test relies on this for
    // Memo and Data.
    fields.insert(fields.end(), extra.begin(), extra.end());
    MakeTable("customer", fields, {":Id:P"});
    TTable* t = NewTable("customer");
    t->Open();
    // Record i has Id i, Name "Name i" and Qty i*10, so the first record's Qty is 10. The typing
    // tests expect that value.
    for (int i = 1; i <= 3; ++i) {
      t->Append();
      t->FieldByName("Id")->SetAsInteger(i);
      t->FieldByName("Name")->SetAsString("Name " + std::to_string(i));
      t->FieldByName("City")->SetAsString("City");
      t->FieldByName("Qty")->SetAsInteger(i * 10);
      t->FieldByName("Note")->SetAsString("n");
      t->Post();
    }
    // Leaves the cursor on record 1, which is the record the editors show first.
    t->First();
    return t;
  }
  // A window on its own form over `ds`, shown.
  TDBEditWin* Window(TDataSet* ds, int32_t width = 700, int32_t height = 400) {
    // The form is 40 wider and 60 taller than the window. This leaves room for the window at 10,10
    // and for the edit placed 20 below it.
    TForm* form = fUi->NewForm(width + 40, height + 60);
    // The data source is owned by the form. Keeping it in fSource lets tests switch AutoEdit or
    // the dataset.
    fSource = new TDataSource(form);
    fSource->SetDataSet(ds);
    auto* win = new TDBEditWin(form);
    win->SetName("EditWin");
    win->SetParent(form);
    win->SetBounds(10, 10, width, height);
    win->SetDataSource(fSource);
    fOther = new TEdit(form);
    fOther->SetParent(form);
    fOther->SetBounds(10, height + 20, 100, 20);
    form->Show();
    // Processes the pending layout and focus messages before the test inspects the window.
    input::Settle();
    return win;
  }

  std::unique_ptr<UiScope> fUi;
  TDataSource* fSource = nullptr;
  TEdit* fOther = nullptr;
};

// Every test in the suite runs once for each driver that TestDrivers returns.
INSTANTIATE_TEST_SUITE_P(Drivers, EditWinDb, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace

TEST_P(EditWinDb, BuildsOneLabelledEditorPerVisibleField) {
  TTable* t = Customers();
  // With City hidden, the editors are Id, Name, Qty and Note in field order. Index 4 is past the
  // end, so Fields(4) is null.
  t->FieldByName("City")->SetVisible(false);
  TDBEditWin* win = Window(t);
  ASSERT_EQ(win->FieldCount(), 4);
  const char* names[] = {"Id", "Name", "Qty", "Note"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(win->Fields(i)->FieldName(), names[i]);
    EXPECT_EQ(win->GetFieldEdit(i)->DataField(), names[i]);
    EXPECT_EQ(win->GetFieldLabel(i)->Caption(), t->FieldByName(names[i])->DisplayName());
    EXPECT_EQ(win->GetFieldLabel(i)->FocusControl(), win->GetFieldEdit(i));
  }
  EXPECT_EQ(win->GetFieldEdit(1)->Text(), "Name 1");
  EXPECT_EQ(win->Fields(4), nullptr);
  // Captions from the list when AutoCaption is off; missing lines are empty.
  auto captions = std::make_unique<TStringList>();
  captions->Add("First");
  captions->Add("Second");
  win->SetAutoCaption(false);
  // Captions apply only while AutoCaption is off. The list has two lines, so label 1 (Name) gets
  // "Second" and label 2 gets nothing.
  win->SetLabelCaptions(captions.get());
  EXPECT_EQ(win->GetFieldLabel(1)->Caption(), "Second");
  EXPECT_EQ(win->GetFieldLabel(2)->Caption(), "");
  auto hints = std::make_unique<TStringList>();
  hints->Add("Hint 0");
  // The single hint line reaches editor 0 only.
  win->SetEditHints(hints.get());
  EXPECT_EQ(win->GetFieldEdit(0)->Hint(), "Hint 0");
  EXPECT_EQ(win->GetFieldEdit(3)->Hint(), "");
  // The record moves: the editors follow; closing removes them.
  t->Next();
  EXPECT_EQ(win->GetFieldEdit(1)->Text(), "Name 2");
  // Showing City again rebuilds the window with five editors. Closing the table removes every
  // child control.
  t->FieldByName("City")->SetVisible(true);
  EXPECT_EQ(win->FieldCount(), 5);
  t->Close();
  EXPECT_EQ(win->FieldCount(), 0);
  EXPECT_EQ(win->ControlCount(), 0);
}

TEST_P(EditWinDb, ArrangesBothLayoutsWithWrappingAndMargins) {
  FontScope fonts;
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  // With auto-size off, each editor is EditWidth wide whatever its field's display width.
  win->SetEditAutoSize(false);  // every editor EditWidth (200) wide
  ASSERT_EQ(win->FieldCount(), 5);
  const int32_t eh = win->GetFieldEdit(0)->Height();
  // Row step for labels beside editors: the taller of the editor and the label block (24 plus the
  // LabelOffsetV of 2), plus a gap of 10. For example, an editor 21 high gives 26 + 10 = 36.
  const int32_t leftStep = std::max(eh, 24 + 2) + 10;
  // Row step with labels above editors: the label block stacked on the editor, plus the same gap
  // of 10.
  const int32_t topStep = eh + 24 + 2 + 10;
  struct Case {
    TLayoutLabel Label;
    TLayoutEdit Edit;
    int32_t MaxWidth;
    // Label and editor positions of the five fields.
    std::vector<TPoint> Labels, Edits;
  };
  // Five points at the same x, step pixels apart, starting at y.
  auto column = [](int32_t x, int32_t y, int32_t step) {
    std::vector<TPoint> p;
    for (int i = 0; i < 5; ++i) p.push_back({x, y + i * step});
    return p;
  };
  const int32_t L = leftStep, T = topStep;
  const Case cases[] = {
      {laLeft, leVert, 500, column(20, 22, L), column(145, 20, L)},
      {laTop, leVert, 500, column(20, 20, T), column(20, 46, T)},
      // Labels 120, editors 200, MaxWidth 500: the second pair would end at
      // 680, so every field takes its own row.
      {laLeft, leHorz, 500, column(20, 22, L), column(145, 20, L)},
      // Two pairs a row under 1000 (the third would end at 1015).
      {laLeft,
       leHorz,
       1000,
       {{20, 22}, {355, 22}, {20, 22 + L}, {355, 22 + L}, {20, 22 + 2 * L}},
       {{145, 20}, {480, 20}, {145, 20 + L}, {480, 20 + L}, {145, 20 + 2 * L}}},
      // Above the editor: 20, 230 on a row of 500 (a third would end at 640).
      {laTop,
       leHorz,
       500,
       {{20, 20}, {230, 20}, {20, 20 + T}, {230, 20 + T}, {20, 20 + 2 * T}},
       {{20, 46}, {230, 46}, {20, 46 + T}, {230, 46 + T}, {20, 46 + 2 * T}}},
  };
  // Each setter rearranges at once, so the positions can be checked straight after the three
  // calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "label " << int(c.Label) << ", edit " << int(c.Edit) << ", max " << c.MaxWidth);
    win->SetLayoutLabel(c.Label);
    win->SetLayoutEdit(c.Edit);
    win->SetMaxWidth(c.MaxWidth);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(win->GetFieldLabel(i)->Left(), c.Labels[i].X) << i;
      EXPECT_EQ(win->GetFieldLabel(i)->Top(), c.Labels[i].Y) << i;
      EXPECT_EQ(win->GetFieldEdit(i)->Left(), c.Edits[i].X) << i;
      EXPECT_EQ(win->GetFieldEdit(i)->Top(), c.Edits[i].Y) << i;
    }
    // The vertical range ends a top margin below the last pair.
    TControl* lastEdit = win->GetFieldEdit(4);
    TControl* lastLabel = win->GetFieldLabel(4);
    // Example: an editor at top 20 and 21 high ends at 41, and with the margin the range is 61.
    EXPECT_EQ(win->VertScrollBar()->Range(),
              std::max(lastEdit->Top() + lastEdit->Height(), lastLabel->Top() + lastLabel->Height()) + 20);
    EXPECT_FALSE(win->AutoScroll());  // the window decides how far it scrolls
  }
  // The margins shift everything by the difference (left layout, one column).
  win->SetLayoutLabel(laLeft);
  win->SetLayoutEdit(leVert);
  win->SetMarginLeft(30);
  win->SetMarginTop(25);
  // Moving the margins from 20,20 to 30,25 shifts everything by 10 and 5. The label keeps its
  // 2-pixel vertical offset (27), and editor 2 moves from 145 to 155.
  EXPECT_EQ(win->GetFieldLabel(0)->Left(), 30);
  EXPECT_EQ(win->GetFieldLabel(0)->Top(), 27);
  EXPECT_EQ(win->GetFieldEdit(2)->Left(), 155);
  EXPECT_EQ(win->GetFieldEdit(2)->Top(), 25 + 2 * L);
  // The range the window set scrolls a short window; arranging scrolls back.
  const int32_t range = win->VertScrollBar()->Range();
  // The height shrinks but the range the window computed stays. The scroll bar therefore appears,
  // and position 30 moves editor 0 from 25 up to -5.
  win->SetHeight(100);
  EXPECT_TRUE(win->VertScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(win->VertScrollBar()->Range(), range);
  win->VertScrollBar()->SetPosition(30);
  EXPECT_EQ(win->VertScrollBar()->Position(), 30);
  EXPECT_EQ(win->GetFieldEdit(0)->Top(), 25 - 30);
  win->VertScrollBar()->SetPosition(range);  // clamped to the last page
  EXPECT_EQ(win->VertScrollBar()->Position(), win->ScrollRange(sbVertical));
  // Changing a layout property arranges again, which puts the scroll position back to 0. Editor
  // 0's top is unaffected because the offset only changes the spacing between rows.
  win->SetFieldOffsetV(11);
  EXPECT_EQ(win->VertScrollBar()->Position(), 0);
  EXPECT_EQ(win->GetFieldEdit(0)->Top(), 25);
  // laTop puts the labels' text to the left.
  win->SetLabelAlignment(taRightJustify);
  // Switching to laTop overrides the right alignment just set, both in the property and on every
  // label.
  win->SetLayoutLabel(laTop);
  EXPECT_EQ(win->LabelAlignment(), taLeftJustify);
  EXPECT_EQ(win->GetFieldLabel(0)->Alignment(), taLeftJustify);
}

TEST_P(EditWinDb, AutoWidthFollowsDisplayWidthAndTheLetterO) {
  FontScope fonts;
  TTable* t = Customers();
  t->FieldByName("Name")->SetDisplayWidth(10);
  TDBEditWin* win = Window(t);
  win->EditFont()->SetHeight(-12);
  // After the font has been set, EditParentFont reads false.
  win->EditFont()->SetHeight(-11);
  EXPECT_FALSE(win->EditParentFont());
  TBitmap probe;
  probe.Canvas()->Font()->Assign(win->EditFont());
  const int32_t o = probe.Canvas()->TextWidth("O");
  ASSERT_EQ(win->LetterWidth(), o);
  // The width is a quarter of the font height, plus the display width in letters O, plus 6. With
  // height 11 and an O 7 wide this gives 2 + 70 + 6 = 78.
  EXPECT_EQ(win->GetFieldEdit(1)->Width(), 11 / 4 + 10 * o + 6);
  if (o == 7) {
    EXPECT_EQ(win->GetFieldEdit(1)->Width(), 78);
  }
  // Off: EditWidth; a field of display width 0 always takes EditWidth.
  win->SetEditAutoSize(false);
  EXPECT_EQ(win->GetFieldEdit(1)->Width(), 200);
}

TEST_P(EditWinDb, LabelAutoSizeTakesTheLastLabelThenTheFirst) {
  FontScope fonts;
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  win->SetLabelAutoSize(true);
  // Auto-size gives the labels their text height, which differs from the default 24.
  EXPECT_EQ(win->LabelHeight(), win->GetFieldLabel(0)->Height());
  EXPECT_NE(win->LabelHeight(), 24);
  // Setting a width explicitly turns auto-size off, and every label takes that width.
  win->SetLabelWidth(90);
  EXPECT_FALSE(win->LabelAutoSize());
  EXPECT_EQ(win->GetFieldLabel(3)->Width(), 90);
}

TEST_P(EditWinDb, ReadOnlyFieldsFollowTheRules) {
  TTable* t = Customers();
  t->FieldByName("Name")->SetReadOnly(true);
  t->FieldByName("Qty")->SetReadOnly(true);
  TDBEditWin* win = Window(t);
  // Name and Qty are the read-only fields, at indexes 1 and 3.
  const bool readOnlyField[] = {false, true, false, true, false};
  // As built, with the default rules and AutoEdit on: only the two read-only
  // fields look read-only (disabled, window colour), their labels enabled.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(win->GetFieldEdit(i)->ReadOnly(), readOnlyField[i]);
    EXPECT_EQ(win->GetFieldEdit(i)->Enabled(), !readOnlyField[i]);
    EXPECT_EQ(win->GetFieldEdit(i)->ParentColor(), readOnlyField[i]);
    EXPECT_TRUE(win->GetFieldLabel(i)->Enabled());
  }
  // With the window yellow, an editor that is not editable shows yellow, and an editable one keeps
  // clWindow.
  win->SetColor(clYellow);
  fSource->SetAutoEdit(false);  // editable only while the dataset edits
  struct Case {
    const char* What;
    bool WindowReadOnly;
    TReadOnlyFieldOptions Options;
    bool Editing;
  };
  const TReadOnlyFieldOptions def{rofEditReadOnly, rofEditDisabled, rofEditColor};
  const TReadOnlyFieldOptions labels{rofEditReadOnly, rofEditColor, rofLabelDisabled};
  const Case cases[] = {
      {"default, browsing", false, def, false},
      {"default, editing", false, def, true},
      {"read-only window", true, def, true},
      {"label disabled, browsing", false, labels, false},
      {"label disabled, editing", false, labels, true},
      {"label disabled, read-only", true, labels, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    win->SetReadOnly(c.WindowReadOnly);
    // Because the options are cleared first, each case's options are set as a change from the
    // empty set, even when they equal the previous case's.
    win->SetFieldReadOnly({});
    win->SetFieldReadOnly(c.Options);
    // Entering and leaving edit state applies the rules again.
    if (c.Editing)
      t->Edit();
    else
      t->Cancel();
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // Example: in the "default, editing" case Id is editable and Name is not. With a read-only
      // window nothing is editable, even while editing.
      const bool editable = !c.WindowReadOnly && c.Editing && !readOnlyField[i];
      EXPECT_EQ(win->FieldEditable(i), editable);
      TDBEditWinEdit* edit = win->GetFieldEdit(i);
      EXPECT_EQ(edit->ReadOnly(), !editable && c.Options.Contains(rofEditReadOnly));
      EXPECT_EQ(edit->Enabled(), editable || !c.Options.Contains(rofEditDisabled));
      EXPECT_EQ(edit->Color(), editable ? clWindow : clYellow);
      EXPECT_EQ(win->GetFieldLabel(i)->Enabled(), editable || !c.Options.Contains(rofLabelDisabled));
    }
    // Puts the dataset back in browse state so the next case starts from the same point.
    t->Cancel();
  }
  // At creation a label is disabled only when the window or its field is
  // read-only and rofLabelDisabled is set.
  win->SetReadOnly(false);
  win->SetFieldReadOnly(labels);
  fSource->SetAutoEdit(true);
  // Detaching and reattaching the dataset rebuilds the editors with the labels options in force.
  // With AutoEdit on, only the labels of the read-only fields come out disabled.
  win->DataLink()->DataSource()->SetDataSet(nullptr);
  t->FieldByName("Name")->SetReadOnly(true);
  t->FieldByName("Qty")->SetReadOnly(true);
  fSource->SetDataSet(t);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(win->GetFieldLabel(i)->Enabled(), !readOnlyField[i]) << i;
}

TEST_P(EditWinDb, TypedValuesAreWrittenAndPosted) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  win->SetSelectedIndex(1);
  ASSERT_EQ(win->SelectedIndex(), 1);
  EXPECT_EQ(win->SelectedField(), t->FieldByName("Name"));
  // Typing puts the dataset into dsEdit, but the field keeps "Name 1" until the editor is left.
  input::PressKey(VK_END);
  input::TypeText("X");
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Name 1");
  win->SetSelectedField(t->FieldByName("City"));  // leaving writes the field
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Name 1X");
  input::PressKey(VK_END);
  input::TypeText("ville");
  // Posting also writes the text still waiting in the focused City editor. Closing and reopening
  // then reads both values back from the store.
  t->Post();  // the typed text in the focused editor goes too
  EXPECT_EQ(t->State(), dsBrowse);
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Name 1X");
  EXPECT_EQ(t->FieldByName("City")->AsString(), "Cityville");
}

TEST_P(EditWinDb, TypingWaitingInOneEditorSurvivesAChangeOfAnotherField) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  win->SetSelectedField(t->FieldByName("City"));
  input::PressKey(VK_END);
  input::TypeText("ville");
  // The program sets another field while the person is typing.
  t->FieldByName("Name")->SetAsString("Renamed");
  t->Post();
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Renamed");
  EXPECT_EQ(t->FieldByName("City")->AsString(), "Cityville");
}

TEST_P(EditWinDb, EscapeRestoresTheTextThenCancelsTheRecord) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  win->SetSelectedIndex(1);
  input::PressKey(VK_END);
  input::TypeText("Q");
  // Moving to City writes "Name 1Q" into the field before the second edit is made.
  win->SetSelectedIndex(2);
  input::PressKey(VK_END);
  input::TypeText("Z");
  TDBEditWinEdit* city = win->GetFieldEdit(2);
  EXPECT_EQ(city->Text(), "CityZ");
  // The first Escape restores the editor from its field and selects all 4 characters, while the
  // record stays in edit.
  input::PressKey(VK_ESCAPE);  // the editor's text comes back
  EXPECT_EQ(city->Text(), "City");
  EXPECT_EQ(city->SelLength(), 4);
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Name 1Q");
  // The second Escape cancels the record, which undoes the Name change as well.
  input::PressKey(VK_ESCAPE);  // then the record is cancelled
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Name 1");
  EXPECT_EQ(win->GetFieldEdit(1)->Text(), "Name 1");
}

TEST_P(EditWinDb, RefusedValuesKeepTheFocusAndRejectedCharactersBeep) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  win->SetSelectedIndex(3);  // Qty
  TDBEditWinEdit* qty = win->GetFieldEdit(3);
  ClearMessageBeepLog();
  input::PressKey(VK_END);
  // The rejected character beeps once, leaves the text unchanged and does not start editing.
  input::TypeText("x");  // not a character of an integer
  EXPECT_EQ(MessageBeepLog().size(), 1u);
  EXPECT_EQ(qty->Text(), "10");
  EXPECT_EQ(t->State(), dsBrowse);
  // "-" and "2" are both accepted as characters, but "10-2" does not convert when the editor is
  // left.
  input::TypeText("-2");  // 10-2 is no integer
  EXPECT_EQ(qty->Text(), "10-2");
  // The failed write throws, keeps the selection on Qty with its text fully selected (4
  // characters) and leaves the field at 10.
  EXPECT_ANY_THROW(win->SetSelectedIndex(4));
  EXPECT_EQ(win->SelectedIndex(), 3);
  EXPECT_EQ(qty->Text(), "10-2");
  EXPECT_EQ(qty->SelLength(), 4);
  EXPECT_EQ(t->FieldByName("Qty")->AsInteger(), 10);
  t->Cancel();
  EXPECT_EQ(qty->Text(), "10");
}

TEST_P(EditWinDb, EventsCarryTheEditorIndexAndFieldName) {
  // Memo and Data land at indexes 5 and 6, after the five base fields.
  TTable* t = Customers({"Memo:Memo", "Data:Blob"});
  TDBEditWin* win = Window(t);
  std::vector<std::string> log;
  // Builds a handler that logs the event name, the editor index and the field name.
  auto note = [&log](const char* what) {
    return TFieldEditNotifyEvent([&log, what](int32_t index, const std::string& name, TObject*) {
      log.push_back(std::string(what) + " " + std::to_string(index) + " " + name);
    });
  };
  TObject* sender = nullptr;
  win->SetOnEditEnter(note("enter"));
  win->SetOnEditExit(note("exit"));
  win->SetOnEditChange(note("change"));
  win->SetOnEditDblClick(note("dblclick"));
  // The key handlers log only F2 and 'k', which filters out the keys that moving between editors
  // produces.
  win->SetOnEditKeyDown([&](int32_t index, const std::string& name, TObject* s, uint16_t& key, TShiftState) {
    sender = s;
    if (key == VK_F2) log.push_back("keydown " + std::to_string(index) + " " + name);
  });
  win->SetOnEditKeyPress([&](int32_t index, const std::string& name, TObject*, char32_t& key) {
    if (key == 'k') log.push_back("keypress " + std::to_string(index) + " " + name);
  });
  win->SetSelectedIndex(2);
  input::PressKey(VK_F2);
  input::TypeText("k");
  win->SetSelectedIndex(1);
  // Going into edit state refreshes every editor; the memo editor's text
  // becomes the field's display text, which is a change too.
  std::erase_if(log, [](const std::string& s) { return s.ends_with(" Memo"); });
  // The first editor took the focus with the form.
  const std::vector<std::string> expected{"exit 0 Id",     "enter 2 City", "keydown 2 City", "keypress 2 City",
                                          "change 2 City", "exit 2 City",  "enter 1 Name"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(sender, win);
  // An integer field's double click does nothing at all.
  log.clear();
  // The integer editor fires no double-click event and opens no popup.
  input::DoubleClick(input::ScreenPoint(win->GetFieldEdit(3)).X, input::ScreenPoint(win->GetFieldEdit(3)).Y);
  for (const std::string& entry : log) EXPECT_FALSE(entry.starts_with("dblclick")) << entry;
  EXPECT_EQ(win->GetFieldEdit(3)->PopupForm(), nullptr);
  // A memo field's opens the memo editor; a blob field's only with efBlob.
  ASSERT_EQ(win->FieldCount(), 7);
  TDBEditWinEdit* memo = win->GetFieldEdit(5);
  TDBEditWinEdit* blob = win->GetFieldEdit(6);
  // A blob editor opens no popup while efBlob is missing from PopupAutoEdit. The memo editor's
  // popup is owned by the memo editor.
  input::DoubleClick(input::ScreenPoint(blob).X, input::ScreenPoint(blob).Y);
  EXPECT_EQ(blob->PopupForm(), nullptr);
  input::DoubleClick(input::ScreenPoint(memo).X, input::ScreenPoint(memo).Y);
  ASSERT_NE(memo->PopupForm(), nullptr);
  EXPECT_EQ(memo->PopupForm()->Owner(), memo);
  int custom = 0;
  win->SetPopupAutoEdit(TEditFieldOptions{efMemo, efGraphic, efBlob});
  // Once efBlob is enabled, the blob double click goes to the custom handler, which receives the
  // blob editor, the table and the Data field.
  win->SetOnCustomBlobEdit(
      [&](TObject*, TComponent* owner, TDataSet* ds, TField* field, TkivPopupFormStyle, bool, int32_t, TForm*&) {
        ++custom;
        EXPECT_EQ(owner, blob);
        EXPECT_EQ(ds, t);
        EXPECT_EQ(field->FieldName(), "Data");
      });
  input::DoubleClick(input::ScreenPoint(blob).X, input::ScreenPoint(blob).Y);
  EXPECT_EQ(custom, 1);
  // Both the memo and the blob double clicks still raised the window's double-click event.
  EXPECT_NE(std::find(log.begin(), log.end(), "dblclick 5 Memo"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "dblclick 6 Data"), log.end());
}

TEST_P(EditWinDb, UnfocusedRightAlignedTextSitsAtTheRightEdge) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  TDBEditWinEdit* qty = win->GetFieldEdit(3);
  ASSERT_EQ(qty->FieldAlignment(), taRightJustify);
  for (bool ctl3D : {true, false}) {
    SCOPED_TRACE(ctl3D);
    qty->SetCtl3D(ctl3D);
    TRecordingCanvas canvas;
    // The editor draws its aligned text into a recording canvas, so each drawing call can be
    // checked.
    qty->DrawAlignedText(canvas);
    auto texts = canvas.CallsOf(coTextRect);
    ASSERT_EQ(texts.size(), 1u);
    const TCanvasCall& call = texts[0];
    EXPECT_EQ(call.Text, "10");
    TRect r = qty->ClientRect();
    // Without 3D, a one-pixel frame in clWindowFrame surrounds the client rectangle, and the text
    // rectangle shrinks by 1 on each side.
    if (!ctl3D) {
      auto frames = canvas.CallsOf(coFrameRect);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].Rect, r);
      EXPECT_EQ(frames[0].Brush.Color, clWindowFrame);
      r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    canvas.Font()->Assign(qty->Font());
    const int32_t width = canvas.TextWidth("10");
    ASSERT_GE(call.Args.size(), 2u);
    // The text starts its own width plus the margin left of the right edge. For example, right
    // 100, width 14 and margin 2 put it at 84.
    EXPECT_EQ(call.Args[0], r.Right - width - qty->TextMargin());
    EXPECT_EQ(call.Args[1], r.Top + qty->TextMargin());
    EXPECT_EQ(call.Rect, r);
  }
}

TEST_P(EditWinDb, MapsAtMostTheFieldLimit) {
  TTable* t = Customers();
  TDBEditWin* win = Window(t);
  TDBEditWinDataLink* link = win->DataLink();
  link->ClearMapping();
  // An unknown field name adds no mapping.
  link->AddMapping("NoSuchField");
  EXPECT_EQ(link->FieldCount(), 0);
  // The same field can be mapped again and again, up to the limit of 16379.
  for (int i = 0; i < TDBEditWinDataLink::kMaxMappedFields; ++i) link->AddMapping("Qty");
  ASSERT_EQ(link->FieldCount(), 16379);
  EXPECT_EQ(link->Fields(16378), t->FieldByName("Qty"));
  EXPECT_EQ(link->Fields(16379), nullptr);
  try {
    // One more mapping throws "Too many columns" and leaves the count unchanged.
    link->AddMapping("Qty");
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), "Too many columns");
  }
  EXPECT_EQ(link->FieldCount(), 16379);
  // Clears the 16379 mappings the test added.
  link->ClearMapping();
}

TEST(EditWin, PublishedPropertiesSurviveAFormRoundTrip) {
  UiScope ui;
  TForm* form = ui.NewForm(300, 200);
  auto* win = new TDBEditWin(form);
  win->SetName("Win");
  win->SetParent(form);
  // A new window starts with LabelOffsetV 2 and writes nothing for it.
  EXPECT_EQ(win->LabelOffsetV(), 2);
  // A property at its default of 2 is not written, and reading the text back still yields 2.
  EXPECT_EQ(ComponentToText(win).find("LabelOffsetV"), std::string::npos);
  std::unique_ptr<TComponent> plain(TextToComponent(ComponentToText(win)));
  EXPECT_EQ(dynamic_cast<TDBEditWin*>(plain.get())->LabelOffsetV(), 2);

  auto captions = std::make_unique<TStringList>();
  captions->Add("A");
  captions->Add("B");
  win->SetAutoCaption(false);
  win->SetLabelCaptions(captions.get());
  win->SetEditHints(captions.get());
  win->SetLabelAlignment(taCenter);
  win->SetLabelWordWrap(true);
  win->SetLabelWidth(90);
  win->SetLabelHeight(16);
  win->SetLabelOffsetH(7);
  win->SetLabelOffsetV(5);
  win->SetLabelColor(clRed);
  win->LabelFont()->SetSize(13);
  win->SetEditWidth(150);
  win->SetEditColor(clAqua);
  win->EditFont()->SetSize(11);
  win->SetEditShowHint(true);
  win->SetFieldOffsetH(3);
  win->SetFieldOffsetV(4);
  win->SetMarginLeft(6);
  win->SetMarginTop(8);
  win->SetMaxWidth(640);
  win->SetLayoutEdit(leHorz);
  win->SetFieldReadOnly(TReadOnlyFieldOptions{rofEditReadOnly, rofEditColor});
  win->SetReadOnly(true);
  win->SetPopupAutoEdit(TEditFieldOptions{efBlob});
  win->SetPopupEditBlobAs(ebGraphic);
  win->SetPopupFormStyle(pfsModal);
  // laTop is set last, after the centred alignment, so the alignment is read back as left.
  win->SetLayoutLabel(laTop);
  std::string text = ComponentToText(win);
  std::unique_ptr<TComponent> copy(TextToComponent(text));
  auto* back = dynamic_cast<TDBEditWin*>(copy.get());
  ASSERT_NE(back, nullptr) << text;
  EXPECT_FALSE(back->AutoCaption());
  EXPECT_EQ(back->LabelCaptions()->Text(), captions->Text());
  EXPECT_EQ(back->EditHints()->Text(), captions->Text());
  EXPECT_EQ(back->LabelAlignment(), taLeftJustify);  // laTop made it so
  EXPECT_TRUE(back->LabelWordWrap());
  EXPECT_EQ(back->LabelWidth(), 90);
  EXPECT_EQ(back->LabelHeight(), 16);
  EXPECT_EQ(back->LabelOffsetH(), 7);
  EXPECT_EQ(back->LabelOffsetV(), 5);
  EXPECT_EQ(back->LabelColor(), clRed);
  // Setting a colour or a font turns the matching parent flag off, and these flags survive the
  // round trip.
  EXPECT_FALSE(back->LabelParentColor());
  EXPECT_EQ(back->LabelFont()->Size(), 13);
  EXPECT_FALSE(back->LabelParentFont());
  EXPECT_EQ(back->EditWidth(), 150);
  // EditAutoSize, which is on by default as the auto-width test shows, comes back off although
  // only EditWidth among the edit sizes was set.
  EXPECT_FALSE(back->EditAutoSize());
  EXPECT_EQ(back->EditColor(), clAqua);
  EXPECT_EQ(back->EditFont()->Size(), 11);
  EXPECT_FALSE(back->EditParentFont());
  EXPECT_TRUE(back->EditShowHint());
  EXPECT_EQ(back->FieldOffsetH(), 3);
  EXPECT_EQ(back->FieldOffsetV(), 4);
  EXPECT_EQ(back->MarginLeft(), 6);
  EXPECT_EQ(back->MarginTop(), 8);
  EXPECT_EQ(back->MaxWidth(), 640);
  EXPECT_EQ(back->LayoutLabel(), laTop);
  EXPECT_EQ(back->LayoutEdit(), leHorz);
  EXPECT_EQ(back->FieldReadOnly(), (TReadOnlyFieldOptions{rofEditReadOnly, rofEditColor}));
  EXPECT_TRUE(back->ReadOnly());
  EXPECT_EQ(back->PopupAutoEdit(), TEditFieldOptions{efBlob});
  EXPECT_EQ(back->PopupEditBlobAs(), ebGraphic);
  EXPECT_EQ(back->PopupFormStyle(), pfsModal);
  EXPECT_TRUE(back->TabStop());
}
