// The blob edit button on a navigation panel, on the local store and the
// server: its enabled state over field kinds and AutoEdit with OnCheckEnabled
// deciding both ways, the editors a click opens and who owns them, the second
// click that brings the same editor forward, and the application's editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "data/Kivdbaut.h"
#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"

using namespace plat;
using namespace kiv;

namespace {

// Fixture for the blob button: a one-record notes table with a string, a memo, a graphic and a
// blob field beside the key, a panel that tracks the focused field, the blob button on that panel,
// and one auto edit per non-key field, so each test picks the judged field by clicking that
// field's edit.
class BlobDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    // When the base fixture skips this driver, nothing below is built and every pointer stays
    // null, so the test body must not run.
    if (IsSkipped()) return;
    MakeTable("notes", {"Id:Integer", "Title:String:20", "Body:Memo", "Pic:Graphic", "Data:Blob"}, {":Id:P"});
    fTable = NewTable("notes");
    fTable->Open();
    // Only Id, Title and Body get values, so Pic and Data are empty in the single record; the
    // tests judge fields by kind, not by content.
    fTable->Append();
    fTable->FieldByName("Id")->SetAsInteger(1);
    fTable->FieldByName("Title")->SetAsString("first");
    fTable->FieldByName("Body")->SetAsString("first body");
    fTable->Post();
    // Post leaves the cursor where the dataset puts it, so First brings it back to the one record
    // before any control binds to the source.
    fTable->First();

    // The source, panel, button and edits below all take fForm as owner, so they go with the form
    // that fUi keeps.
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 400);
    Application->SetMainForm(fForm);
    fSource = new TDataSource(fForm);
    fSource->SetDataSet(fTable);
    fPanel = new TNavPanel(fForm);
    fPanel->SetName("Nav");
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
    // With AutoField on, the button judges whichever field's control has the focus, which is why
    // every test clicks an edit before reading Enabled or clicking the button.
    fPanel->SetAutoField(true);
    fPanel->SetDataSource(fSource);
    // Owned by the form but parented to the panel; the click tests check that editors end up owned
    // by the focused edit rather than by this button.
    fBlob = new TnpBlobEdit(fForm);
    fBlob->SetName("Blob");
    fBlob->SetLeft(30);
    fBlob->SetTop(2);
    fBlob->SetParent(fPanel);
    // Edits stack 30 pixels apart from y 60 (60, 90, 120, 150 for Title, Body, Pic, Data) so that
    // a click at 5,5 hits only the intended one.
    int32_t top = 60;
    for (const char* name : {"Title", "Body", "Pic", "Data"}) {
      auto* edit = new TDBAutoEdit(fForm);
      edit->SetName(std::string("Edit") + name);
      edit->SetParent(fForm);
      edit->SetBounds(10, top, 150, 22);
      edit->SetDataSource(fSource);
      edit->SetDataField(name);
      fEdits.push_back(edit);
      top += 30;
    }
    fForm->Show();
    input::Settle();
  }

  // Linear search by bound field name; it returns nullptr for a field with no edit, such as Id.
  TDBAutoEdit* EditOf(const std::string& field) {
    for (TDBAutoEdit* e : fEdits)
      if (e->DataField() == field) return e;
    return nullptr;
  }

  // Clicking inside the edit gives it the focus; Settle lets the panel see the focus change and
  // recompute the button's state before the caller asserts.
  void Activate(const std::string& field) {
    input::ClickControl(EditOf(field), 5, 5);
    input::Settle();
  }

  void Click() {
    input::ClickControl(fBlob, 5, 5);
    input::Settle();
  }

  // Collects the components that `owner` directly owns and that cast to E; with E = TCustomForm it
  // catches memo and graphic editors alike, so one count covers both kinds.
  template <class E>
  static std::vector<E*> Owned(TComponent* owner) {
    std::vector<E*> found;
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (auto* e = dynamic_cast<E*>(owner->Components(i))) found.push_back(e);
    return found;
  }

  TTable* fTable = nullptr;
  navtest::TTestNpForm* fForm = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  TnpBlobEdit* fBlob = nullptr;
  std::vector<TDBAutoEdit*> fEdits;
};

// Each test runs once per driver that dbtest::TestDrivers returns.
INSTANTIATE_TEST_SUITE_P(Drivers, BlobDb, testing::ValuesIn(dbtest::TestDrivers()));

