// Kivfnpds: the record view of a data source.
#include "navpanel/Kivfnpds.h"

#include "grids/Kivedwin.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/DataSet.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

// Empty class table: the record view adds no handlers to those of TkivnfDataSourceView.
KIV_BEGIN_CLASS(TkivnfDataSourceEditRec)
KIV_END_CLASS

namespace npview {

// Buttons are only ever made visible here, never hidden, so a button that starts visible stays
// visible; only the whole row of an MDI child is hidden.
void ShowButtons(TnpAutoForm& form, TPanel* buttons, TBitBtn* help, TBitBtn* close, TBitBtn* ok, TBitBtn* cancel) {
  // Any nonzero help context shows Help; 0 leaves it as it was.
  if (form.HelpContext() != 0) help->SetVisible(true);
  switch (form.PopupFormStyle()) {
    case pfsNormal:
    // A modeless view has nothing to confirm, so it gets Close alone.
    case pfsStayOnTop: close->SetVisible(true); break;
    case pfsModal:
      // A read-only modal view has nothing to post, so it gets Close instead of OK and Cancel.
      if (form.ReadOnly()) {
        close->SetVisible(true);
      } else {
        ok->SetVisible(true);
        cancel->SetVisible(true);
      }
      break;
    case pfsMDIChild: buttons->SetVisible(false); break;
  }
  // Placing comes after showing because PlaceButtons skips every button that is not visible.
  PlaceButtons(buttons, help, close, cancel, ok);
}

void PlaceButtons(TPanel* buttons, TBitBtn* help, TBitBtn* close, TBitBtn* cancel, TBitBtn* ok) {
  // Buttons are laid from the right edge with 5-pixel gaps. For example, with a 400-wide row and
  // Help and Close visible, each 75 wide: Help goes to 320 and x becomes 315, then Close goes to
  // 240.
  int32_t x = buttons->Width() - 5;
  for (TBitBtn* button : {help, close, cancel, ok}) {
    // Null and hidden buttons take no slot, so the next visible button moves up to the right.
    if (button == nullptr || !button->Visible()) continue;
    button->SetLeft(x - button->Width());
    x = button->Left() - 5;
  }
}

}  // namespace npview

KIV_BEGIN_CLASS(TkivnfDataSourceView)
  using C = TkivnfDataSourceView;
  // These names are the ones the form resource binds to events, so renaming a method here unbinds
  // its event.
  b.Method("btnHelpClick", &C::btnHelpClick);
  b.Method("pnlButtonsResize", &C::pnlButtonsResize);
  b.Method("FormClose", &C::FormClose);
KIV_END_CLASS

TkivnfDataSourceView::TkivnfDataSourceView(TComponent* owner, TCustomNavPanel* navPanel, TDataSource* dataSource,
                                           TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost,
                                           int32_t helpContext, const TnpAfterFormCreateEvent& afterFormCreate,
                                           const TClassInfo& formClass, TnpAutoFormCaptionStyle captionStyle)
    : TnpAutoForm(owner, navPanel, dataSource, popupFormStyle, readOnly, modalAutoPost, helpContext, afterFormCreate,
                  formClass, captionStyle) {
  // The row and its buttons are bound before ShowButtons reads them; a derived view's data area is
  // bound only after this constructor returns.
  BindComponent(pnlButtons, "pnlButtons");
  BindComponent(btnHelp, "btnHelp");
  BindComponent(btnClose, "btnClose");
  BindComponent(btnOK, "btnOK");
  BindComponent(btnCancel, "btnCancel");
  npview::ShowButtons(*this, pnlButtons, btnHelp, btnClose, btnOK, btnCancel);
}

void TkivnfDataSourceView::btnHelpClick(TObject*) {
  // Application is checked first, so the Help click does nothing when there is no Application.
  if (Application != nullptr) Application->HelpContext(HelpContext());
}

void TkivnfDataSourceView::pnlButtonsResize(TObject*) {
  npview::PlaceButtons(pnlButtons, btnHelp, btnClose, btnCancel, btnOK);
}

void TkivnfDataSourceView::FormClose(TObject*, TCloseAction& action) {
  // An MDI child keeps its active control; any other view drops its active control before it goes.
  if (FormStyle() != fsMDIChild) SetActiveControl(nullptr);
  // caFree frees the view once it closes, so any pointer kept to it is dangling after the close.
  action = caFree;
}

TkivnfDataSourceEditRec::TkivnfDataSourceEditRec(TComponent* owner, TCustomNavPanel* navPanel, TDataSource* dataSource,
                                                 TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost,
                                                 int32_t helpContext, const TnpAfterFormCreateEvent& afterFormCreate,
                                                 TnpAutoFormCaptionStyle captionStyle)
    : TkivnfDataSourceView(owner, navPanel, dataSource, popupFormStyle, readOnly, modalAutoPost, helpContext,
                           afterFormCreate, StaticClass(), captionStyle) {
  BindComponent(DBEditWin1, "DBEditWin1");
  // Alignment and border are set in code rather than taken from the form resource, so the window
  // fills the area above the button row.
  DBEditWin1->SetAlign(alClient);
  DBEditWin1->SetBorderStyle(bsNone);
  DBEditWin1->SetDataSource(dataSource);
  DBEditWin1->SetEditColor(clWindow);
  // Follows the view's ReadOnly, so the edit window and the button row agree.
  DBEditWin1->SetReadOnly(ReadOnly());
  // Field editors opened from the window follow the view's style.
  DBEditWin1->SetPopupFormStyle(PopupFormStyle());
  // Runs last, once the edit window has its data source and styles.
  if (afterFormCreate) afterFormCreate(this);
}

// Registered with its builder, so that FormName can name the view too.
void KivfnpdsStartUp() { RegisterAutoForm<TkivnfDataSourceEditRec>(); }

// Removes the class registered by KivfnpdsStartUp.
void KivfnpdsShutDown() { UnRegisterAutoFormClass(TkivnfDataSourceEditRec::StaticClass()); }

}  // namespace kiv
