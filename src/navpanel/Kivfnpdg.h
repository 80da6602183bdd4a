// Kivfnpdg: the grid view of a data source, a navigation panel's view form
// holding a platform data grid above its button row (see Kivfnpds.h for the row and
// the view's life).
#pragma once

#include <cstdint>

#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnp.h"

namespace plat {
class TBitBtn;
class TPanel;
class TDBGrid;
}  // namespace plat

namespace kiv {

// Shown modelessly only: ExecModal raises "Function not Supported".
class TkivnfDataSourceEditGrid : public TkivnfDataSourceView {
  KIV_CLASS(TkivnfDataSourceEditGrid, TkivnfDataSourceView)
public:
  TkivnfDataSourceEditGrid(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                           TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                           const TnpAfterFormCreateEvent& afterFormCreate,
                           TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  plat::TModalResult ExecModal(const TnpAfterShowModalEvent& afterShowModal) override;

  plat::TDBGrid* DBGrid1 = nullptr;
};

void KivfnpdgStartUp();
void KivfnpdgShutDown();

}  // namespace kiv