TEST_P(BlobDb, TheEnabledStateFollowsTheFieldKindAutoEditAndOnCheckEnabled) {
  // The default AutoEdit covers memo and graphic fields but not blobs, which is why the Data rows
  // below need efBlob.
  EXPECT_EQ(fBlob->AutoEdit(), (TEditFieldOptions{efMemo, efGraphic}));
  EXPECT_EQ(fBlob->DataSource(), fSource);
  // kKeep installs no handler; kForceOn and kForceOff install one that sets enable to true or to
  // false whatever the button decided.
  enum Decide { kKeep, kForceOn, kForceOff };
  struct Case {
    const char* Field;
    TEditFieldOptions AutoEdit;
    Decide Handler;
    bool Enabled;
  };
  // Worked rows: Title is a string, so even all three kinds leave it off; Data turns on only with
  // efBlob; Title with empty AutoEdit is forced on, so the handler overrides even a field of no
  // blob kind.
  const Case cases[] = {
      {"Title", {efMemo, efGraphic, efBlob}, kKeep, false},
      {"Body", {efMemo, efGraphic}, kKeep, true},
      {"Body", {efGraphic}, kKeep, false},
      {"Pic", {efMemo, efGraphic}, kKeep, true},
      {"Pic", {efMemo}, kKeep, false},
      {"Data", {efMemo, efGraphic}, kKeep, false},
      {"Data", {efBlob}, kKeep, true},
      {"Body", {efGraphic}, kForceOn, true},
      {"Title", {}, kForceOn, true},
      {"Body", {efMemo}, kForceOff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " handler " + std::to_string(c.Handler));
    // The handler is cleared before SetAutoEdit and Activate so that the focus change is judged
    // without it; the handler set afterwards must still count when Enabled is read.
    fBlob->SetOnCheckEnabled(nullptr);
    fBlob->SetAutoEdit(c.AutoEdit);
    Activate(c.Field);
    // Both stay at their initial values if the handler is never called, so the checks below also
    // prove that it ran.
    TField* seen = nullptr;
    bool seenEnable = false;
    if (c.Handler != kKeep)
      fBlob->SetOnCheckEnabled([&](TObject* sender, TField* field, bool& enable) {
        EXPECT_EQ(sender, fBlob);
        seen = field;
        seenEnable = enable;
        enable = c.Handler == kForceOn;
      });
    EXPECT_EQ(fBlob->Enabled(), c.Enabled);
    if (c.Handler != kKeep) {
      EXPECT_EQ(seen, fTable->FieldByName(c.Field));
      // The handler hears the button's own decision before it changes it.
      EXPECT_EQ(seenEnable, c.Handler == kForceOff);
    }
  }
  // A closed dataset disables the button, whatever the field.
  fBlob->SetOnCheckEnabled(nullptr);
  fBlob->SetAutoEdit({efMemo});
  Activate("Body");
  EXPECT_TRUE(fBlob->Enabled());
  fTable->Close();
  // Settle lets the close notification reach the button before its state is read.
  input::Settle();
  EXPECT_FALSE(fBlob->Enabled());
}

TEST_P(BlobDb, AClickOpensTheEditorOwnedByTheFocusedControlAndASecondBringsItForward) {
  struct Case {
    const char* Field;
    bool Memo;
  };
  // Body is a memo field and Pic a graphic field, so each row expects exactly one editor of the
  // matching kind.
  for (const Case& c : {Case{"Body", true}, Case{"Pic", false}}) {
    SCOPED_TRACE(c.Field);
    Activate(c.Field);
    ASSERT_TRUE(fBlob->Enabled());
    TDBAutoEdit* owner = EditOf(c.Field);
    Click();
    auto memos = Owned<TkivafMemoFieldEdit>(owner);
    auto graphics = Owned<TkivafGraphicFieldEdit>(owner);
    ASSERT_EQ(memos.size() + graphics.size(), 1u);
    ASSERT_EQ(memos.size(), c.Memo ? 1u : 0u);
    TCustomForm* editor = c.Memo ? static_cast<TCustomForm*>(memos[0]) : graphics[0];
    EXPECT_TRUE(editor->Visible());
    // The button itself owns no form: the editor belongs to the edit that had the focus.
    EXPECT_EQ(Owned<TCustomForm>(fBlob).size(), 0u);
    // Minimising and then clicking again checks that the second click reuses the open editor and
    // restores it instead of making a new one.
    editor->SetWindowState(wsMinimized);
    Activate(c.Field);
    Click();
    EXPECT_EQ(Owned<TCustomForm>(owner).size(), 1u);
    EXPECT_EQ(Owned<TCustomForm>(owner)[0], editor);
    EXPECT_EQ(editor->WindowState(), wsNormal);
    EXPECT_TRUE(editor->Visible());
    // Deleting the editor takes it out of the owner's component list, so the next row starts with
    // no editor on either edit.
    delete editor;
    EXPECT_EQ(Owned<TCustomForm>(owner).size(), 0u);
  }
}

// A blob button whose field is set by hand: a panel with its own data source
// keeps a field when no data-aware control has the focus.
class TProbeBlobEdit : public TnpBlobEdit {
public:
  using TnpBlobEdit::TnpBlobEdit;
  // Sets the base class's protected fField directly, bypassing the panel's tracking, so EditMemo
  // and EditGraphic can be driven with a chosen field or with none.
  void Follow(TField* field) { fField = field; }
};

