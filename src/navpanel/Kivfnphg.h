// Kivfnphg: the horizontal record grid view of a data source, a navigation panel's view form
// holding a horizontal record grid (THDBGrid) above its button row (see Kivfnpds.h for the row and
// the view's life).
#pragma once

#include <cstdint>

#include "navpanel/Kivnp.h"

namespace plat {
class TBitBtn;
class TPanel;
}  // namespace plat

namespace kiv {

class THDBGrid;

// Shown modelessly only: ExecModal raises "Function not Supported".
class TkivnfDataSourceEditHGrid : public TnpAutoForm {
  KIV_CLASS(TkivnfDataSourceEditHGrid, TnpAutoForm)
public:
  TkivnfDataSourceEditHGrid(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                            TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                            const TnpAfterFormCreateEvent& afterFormCreate,
                            TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  plat::TModalResult ExecModal(const TnpAfterShowModalEvent& afterShowModal) override;

  plat::TPanel* pnlButtons = nullptr;
  plat::TBitBtn* btnHelp = nullptr;
  plat::TBitBtn* btnClose = nullptr;
  plat::TBitBtn* btnOK = nullptr;
  plat::TBitBtn* btnCancel = nullptr;
  THDBGrid* HDBGrid1 = nullptr;

  void btnHelpClick(plat::TObject* sender);
  void pnlButtonsResize(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);
};

void KivfnphgStartUp();
void KivfnphgShutDown();

}  // namespace kiv
