// Kivfnpdg: the grid view of a data source.
#include "navpanel/Kivfnpdg.h"

#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

// Empty class table: the grid view publishes no handlers of its own, so its button row is answered
// by the handlers that TkivnfDataSourceView publishes.
KIV_BEGIN_CLASS(TkivnfDataSourceEditGrid)
KIV_END_CLASS

TkivnfDataSourceEditGrid::TkivnfDataSourceEditGrid(TComponent* owner, TCustomNavPanel* navPanel,
                                                   TDataSource* dataSource, TkivPopupFormStyle popupFormStyle,
                                                   bool readOnly, bool modalAutoPost, int32_t helpContext,
                                                   const TnpAfterFormCreateEvent& afterFormCreate,
                                                   TnpAutoFormCaptionStyle captionStyle)
    : TkivnfDataSourceView(owner, navPanel, dataSource, popupFormStyle, readOnly, modalAutoPost, helpContext,
                           afterFormCreate, StaticClass(), captionStyle) {
  // By now the base constructor has bound the button row and shown the buttons of the view's
  // style, so the grid is the only control left to bind.
  BindComponent(DBGrid1, "DBGrid1");
  DBGrid1->SetDataSource(dataSource);
  // ReadOnly() returns the flag the base stored from the readOnly argument, so the grid edits only
  // when the view does.
  DBGrid1->SetReadOnly(ReadOnly());
  // The callback runs last, after the grid has its data source, so it sees a finished view.
  if (afterFormCreate) afterFormCreate(this);
}

TModalResult TkivnfDataSourceEditGrid::ExecModal(const TnpAfterShowModalEvent&) {
  // ShowModalDataSource always builds a record view, so only a direct call on a grid view reaches
  // this throw.
  throw Exception("Function not Supported");
}

// Registered with its builder, so that FormName can name the view too.
void KivfnpdgStartUp() { RegisterAutoForm<TkivnfDataSourceEditGrid>(); }

// Pairs with KivfnpdgStartUp, removing the class that StartUp registered.
void KivfnpdgShutDown() { UnRegisterAutoFormClass(TkivnfDataSourceEditGrid::StaticClass()); }

}  // namespace kiv
