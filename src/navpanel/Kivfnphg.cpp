// Kivfnphg: the horizontal record grid view of a data source.
#include "navpanel/Kivfnphg.h"

#include "grids/Kivhgrid.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

// Empty class table: the horizontal grid view relies on the base's handlers for its button row.
KIV_BEGIN_CLASS(TkivnfDataSourceEditHGrid)
KIV_END_CLASS

TkivnfDataSourceEditHGrid::TkivnfDataSourceEditHGrid(TComponent* owner, TCustomNavPanel* navPanel,
                                                     TDataSource* dataSource, TkivPopupFormStyle popupFormStyle,
                                                     bool readOnly, bool modalAutoPost, int32_t helpContext,
                                                     const TnpAfterFormCreateEvent& afterFormCreate,
                                                     TnpAutoFormCaptionStyle captionStyle)
    : TkivnfDataSourceView(owner, navPanel, dataSource, popupFormStyle, readOnly, modalAutoPost, helpContext,
                           afterFormCreate, StaticClass(), captionStyle) {
  // The base constructor has already bound and arranged the button row, so only the horizontal
  // grid is bound here.
  BindComponent(HDBGrid1, "HDBGrid1");
  HDBGrid1->SetDataSource(dataSource);
  // Takes the view's stored ReadOnly, so the grid is writable only when the view is.
  HDBGrid1->SetReadOnly(ReadOnly());
  // Called after the grid is wired, so the callback finds it ready.
  if (afterFormCreate) afterFormCreate(this);
}

TModalResult TkivnfDataSourceEditHGrid::ExecModal(const TnpAfterShowModalEvent&) {
  // This view is never run modally; ShowModalDataSource builds a record view, so only a direct
  // call lands here.
  throw Exception("Function not Supported");
}

// Registered with its builder, so that FormName can name the view too.
void KivfnphgStartUp() { RegisterAutoForm<TkivnfDataSourceEditHGrid>(); }

// Undoes KivfnphgStartUp by unregistering the same class.
void KivfnphgShutDown() { UnRegisterAutoFormClass(TkivnfDataSourceEditHGrid::StaticClass()); }

}  // namespace kiv
