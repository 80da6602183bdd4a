// The graphic field editor on real tables: its form, zoom steps about the
// centre, the scale list and submenu, stretch and re-centring, cut, copy and
// paste through the clipboard, the save filter by picture kind, loading bad
// files, and the tool strip's thresholds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FieldEditorsFixture.h"
#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "data/Kivfdbim.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"

using namespace plat;
using namespace kiv;

namespace {

class GraphicEditor : public fetest::FieldEditorDb {
protected:
  // Opens the editor on the Pic field and routes its popup reports into fReported. A null result
  // records a non-fatal failure and is returned as it is, with no callback attached.
  TkivafGraphicFieldEdit* Open(bool readOnly = false) {
    TkivafGraphicFieldEdit* editor = ExeckivafGraphicFieldEdit(fForm, fTable, Field("Pic"), 0, readOnly, pfsNormal);
    EXPECT_NE(editor, nullptr);
    if (editor != nullptr)
      editor->SetOnPopupClick(
          [this](TObject* sender, TPicEditorMenuItem item) { fReported.emplace_back(sender, item); });
    return editor;
  }
  // Returns the whole rectangle, so one comparison checks left, top, right and bottom together.
  static TRect Bounds(TControl* c) { return c->BoundsRect(); }
  // Holds the sender and item of each report in arrival order. Tests index it by position, so any
  // extra report moves the entries they expect.
  std::vector<std::pair<TObject*, TPicEditorMenuItem>> fReported;
};

TEST_P(GraphicEditor, TheFormShowsThePictureAtFullScaleCentred) {
  TkivafGraphicFieldEdit* e = Open();
  EXPECT_EQ(e->Caption(), "Edit Pic");
  EXPECT_EQ(e->Width(), 441);
  // Index 3 of the scale list is 100%, after 25, 50 and 75. The list holds 8 scales, and the View
  // Size submenu holds the same 8 plus two separators.
  EXPECT_EQ(e->cboSize->ItemIndex(), 3);
  EXPECT_EQ(e->cboSize->Items()->Count(), 8);
  EXPECT_EQ(e->Scale(), 100);
  EXPECT_EQ(e->DBImage1->Align(), alNone);
  EXPECT_EQ(e->DBImage1->Width(), 40);
  EXPECT_EQ(e->DBImage1->Height(), 30);
  // Centring adds one before halving, so an odd remainder rounds up. For example, a 101-wide panel
  // gives (101 - 40 + 1) / 2 = 31.
  EXPECT_EQ(e->DBImage1->Left(), (e->Panel2->Width() - 40 + 1) / 2);
  EXPECT_EQ(e->DBImage1->Top(), (e->Panel2->Height() - 30 + 1) / 2);
  EXPECT_EQ(e->OKBtn->Caption(), "&Close");
  EXPECT_EQ(e->OKBtn->Kind(), bkClose);
  // The buttons stand 25 apart, but the scale list takes the space from 125 to 200, so Stretch
  // starts at 200.
  const std::vector<std::pair<TControl*, int32_t>> tools = {
      {e->psbFileOpen, 0},      {e->psbFileSaveAs, 25}, {e->psbFilePrint, 50},    {e->psbViewLarger, 75},
      {e->psbViewSmaller, 100}, {e->cboSize, 125},      {e->psbViewStretch, 200}, {e->psbEditCut, 225},
      {e->psbEditCopy, 250},    {e->psbEditPaste, 275}};
  // Streaming the control's name tells which entry failed.
  for (auto& [control, left] : tools) EXPECT_EQ(control->Left(), left) << control->Name();
  EXPECT_EQ(e->psbFileSaveAs->Hint(), "Save File");
  EXPECT_EQ(e->psbViewStretch->Hint(), "Stretch");
  std::vector<std::string> captions;
  // Separators come back as "-" captions, so this list also checks where the groups break.
  for (int i = 0; i < e->PopupMenu1->Items()->Count(); ++i)
    captions.push_back(e->PopupMenu1->Items()->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"File &Open...", "File Save &As...", "-", "File Pr&int...", "-",
                                                "View &Larger", "View S&maller", "View &Size", "View St&retch", "-",
                                                "Edit Cu&t", "Edit &Copy", "Edit &Paste"}));
  std::vector<std::string> sizes;
  for (int i = 0; i < e->ViewActual->Count(); ++i) sizes.push_back(e->ViewActual->Items(i)->Caption());
  EXPECT_EQ(sizes, (std::vector<std::string>{"25%", "50%", "75%", "-", "&100%", "-", "150%", "200%", "300%", "400%"}));
  // Bitmap is the default extension the open dialog suggests.
  EXPECT_EQ(e->OpenDialog1->DefaultExt(), "bmp");
}

