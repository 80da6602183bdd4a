// Kivfdbim: the graphic field editor dialog and its launcher. The commands
// work on the data-aware image DBImage1, which is either aligned to Panel2
// (stretch) or placed in it at a scale.
#include "data/Kivfdbim.h"

#include <memory>

#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "data/KivfdbmePrivate.h"
#include "foundation/Kivconst.h"
#include "foundation/Kivutilf.h"
#include "platform/core/Clipboard.h"
#include "platform/core/MathUtils.h"
#include "platform/core/Stream.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"
#include "platform/ui/Messages.h"

namespace kiv {

using namespace plat;

// Registers the handlers by name, so the form resource can bind its events to them. FormClose is
// declared apart because it takes a TCloseAction& as well.
KIV_BEGIN_CLASS(TkivafGraphicFieldEdit)
  using C = TkivafGraphicFieldEdit;
  for (auto [name, method] : std::initializer_list<std::pair<const char*, void (C::*)(TObject*)>>{
           {"FileOpenClick", &C::FileOpenClick},
           {"FileSaveAsClick", &C::FileSaveAsClick},
           {"FilePrintClick", &C::FilePrintClick},
           {"ViewLargerClick", &C::ViewLargerClick},
           {"ViewSmallerClick", &C::ViewSmallerClick},
           {"ViewStretchClick", &C::ViewStretchClick},
           {"ViewScaleClick", &C::ViewScaleClick},
           {"cboSizeChange", &C::cboSizeChange},
           {"EditCutClick", &C::EditCutClick},
           {"EditCopyClick", &C::EditCopyClick},
           {"EditPasteClick", &C::EditPasteClick},
           {"FormShow", &C::FormShow},
           {"Panel2Resize", &C::Panel2Resize},
           {"pnlToolBarResize", &C::pnlToolBarResize},
           {"scrToolbarResize", &C::scrToolbarResize},
           {"psbScrollLeftClick", &C::psbScrollLeftClick},
           {"psbScrollRightClick", &C::psbScrollRightClick},
           {"EdgePanel1Resize", &C::EdgePanel1Resize},
       })
    b.Method(name, method);
  b.Method("FormClose", &C::FormClose);
KIV_END_CLASS

namespace {

// The strip's full width in the graphic editor.
constexpr int32_t kGraphicStripWidth = 300;
// The size list's scales, by index.
constexpr int32_t kScales[] = {25, 50, 75, 100, 150, 200, 300, 400};
// The save dialog's filters in the catalogue, by picture kind.
constexpr int32_t SFilterBitmaps = 16009;
// These catalogue ids are read with LoadStr in FileSaveAsClick, which picks one by the kind of the
// picture shown.
constexpr int32_t SFilterIcons = 16010;
constexpr int32_t SFilterMetafiles = 16011;
constexpr int32_t SFilterAll = 16013;

// Whether `bytes` load as a graphic of class T.
template <class T>
bool LoadsAs(const std::string& bytes) {
  // Any Exception raised while loading counts as "no", and so does a load that leaves the graphic
  // empty.
  try {
    TMemoryStream stream(bytes);
    T graphic;
    graphic.LoadFromStream(stream);
    return !graphic.Empty();
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

// A missing file raises EFOpenError before anything is opened. Otherwise the whole file is read
// into memory and tried as a bitmap, then an icon, then a metafile, and the first that loads ends
// the check. For an empty file, ReadBuffer is skipped and each loader sees an empty stream.
void kivCheckPictureFile(const std::string& fileName) {
  if (!FileExists(fileName)) throw EFOpenError("Cannot open file \"" + fileName + "\": there is no such file");
  std::string bytes;
  {
    // The inner scope closes the file before the bytes are parsed.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    bytes.resize(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  if (LoadsAs<TBitmap>(bytes) || LoadsAs<TIcon>(bytes) || LoadsAs<TMetafile>(bytes)) return;
  throw EInvalidGraphic("The file \"" + fileName + "\" holds no picture of a known format (bitmap, icon or metafile)");
}

// Built without an owner, then adopted: the form resource names every
// instance alike, and one owner may hold several editors at once.
TkivafGraphicFieldEdit::TkivafGraphicFieldEdit(TComponent* owner) : TkivafFieldEdit(nullptr, StaticClass()) {
  // Every component is bound by its resource name. SetToolbarPanel follows the binding of
  // pnlToolBar, so ToolbarVisible reaches the bound panel.
  fieldedit::AdoptDialog(this, owner);
  BindComponent(pnlToolBar, "pnlToolBar");
  SetToolbarPanel(pnlToolBar);
  BindComponent(psbScrollLeft, "psbScrollLeft");
  BindComponent(scrToolbar, "scrToolbar");
  BindComponent(psbScrollRight, "psbScrollRight");
  BindComponent(psbFileOpen, "psbFileOpen");
  BindComponent(psbFileSaveAs, "psbFileSaveAs");
  BindComponent(psbFilePrint, "psbFilePrint");
  BindComponent(psbViewLarger, "psbViewLarger");
  BindComponent(psbViewSmaller, "psbViewSmaller");
  BindComponent(cboSize, "cboSize");
  BindComponent(psbViewStretch, "psbViewStretch");
  BindComponent(psbEditCut, "psbEditCut");
  BindComponent(psbEditCopy, "psbEditCopy");
  BindComponent(psbEditPaste, "psbEditPaste");
  BindComponent(Panel2, "Panel2");
  BindComponent(DBImage1, "DBImage1");
  BindComponent(EdgePanel1, "EdgePanel1");
  BindComponent(OKBtn, "OKBtn");
  BindComponent(HelpBtn, "HelpBtn");
  BindComponent(DataSource1, "DataSource1");
  BindComponent(PopupMenu1, "PopupMenu1");
  BindComponent(FileOpen, "FileOpen");
  BindComponent(FileSaveAs, "FileSaveAs");
  BindComponent(FilePrint, "FilePrint");
  BindComponent(ViewLarger, "ViewLarger");
  BindComponent(ViewSmaller, "ViewSmaller");
  BindComponent(ViewActual, "ViewActual");
  BindComponent(ViewStretch, "ViewStretch");
  BindComponent(EditCut, "EditCut");
  BindComponent(EditCopy, "EditCopy");
  BindComponent(EditPaste, "EditPaste");
  BindComponent(OpenDialog1, "OpenDialog1");
  BindComponent(SaveDialog1, "SaveDialog1");
  BindComponent(PrintDialog1, "PrintDialog1");

  using fieldedit::LoadToolGlyph;
  // Each tool button takes its glyph from the named bitmap.
  LoadToolGlyph(psbScrollLeft, "FELEFT");
  LoadToolGlyph(psbScrollRight, "FERIGHT");
  LoadToolGlyph(psbFileOpen, "FEOPEN");
  LoadToolGlyph(psbFileSaveAs, "FESAVE");
  LoadToolGlyph(psbFilePrint, "FEPRINT");
  LoadToolGlyph(psbViewLarger, "FELARGER");
  LoadToolGlyph(psbViewSmaller, "FESMALLR");
  LoadToolGlyph(psbViewStretch, "FESTRTCH");
  LoadToolGlyph(psbEditCut, "FECUT");
  LoadToolGlyph(psbEditCopy, "FECOPY");
  LoadToolGlyph(psbEditPaste, "FEPASTE");
}

TkivafGraphicFieldEdit::~TkivafGraphicFieldEdit() = default;

// -- Commands --------------------------------------------------------------------

void TkivafGraphicFieldEdit::Report(TObject* sender, TPicEditorMenuItem item) {
  // Does nothing when no OnPopupClick handler is set.
  if (fOnPopupClick) fOnPopupClick(sender, item);
}

// The open dialog may run code that frees the form, so the guard is checked once it returns.
void TkivafGraphicFieldEdit::FileOpenClick(TObject* sender) {
  TObjectGuard guard(this);
  if (OpenDialog1->Execute()) {
    if (guard.Destroyed()) return;
    auto* field = dynamic_cast<TBlobField*>(DBImage1->Field());
    // Raised before Edit, so a missing field leaves the data set's state alone.
    if (field == nullptr) throw EInvalidOperation("The graphic editor shows no field to load into");
    const std::string fileName = OpenDialog1->FileName();
    // Checked before anything changes, so a bad file leaves the record alone.
    kivCheckPictureFile(fileName);
    // The data set enters edit state before the load, and fFileName changes only after
    // LoadFromFile returns.
    field->DataSet()->Edit();
    field->LoadFromFile(fileName);
    fFileName = fileName;
  }
  // Reported also when the dialog was cancelled.
  if (!guard.Destroyed()) Report(sender, pmFileOpen);
}

void TkivafGraphicFieldEdit::FileSaveAsClick(TObject* sender) {
  TObjectGuard guard(this);
  TGraphic* graphic = DBImage1->Picture()->Graphic();
  int32_t filter = SFilterAll;
  const char* ext = "";
  // Tested in this order. A picture of another kind, or none at all, keeps the full filter and
  // gets no default extension; an icon, for example, gets the icons filter and "ico".
  if (ObjectCast<TBitmap>(graphic) != nullptr) {
    filter = SFilterBitmaps;
    ext = "bmp";
  } else if (ObjectCast<TIcon>(graphic) != nullptr) {
    filter = SFilterIcons;
    ext = "ico";
  } else if (ObjectCast<TMetafile>(graphic) != nullptr) {
    filter = SFilterMetafiles;
    ext = "wmf";
  }
  SaveDialog1->SetFilter(LoadStr(filter));
  SaveDialog1->SetDefaultExt(ext);
  if (SaveDialog1->Execute()) {
    if (guard.Destroyed()) return;
    auto* field = dynamic_cast<TBlobField*>(DBImage1->Field());
    if (field == nullptr) throw EInvalidOperation("The graphic editor shows no field to save");
    // The picture on the screen, also a change not yet written to the field.
    auto* link = reinterpret_cast<TDataLink*>(DBImage1->Perform(CM_GETDATALINK, 0, 0));
    // UpdateRecord may run data-set code, hence the guard check after it.
    if (link != nullptr) link->UpdateRecord();
    if (guard.Destroyed()) return;
    field->SaveToFile(SaveDialog1->FileName());
    fFileName = SaveDialog1->FileName();
  }
  if (!guard.Destroyed()) Report(sender, pmFileSaveAs);
}

void TkivafGraphicFieldEdit::FilePrintClick(TObject* sender) {
  TObjectGuard guard(this);
  // Prints only when the dialog is confirmed; the command is reported either way.
  if (PrintDialog1->Execute() && !guard.Destroyed()) kivPrintControlImage(DBImage1);
  if (!guard.Destroyed()) Report(sender, pmFilePrint);
}

void TkivafGraphicFieldEdit::EditCutClick(TObject* sender) {
  TObjectGuard guard(this);
  // The picture reaches the clipboard before the record is put in edit state, so the cleared
  // bitmap that follows is a change to the record.
  Clipboard().Assign(DBImage1->Picture());
  if (TDataSet* ds = DataSource1->DataSet()) ds->Edit();
  if (guard.Destroyed()) return;
  // A 0 by 0 bitmap empties the image; Invalidate repaints it at once.
  DBImage1->Picture()->Bitmap()->SetSize(0, 0);
  DBImage1->Invalidate();
  Report(sender, pmEditCut);
}

void TkivafGraphicFieldEdit::EditCopyClick(TObject* sender) {
  // Copying changes neither the record nor the layout, so there is no guard.
  Clipboard().Assign(DBImage1->Picture());
  Report(sender, pmEditCopy);
}

void TkivafGraphicFieldEdit::EditPasteClick(TObject* sender) {
  TObjectGuard guard(this);
  // The field holds bitmaps, so only a bitmap is pasted; nothing to paste
  // changes nothing (not even the image's placement).
  if (Clipboard().HasFormat(CF_DIB) || Clipboard().HasFormat(CF_BITMAP)) {
    DBImage1->PasteFromClipboard();
    if (guard.Destroyed()) return;
    // The pasted picture is placed at the last scale applied, centred in Panel2.
    ScaleTo(fScale);
    if (guard.Destroyed()) return;
  }
  Report(sender, pmEditPaste);
}

// -- Zoom ------------------------------------------------------------------------

void TkivafGraphicFieldEdit::Zoom(bool larger) {
  // For example, growing a 200-wide image gives MulDiv(200, 120, 100) = 240, and its left moves by
  // (200 - 240 + 1) / 2 = -19. Shrinking 240 back gives 200 and moves left by (240 - 200 + 1) / 2
  // = 20.
  const int32_t num = larger ? 120 : 100, den = larger ? 100 : 120;
  const int32_t width = MulDiv(DBImage1->Width(), num, den);
  const int32_t height = MulDiv(DBImage1->Height(), num, den);
  // Leaving stretch mode lets the image keep the bounds set next.
  DBImage1->SetAlign(alNone);
  // Keeps the centre; halving truncates toward zero.
  const int32_t left = DBImage1->Left() + (DBImage1->Width() - width + 1) / 2;
  const int32_t top = DBImage1->Top() + (DBImage1->Height() - height + 1) / 2;
  DBImage1->SetBounds(left, top, width, height);
  // The new size is no listed scale, so the size list shows no selection.
  cboSize->SetItemIndex(-1);
}

void TkivafGraphicFieldEdit::ViewLargerClick(TObject* sender) {
  Zoom(true);
  Report(sender, pmLarger);
}

void TkivafGraphicFieldEdit::ViewSmallerClick(TObject* sender) {
  Zoom(false);
  Report(sender, pmSmaller);
}

void TkivafGraphicFieldEdit::ScaleTo(int32_t percent) {
  // Sizes come from the picture, not from the image's current bounds. For example, a 400 by 300
  // picture at 50 % becomes 200 by 150 and, in a 300-wide panel, sits at left (300 - 200 + 1) / 2
  // = 50. A picture wider than the panel gets a negative left.
  const int32_t width = MulDiv(DBImage1->Picture()->Width(), percent, 100);
  const int32_t height = MulDiv(DBImage1->Picture()->Height(), percent, 100);
  DBImage1->SetAlign(alNone);
  DBImage1->SetBounds((Panel2->Width() - width + 1) / 2, (Panel2->Height() - height + 1) / 2, width, height);
  fScale = percent;
  // Reported with the form as the sender, whichever control asked for the scale.
  Report(this, pmScaled);
}

void TkivafGraphicFieldEdit::Recentre() {
  // Keeps the image's size and moves it only.
  DBImage1->SetBounds((Panel2->Width() - DBImage1->Width() + 1) / 2, (Panel2->Height() - DBImage1->Height() + 1) / 2,
                      DBImage1->Width(), DBImage1->Height());
}

void TkivafGraphicFieldEdit::ViewScaleClick(TObject* sender) {
  // Matches the sender's name against "View" plus each scale, so View150 scales to 150. Another
  // sender, or a name with no match, does nothing.
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr) return;
  for (size_t i = 0; i < std::size(kScales); ++i) {
    if (item->Name() == "View" + std::to_string(kScales[i])) {
      ScaleTo(kScales[i]);
      return;
    }
  }
}

void TkivafGraphicFieldEdit::cboSizeChange(TObject*) {
  const int32_t index = cboSize->ItemIndex();
  // Index -1, left by Zoom or stretch, and any index outside kScales are ignored.
  if (index < 0 || index >= static_cast<int32_t>(std::size(kScales))) return;
  TObjectGuard guard(this);
  ScaleTo(kScales[index]);
  // Focus goes to OKBtn only if the form survived the scale and the button can take focus.
  if (!guard.Destroyed() && OKBtn->CanFocus()) OKBtn->SetFocus();
}

void TkivafGraphicFieldEdit::ViewStretchClick(TObject* sender) {
  // The image fills Panel2, and the size list's selection is cleared.
  DBImage1->SetAlign(alClient);
  cboSize->SetItemIndex(-1);
  Report(sender, pmSizeToFit);
}

// -- Form events -----------------------------------------------------------------

void TkivafGraphicFieldEdit::FormShow(TObject*) {
  TObjectGuard guard(this);
  // The tool strip starts at width 0 and the bottom buttons are placed; then the list shows index
  // 3 and the picture is set to 100 %.
  pnlToolBar->SetWidth(0);
  EdgePanel1Resize(EdgePanel1);
  cboSize->SetItemIndex(3);
  ScaleTo(100);
}

// Closing frees the dialog. That is why a modal launch returns nullptr, and why an owner watching
// the form is told of its removal.
void TkivafGraphicFieldEdit::FormClose(TObject*, TCloseAction& action) { action = caFree; }

void TkivafGraphicFieldEdit::Panel2Resize(TObject*) {
  // A resize may arrive before DBImage1 is bound. A stretched image is left to its alignment.
  if (DBImage1 != nullptr && DBImage1->Align() != alClient) Recentre();
}

void TkivafGraphicFieldEdit::pnlToolBarResize(TObject*) {
  // All four strip handlers share fScrollOffset and the 300-pixel strip width.
  fieldedit::ToolbarResized({psbScrollLeft, scrToolbar, psbScrollRight, kGraphicStripWidth, &fScrollOffset},
                            pnlToolBar->Width());
}

void TkivafGraphicFieldEdit::scrToolbarResize(TObject*) {
  fieldedit::StripResized({psbScrollLeft, scrToolbar, psbScrollRight, kGraphicStripWidth, &fScrollOffset});
}

void TkivafGraphicFieldEdit::psbScrollLeftClick(TObject*) {
  fieldedit::ScrollStrip({psbScrollLeft, scrToolbar, psbScrollRight, kGraphicStripWidth, &fScrollOffset}, true);
}

void TkivafGraphicFieldEdit::psbScrollRightClick(TObject*) {
  fieldedit::ScrollStrip({psbScrollLeft, scrToolbar, psbScrollRight, kGraphicStripWidth, &fScrollOffset}, false);
}

void TkivafGraphicFieldEdit::EdgePanel1Resize(TObject*) {
  // Places OKBtn and HelpBtn along the bottom panel's width.
  fieldedit::PlaceBottomButtons(EdgePanel1->Width(), OKBtn, HelpBtn);
}

// -- Launcher --------------------------------------------------------------------

TkivafGraphicFieldEdit* ExeckivafGraphicFieldEdit(TComponent* owner, TDataSet* dataSet, TField* field,
                                                  int32_t helpContext, bool readOnly, TkivPopupFormStyle formStyle) {
  // Showing may free the form (a modal dialog closes with caFree), so every delete and return
  // checks the guard first.
  auto* form = new TkivafGraphicFieldEdit(owner);
  TObjectGuard guard(form);
  try {
    if (helpContext != 0) {
      form->SetHelpContext(helpContext);
      form->HelpBtn->SetVisible(true);
    }
    form->DataSource1->SetDataSet(dataSet);
    form->DBImage1->SetDataField(field != nullptr ? field->FieldName() : std::string());
    // Read-only when asked, or when the field cannot be modified. With no field, the data field
    // name is empty and read-only follows `readOnly` alone.
    form->DBImage1->SetReadOnly(readOnly || (field != nullptr && !field->CanModify()));
    const std::string label = field != nullptr ? field->DisplayLabel() : std::string();
    // For example, a read-only field labelled Photo gives the caption "View Photo".
    form->SetCaption((form->DBImage1->ReadOnly() ? "View " : "Edit ") + label);
    const bool enabled = !form->DBImage1->ReadOnly();
    // The commands that change the field are disabled on a read-only image.
    for (TMenuItem* item : {form->FileOpen, form->EditCut, form->EditPaste}) item->SetEnabled(enabled);
    for (TControl* button : std::initializer_list<TControl*>{form->psbFileOpen, form->psbEditCut, form->psbEditPaste})
      button->SetEnabled(enabled);
    // A modal dialog closes with an OK button, a modeless one with a Close button.
    form->OKBtn->SetKind(formStyle == pfsModal ? bkOK : bkClose);
    kivShowPopupForm(*form, formStyle);
  } catch (...) {
    // The form is deleted only if it is still alive, and the exception goes on to the caller.
    if (!guard.Destroyed()) delete form;
    throw;
  }
  // A modeless form is returned unless it was already freed; a modal one is deleted if it
  // survived, and nullptr is returned.
  if (formStyle != pfsModal) return guard.Destroyed() ? nullptr : form;
  if (!guard.Destroyed()) delete form;
  return nullptr;
}

}  // namespace kiv
