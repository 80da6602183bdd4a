// The auto-edit field and the field editor launchers: which dialog a double
// click opens for each field kind, the popup form's life, the application's
// blob editor, and the launchers' modal and modeless shows, read-only view
// and help button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldEditorsFixture.h"
#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "data/Kivdbaut.h"
#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "platform/core/TextForm.h"
#include "platform/ui/Messages.h"

using namespace plat;
using namespace kiv;

namespace {

// Parameterised per database driver. Each edit is owned and parented by the fixture form, reads
// the fixture data source, and counts the OnDblClick calls that reach the application.
class AutoEdit : public fetest::FieldEditorDb {
protected:
  // The counter gives each edit a unique component name on the shared owner. Tops cycle through
  // 40, 70, 100 and 10 as the counter goes 1, 2, 3, 4.
  TDBAutoEdit* NewEdit(const std::string& field) {
    auto* edit = new TDBAutoEdit(fForm);
    edit->SetName("Edit" + std::to_string(++fEdits));
    edit->SetBounds(10, 10 + 30 * (fEdits % 4), 150, 24);
    edit->SetParent(fForm);
    edit->SetDataSource(fSource);
    edit->SetDataField(field);
    edit->SetOnDblClick([this](TObject*) { ++fDblClicks; });
    return edit;
  }
  // Sends a real double click at the control's screen point, then settles so the messages it
  // posts, and any dialog they open, are handled before the caller checks.
  void DoubleClick(TControl* control) {
    TPoint p = input::ScreenPoint(control);
    input::DoubleClick(p.X, p.Y);
    input::Settle();
  }
  int fEdits = 0;
  int fDblClicks = 0;
};

// A string field opens nothing and its double click never reaches OnDblClick. The other fields
// reach it whether or not a dialog opens. A memo needs efMemo, a graphic needs efGraphic, and a
// plain blob opens a dialog only when PopupEditBlobAs names memo or graphic; ebCustom with no
// OnCustomBlobEdit handler opens none.
TEST_P(AutoEdit, ADoubleClickOpensTheEditorOfTheFieldKind) {
  struct Case {
    const char* Field;
    TEditFieldOptions Options;
    TEditBlobOption BlobAs;
    const char* Dialog;  // "" for none
    bool DblClick;
  };
  const Case cases[] = {
      {"Title", {efMemo, efGraphic}, ebCustom, "", false},
      {"Counter", {efMemo, efGraphic}, ebCustom, "", true},
      {"Body", {efGraphic}, ebCustom, "", true},
      {"Data", {efBlob}, ebCustom, "", true},
      {"Body", {efMemo, efGraphic}, ebCustom, "TkivafMemoFieldEdit", true},
      {"Pic", {efMemo, efGraphic}, ebCustom, "TkivafGraphicFieldEdit", true},
      {"Data", {efBlob}, ebMemo, "TkivafMemoFieldEdit", true},
      {"Data", {efBlob}, ebGraphic, "TkivafGraphicFieldEdit", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.Dialog);
    TDBAutoEdit* edit = NewEdit(c.Field);
    edit->SetPopupAutoEdit(c.Options);
    edit->SetPopupEditBlobAs(c.BlobAs);
    fDblClicks = 0;
    DoubleClick(edit);
    EXPECT_EQ(fDblClicks, c.DblClick ? 1 : 0);
    TForm* popup = edit->PopupForm();
    // With no dialog the edit owns no components at all.
    if (*c.Dialog == '\0') {
      EXPECT_EQ(popup, nullptr);
      EXPECT_EQ(edit->ComponentCount(), 0);
    } else {
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(std::string(popup->ClassName()), c.Dialog);
      EXPECT_EQ(popup->Owner(), edit);
      EXPECT_TRUE(popup->Visible());
      EXPECT_EQ(popup->Caption(), std::string("Edit ") + c.Field);
      // Deleting the dialog directly also clears PopupForm, so the edit is told when its popup is
      // freed.
      delete popup;
      EXPECT_EQ(edit->PopupForm(), nullptr);
    }
    delete edit;
  }
}

TEST_P(AutoEdit, ASecondDoubleClickBringsTheSameDialogAndClosingFreesIt) {
  TDBAutoEdit* edit = NewEdit("Body");
  EXPECT_EQ(edit->PopupAutoEdit(), (TEditFieldOptions{efMemo, efGraphic}));
  EXPECT_EQ(edit->PopupEditBlobAs(), ebCustom);
  EXPECT_EQ(edit->PopupFormStyle(), pfsNormal);
  DoubleClick(edit);
  TForm* first = edit->PopupForm();
  ASSERT_NE(first, nullptr);
  // Focus moves to the form first, so the second double click must bring back the dialog that is
  // already open; the count of 1 shows no second one was made.
  fForm->SetFocus();
  DoubleClick(edit);
  EXPECT_EQ(edit->PopupForm(), first);
  EXPECT_EQ(edit->ComponentCount(), 1);
  EXPECT_EQ(fDblClicks, 2);
  // Closing frees the dialog, and the edit hears of it.
  first->Close();
  // Close frees the dialog only once messages are processed, so the edit is checked after
  // settling.
  input::Settle();
  EXPECT_EQ(edit->PopupForm(), nullptr);
  EXPECT_EQ(edit->ComponentCount(), 0);
  DoubleClick(edit);
  ASSERT_NE(edit->PopupForm(), nullptr);
  EXPECT_EQ(edit->ComponentCount(), 1);
  // A modal style keeps no dialog: it is gone once the double click ends.
  delete edit->PopupForm();
  edit->SetPopupFormStyle(pfsModal);
  int shown = 0;
  // The automation hook answers the modal memo dialog with OK. After ShowModal returns the edit
  // keeps no popup and owns nothing.
  Automation().OnModalForm("TkivafMemoFieldEdit", [&](TCustomForm& f) {
    ++shown;
    f.SetModalResult(mrOk);
  });
  DoubleClick(edit);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(edit->PopupForm(), nullptr);
  EXPECT_EQ(edit->ComponentCount(), 0);
}

TEST_P(AutoEdit, TheApplicationsBlobEditorGetsTheFieldAndItsFormIsWatched) {
  TDBAutoEdit* edit = NewEdit("Data");
  edit->SetPopupAutoEdit({efBlob});
  edit->SetPopupFormStyle(pfsStayOnTop);
  edit->SetReadOnly(true);
  edit->SetHelpContext(12);
  TForm* made = nullptr;
  int calls = 0;
  // The handler receives the edit as both sender and owner, the fixture table and field, and the
  // edit's style, read-only flag and help context. The form it returns through the last argument
  // becomes PopupForm.
  edit->SetOnCustomBlobEdit([&](TObject* sender, TComponent* owner, TDataSet* ds, TField* field,
                                TkivPopupFormStyle style, bool readOnly, int32_t help, TForm*& form) {
    ++calls;
    EXPECT_EQ(sender, edit);
    EXPECT_EQ(owner, edit);
    EXPECT_EQ(ds, fTable);
    EXPECT_EQ(field, Field("Data"));
    EXPECT_EQ(style, pfsStayOnTop);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(help, 12);
    made = new TForm(nullptr);  // owned by nobody: watched by free notification
    made->Show();
    form = made;
  });
  DoubleClick(edit);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(edit->PopupForm(), made);
  DoubleClick(edit);
  // While that form is alive, a second double click does not call the handler again.
  EXPECT_EQ(calls, 1);  // brought forward instead
  delete made;
  // The form has no owner, so clearing PopupForm on its deletion relies on the edit's free
  // notification alone.
  EXPECT_EQ(edit->PopupForm(), nullptr);
}

TEST_P(AutoEdit, TheAutoEditStreamsItsPublishedPropertiesByName) {
  // The package registers the class, so a form names it.
  std::unique_ptr<TDBAutoEdit> edit(new TDBAutoEdit(nullptr));
  edit->SetName("Probe");
  const std::string defaults = ComponentToText(edit.get());
  // Properties left at their defaults are not written, so no Popup entry appears at all.
  EXPECT_EQ(defaults.find("Popup"), std::string::npos) << defaults;
  edit->SetPopupAutoEdit({efBlob});
  edit->SetPopupEditBlobAs(ebGraphic);
  edit->SetPopupFormStyle(pfsMDIChild);
  const std::string text = ComponentToText(edit.get());
  EXPECT_NE(text.find("PopupAutoEdit = [efBlob]"), std::string::npos) << text;
  EXPECT_NE(text.find("PopupEditBlobAs = ebGraphic"), std::string::npos) << text;
  EXPECT_NE(text.find("PopupFormStyle = pfsMDIChild"), std::string::npos) << text;
  edit.reset();
  // Reading the text back builds a TDBAutoEdit with the same three values, found by the class name
  // the package registered.
  std::unique_ptr<TComponent> back(TextToComponent(text));
  auto* copy = dynamic_cast<TDBAutoEdit*>(back.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->PopupAutoEdit(), TEditFieldOptions{efBlob});
  EXPECT_EQ(copy->PopupEditBlobAs(), ebGraphic);
  EXPECT_EQ(copy->PopupFormStyle(), pfsMDIChild);
}

TEST_P(AutoEdit, LostFocusRepaintsTheEdit) {
  TDBAutoEdit* edit = NewEdit("Title");
  input::Settle();
  TRect dirty;
  // Settling first flushes pending paints, so the update region starts empty and any dirt
  // afterwards comes from the message.
  ASSERT_FALSE(GetUpdateRect(edit->Handle(), dirty));
  edit->Perform(CM_LOSTFOCUS, 0, 0);
  EXPECT_TRUE(GetUpdateRect(edit->Handle(), dirty));
  EXPECT_EQ(dirty, edit->ClientRect());
}

// -- Launchers -------------------------------------------------------------------

class Launchers : public fetest::FieldEditorDb {};

// In modal style the launcher returns nullptr. Its OK button is bkOK captioned "OK", and the
// dialog is freed on return, leaving the fixture's data source as the form's only component. In
// each other style the dialog stays shown, is owned by the given owner, and gets a bkClose button.
// pfsMDIChild still gives fsNormal. A click on the button frees the form, which TObjectGuard
// detects.
TEST_P(Launchers, ModalShowsOkAndReturnsNothingOnceClosedOtherStylesShowClose) {
  for (const char* cls : {"TkivafMemoFieldEdit", "TkivafGraphicFieldEdit"}) {
    SCOPED_TRACE(cls);
    const bool memo = std::string(cls) == "TkivafMemoFieldEdit";
    TBitBtnKind kind = bkCustom;
    std::string caption;
    Automation().OnModalForm(cls, [&](TCustomForm& f) {
      auto* ok = dynamic_cast<TBitBtn*>(f.FindComponent("OKBtn"));
      ASSERT_NE(ok, nullptr);
      kind = ok->Kind();
      caption = ok->Caption();
      f.SetModalResult(mrOk);
    });
    // The memo result is cast to TForm* so both branches of the conditional share one type.
    TForm* result = memo ? static_cast<TForm*>(ExeckivafMemoFieldEdit(fForm, fTable, Field("Body"), 0, false, pfsModal))
                         : ExeckivafGraphicFieldEdit(fForm, fTable, Field("Pic"), 0, false, pfsModal);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(kind, bkOK);
    EXPECT_EQ(caption, "OK");
    EXPECT_EQ(fForm->ComponentCount(), 1);  // only the data source: the dialog is gone
    input::Settle();
    for (TkivPopupFormStyle style : {pfsNormal, pfsStayOnTop, pfsMDIChild}) {
      TForm* form = memo ? static_cast<TForm*>(ExeckivafMemoFieldEdit(fForm, fTable, Field("Body"), 0, false, style))
                         : ExeckivafGraphicFieldEdit(fForm, fTable, Field("Pic"), 0, false, style);
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->Visible());
      EXPECT_EQ(form->Owner(), fForm);
      EXPECT_EQ(form->FormStyle(), style == pfsStayOnTop ? fsStayOnTop : fsNormal);
      auto* ok = dynamic_cast<TBitBtn*>(form->FindComponent("OKBtn"));
      EXPECT_EQ(ok->Kind(), bkClose);
      // The Close button closes and frees the dialog.
      TObjectGuard guard(form);
      ok->Click();
      input::Settle();
      EXPECT_TRUE(guard.Destroyed());
    }
  }
}

