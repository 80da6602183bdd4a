// Kivfnpdg: the grid view of a data source, a navigation panel's view form
// holding a platform data grid above its button row (see Kivfnpds.h for the row and
// the view's life).
#pragma once

#include <cstdint>

#include "navpanel/Kivnp.h"

namespace plat {
class TBitBtn;
class TPanel;
class TDBGrid;
}  // namespace plat

namespace kiv {

// Shown modelessly only: ExecModal raises "Function not Supported".
class TkivnfDataSourceEditGrid : public TnpAutoForm {
  KIV_CLASS(TkivnfDataSourceEditGrid, TnpAutoForm)
public:
  TkivnfDataSourceEditGrid(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                           TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                           const TnpAfterFormCreateEvent& afterFormCreate,
                           TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  plat::TModalResult ExecModal(const TnpAfterShowModalEvent& afterShowModal) override;

  plat::TPanel* pnlButtons = nullptr;
  plat::TBitBtn* btnHelp = nullptr;
  plat::TBitBtn* btnClose = nullptr;
  plat::TBitBtn* btnOK = nullptr;
  plat::TBitBtn* btnCancel = nullptr;
  plat::TDBGrid* DBGrid1 = nullptr;

  void btnHelpClick(plat::TObject* sender);
  void pnlButtonsResize(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);
};

void KivfnpdgStartUp();
void KivfnpdgShutDown();

}  // namespace kiv