TEST_P(GraphicEditor, LargerAndSmallerKeepTheCentre) {
  TkivafGraphicFieldEdit* e = Open();
  // A 100 by 100 picture at 50, 50 makes the arithmetic below easy to follow.
  e->DBImage1->SetBounds(50, 50, 100, 100);
  // Larger grows 100 to 120 and shifts left and top by (100 - 120 + 1) / 2. The division truncates
  // toward zero, so the shift is -9 and the centre moves by at most a pixel.
  e->ViewLargerClick(e->psbViewLarger);
  EXPECT_EQ(Bounds(e->DBImage1), (TRect{41, 41, 161, 161}));  // -19 div 2 is -9
  // 120% is not in the list, so the list shows no selection.
  EXPECT_EQ(e->cboSize->ItemIndex(), -1);
  e->ViewSmallerClick(e->ViewSmaller);
  // The round trip ends at 51 rather than 50, because each step rounds its half-pixel the same
  // way.
  EXPECT_EQ(Bounds(e->DBImage1), (TRect{51, 51, 151, 151}));  // 120 * 100 / 120; (20 + 1) div 2 is 10
  // The sender reported is the button or menu item passed in, not the editor.
  ASSERT_EQ(fReported.size(), 2u);
  EXPECT_EQ(fReported[0], std::make_pair(static_cast<TObject*>(e->psbViewLarger), pmLarger));
  EXPECT_EQ(fReported[1], std::make_pair(static_cast<TObject*>(e->ViewSmaller), pmSmaller));
}

TEST_P(GraphicEditor, TheScaleListAndSubmenuScaleAndCentreAndStretchFillsThePanel) {
  TkivafGraphicFieldEdit* e = Open();
  // Clears anything reported while opening, so only the scale change is counted.
  fReported.clear();
  // Index 5 is 200%, the sixth entry after 25, 50, 75, 100 and 150, so 40 by 30 becomes 80 by 60.
  e->cboSize->SetItemIndex(5);
  e->cboSizeChange(e->cboSize);
  EXPECT_EQ(e->Scale(), 200);
  EXPECT_EQ(e->DBImage1->Width(), 80);
  EXPECT_EQ(e->DBImage1->Height(), 60);
  EXPECT_EQ(e->DBImage1->Left(), (e->Panel2->Width() - 80 + 1) / 2);
  // Choosing a scale hands focus to the Close button.
  EXPECT_EQ(e->ActiveControl(), e->OKBtn);
  ASSERT_EQ(fReported.size(), 1u);
  // A change in the list reports the editor itself as sender, unlike the buttons and menu items.
  EXPECT_EQ(fReported[0], std::make_pair(static_cast<TObject*>(e), pmScaled));
  // The submenu's entries scale by their percentage.
  TMenuItem* view25 = e->ViewActual->Items(0);
  view25->Click();
  EXPECT_EQ(e->Scale(), 25);
  EXPECT_EQ(e->DBImage1->Width(), 10);
  EXPECT_EQ(e->DBImage1->Height(), 8);  // 30 * 25 / 100 rounds 7.5 up
  // 400 % is wider than the panel: a negative left cuts both sides, and a
  // resize of the panel centres it again at the same size.
  e->ViewActual->Items(9)->Click();
  EXPECT_EQ(e->DBImage1->Width(), 160);
  // A client width of 120 makes Panel2 narrower than the 160-wide picture.
  e->SetClientWidth(120);
  const int32_t panel = e->Panel2->Width();
  ASSERT_LT(panel, 160);
  // For example, a 116-wide panel gives (116 - 160 + 1) / 2 = -21.
  EXPECT_EQ(e->DBImage1->Left(), (panel - 160 + 1) / 2);
  EXPECT_LT(e->DBImage1->Left(), 0);
  EXPECT_EQ(e->DBImage1->Width(), 160);
  // Stretch fills the panel and stays filling it.
  e->ViewStretchClick(e->psbViewStretch);
  EXPECT_EQ(e->DBImage1->Align(), alClient);
  // Stretch matches no percentage, so the list loses its selection.
  EXPECT_EQ(e->cboSize->ItemIndex(), -1);
  // Widening the form keeps client alignment rather than restoring a fixed size.
  e->SetClientWidth(300);
  EXPECT_EQ(e->DBImage1->Align(), alClient);
  EXPECT_EQ(fReported.back(), std::make_pair(static_cast<TObject*>(e->psbViewStretch), pmSizeToFit));
}

