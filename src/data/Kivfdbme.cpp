// Kivfdbme: the memo field editor dialog and its launcher. The commands work
// on the data-aware memo DBMemo1; the find and replace dialogs report their
// requests to FindDialogFind and ReplaceDialogReplace.
#include "data/Kivfdbme.h"

#include <algorithm>
#include <memory>

#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "data/KivfdbmePrivate.h"
#include "foundation/Kivutilf.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

// Registers each handler under the name the form resource uses to bind its events, so a name here
// has to match the resource's spelling exactly or that event stays unbound.
KIV_BEGIN_CLASS(TkivafMemoFieldEdit)
  using C = TkivafMemoFieldEdit;
  // Every handler in this list takes just the sender, the signature the pair's member-pointer type
  // fixes; a handler with other parameters cannot go into the list.
  for (auto [name, method] : std::initializer_list<std::pair<const char*, void (C::*)(TObject*)>>{
           {"FileOpenClick", &C::FileOpenClick},
           {"FileSaveAsClick", &C::FileSaveAsClick},
           {"FilePrintClick", &C::FilePrintClick},
           {"EditUndoClick", &C::EditUndoClick},
           {"EditCutClick", &C::EditCutClick},
           {"EditCopyClick", &C::EditCopyClick},
           {"EditPasteClick", &C::EditPasteClick},
           {"EditDeleteClick", &C::EditDeleteClick},
           {"EditSelectAllClick", &C::EditSelectAllClick},
           {"EditTimeDateClick", &C::EditTimeDateClick},
           {"EditWordWrapClick", &C::EditWordWrapClick},
           {"EditTabsClick", &C::EditTabsClick},
           {"SearchFindClick", &C::SearchFindClick},
           {"SearchFindNextClick", &C::SearchFindNextClick},
           {"SearchReplaceClick", &C::SearchReplaceClick},
           {"OptionsColorClick", &C::OptionsColorClick},
           {"OptionsFontClick", &C::OptionsFontClick},
           {"FindDialogFind", &C::FindDialogFind},
           {"ReplaceDialogReplace", &C::ReplaceDialogReplace},
           {"FormShow", &C::FormShow},
           {"DBMemo1Change", &C::DBMemo1Change},
           {"pnlToolbarResize", &C::pnlToolbarResize},
           {"scrToolbarResize", &C::scrToolbarResize},
           {"psbScrollLeftClick", &C::psbScrollLeftClick},
           {"psbScrollRightClick", &C::psbScrollRightClick},
           {"EdgePanel1Resize", &C::EdgePanel1Resize},
       })
    b.Method(name, method);
  // FormClose takes a TCloseAction& as well, so it does not fit the list's member-pointer type and
  // is registered on its own.
  b.Method("FormClose", &C::FormClose);
KIV_END_CLASS

