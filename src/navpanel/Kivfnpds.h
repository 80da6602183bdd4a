// Kivfnpds: the record view of a data source, a navigation panel's view form
// holding a data-aware edit window (TDBEditWin) above its button row.
//
// Design note
// -----------
// * The form is built from its form resource (TKIVNFDATASOURCEEDITREC) and
//   binds its data area in the constructor, the form's virtual constructor:
//   the base (TnpAutoForm) has checked the data source and installed its
//   state handler before anything of this class runs.
// * The button row shows Help only with a help context; Close for a modeless
//   or read-only view, OK and Cancel for a writable modal view; an MDI child
//   has no button row. The visible buttons are placed from the right in the
//   order Help, Close, Cancel, OK whenever the row changes size.
// * Closing frees the view (caFree), so a view opened modelessly leaves its
//   owner's components when the user closes it.
// * Every view takes the caption style last, afcDataSetState unless given:
//   the library's views keep the dataset and state caption, and an
//   application view built on one of them passes afcNoChange to keep the
//   caption of the form resource (or afcDataSet for the dataset alone).
#pragma once

#include <cstdint>

#include "navpanel/Kivnp.h"

namespace plat {
class TBitBtn;
class TPanel;
}  // namespace plat

namespace kiv {

class TDBEditWin;

// The library's view forms share their button row: the base binds it from
// the form resource, shows the buttons of the view's style and answers the
// row's handlers; each view binds its own data area.
class TkivnfDataSourceView : public TnpAutoForm {
  KIV_CLASS(TkivnfDataSourceView, TnpAutoForm)
public:
  plat::TPanel* pnlButtons = nullptr;
  plat::TBitBtn* btnHelp = nullptr;
  plat::TBitBtn* btnClose = nullptr;
  plat::TBitBtn* btnOK = nullptr;
  plat::TBitBtn* btnCancel = nullptr;

  void btnHelpClick(plat::TObject* sender);
  void pnlButtonsResize(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);

protected:
  TkivnfDataSourceView(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                       TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                       const TnpAfterFormCreateEvent& afterFormCreate, const plat::TClassInfo& formClass,
                       TnpAutoFormCaptionStyle captionStyle);
};

// The buttons of a view form's bottom row and its data area's editing style
// follow the form's PopupFormStyle and ReadOnly.
class TkivnfDataSourceEditRec : public TkivnfDataSourceView {
  KIV_CLASS(TkivnfDataSourceEditRec, TkivnfDataSourceView)
public:
  TkivnfDataSourceEditRec(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                          TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                          const TnpAfterFormCreateEvent& afterFormCreate,
                          TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  TDBEditWin* DBEditWin1 = nullptr;
};

// The view forms' common steps, for the views of this folder.
namespace npview {
// Shows Help with a help context and the buttons of `form`'s style.
void ShowButtons(TnpAutoForm& form, plat::TPanel* buttons, plat::TBitBtn* help, plat::TBitBtn* close, plat::TBitBtn* ok,
                 plat::TBitBtn* cancel);
// Places the visible buttons from the right: Help, Close, Cancel, OK.
void PlaceButtons(plat::TPanel* buttons, plat::TBitBtn* help, plat::TBitBtn* close, plat::TBitBtn* cancel,
                  plat::TBitBtn* ok);
}  // namespace npview

void KivfnpdsStartUp();
void KivfnpdsShutDown();

}  // namespace kiv
