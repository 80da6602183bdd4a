// Kivfdbme: the memo field editor, a dialog that shows the memo field of the
// current record in a large text editor with a tool strip and a popup menu,
// and its launcher ExeckivafMemoFieldEdit.
//
// Design note
// -----------
// * The dialog is built from its form resource (TKIVAFMEMOFIELDEDIT); the
//   tool glyphs are named bitmaps of the package (FE...), put on the buttons
//   by the constructor.
// * ExeckivafMemoFieldEdit is the one way every control of the library opens
//   the editor. A modeless dialog is returned and stays alive until the user
//   closes it (closing frees it, and its owner's Notification hears of it); a
//   modal one is freed when it closes, so the launcher returns nullptr.
// * Save writes what the user sees: the memo first hands its pending text to
//   the field (the link's UpdateRecord), then the field is written.
// * Time/date and replacing put their text on the clipboard and paste it, so
//   the memo's own undo and change handling see an ordinary paste; the
//   clipboard keeps that text.
// * Searching upper-cases only a to z (other bytes compare as they are), so
//   offsets into the UTF-8 text stay byte offsets.
// * The tool strip scrolls in steps of 25 pixels (FieldEditToolbar in
//   KivfdbmePrivate.h, shared with the graphic editor).
// * The popup-menu and tool-strip properties (PopupEnabled, OnPopup,
//   ToolbarVisible) and PopupMenu1 belong to TkivafFieldEdit (Kivfdbed.h),
//   the form both field editors derive from.
#pragma once

#include <cstdint>
#include <string>

#include "data/Kivfdbed.h"
#include "foundation/Kivforms.h"
#include "platform/core/Event.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ColorDialog.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/FindDialog.h"
#include "platform/stdctrls/FontDialog.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/PrintDialog.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/ui/Menus.h"

namespace kiv {

class TCustomEdgePanel;
class TEdgePanel;
class TPicSpeedBtn;
class TToggleBtn;

// The memo editor's commands (ordinals 0 to 18). emFileNew and emFileSave
// are never reported.
KIV_ENUM(TEditorMenuItem, emFileNew, emFileOpen, emFileSave, emFileSaveAs, emFilePrint, emEditUndo, emEditCut,
         emEditCopy, emEditPaste, emEditDelete, emEditSelectAll, emEditTimeDate, emEditWordWrap, emEditTabs,
         emSearchFind, emSearchFindNext, emSearchReplace, emOptionsColor, emOptionsFont)

using TPopupClickEvent = plat::TEvent<void(plat::TObject* Sender, TEditorMenuItem MenuItem)>;

class TkivafMemoFieldEdit : public TkivafFieldEdit {
  KIV_CLASS(TkivafMemoFieldEdit, TkivafFieldEdit)
public:
  explicit TkivafMemoFieldEdit(plat::TComponent* owner);
  ~TkivafMemoFieldEdit() override;

  // The open dialog's filter; a different value goes to both file dialogs.
  std::string Filter() const;
  void SetFilter(const std::string& value);
  // Set by the first change of the text, cleared when the undo state is reset.
  bool Modified() const { return fModified; }
  // The last file loaded or saved.
  const std::string& FileName() const { return fFileName; }
  // The toolbar's scroll offset in 25-pixel steps.
  int32_t ToolbarOffset() const { return fScrollOffset; }

  // The commands, as the buttons and menu items run them (Sender: the
  // clicked control, reported to OnPopupClick).
  void FileOpenClick(plat::TObject* sender);
  void FileSaveAsClick(plat::TObject* sender);
  void FilePrintClick(plat::TObject* sender);
  void EditUndoClick(plat::TObject* sender);
  void EditCutClick(plat::TObject* sender);
  void EditCopyClick(plat::TObject* sender);
  void EditPasteClick(plat::TObject* sender);
  void EditDeleteClick(plat::TObject* sender);
  void EditSelectAllClick(plat::TObject* sender);
  void EditTimeDateClick(plat::TObject* sender);
  void EditWordWrapClick(plat::TObject* sender);
  void EditTabsClick(plat::TObject* sender);
  void SearchFindClick(plat::TObject* sender);
  void SearchFindNextClick(plat::TObject* sender);
  void SearchReplaceClick(plat::TObject* sender);
  void OptionsColorClick(plat::TObject* sender);
  void OptionsFontClick(plat::TObject* sender);
  // The find and replace dialogs' requests (Sender: the dialog).
  void FindDialogFind(plat::TObject* sender);
  void ReplaceDialogReplace(plat::TObject* sender);
  // Empties the memo's undo buffer, disables Undo and clears the modified flag.
  void ResetUndo();

  plat::TNotifyEvent OnMemoChange() const { return fOnMemoChange; }
  void SetOnMemoChange(plat::TNotifyEvent value) { fOnMemoChange = std::move(value); }
  TPopupClickEvent OnPopupClick() const { return fOnPopupClick; }
  void SetOnPopupClick(TPopupClickEvent value) { fOnPopupClick = std::move(value); }

