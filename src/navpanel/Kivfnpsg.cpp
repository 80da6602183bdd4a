// Kivfnpsg: the split view of a data source.
#include "navpanel/Kivfnpsg.h"

#include "controls/panels/Kivsplit.h"
#include "grids/Kivedwin.h"
#include "navpanel/Kivfnpds.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/DataSet.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

KIV_BEGIN_CLASS(TkivnfDataSourceEditSplit)
  using C = TkivnfDataSourceEditSplit;
  b.Method("FormActivate", &C::FormActivate);
KIV_END_CLASS

TkivnfDataSourceEditSplit::TkivnfDataSourceEditSplit(TComponent* owner, TCustomNavPanel* navPanel,
                                                     TDataSource* dataSource, TkivPopupFormStyle popupFormStyle,
                                                     bool readOnly, bool modalAutoPost, int32_t helpContext,
                                                     const TnpAfterFormCreateEvent& afterFormCreate,
                                                     TnpAutoFormCaptionStyle captionStyle)
    : TkivnfDataSourceView(owner, navPanel, dataSource, popupFormStyle, readOnly, modalAutoPost, helpContext,
                           afterFormCreate, StaticClass(), captionStyle) {
  BindComponent(BiSplit1, "BiSplit1");
  BindComponent(DBEditWin1, "DBEditWin1");
  BindComponent(DBGrid1, "DBGrid1");
  // The edit window publishes neither its alignment nor its border.
  DBEditWin1->SetAlign(alClient);
  DBEditWin1->SetBorderStyle(bsNone);
  DBEditWin1->SetDataSource(dataSource);
  DBEditWin1->SetEditColor(clWindow);
  DBEditWin1->SetReadOnly(ReadOnly());
  DBGrid1->SetDataSource(dataSource);
  DBGrid1->SetReadOnly(ReadOnly());
  // Field editors opened from the window follow the view's style.
  DBEditWin1->SetPopupFormStyle(PopupFormStyle());
  if (afterFormCreate) afterFormCreate(this);
}

void TkivnfDataSourceEditSplit::FormActivate(TObject*) {
  if (BiSplit1 == nullptr || DBEditWin1 == nullptr || !BiSplit1->Focused()) return;
  if (DBEditWin1->CanFocus()) DBEditWin1->SetFocus();
}

// Registered with its builder, so that FormName can name the view too.
void KivfnpsgStartUp() { RegisterAutoForm<TkivnfDataSourceEditSplit>(); }

void KivfnpsgShutDown() { UnRegisterAutoFormClass(TkivnfDataSourceEditSplit::StaticClass()); }

}  // namespace kiv
