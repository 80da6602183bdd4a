// Kivfnphg: the horizontal record grid view of a data source, a navigation panel's view form
// holding a horizontal record grid (THDBGrid) above its button row (see Kivfnpds.h for the row and
// the view's life).
#pragma once

#include <cstdint>

#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnp.h"

namespace plat {
class TBitBtn;
class TPanel;
}  // namespace plat

namespace kiv {

class THDBGrid;

// Shown modelessly only: ExecModal raises "Function not Supported".
class TkivnfDataSourceEditHGrid : public TkivnfDataSourceView {
  KIV_CLASS(TkivnfDataSourceEditHGrid, TkivnfDataSourceView)
public:
  TkivnfDataSourceEditHGrid(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                            TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                            const TnpAfterFormCreateEvent& afterFormCreate,
                            TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  plat::TModalResult ExecModal(const TnpAfterShowModalEvent& afterShowModal) override;

  THDBGrid* HDBGrid1 = nullptr;
};

void KivfnphgStartUp();
void KivfnphgShutDown();

}  // namespace kiv