  // The form's components.
  TEdgePanel* pnlToolbar = nullptr;
  TPicSpeedBtn* psbScrollLeft = nullptr;
  plat::TScrollBox* scrToolbar = nullptr;
  TPicSpeedBtn* psbScrollRight = nullptr;
  TPicSpeedBtn* psbFileOpen = nullptr;
  TPicSpeedBtn* psbFileSaveAs = nullptr;
  TPicSpeedBtn* psbFilePrint = nullptr;
  TPicSpeedBtn* psbEditUndo = nullptr;
  TPicSpeedBtn* psbEditCut = nullptr;
  TPicSpeedBtn* psbEditCopy = nullptr;
  TPicSpeedBtn* psbEditPaste = nullptr;
  TPicSpeedBtn* psbEditDelete = nullptr;
  TPicSpeedBtn* psbEditSelectAll = nullptr;
  TPicSpeedBtn* psbEditTimeDate = nullptr;
  TToggleBtn* tbEditWordWrap = nullptr;
  TToggleBtn* tbEditTabs = nullptr;
  TPicSpeedBtn* psbSearchFind = nullptr;
  TPicSpeedBtn* psbSearchFindNext = nullptr;
  TPicSpeedBtn* psbSearchReplace = nullptr;
  TPicSpeedBtn* psbOptionsColor = nullptr;
  TPicSpeedBtn* psbOptionsFont = nullptr;
  plat::TPanel* Panel2 = nullptr;
  plat::TDBMemo* DBMemo1 = nullptr;
  TEdgePanel* EdgePanel1 = nullptr;
  plat::TBitBtn* OKBtn = nullptr;
  plat::TBitBtn* HelpBtn = nullptr;
  plat::TDataSource* DataSource1 = nullptr;
  plat::TMenuItem* FileOpen = nullptr;
  plat::TMenuItem* FileSaveAs = nullptr;
  plat::TMenuItem* FilePrint = nullptr;
  plat::TMenuItem* EditUndo = nullptr;
  plat::TMenuItem* EditCut = nullptr;
  plat::TMenuItem* EditCopy = nullptr;
  plat::TMenuItem* EditPaste = nullptr;
  plat::TMenuItem* EditDelete = nullptr;
  plat::TMenuItem* EditSelectAll = nullptr;
  plat::TMenuItem* EditTimeDate = nullptr;
  plat::TMenuItem* EditWordWrap = nullptr;
  plat::TMenuItem* EditTabs = nullptr;
  plat::TMenuItem* SearchFind = nullptr;
  plat::TMenuItem* SearchFindNext = nullptr;
  plat::TMenuItem* SearchReplace = nullptr;
  plat::TMenuItem* OptionsColor = nullptr;
  plat::TMenuItem* OptionsFont = nullptr;
  plat::TOpenDialog* OpenDialog1 = nullptr;
  plat::TSaveDialog* SaveDialog1 = nullptr;
  plat::TFontDialog* FontDialog1 = nullptr;
  plat::TColorDialog* ColorDialog1 = nullptr;
  plat::TPrintDialog* PrintDialog1 = nullptr;
  plat::TFindDialog* FindDialog1 = nullptr;
  plat::TReplaceDialog* ReplaceDialog1 = nullptr;

  // Form events bound by the resource.
  void FormShow(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);
  void DBMemo1Change(plat::TObject* sender);
  void pnlToolbarResize(plat::TObject* sender);
  void scrToolbarResize(plat::TObject* sender);
  void psbScrollLeftClick(plat::TObject* sender);
  void psbScrollRightClick(plat::TObject* sender);
  void EdgePanel1Resize(plat::TObject* sender);

private:
  // Calls OnPopupClick when assigned.
  void Report(plat::TObject* sender, TEditorMenuItem item);
  // Searches from fSearchStart (see FindDialogFind).
  void SearchMemo();
  void FindNext();
  // Brings the editor, the memo's selection and then the dialog to view.
  void ShowFindResult(plat::TObject* dialog);
  // Puts `text` on the clipboard and pastes it over the selection.
  void PasteText(const std::string& text);
  void SetWordWrap(bool value);
  void SetWantTabs(bool value);

  bool fModified = false;
  std::string fFileName;
  plat::TNotifyEvent fOnMemoChange;
  TPopupClickEvent fOnPopupClick;
  std::string fSearchText;
  bool fFound = false;
  bool fMatchCase = false;
  int32_t fSearchStart = 0;
  std::string fReplaceText;
  int32_t fScrollOffset = 0;
};

// Builds, shows and returns the memo editor for `field` of `dataSet` (see the
// design note: nullptr after a modal launch).
TkivafMemoFieldEdit* ExeckivafMemoFieldEdit(plat::TComponent* owner, plat::TDataSet* dataSet, plat::TField* field,
                                            int32_t helpContext, bool readOnly, TkivPopupFormStyle formStyle);

}  // namespace kiv