TEST_P(GraphicEditor, CutCopyAndPasteGoThroughTheClipboard) {
  TkivafGraphicFieldEdit* e = Open();
  // Copy puts a bitmap on the clipboard and does not start an edit.
  e->EditCopyClick(e->EditCopy);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_EQ(fTable->State(), dsBrowse);
  TPicture copied;
  // Reading the clipboard back into a picture proves the full 40-wide image was copied.
  copied.Assign(&Clipboard());
  EXPECT_EQ(copied.Width(), 40);
  // Paste with no picture on the clipboard changes nothing.
  Clipboard().SetAsText("no picture");
  const TRect before = Bounds(e->DBImage1);
  // A paste with no picture on the clipboard leaves bounds, picture and table state as they were.
  e->EditPasteClick(e->psbEditPaste);
  EXPECT_EQ(Bounds(e->DBImage1), before);
  EXPECT_EQ(e->DBImage1->Picture()->Width(), 40);
  EXPECT_EQ(fTable->State(), dsBrowse);
  // Cut: the picture is on the clipboard and the field empties when posted.
  e->EditCutClick(e->psbEditCut);
  EXPECT_EQ(fTable->State(), dsEdit);
  EXPECT_EQ(e->DBImage1->Picture()->Width(), 0);
  TPicture cut;
  cut.Assign(&Clipboard());
  EXPECT_EQ(cut.Width(), 40);
  // Posting after the cut stores a null field, not an empty picture.
  fTable->Post();
  EXPECT_TRUE(Field("Pic")->IsNull());
  // Paste brings a picture in and shows it at the current scale.
  TBitmap pasted(20, 10);
  TPicture source;
  source.SetGraphic(&pasted);
  Clipboard().Assign(&source);
  e->EditPasteClick(e->EditPaste);
  // After the paste the control sizes to the new picture at the current scale of 100%.
  EXPECT_EQ(e->DBImage1->Picture()->Width(), 20);
  EXPECT_EQ(e->DBImage1->Width(), 20);
  EXPECT_EQ(e->DBImage1->Height(), 10);
  fTable->Post();
  TBitmap stored;
  // The field's bytes are read back as a bitmap to show that the posted value is the pasted
  // picture.
  TMemoryStream stream(Field("Pic")->AsString());
  stored.LoadFromStream(stream);
  EXPECT_EQ(stored.Width(), 20);
}

TEST_P(GraphicEditor, TheSaveDialogTakesTheFilterAndExtensionOfThePictureKind) {
  TkivafGraphicFieldEdit* e = Open();
  const std::string base = kivtest::TestPath("picture");
  // The queued answer gives a name without extension, so the dialog's default extension supplies
  // ".bmp".
  Automation().AnswerDialog(mrOk, {{"FileName", base}});
  e->FileSaveAsClick(e->psbFileSaveAs);
  EXPECT_EQ(e->SaveDialog1->Filter(), "Bitmaps (*.BMP)|*.bmp|All Files (*.*)|*.*");
  EXPECT_EQ(e->SaveDialog1->DefaultExt(), "bmp");
  EXPECT_EQ(e->FileName(), base + ".bmp");
  // The saved file holds exactly the field's stored bytes.
  EXPECT_EQ(fetest::ReadFile(base + ".bmp"), Field("Pic")->AsString());
  // The other kinds, and no picture at all.
  struct Case {
    // The case owns its graphic, so the picture only borrows it through get().
    std::unique_ptr<TGraphic> Graphic;
    const char* Filter;
    const char* Ext;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<TIcon>(), "Icons (*.ICO)|*.ico|All Files (*.*)|*.*", "ico"});
  auto meta = std::make_unique<TMetafile>();
  meta->SetWidth(5);
  meta->SetHeight(5);
  cases.push_back({std::move(meta), "Metafiles (*.WMF)|*.wmf|All Files (*.*)|*.*", "wmf"});
  // With no graphic, only the all-files filter remains and the extension is empty.
  cases.push_back({nullptr, "All Files (*.*)|*.*", ""});
  for (Case& c : cases) {
    if (c.Graphic != nullptr) {
      e->DBImage1->Picture()->SetGraphic(c.Graphic.get());
    } else {
      e->DBImage1->Picture()->SetGraphic(nullptr);
    }
    // A cancelled dialog writes nothing, but filter and extension are already set, so they can
    // still be checked.
    Automation().AnswerDialog(mrCancel);
    e->FileSaveAsClick(e->FileSaveAs);
    EXPECT_EQ(e->SaveDialog1->Filter(), c.Filter);
    EXPECT_EQ(e->SaveDialog1->DefaultExt(), c.Ext);
  }
  // Discards any pending edit on the table before the fixture tears down.
  fTable->Cancel();
}