// A read-only field gives a "View" caption and a read-only memo. Every menu item and speed button
// that could change the field is disabled, while those that only read, copy, search or change the
// view stay enabled.
TEST_P(Launchers, AFieldThatCannotBeModifiedOpensAViewWithTheChangingCommandsDisabled) {
  Field("Body")->SetReadOnly(true);
  TkivafMemoFieldEdit* m = ExeckivafMemoFieldEdit(fForm, fTable, Field("Body"), 0, false, pfsNormal);
  EXPECT_EQ(m->Caption(), "View Body");
  EXPECT_TRUE(m->DBMemo1->ReadOnly());
  for (TMenuItem* item : {m->FileOpen, m->EditUndo, m->EditCut, m->EditPaste, m->EditDelete, m->EditTimeDate,
                          m->EditTabs, m->SearchReplace})
    EXPECT_FALSE(item->Enabled()) << item->Name();
  for (TControl* c :
       std::initializer_list<TControl*>{m->psbFileOpen, m->psbEditUndo, m->psbEditCut, m->psbEditPaste,
                                        m->psbEditDelete, m->psbEditTimeDate, m->tbEditTabs, m->psbSearchReplace})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  for (TMenuItem* item : {m->FileSaveAs, m->FilePrint, m->EditCopy, m->EditSelectAll, m->EditWordWrap, m->SearchFind,
                          m->SearchFindNext, m->OptionsColor, m->OptionsFont})
    EXPECT_TRUE(item->Enabled()) << item->Name();
  Field("Pic")->SetReadOnly(true);
  TkivafGraphicFieldEdit* g = ExeckivafGraphicFieldEdit(fForm, fTable, Field("Pic"), 0, false, pfsNormal);
  EXPECT_EQ(g->Caption(), "View Pic");
  for (TMenuItem* item : {g->FileOpen, g->EditCut, g->EditPaste}) EXPECT_FALSE(item->Enabled()) << item->Name();
  for (TControl* c : std::initializer_list<TControl*>{g->psbFileOpen, g->psbEditCut, g->psbEditPaste})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_TRUE(g->EditCopy->Enabled());
  EXPECT_TRUE(g->psbViewLarger->Enabled());
  // ReadOnly alone does the same on a modifiable field.
  TkivafMemoFieldEdit* r = ExeckivafMemoFieldEdit(fForm, fTable, Field("Title"), 0, true, pfsNormal);
  EXPECT_EQ(r->Caption(), "View Title");
  EXPECT_FALSE(r->FileOpen->Enabled());
}

