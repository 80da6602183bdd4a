// Kivfnpsg: the split view of a data source, a navigation panel's view form
// holding the data-aware edit window of the current record above a data grid
// of all records, in the two panes of a split, over its button row (see
// Kivfnpds.h for the row and the view's life).
//
// Design note
// -----------
// * The edit window sits in the upper pane and the grid in the lower; the bar
//   between them keeps its share of the height when the view is resized.
// * Both panes show the same data source with the same ReadOnly, so the grid
//   and the edit window move and edit together.
// * The edit window is the view's first stop for the keyboard: activating the
//   view while the split itself holds the focus hands the focus to the edit
//   window.
// * The view runs modally through the base ExecModal, like the record view.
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

class TBiSplit;
class TDBEditWin;

class TkivnfDataSourceEditSplit : public TkivnfDataSourceView {
  KIV_CLASS(TkivnfDataSourceEditSplit, TkivnfDataSourceView)
public:
  TkivnfDataSourceEditSplit(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                            TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                            const TnpAfterFormCreateEvent& afterFormCreate,
                            TnpAutoFormCaptionStyle captionStyle = afcDataSetState);

  TBiSplit* BiSplit1 = nullptr;
  TDBEditWin* DBEditWin1 = nullptr;
  plat::TDBGrid* DBGrid1 = nullptr;

  void FormActivate(plat::TObject* sender);
};

void KivfnpsgStartUp();
void KivfnpsgShutDown();

}  // namespace kiv