TEST_P(GraphicEditor, LoadingTakesOnlyPicturesAndABadFileLeavesTheFieldAlone) {
  TkivafGraphicFieldEdit* e = Open();
  const std::string original = Field("Pic")->AsString();
  // A file that is no picture: a clear error naming it, nothing changed.
  const std::string text = kivtest::TestPath("notes.bmp");
  // The file has a picture extension but text content, so the check goes by content, not by name.
  fetest::WriteFile(text, "hello, no picture here");
  Automation().AnswerDialog(mrOk, {{"FileName", text}});
  try {
    e->FileOpenClick(e->psbFileOpen);
    ADD_FAILURE() << "no error for " << text;
  } catch (const EInvalidGraphic& error) {
    EXPECT_NE(error.Message().find(text), std::string::npos) << error.Message();
  }
  // The failed load neither starts an edit nor changes the stored bytes.
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(Field("Pic")->AsString(), original);
  // A missing file (the open dialog asks for an existing one; the check
  // stands on its own as well).
  const std::string missing = kivtest::TestPath("missing.bmp");
  try {
    // The check can be called directly, without the dialog, and raises a file-open error that
    // names the path.
    kivCheckPictureFile(missing);
    ADD_FAILURE() << "no error for " << missing;
  } catch (const EFOpenError& error) {
    EXPECT_NE(error.Message().find(missing), std::string::npos) << error.Message();
  }
  // Icons and metafiles are pictures too.
  TMetafile meta;
  meta.SetWidth(4);
  meta.SetHeight(4);
  {
    TMetafileCanvas canvas(&meta);
    canvas.FillRect({0, 0, 2, 2});
  }
  meta.SaveToFile(kivtest::TestPath("shape.wmf"));
  EXPECT_NO_THROW(kivCheckPictureFile(kivtest::TestPath("shape.wmf")));
  // A bitmap loads into the field in edit state.
  const std::string good = kivtest::TestPath("good.bmp");
  // A 12 by 6 bitmap is loaded and its bytes are compared with the field.
  fetest::WriteFile(good, fetest::BitmapBytes(12, 6));
  Automation().AnswerDialog(mrOk, {{"FileName", good}});
  e->FileOpenClick(e->FileOpen);
  EXPECT_EQ(fTable->State(), dsEdit);
  // The field takes the file's bytes unchanged.
  EXPECT_EQ(Field("Pic")->AsString(), fetest::BitmapBytes(12, 6));
  EXPECT_EQ(e->FileName(), good);
  EXPECT_EQ(e->DBImage1->Picture()->Width(), 12);
  fTable->Post();
  // The open that threw left no report, so only the good open is counted.
  ASSERT_EQ(fReported.size(), 1u);
  EXPECT_EQ(fReported[0], std::make_pair(static_cast<TObject*>(e->FileOpen), pmFileOpen));
}

TEST_P(GraphicEditor, TheToolStripScrollsBelow327) {
  TkivafGraphicFieldEdit* e = Open();
  // Each row gives client width, left of the right scroll button, strip width and whether
  // scrolling right is possible. From 327 up the layout is fixed: the strip is 300, enough for
  // every tool. Below that, the button sits at width - 13 and the strip is width - 25, so at 326
  // the strip is 301, still not less than 300, and stays disabled.
  for (auto [width, right, strip, rightEnabled] : std::vector<std::tuple<int32_t, int32_t, int32_t, bool>>{
           {327, 312, 300, false}, {326, 313, 301, false}, {300, 287, 275, true}, {200, 187, 175, true}}) {
    e->SetClientWidth(width);
    // The toolbar panel spans the whole client width.
    ASSERT_EQ(e->pnlToolBar->Width(), width);
    EXPECT_EQ(e->psbScrollRight->Left(), right) << width;
    EXPECT_EQ(e->scrToolbar->Width(), strip) << width;
    EXPECT_EQ(e->psbScrollRight->Enabled(), rightEnabled) << width;
    EXPECT_FALSE(e->psbScrollLeft->Enabled()) << width;
  }
  // Five steps of 25 shift the tools by 125, leaving 300 - 125 = 175 to show. The 175-wide strip
  // is not less than that, so the right button turns off.
  for (int i = 0; i < 5; ++i) e->psbScrollRightClick(e->psbScrollRight);
  EXPECT_FALSE(e->psbScrollRight->Enabled());  // 175 is not less than 300 - 125
  EXPECT_TRUE(e->psbScrollLeft->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Drivers, GraphicEditor, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