// With help context 0 the Help button is hidden and OK takes its place at the panel width minus
// 82. With a context, Help sits there and OK 82 further left. With a client width of 300, Help
// lands at 218 and OK at 136, so the placement follows resizing.
TEST_P(Launchers, HelpContextZeroHidesHelpAndPutsOkFivePixelsFromTheEdge) {
  TkivafMemoFieldEdit* plain = ExeckivafMemoFieldEdit(fForm, fTable, Field("Body"), 0, false, pfsNormal);
  EXPECT_FALSE(plain->HelpBtn->Visible());
  EXPECT_EQ(plain->OKBtn->Left(), plain->EdgePanel1->Width() - 77 - 5);
  TkivafGraphicFieldEdit* helped = ExeckivafGraphicFieldEdit(fForm, fTable, Field("Pic"), 42, false, pfsNormal);
  EXPECT_TRUE(helped->HelpBtn->Visible());
  EXPECT_EQ(helped->HelpContext(), 42);
  EXPECT_EQ(helped->HelpBtn->Caption(), "Help");
  EXPECT_EQ(helped->HelpBtn->Left(), helped->EdgePanel1->Width() - 77 - 5);
  EXPECT_EQ(helped->OKBtn->Left(), helped->HelpBtn->Left() - 77 - 5);
  // The rule follows the panel's width.
  helped->SetClientWidth(300);
  EXPECT_EQ(helped->HelpBtn->Left(), 300 - 82);
  EXPECT_EQ(helped->OKBtn->Left(), 300 - 164);
  // The Help button passes the dialog's help context (42) to the application, which records it as
  // one more entry.
  const size_t asked = Application->HelpContexts().size();
  helped->HelpBtn->Click();
  ASSERT_EQ(Application->HelpContexts().size(), asked + 1);
  EXPECT_EQ(Application->HelpContexts().back(), 42);
}

// Each suite runs once per driver from dbtest::TestDrivers(), and the shared fixture skips its
// setup when the driver is unavailable.
INSTANTIATE_TEST_SUITE_P(Drivers, AutoEdit, testing::ValuesIn(dbtest::TestDrivers()));
INSTANTIATE_TEST_SUITE_P(Drivers, Launchers, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