namespace {

// The strip's full width in the memo editor.
constexpr int32_t kMemoStripWidth = 425;

// Upper-cases a to z only: other bytes (UTF-8 sequences included) stay as
// they are, so offsets keep their meaning.
std::string UpperAscii(std::string s) {
  // Only bytes from a to z change and each byte stays in place, so the length never changes: "ab1"
  // becomes "AB1", and a byte above 127 compares as it is.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// Built without an owner, then adopted: the form resource names every
// instance alike, and one owner may hold several editors at once.
TkivafMemoFieldEdit::TkivafMemoFieldEdit(TComponent* owner) : TkivafFieldEdit(nullptr, StaticClass()) {
  // A null owner leaves the dialog without one; otherwise the owner gets it under the dialog's
  // name, or that name with _1, _2 and so on added when the name is already taken.
  fieldedit::AdoptDialog(this, owner);
  // Fills each pointer field from the resource's component of that name; later steps use these
  // pointers, so binding comes first.
  BindComponent(pnlToolbar, "pnlToolbar");
  // Needs pnlToolbar already bound by the line above.
  SetToolbarPanel(pnlToolbar);
  BindComponent(psbScrollLeft, "psbScrollLeft");
  BindComponent(scrToolbar, "scrToolbar");
  BindComponent(psbScrollRight, "psbScrollRight");
  BindComponent(psbFileOpen, "psbFileOpen");
  BindComponent(psbFileSaveAs, "psbFileSaveAs");
  BindComponent(psbFilePrint, "psbFilePrint");
  BindComponent(psbEditUndo, "psbEditUndo");
  BindComponent(psbEditCut, "psbEditCut");
  BindComponent(psbEditCopy, "psbEditCopy");
  BindComponent(psbEditPaste, "psbEditPaste");
  BindComponent(psbEditDelete, "psbEditDelete");
  BindComponent(psbEditSelectAll, "psbEditSelectAll");
  BindComponent(psbEditTimeDate, "psbEditTimeDate");
  BindComponent(tbEditWordWrap, "tbEditWordWrap");
  BindComponent(tbEditTabs, "tbEditTabs");
  BindComponent(psbSearchFind, "psbSearchFind");
  BindComponent(psbSearchFindNext, "psbSearchFindNext");
  BindComponent(psbSearchReplace, "psbSearchReplace");
  BindComponent(psbOptionsColor, "psbOptionsColor");
  BindComponent(psbOptionsFont, "psbOptionsFont");
  BindComponent(Panel2, "Panel2");
  BindComponent(DBMemo1, "DBMemo1");
  BindComponent(EdgePanel1, "EdgePanel1");
  BindComponent(OKBtn, "OKBtn");
  BindComponent(HelpBtn, "HelpBtn");
  BindComponent(DataSource1, "DataSource1");
  BindComponent(PopupMenu1, "PopupMenu1");
  BindComponent(FileOpen, "FileOpen");
  BindComponent(FileSaveAs, "FileSaveAs");
  BindComponent(FilePrint, "FilePrint");
  BindComponent(EditUndo, "EditUndo");
  BindComponent(EditCut, "EditCut");
  BindComponent(EditCopy, "EditCopy");
  BindComponent(EditPaste, "EditPaste");
  BindComponent(EditDelete, "EditDelete");
  BindComponent(EditSelectAll, "EditSelectAll");
  BindComponent(EditTimeDate, "EditTimeDate");
  BindComponent(EditWordWrap, "EditWordWrap");
  BindComponent(EditTabs, "EditTabs");
  BindComponent(SearchFind, "SearchFind");
  BindComponent(SearchFindNext, "SearchFindNext");
  BindComponent(SearchReplace, "SearchReplace");
  BindComponent(OptionsColor, "OptionsColor");
  BindComponent(OptionsFont, "OptionsFont");
  BindComponent(OpenDialog1, "OpenDialog1");
  BindComponent(SaveDialog1, "SaveDialog1");
  BindComponent(FontDialog1, "FontDialog1");
  BindComponent(ColorDialog1, "ColorDialog1");
  BindComponent(PrintDialog1, "PrintDialog1");
  BindComponent(FindDialog1, "FindDialog1");
  BindComponent(ReplaceDialog1, "ReplaceDialog1");

  using fieldedit::LoadToolGlyph;
  // Each button gets the package bitmap of the given name as its glyph.
  LoadToolGlyph(psbScrollLeft, "FELEFT");
  LoadToolGlyph(psbScrollRight, "FERIGHT");
  LoadToolGlyph(psbFileOpen, "FEOPEN");
  LoadToolGlyph(psbFileSaveAs, "FESAVE");
  LoadToolGlyph(psbFilePrint, "FEPRINT");
  LoadToolGlyph(psbEditUndo, "FEUNDO");
  LoadToolGlyph(psbEditCut, "FECUT");
  LoadToolGlyph(psbEditCopy, "FECOPY");
  LoadToolGlyph(psbEditPaste, "FEPASTE");
  LoadToolGlyph(psbEditDelete, "FEDELETE");
  LoadToolGlyph(psbEditSelectAll, "FESELALL");
  LoadToolGlyph(psbEditTimeDate, "FETIME");
  LoadToolGlyph(tbEditWordWrap, "FEWRAP");
  LoadToolGlyph(tbEditTabs, "FETABS");
  LoadToolGlyph(psbSearchFind, "FEFIND");
  LoadToolGlyph(psbSearchFindNext, "FEFINDNX");
  LoadToolGlyph(psbSearchReplace, "FEREPLAC");
  LoadToolGlyph(psbOptionsColor, "FECOLOR");
  LoadToolGlyph(psbOptionsFont, "FEFONT");
  // Runs last because it uses DBMemo1, EditUndo and psbEditUndo, so the editor opens with Undo
  // disabled and Modified false.
  ResetUndo();
}

TkivafMemoFieldEdit::~TkivafMemoFieldEdit() = default;

// -- Properties ------------------------------------------------------------------

std::string TkivafMemoFieldEdit::Filter() const { return OpenDialog1->Filter(); }

// Only the open dialog's filter is compared: an equal value returns early and leaves the save
// dialog's filter as it is.
void TkivafMemoFieldEdit::SetFilter(const std::string& value) {
  if (value == OpenDialog1->Filter()) return;
  OpenDialog1->SetFilter(value);
  SaveDialog1->SetFilter(value);
}

// -- Commands --------------------------------------------------------------------

void TkivafMemoFieldEdit::Report(TObject* sender, TEditorMenuItem item) {
  // An unassigned OnPopupClick makes every command report a no-op.
  if (fOnPopupClick) fOnPopupClick(sender, item);
}

// Called after loading, saving, undoing and replacing all, so each of those becomes the new
// starting point: Undo stays disabled until DBMemo1Change sees the next edit.
void TkivafMemoFieldEdit::ResetUndo() {
  DBMemo1->ClearUndo();
  EditUndo->SetEnabled(false);
  psbEditUndo->SetEnabled(false);
  fModified = false;
}

// Execute runs a dialog during which this form can be freed, so every member used after it is
// checked against the guard.
void TkivafMemoFieldEdit::FileOpenClick(TObject* sender) {
  TObjectGuard guard(this);
  if (OpenDialog1->Execute()) {
    if (guard.Destroyed()) return;
    // Only blob fields can load from a file; any other field, or none, throws before anything is
    // reported.
    auto* field = dynamic_cast<TBlobField*>(DBMemo1->Field());
    if (field == nullptr) throw EInvalidOperation("The memo editor shows no field to load into");
    // The dataset is put in edit state so the field accepts the loaded text.
    field->DataSet()->Edit();
    field->LoadFromFile(OpenDialog1->FileName());
    fFileName = OpenDialog1->FileName();
    ResetUndo();
  }
  // Reported whether the dialog was accepted or cancelled, but not after a throw.
  if (!guard.Destroyed()) Report(sender, emFileOpen);
}

void TkivafMemoFieldEdit::FileSaveAsClick(TObject* sender) {
  TObjectGuard guard(this);
  if (SaveDialog1->Execute()) {
    if (guard.Destroyed()) return;
    auto* field = dynamic_cast<TBlobField*>(DBMemo1->Field());
    if (field == nullptr) throw EInvalidOperation("The memo editor shows no field to save");
    // The text on the screen, also what is not yet written to the field.
    auto* link = reinterpret_cast<TDataLink*>(DBMemo1->Perform(CM_GETDATALINK, 0, 0));
    // UpdateRecord can run dataset code, so the guard is checked again before the field is
    // written.
    if (link != nullptr) link->UpdateRecord();
    if (guard.Destroyed()) return;
    field->SaveToFile(SaveDialog1->FileName());
    fFileName = SaveDialog1->FileName();
    ResetUndo();
  }
  if (!guard.Destroyed()) Report(sender, emFileSaveAs);
}

void TkivafMemoFieldEdit::FilePrintClick(TObject* sender) {
  TObjectGuard guard(this);
  // Prints only when the user accepts the dialog, the form still exists and the memo has at least
  // one line.
  if (PrintDialog1->Execute() && !guard.Destroyed() && DBMemo1->Lines()->Count() > 0)
    kivPrintStringsFormat(*DBMemo1->Lines(), 20, 60);
  if (!guard.Destroyed()) Report(sender, emFilePrint);
}

void TkivafMemoFieldEdit::EditUndoClick(TObject* sender) {
  // After one undo, ResetUndo disables Undo until the memo's next change enables it again.
  DBMemo1->Undo();
  ResetUndo();
  Report(sender, emEditUndo);
}

void TkivafMemoFieldEdit::EditCutClick(TObject* sender) {
  DBMemo1->CutToClipboard();
  Report(sender, emEditCut);
}

void TkivafMemoFieldEdit::EditCopyClick(TObject* sender) {
  DBMemo1->CopyToClipboard();
  Report(sender, emEditCopy);
}

void TkivafMemoFieldEdit::EditPasteClick(TObject* sender) {
  DBMemo1->PasteFromClipboard();
  Report(sender, emEditPaste);
}

void TkivafMemoFieldEdit::EditDeleteClick(TObject* sender) {
  // Deletes the selected text without touching the clipboard, unlike Cut.
  DBMemo1->ClearSelection();
  Report(sender, emEditDelete);
}

void TkivafMemoFieldEdit::EditSelectAllClick(TObject* sender) {
  DBMemo1->SelectAll();
  Report(sender, emEditSelectAll);
}

// Going through the clipboard makes the memo treat the text as an ordinary paste over the
// selection, but it replaces whatever the clipboard held.
void TkivafMemoFieldEdit::PasteText(const std::string& text) {
  kivStrToClip(text);
  DBMemo1->PasteFromClipboard();
}

void TkivafMemoFieldEdit::EditTimeDateClick(TObject* sender) {
  // Now is read once so the time and the date come from the same moment. The time comes first,
  // then a space, then the date, each in the short formats of the current format settings.
  const TDateTime now = Now();
  const TFormatSettings& fs = FormatSettings();
  PasteText(FormatDateTime(fs.ShortTimeFormat, now) + " " + FormatDateTime(fs.ShortDateFormat, now));
  Report(sender, emEditTimeDate);
}

// With wrapping on, no line is wider than the memo, so only the vertical scroll bar is kept;
// without wrapping both are shown.
void TkivafMemoFieldEdit::SetWordWrap(bool value) {
  DBMemo1->SetWordWrap(value);
  DBMemo1->SetScrollBars(value ? ssVertical : ssBoth);
  EditWordWrap->SetChecked(value);
  tbEditWordWrap->SetDown(value);
  // The hint tells what a click does next, also after a menu click.
  tbEditWordWrap->SetHint(value ? tbEditWordWrap->HintDown() : tbEditWordWrap->HintUp());
}

void TkivafMemoFieldEdit::SetWantTabs(bool value) {
  DBMemo1->SetWantTabs(value);
  EditTabs->SetChecked(value);
  tbEditTabs->SetDown(value);
  tbEditTabs->SetHint(value ? tbEditTabs->HintDown() : tbEditTabs->HintUp());
}

// The new state is read from the memo itself, so the menu item and the toggle button stay in step
// whichever one is clicked.
void TkivafMemoFieldEdit::EditWordWrapClick(TObject* sender) {
  SetWordWrap(!DBMemo1->WordWrap());
  Report(sender, emEditWordWrap);
}

void TkivafMemoFieldEdit::EditTabsClick(TObject* sender) {
  SetWantTabs(!DBMemo1->WantTabs());
  Report(sender, emEditTabs);
}

// The selected text seeds the dialog. Clearing fFound makes the dialog's first Find start a new
// search from the beginning.
void TkivafMemoFieldEdit::SearchFindClick(TObject* sender) {
  TObjectGuard guard(this);
  FindDialog1->SetFindText(DBMemo1->SelText());
  fSearchText = FindDialog1->FindText();
  fFound = false;
  FindDialog1->Execute();
  if (!guard.Destroyed()) Report(sender, emSearchFind);
}

// Continues with the last search text and case option from the end of the selection; only a hit is
// reported, and a miss shows no message.
void TkivafMemoFieldEdit::SearchFindNextClick(TObject* sender) {
  FindNext();
  if (fFound) Report(sender, emSearchFindNext);
}

// Clearing fFound means no earlier match counts as current when the replace dialog first reports.
void TkivafMemoFieldEdit::SearchReplaceClick(TObject* sender) {
  TObjectGuard guard(this);
  ReplaceDialog1->SetFindText(DBMemo1->SelText());
  fFound = false;
  ReplaceDialog1->Execute();
  if (!guard.Destroyed()) Report(sender, emSearchReplace);
}

void TkivafMemoFieldEdit::OptionsColorClick(TObject* sender) {
  TObjectGuard guard(this);
  // The dialog starts from the memo's current color, and the color is applied only when the dialog
  // is accepted.
  ColorDialog1->SetColor(DBMemo1->Color());
  if (ColorDialog1->Execute() && !guard.Destroyed()) DBMemo1->SetColor(ColorDialog1->Color());
  if (!guard.Destroyed()) Report(sender, emOptionsColor);
}

void TkivafMemoFieldEdit::OptionsFontClick(TObject* sender) {
  TObjectGuard guard(this);
  // The font is copied into the dialog and copied back only when the dialog is accepted.
  FontDialog1->Font()->Assign(DBMemo1->Font());
  if (FontDialog1->Execute() && !guard.Destroyed()) DBMemo1->Font()->Assign(FontDialog1->Font());
  if (!guard.Destroyed()) Report(sender, emOptionsFont);
}

// -- Searching -------------------------------------------------------------------

void TkivafMemoFieldEdit::SearchMemo() {
  // Cleared first, so every early return below leaves the search as not found.
  fFound = false;
  if (fSearchText.empty()) return;
  // The find dialog takes at most 255 characters.
  std::string pattern = fSearchText.substr(0, 255);
  std::string text = DBMemo1->Text();
  // A start at or past the end finds nothing. For a 10-byte text, start 10 is a miss, which ends a
  // Find Next after a match at the very end.
  if (fSearchStart < 0 || static_cast<size_t>(fSearchStart) >= text.size()) return;
  // Without Match Case, both copies are upper-cased; the offsets stay valid because UpperAscii
  // keeps every length.
  if (!fMatchCase) {
    pattern = UpperAscii(std::move(pattern));
    text = UpperAscii(std::move(text));
  }
  const size_t at = text.find(pattern, static_cast<size_t>(fSearchStart));
  if (at == std::string::npos) return;
  fFound = true;
  // Example: text "a Cat" with pattern "cat" and no Match Case becomes "A CAT" and "CAT". The
  // match is at 2, so the selection is 2 with length 3.
  DBMemo1->SetSelStart(static_cast<int32_t>(at));
  DBMemo1->SetSelLength(static_cast<int32_t>(pattern.size()));
}

void TkivafMemoFieldEdit::FindNext() {
  // The search restarts just past the selection: SelStart 2 with SelLength 3 gives fSearchStart 5,
  // so the same match is not found again.
  fSearchStart = DBMemo1->SelStart() + DBMemo1->SelLength();
  SearchMemo();
}

// The case option is read on every request, so changing it in the open dialog takes effect on the
// next Find.
void TkivafMemoFieldEdit::FindDialogFind(TObject* sender) {
  auto* dialog = dynamic_cast<TFindDialog*>(sender);
  if (dialog == nullptr) return;
  TObjectGuard guard(this);
  fMatchCase = dialog->Options().Contains(frMatchCase);
  // Unchanged text after a hit continues past that hit; new text, or no earlier hit, searches
  // again from offset 0.
  if (dialog->FindText() != fSearchText) fFound = false;
  if (fFound) {
    FindNext();
  } else {
    fSearchText = dialog->FindText();
    fSearchStart = 0;
    SearchMemo();
  }
  // The modal message box can free the form, so the guard is checked before the result is shown.
  if (!fFound) MessageDlg("Cannot find \"" + fSearchText + "\"", mtInformation, {mbOK}, 0);
  if (!guard.Destroyed()) ShowFindResult(dialog);
}

// A changed find text counts as a new search, so an older hit is not replaced.
void TkivafMemoFieldEdit::ReplaceDialogReplace(TObject* sender) {
  auto* dialog = dynamic_cast<TReplaceDialog*>(sender);
  if (dialog == nullptr) return;
  TObjectGuard guard(this);
  if (dialog->FindText() != fSearchText) fFound = false;
  fReplaceText = dialog->ReplaceText();
  // Replace All takes the text, replacement and case option from the dialog and starts at offset
  // 0. Example: "aaa", find "a", replace "aa". Pastes at 0, 2 and 4 give "aaaaaa" with the caret
  // at 6, which equals the length, so SearchMemo stops after three replacements.
  if (dialog->Options().Contains(frReplaceAll)) {
    fSearchText = dialog->FindText();
    fReplaceText = dialog->ReplaceText();
    fMatchCase = dialog->Options().Contains(frMatchCase);
    fSearchStart = 0;
    SearchMemo();
    // Each search starts after the pasted text, so the replacement is
    // never searched again and the loop ends.
    while (fFound && !guard.Destroyed()) {
      PasteText(fReplaceText);
      if (guard.Destroyed()) return;
      FindNext();
    }
    if (guard.Destroyed()) return;
    // Undo cannot take back the many pastes, so it is reset, and Modified reads false until the
    // next edit.
    ResetUndo();
  } else if (fFound) {
    PasteText(fReplaceText);
    if (guard.Destroyed()) return;
    FindNext();
  }
  // Runs whether or not anything was replaced.
  ShowFindResult(dialog);
}

void TkivafMemoFieldEdit::ShowFindResult(TObject* dialog) {
  TObjectGuard guard(this);
  // An MDI child is brought forward together with the application's main form.
  if (FormStyle() == fsMDIChild && Application != nullptr && Application->MainForm() != nullptr)
    Application->MainForm()->BringToFront();
  BringToFront();
  // Skipped when the selection starts at offset 0, where no scrolling is needed.
  if (DBMemo1->SelStart() != 0) {
    // Half a page of lines above the selected one; the line height is the
    // font's in pixels, at least 1.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(DBMemo1->Font());
    // The height is measured on a 1x1 bitmap whose canvas uses the memo's font; the minimum of 1
    // keeps the division below from dividing by zero.
    const int32_t lineHeight = std::max<int32_t>(1, measure.Canvas()->TextHeight("Wg"));
    const int32_t visibleLines = DBMemo1->Height() / lineHeight;
    const auto selLine = static_cast<int32_t>(DBMemo1->Perform(EM_LINEFROMCHAR, DBMemo1->SelStart(), 0));
    const auto firstLine = static_cast<int32_t>(DBMemo1->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    DBMemo1->Perform(EM_LINESCROLL, 0, selLine - firstLine - (visibleLines + 1) / 2);
  }
  if (guard.Destroyed()) return;
  // Focus goes to the memo so the selection can be seen.
  if (DBMemo1->CanFocus()) DBMemo1->SetFocus();
  if (guard.Destroyed()) return;
  // The dialog's window is raised above the editor without being activated, so the memo keeps the
  // focus.
  if (auto* find = dynamic_cast<TFindDialog*>(dialog)) {
    TCustomForm* form = find->Form();
    if (form != nullptr && form->HandleAllocated())
      SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// -- Form events -----------------------------------------------------------------

void TkivafMemoFieldEdit::DBMemo1Change(TObject*) {
  // Any change marks the editor modified; Undo is enabled only if the memo reports it can undo.
  fModified = true;
  const bool canUndo = DBMemo1->CanUndo();
  EditUndo->SetEnabled(canUndo);
  // The tool button copies the menu item's state so the two never differ.
  psbEditUndo->SetEnabled(EditUndo->Enabled());
  // The event is raised with this editor as sender.
  if (fOnMemoChange) fOnMemoChange(this);
}

void TkivafMemoFieldEdit::FormShow(TObject*) {
  // The alignment gives the panel its width back and runs the resize rule.
  pnlToolbar->SetWidth(0);
  // Places OK and Help for the first show, before any resize event has run.
  EdgePanel1Resize(EdgePanel1);
}

// Closing frees the form, which is why the handlers and the launcher check their guards after
// anything that can close it.
void TkivafMemoFieldEdit::FormClose(TObject*, TCloseAction& action) { action = caFree; }

// Each strip handler passes a pointer to fScrollOffset, so the shared helpers change this editor's
// offset.
void TkivafMemoFieldEdit::pnlToolbarResize(TObject*) {
  fieldedit::ToolbarResized({psbScrollLeft, scrToolbar, psbScrollRight, kMemoStripWidth, &fScrollOffset},
                            pnlToolbar->Width());
}

void TkivafMemoFieldEdit::scrToolbarResize(TObject*) {
  // A resized strip scrolls back to its start.
  fieldedit::StripResized({psbScrollLeft, scrToolbar, psbScrollRight, kMemoStripWidth, &fScrollOffset});
}

void TkivafMemoFieldEdit::psbScrollLeftClick(TObject*) {
  // true moves one step towards the start; the right arrow passes false.
  fieldedit::ScrollStrip({psbScrollLeft, scrToolbar, psbScrollRight, kMemoStripWidth, &fScrollOffset}, true);
}

void TkivafMemoFieldEdit::psbScrollRightClick(TObject*) {
  fieldedit::ScrollStrip({psbScrollLeft, scrToolbar, psbScrollRight, kMemoStripWidth, &fScrollOffset}, false);
}

void TkivafMemoFieldEdit::EdgePanel1Resize(TObject*) {
  // The buttons follow the bottom panel's width on every resize.
  fieldedit::PlaceBottomButtons(EdgePanel1->Width(), OKBtn, HelpBtn);
}

// -- Launcher --------------------------------------------------------------------

TkivafMemoFieldEdit* ExeckivafMemoFieldEdit(TComponent* owner, TDataSet* dataSet, TField* field, int32_t helpContext,
                                            bool readOnly, TkivPopupFormStyle formStyle) {
  // The guard records whether the form is freed during setup or while it is shown.
  auto* form = new TkivafMemoFieldEdit(owner);
  TObjectGuard guard(form);
  try {
    // Zero means no help: the Help button stays hidden unless a context is given.
    if (helpContext != 0) {
      form->SetHelpContext(helpContext);
      form->HelpBtn->SetVisible(true);
    }
    form->DataSource1->SetDataSet(dataSet);
    // A null field leaves the memo bound to no field, with an empty caption label and not forced
    // read-only.
    form->DBMemo1->SetDataField(field != nullptr ? field->FieldName() : std::string());
    // The memo is read-only if the caller asks or the field cannot be modified.
    const bool viewOnly = readOnly || (field != nullptr && !field->CanModify());
    form->DBMemo1->SetReadOnly(viewOnly);
    const std::string label = field != nullptr ? field->DisplayLabel() : std::string();
    form->SetCaption((form->DBMemo1->ReadOnly() ? "View " : "Edit ") + label);
    const bool enabled = !form->DBMemo1->ReadOnly();
    // A read-only editor disables the eight commands that change the text. Copy, Select All, Find,
    // Find Next, Save As, Print, Word Wrap, Color and Font stay enabled.
    for (TMenuItem* item : {form->FileOpen, form->EditUndo, form->EditCut, form->EditPaste, form->EditDelete,
                            form->EditTimeDate, form->EditTabs, form->SearchReplace})
      item->SetEnabled(enabled);
    for (TControl* button : std::initializer_list<TControl*>{
             form->psbFileOpen, form->psbEditUndo, form->psbEditCut, form->psbEditPaste, form->psbEditDelete,
             form->psbEditTimeDate, form->tbEditTabs, form->psbSearchReplace})
      button->SetEnabled(enabled);
    // Called after the field is bound, so change events fired while the text loads leave Undo
    // disabled and Modified false.
    form->ResetUndo();
    // A modal editor closes with OK; a modeless one gets a Close button.
    form->OKBtn->SetKind(formStyle == pfsModal ? bkOK : bkClose);
    kivShowPopupForm(*form, formStyle);
  } catch (...) {
    // The form is deleted only if it was not already freed, and the exception is passed on.
    if (!guard.Destroyed()) delete form;
    throw;
  }
  // A modeless editor is returned while it lives; nullptr means it was already freed while being
  // shown.
  if (formStyle != pfsModal) return guard.Destroyed() ? nullptr : form;
  // Closing freed the dialog (its release may still be on its way).
  if (!guard.Destroyed()) delete form;
  return nullptr;
}

}  // namespace kiv

namespace kiv {

// Registers the menu classes the form resources name, which has to happen before the first editor
// is built from its resource.
void KivfdbmeStartUp() { fieldedit::RegisterFormClasses(); }
// Takes those classes out again.
void KivfdbmeShutDown() { fieldedit::UnregisterFormClasses(); }

}  // namespace kiv