TEST_P(BlobDb, WithoutAFocusedDataAwareControlTheButtonOwnsTheEditor) {
  auto* probe = new TProbeBlobEdit(fForm);
  probe->SetLeft(60);
  probe->SetTop(2);
  probe->SetParent(fPanel);
  Activate("Body");
  // With Body's edit focused, the editor owner is that edit, matching the click test above.
  EXPECT_EQ(probe->EditorOwner(), EditOf("Body"));
  // The focus goes to the form itself: no control of a field has it.
  for (TDBAutoEdit* e : fEdits) delete e;
  // The deleted edits must leave the vector so that EditOf and later code never touch freed
  // controls.
  fEdits.clear();
  input::Settle();
  // With no data-aware control focused, the notifier reports no active data source, which is the
  // state in which the button must become its own editor's owner.
  ASSERT_EQ(NavPanelNotifier->ActiveDataSource(), nullptr);
  EXPECT_EQ(probe->EditorOwner(), probe);
  // The panel keeps its own data source from now on.
  fPanel->SetAutoDataSource(false);
  fPanel->SetDataSource(fSource);
  input::Settle();
  // The button reaches the table through the panel's own source.
  ASSERT_EQ(probe->DataSet(), fTable);
  // No field: nothing opens.
  probe->Follow(nullptr);
  probe->EditMemo();
  probe->EditGraphic();
  // With no field, neither call opens anything, so the probe owns no form.
  EXPECT_EQ(Owned<TCustomForm>(probe).size(), 0u);
  probe->Follow(fTable->FieldByName("Body"));
  probe->EditMemo();
  ASSERT_EQ(Owned<TkivafMemoFieldEdit>(probe).size(), 1u);
  // The second EditMemo brings the existing editor back, so the count stays at one.
  probe->EditMemo();
  EXPECT_EQ(Owned<TkivafMemoFieldEdit>(probe).size(), 1u);
  // The editor went to the probe, not to whatever control the notifier reports as active.
  EXPECT_EQ(Owned<TCustomForm>(NavPanelNotifier->ActiveControl()).size(), 0u);
  // Freeing the button frees its editor with it (AddressSanitizer sees the rest).
  delete probe;
}

// With OnCheckEnabled forcing the button on, a field that the AutoEdit kinds do not cover is
// opened as EditBlobAs says: as a memo, as a graphic or through the application's handler.
TEST_P(BlobDb, EditBlobAsDecidesForAFieldTheAutoEditKindsDoNotCover) {
  struct Case {
    const char* Field;
    TEditFieldOptions AutoEdit;
    TEditBlobOption As;
    bool Handler;
    const char* Opened;  // "memo", "graphic", "custom" or ""
  };
  const Case cases[] = {
      // A memo field that AutoEdit leaves out, enabled by the handler.
      {"Body", {efGraphic}, ebGraphic, false, "graphic"},
      {"Body", {efGraphic}, ebMemo, false, "memo"},
      {"Body", {efGraphic}, ebCustom, true, "custom"},
      {"Data", {efBlob}, ebMemo, false, "memo"},
      {"Data", {efBlob}, ebGraphic, false, "graphic"},
      {"Data", {efBlob}, ebCustom, true, "custom"},
      // ebCustom with no application editor does nothing.
      {"Data", {efBlob}, ebCustom, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " as " + std::to_string(c.As));
    fBlob->SetAutoEdit(c.AutoEdit);
    fBlob->SetEditBlobAs(c.As);
    // Every row forces the button on, so Body with only efGraphic and Data with only efBlob are
    // clickable, and the choice of editor falls to EditBlobAs.
    fBlob->SetOnCheckEnabled([](TObject*, TField*, bool& enable) { enable = true; });
    std::string opened;
    TComponent* customOwner = nullptr;
    // The custom handler records the owner it was given; its style, flag, help number and form
    // arguments are ignored here.
    if (c.Handler)
      fBlob->SetOnCustomBlobEdit([&](TObject* sender, TComponent* owner, TDataSet* dataSet, TField* field,
                                     TkivPopupFormStyle, bool, int32_t, TForm*&) {
        EXPECT_EQ(sender, fBlob);
        EXPECT_EQ(dataSet, fTable);
        EXPECT_EQ(field, fTable->FieldByName(c.Field));
        customOwner = owner;
        opened = "custom";
      });
    else
      fBlob->SetOnCustomBlobEdit(nullptr);
    Activate(c.Field);
    ASSERT_TRUE(fBlob->Enabled());
    TDBAutoEdit* owner = EditOf(c.Field);
    Click();
    auto memos = Owned<TkivafMemoFieldEdit>(owner);
    auto graphics = Owned<TkivafGraphicFieldEdit>(owner);
    // An editor found after the click overrides "custom", so a row that opens a library editor
    // while a handler is set would fail the expectation.
    if (!memos.empty()) opened = "memo";
    if (!graphics.empty()) opened = "graphic";
    EXPECT_EQ(opened, c.Opened);
    EXPECT_EQ(memos.size() + graphics.size(), opened == "memo" || opened == "graphic" ? 1u : 0u);
    // The application's editor gets the same owner as the library editors: the focused edit.
    if (opened == "custom") EXPECT_EQ(customOwner, owner);
    // Editors are deleted so that the next row counts only what its own click opened.
    for (auto* m : memos) delete m;
    for (auto* g : graphics) delete g;
  }
}

}  // namespace
