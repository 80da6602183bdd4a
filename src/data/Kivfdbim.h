// Kivfdbim: the graphic field editor, a dialog that shows the graphic field
// of the current record with zoom steps, file load and save, print and the
// clipboard, and its launcher ExeckivafGraphicFieldEdit.
//
// Design note
// -----------
// * Built from its form resource (TKIVAFGRAPHICFIELDEDIT); the tool glyphs
//   are the package's FE... bitmaps, shared with the memo editor.
// * The image is either aligned to its panel (stretch) or placed: scaled to a
//   percentage of the picture and centred in the panel, or grown and shrunk
//   by 20 % about its centre. A placed image is re-centred when the panel
//   changes size; it may stand out on every side (negative left and top).
// * Load accepts only files that hold a picture of a known format (bitmap,
//   icon or metafile): anything else raises EInvalidGraphic naming the file
//   and leaves the field as it was. The save dialog's filter and default
//   extension follow the kind of the picture shown (bmp, ico, wmf; none for
//   other kinds), and the open dialog's default extension is "bmp", so a
//   name typed without an extension gets the picture's.
// * Save writes what the user sees: the image hands a pending change (a
//   paste or cut not yet written) to the field first.
// * The launcher follows ExeckivafMemoFieldEdit (Kivfdbme.h): nullptr after
//   a modal launch, which frees the dialog when it closes.
#pragma once

#include <cstdint>
#include <string>

#include "data/Kivfdbed.h"
#include "foundation/Kivforms.h"
#include "platform/core/Event.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBImage.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/PrintDialog.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/ui/Menus.h"

namespace kiv {

class TEdgePanel;
class TPicSpeedBtn;

// The graphic editor's commands (ordinals 0 to 11). pmFileNew and pmFileSave
// are never reported.
KIV_ENUM(TPicEditorMenuItem, pmFileNew, pmFileOpen, pmFileSave, pmFileSaveAs, pmFilePrint, pmEditCut, pmEditCopy,
         pmEditPaste, pmLarger, pmSmaller, pmScaled, pmSizeToFit)

using TPicPopupClickEvent = plat::TEvent<void(plat::TObject* Sender, TPicEditorMenuItem MenuItem)>;

class TkivafGraphicFieldEdit : public TkivafFieldEdit {
  KIV_CLASS(TkivafGraphicFieldEdit, TkivafFieldEdit)
public:
  explicit TkivafGraphicFieldEdit(plat::TComponent* owner);
  ~TkivafGraphicFieldEdit() override;

  // The last file loaded or saved.
  const std::string& FileName() const { return fFileName; }
  // The scale last applied, in percent.
  int32_t Scale() const { return fScale; }
  int32_t ToolbarOffset() const { return fScrollOffset; }

  // The commands, as the buttons and menu items run them.
  void FileOpenClick(plat::TObject* sender);
  void FileSaveAsClick(plat::TObject* sender);
  void FilePrintClick(plat::TObject* sender);
  void ViewLargerClick(plat::TObject* sender);
  void ViewSmallerClick(plat::TObject* sender);
  void ViewStretchClick(plat::TObject* sender);
  void EditCutClick(plat::TObject* sender);
  void EditCopyClick(plat::TObject* sender);
  void EditPasteClick(plat::TObject* sender);
  // The size submenu's entries (their Tag... by their names View25 to View400).
  void ViewScaleClick(plat::TObject* sender);
  void cboSizeChange(plat::TObject* sender);
  // Shows the picture at `percent` of its size, centred in Panel2.
  void ScaleTo(int32_t percent);

  TPicPopupClickEvent OnPopupClick() const { return fOnPopupClick; }
  void SetOnPopupClick(TPicPopupClickEvent value) { fOnPopupClick = std::move(value); }

  // The form's components.
  TEdgePanel* pnlToolBar = nullptr;
  TPicSpeedBtn* psbScrollLeft = nullptr;
  plat::TScrollBox* scrToolbar = nullptr;
  TPicSpeedBtn* psbScrollRight = nullptr;
  TPicSpeedBtn* psbFileOpen = nullptr;
  TPicSpeedBtn* psbFileSaveAs = nullptr;
  TPicSpeedBtn* psbFilePrint = nullptr;
  TPicSpeedBtn* psbViewLarger = nullptr;
  TPicSpeedBtn* psbViewSmaller = nullptr;
  plat::TComboBox* cboSize = nullptr;
  TPicSpeedBtn* psbViewStretch = nullptr;
  TPicSpeedBtn* psbEditCut = nullptr;
  TPicSpeedBtn* psbEditCopy = nullptr;
  TPicSpeedBtn* psbEditPaste = nullptr;
  plat::TPanel* Panel2 = nullptr;
  plat::TDBImage* DBImage1 = nullptr;
  TEdgePanel* EdgePanel1 = nullptr;
  plat::TBitBtn* OKBtn = nullptr;
  plat::TBitBtn* HelpBtn = nullptr;
  plat::TDataSource* DataSource1 = nullptr;
  plat::TMenuItem* FileOpen = nullptr;
  plat::TMenuItem* FileSaveAs = nullptr;
  plat::TMenuItem* FilePrint = nullptr;
  plat::TMenuItem* ViewLarger = nullptr;
  plat::TMenuItem* ViewSmaller = nullptr;
  plat::TMenuItem* ViewActual = nullptr;
  plat::TMenuItem* ViewStretch = nullptr;
  plat::TMenuItem* EditCut = nullptr;
  plat::TMenuItem* EditCopy = nullptr;
  plat::TMenuItem* EditPaste = nullptr;
  plat::TOpenDialog* OpenDialog1 = nullptr;
  plat::TSaveDialog* SaveDialog1 = nullptr;
  plat::TPrintDialog* PrintDialog1 = nullptr;

  // Form events bound by the resource.
  void FormShow(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);
  void Panel2Resize(plat::TObject* sender);
  void pnlToolBarResize(plat::TObject* sender);
  void scrToolbarResize(plat::TObject* sender);
  void psbScrollLeftClick(plat::TObject* sender);
  void psbScrollRightClick(plat::TObject* sender);
  void EdgePanel1Resize(plat::TObject* sender);

private:
  void Report(plat::TObject* sender, TPicEditorMenuItem item);
  // Grows (`percent` 120) or shrinks (100 * 100 / 120) the image about its centre.
  void Zoom(bool larger);
  // Centres the placed image in Panel2 at its current size.
  void Recentre();

  std::string fFileName;
  TPicPopupClickEvent fOnPopupClick;
  int32_t fScrollOffset = 0;
  int32_t fScale = 100;
};

// Builds, shows and returns the graphic editor for `field` of `dataSet`
// (nullptr after a modal launch).
TkivafGraphicFieldEdit* ExeckivafGraphicFieldEdit(plat::TComponent* owner, plat::TDataSet* dataSet, plat::TField* field,
                                                  int32_t helpContext, bool readOnly, TkivPopupFormStyle formStyle);

// Raises EInvalidGraphic naming `fileName` unless the file holds a picture
// of a known format (bitmap, icon or metafile); EFOpenError when it cannot
// be read.
void kivCheckPictureFile(const std::string& fileName);

}  // namespace kiv
