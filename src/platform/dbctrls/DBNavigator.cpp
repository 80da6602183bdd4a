// TDBNavigator and its buttons: the size rule that shares the bar between
// the visible buttons, the enabling by the dataset's state and position,
// the actions with their events and the delete question, the repeat of a
// held Prior or Next button, the keyboard (Left, Right, Space) and the
// glyphs, drawn as figures so they follow the button's colours.
#include "platform/dbctrls/DBNavigator.h"

#include <algorithm>

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Keeps the navigator's buttons in step with the dataset.
class TNavDataLink : public TDataLink {
  // Each event is forwarded only when a navigator is set; the constructor allows none, so those
  // links stay silent.
  KIV_CLASS(TNavDataLink, TDataLink)
public:
  explicit TNavDataLink(TDBNavigator* navigator = nullptr) : fNavigator(navigator) {}

protected:
  void ActiveChanged() override {
    if (fNavigator) fNavigator->ActiveChanged();
  }
  void DataSetChanged() override {
    if (fNavigator) fNavigator->DataChanged();
  }
  void EditingChanged() override {
    if (fNavigator) fNavigator->EditingChanged();
  }

private:
  TDBNavigator* fNavigator;
};

namespace {

// The layout never makes a button narrower or shorter than these sizes.
constexpr int32_t kMinButtonWidth = 20;
constexpr int32_t kMinButtonHeight = 18;

// The hints follow the order of TNavigateBtn, one for each of the ten buttons, and ApplyHints
// indexes them by button index.
const char* const kDefaultHints[] = {
    dbconsts::SFirstRecord,  dbconsts::SPriorRecord,   dbconsts::SNextRecord, dbconsts::SLastRecord,
    dbconsts::SInsertRecord, dbconsts::SDeleteRecord,  dbconsts::SEditRecord, dbconsts::SPostEdit,
    dbconsts::SCancelEdit,   dbconsts::SRefreshRecord,
};

}  // namespace

KIV_IMPLEMENT_CLASS(TNavButton)
KIV_IMPLEMENT_CLASS(TNavDataLink)

KIV_BEGIN_CLASS(TDBNavigator)
  b.Prop("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete).Default(true);
  b.Prop("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
  b.Prop("Flat", &TDBNavigator::Flat, &TDBNavigator::SetFlat).Default(false);
  b.Prop("Hints", &TDBNavigator::Hints, &TDBNavigator::SetHints);
  b.Prop("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons).Default(kAllNavButtons);
  for (const char* name : {"Align", "Ctl3D", "DragCursor", "DragMode", "Enabled", "ParentCtl3D", "ParentShowHint",
                           "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible"})
    b.Publish(name);
  // TabStop is published again with false as its default.
  b.Publish("TabStop").Default(false);
  b.Prop("BeforeAction", &TDBNavigator::BeforeAction, &TDBNavigator::SetBeforeAction);
  b.Prop("OnClick", &TDBNavigator::OnClick, &TDBNavigator::SetOnClick);
  for (const char* name :
       {"OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnResize", "OnStartDrag"})
    b.Publish(name);
  // Enabled changes re-enable the buttons, and focus messages turn the focus rectangle on and off.
  b.Message(CM_ENABLEDCHANGED, &TDBNavigator::CMEnabledChanged);
  b.Message(WM_SETFOCUS, &TDBNavigator::WMSetFocus);
  b.Message(WM_KILLFOCUS, &TDBNavigator::WMKillFocus);
KIV_END_CLASS

// -- TNavButton --------------------------------------------------------------------

TNavButton::TNavButton(TComponent* owner) : TSpeedButton(owner) {}

TNavButton::~TNavButton() = default;

void TNavButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TSpeedButton::MouseDown(button, shift, x, y);
  if (guard.Destroyed()) return;
  // A press moves the keyboard focus to this button through the navigator, which may take the
  // focus and repaint; either call can destroy the button.
  if (auto* nav = ObjectCast<TDBNavigator>(Parent())) {
    nav->ButtonPressed(this);
    if (guard.Destroyed()) return;
  }
  // Only buttons with nsAllowTimer repeat, and the constructor gives that style to Prior and Next.
  // The timer belongs to the button, is made once and is restarted on each press, so the first
  // repeat waits InitRepeatPause.
  if (button == mbLeft && fNavStyle.Contains(nsAllowTimer) && Enabled()) {
    if (fRepeatTimer == nullptr) {
      fRepeatTimer = new TTimer(this);
      fRepeatTimer->SetOnTimer(TNotifyEvent(this, &TNavButton::TimerExpired));
    }
    fRepeatTimer->SetEnabled(false);
    fRepeatTimer->SetInterval(TDBNavigator::InitRepeatPause);
    fRepeatTimer->SetEnabled(true);
  }
}

void TNavButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Releasing the mouse stops the repeat.
  if (fRepeatTimer != nullptr) fRepeatTimer->SetEnabled(false);
  TSpeedButton::MouseUp(button, shift, x, y);
}

void TNavButton::TimerExpired(TObject*) {
  // After the first tick the timer uses RepeatPause. A tick while the button is not held down and
  // captured clicks nothing, but the timer keeps running until MouseUp.
  fRepeatTimer->SetInterval(TDBNavigator::RepeatPause);
  if (State() != bsDown || !MouseCapture()) return;
  TObjectGuard guard(this);
  try {
    Click();
  } catch (...) {
    // A failing move stops the repeat before it is reported.
    if (!guard.Destroyed() && fRepeatTimer != nullptr) fRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TNavButton::Paint() {
  TSpeedButton::Paint();
  TCanvas& canvas = *Canvas();
  // The glyph is centred and moves one pixel down and right while pressed; for a 20 by 18 button
  // the centre is (10,9), or (11,10) when pressed.
  int32_t cx = Width() / 2, cy = Height() / 2;
  if (State() == bsDown || State() == bsExclusive) ++cx, ++cy;
  // A disabled glyph is drawn twice, first in the highlight colour one pixel down and right and
  // then in the shadow colour on top, which gives an embossed look.
  if (Enabled()) {
    DrawGlyph(canvas, cx, cy, clBlack);
  } else {
    DrawGlyph(canvas, cx + 1, cy + 1, clBtnHighlight);
    DrawGlyph(canvas, cx, cy, clBtnShadow);
  }
  auto* nav = ObjectCast<TDBNavigator>(Parent());
  // The dotted rectangle is drawn only on the navigator's keyboard-focused button while the
  // navigator has focus, inset 3 pixels and moved with the pressed face.
  if (nav != nullptr && fNavStyle.Contains(nsFocusRect) && nav->Focused() && nav->fFocusedButton == fIndex) {
    TRect r{3, 3, Width() - 3, Height() - 3};
    if (State() == bsDown) r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    canvas.SetTextColor(clBlack);
    canvas.SetBkColor(clWhite);
    canvas.DrawFocusRect(r);
  }
}

void TNavButton::DrawGlyph(TCanvas& canvas, int32_t cx, int32_t cy, TColor color) {
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetWidth(1);
  // The pen and brush share the colour, so every polygon is filled solid.
  canvas.Pen()->SetColor(color);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(color);
  // Each arrow is a triangle 8 pixels high: left has its tip at x-1 and its base at x+3, and right
  // is its mirror image.
  auto left = [&](int32_t x) { canvas.Polygon({{x + 3, cy - 4}, {x - 1, cy}, {x + 3, cy + 4}}); };
  auto right = [&](int32_t x) { canvas.Polygon({{x - 3, cy - 4}, {x + 1, cy}, {x - 3, cy + 4}}); };
  switch (fIndex) {
    case nbFirst:
      canvas.FillRect({cx - 4, cy - 4, cx - 2, cy + 5});
      left(cx);
      break;
    case nbPrior: left(cx - 1); break;
    case nbNext: right(cx + 1); break;
    case nbLast:
      right(cx);
      canvas.FillRect({cx + 2, cy - 4, cx + 4, cy + 5});
      break;
    case nbInsert:
      canvas.FillRect({cx - 4, cy - 1, cx + 5, cy + 1});
      canvas.FillRect({cx - 1, cy - 4, cx + 1, cy + 5});
      break;
    case nbDelete: canvas.FillRect({cx - 4, cy - 1, cx + 5, cy + 1}); break;
    case nbEdit: canvas.Polygon({{cx - 4, cy + 3}, {cx, cy - 2}, {cx + 4, cy + 3}}); break;
    case nbPost:
      // The check mark is built from 2 by 2 squares, three stepping down and then six stepping up
      // to the right.
      for (int32_t i = 0; i < 3; ++i) canvas.FillRect({cx - 4 + i, cy + i - 1, cx - 2 + i, cy + i + 1});
      for (int32_t i = 0; i < 6; ++i) canvas.FillRect({cx - 1 + i, cy + 1 - i, cx + 1 + i, cy + 3 - i});
      break;
    case nbCancel:
      // Each step draws one square of each diagonal, seven per diagonal, to form the cross.
      for (int32_t i = -3; i <= 3; ++i) {
        canvas.FillRect({cx + i - 1, cy + i, cx + i + 1, cy + i + 1});
        canvas.FillRect({cx - i - 1, cy + i, cx - i + 1, cy + i + 1});
      }
      break;
    case nbRefresh:
      // The circle is drawn outlined, and a filled arrowhead at its upper right marks refresh.
      canvas.Brush()->SetStyle(bsClear);
      canvas.Ellipse(cx - 4, cy - 4, cx + 5, cy + 5);
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Polygon({{cx + 2, cy - 6}, {cx + 5, cy - 4}, {cx + 2, cy - 2}});
      break;
  }
}

// -- TDBNavigator ------------------------------------------------------------------

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomPanel(owner), fDataLink(std::make_unique<TNavDataLink>(this)), fHints(std::make_unique<TStringList>()) {
  // The panel takes no child controls from the designer, keeps no caption and has no bevels; only
  // the buttons made below live on it.
  fControlStyle -= csAcceptsControls;
  fControlStyle -= csSetCaption;
  fControlStyle += csOpaque;
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetCaption("");
  // One button is made for each TNavigateBtn value in order, so fButtons[i]->Index() is always i.
  // They start disabled until ActiveChanged enables them, and their clicks go to ButtonClicked.
  for (int i = 0; i < 10; ++i) {
    auto index = static_cast<TNavigateBtn>(i);
    auto* button = new TNavButton(this);
    button->SetIndex(index);
    button->SetFlat(fFlat);
    button->SetVisible(fVisibleButtons.Contains(index));
    button->SetEnabled(false);
    button->SetBounds(i * kMinButtonWidth, 0, kMinButtonWidth, kMinButtonHeight);
    button->SetOnClick(TNotifyEvent(this, &TDBNavigator::ButtonClicked));
    button->SetParent(this);
    fButtons[i] = button;
  }
  fButtons[nbPrior]->SetNavStyle(fButtons[nbPrior]->NavStyle() + nsAllowTimer);
  fButtons[nbNext]->SetNavStyle(fButtons[nbNext]->NavStyle() + nsAllowTimer);
  ApplyHints();
  // The default size goes through AdjustSize: ten visible buttons give 241/10 = 24 each, so an
  // unaligned bar ends up 240 wide.
  SetBounds(Left(), Top(), 241, 25);
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::BeforeDestruction() {
  // Detaching first keeps link events from reaching a navigator whose parts are being destroyed.
  fDataLink->SetDataSource(nullptr);
  TCustomPanel::BeforeDestruction();
}

TDataSource* TDBNavigator::DataSource() const { return fDataLink->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* value) {
  if (value == fDataLink->DataSource()) return;
  if (TDataSource* old = fDataLink->DataSource()) old->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value != nullptr) value->FreeNotification(this);
  // While loading, enabling waits for Loaded, when the rest of the properties are known.
  if (!Loading()) ActiveChanged();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

TDataSet* TDBNavigator::LinkedDataSet() const { return fDataLink->DataSet(); }

void TDBNavigator::SetVisibleButtons(TButtonSet value) {
  if (fVisibleButtons == value) return;
  fVisibleButtons = value;
  // The buttons are shown or hidden, then laid out again within the current size.
  for (TNavButton* button : fButtons) button->SetVisible(value.Contains(button->Index()));
  SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void TDBNavigator::SetFlat(bool value) {
  if (fFlat == value) return;
  fFlat = value;
  for (TNavButton* button : fButtons) button->SetFlat(value);
}

void TDBNavigator::SetHints(TStrings* value) {
  fHints->Assign(value);
  ApplyHints();
}

void TDBNavigator::ApplyHints() {
  for (int i = 0; i < 10; ++i) {
    // Line i of Hints belongs to button i, and a missing or empty line keeps the default. With
    // three lines, buttons 3 to 9 keep their defaults.
    std::string hint = i < fHints->Count() ? fHints->Strings(i) : std::string();
    fButtons[i]->SetHint(hint.empty() ? kDefaultHints[i] : hint);
  }
}

// Nothing is streamed, because the constructor makes the buttons itself.
void TDBNavigator::GetChildren(const TGetChildProc&, TComponent*) {
  // The buttons belong to the navigator: nothing of them goes to the form.
}

// The visible buttons share the width; a bar that is not aligned shrinks to
// a whole number of buttons, an aligned one spreads the rest pixel by pixel.
void TDBNavigator::AdjustSize(int32_t& width, int32_t& height) {
  // Nothing is laid out during loading or before the constructor has made the buttons.
  if (Loading() || fButtons[0] == nullptr) return;
  int32_t count = 0;
  for (TNavButton* button : fButtons)
    if (button->Visible()) ++count;
  count = std::max(count, 1);
  width = std::max(width, count * kMinButtonWidth);
  height = std::max(height, kMinButtonHeight);
  // For example, an aligned bar 245 wide with ten visible buttons gives buttonWidth 24, whole 240
  // and space 5.
  int32_t buttonWidth = width / count;
  int32_t whole = count * buttonWidth;
  if (Align() == alNone) width = whole;
  int32_t space = width - whole;
  // The spare pixels are spread evenly. With space 5 and count 10, remain starts at 5 and goes 0,
  // then -5 (plus 10, so one extra pixel), then 0, then -5 again; every second button gets 25
  // pixels and the total is 245.
  int32_t remain = count / 2;
  int32_t x = 0;
  for (TNavButton* button : fButtons) {
    if (!button->Visible()) {
      // Hidden buttons are put just past the right edge, so they take no room in the bar.
      button->SetBounds(width + 1, 0, buttonWidth, height);
      continue;
    }
    int32_t spare = 0;
    if (space != 0) {
      remain -= space;
      if (remain < 0) {
        remain += count;
        spare = 1;
      }
    }
    button->SetBounds(x, 0, buttonWidth + spare, height);
    x += buttonWidth + spare;
  }
}

void TDBNavigator::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  AdjustSize(width, height);
  TCustomPanel::SetBounds(left, top, width, height);
}

void TDBNavigator::Loaded() {
  TCustomPanel::Loaded();
  // The layout, hints and enabling wait for load to finish, because the properties they depend on
  // arrive in any order.
  SetBounds(Left(), Top(), Width(), Height());
  ApplyHints();
  ActiveChanged();
}

// -- Enabling ---------------------------------------------------------------------

void TDBNavigator::ActiveChanged() {
  // A disabled navigator or an inactive link disables every button.
  if (!(Enabled() && fDataLink->Active())) {
    for (TNavButton* button : fButtons) button->SetEnabled(false);
    return;
  }
  DataChanged();
  EditingChanged();
}

void TDBNavigator::DataChanged() {
  TDataSet* ds = LinkedDataSet();
  bool on = Enabled() && fDataLink->Active() && ds != nullptr;
  // First and Prior need the dataset not to be at BOF, and Next and Last need it not to be at Eof.
  // Delete also needs a record, and BOF with Eof both true means there is none.
  bool up = on && !ds->BOF();
  bool down = on && !ds->Eof();
  fButtons[nbFirst]->SetEnabled(up);
  fButtons[nbPrior]->SetEnabled(up);
  fButtons[nbNext]->SetEnabled(down);
  fButtons[nbLast]->SetEnabled(down);
  fButtons[nbDelete]->SetEnabled(on && ds->CanModify() && !(ds->BOF() && ds->Eof()));
}

void TDBNavigator::EditingChanged() {
  TDataSet* ds = LinkedDataSet();
  bool on = Enabled() && fDataLink->Active() && ds != nullptr;
  bool canModify = on && ds->CanModify();
  bool editing = fDataLink->Editing();
  // Insert needs a modifiable dataset, Edit needs one that is not already editing, and Post and
  // Cancel need one that is editing; Refresh needs only an active link.
  fButtons[nbInsert]->SetEnabled(canModify);
  fButtons[nbEdit]->SetEnabled(canModify && !editing);
  fButtons[nbPost]->SetEnabled(canModify && editing);
  fButtons[nbCancel]->SetEnabled(canModify && editing);
  fButtons[nbRefresh]->SetEnabled(on);
}

void TDBNavigator::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TDBNavigator::StaticClass(), message);
  if (!Loading()) ActiveChanged();
}

// -- Actions ----------------------------------------------------------------------

void TDBNavigator::ButtonClicked(TObject* sender) {
  if (auto* button = ObjectCast<TNavButton>(sender)) BtnClick(button->Index());
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
  TDataSet* ds = LinkedDataSet();
  if (ds == nullptr || DataSource()->State() == dsInactive) return;
  TObjectGuard guard(this);
  // BeforeAction may close or change the dataset, so the dataset is fetched and checked again
  // before acting.
  if (!Designing() && fBeforeAction) {
    fBeforeAction(this, index);
    if (guard.Destroyed()) return;
    ds = LinkedDataSet();
    if (ds == nullptr || !ds->Active()) return;
  }
  switch (index) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbEdit: ds->Edit(); break;
    case nbCancel: ds->Cancel(); break;
    case nbPost: ds->Post(); break;
    case nbRefresh: ds->Refresh(); break;
    case nbDelete:
      // Any answer other than Cancel deletes the record.
      if (!fConfirmDelete || MessageDlg(dbconsts::SDeleteRecordQuestion, mtConfirmation, mbOKCancel, 0) != mrCancel)
        ds->Delete();
      break;
  }
  if (guard.Destroyed()) return;
  // OnClick runs after the action and is not fired at design time.
  if (!Designing() && fOnNavClick) fOnNavClick(this, index);
}

// -- Focus and keys ---------------------------------------------------------------

void TDBNavigator::ButtonPressed(TNavButton* button) {
  TNavigateBtn old = fFocusedButton;
  fFocusedButton = button->Index();
  // Taking the focus raises WMSetFocus, which repaints the focused button; when the navigator
  // already has the focus, only the old and new buttons are repainted.
  if (TabStop() && !Focused() && CanFocus()) {
    SetFocus();
  } else if (Focused() && old != fFocusedButton) {
    fButtons[old]->Invalidate();
    button->Invalidate();
  }
}

void TDBNavigator::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomPanel::KeyDown(key, shift);
  // A key that an inherited handler has already cleared is ignored.
  if (key == 0) return;
  TNavigateBtn old = fFocusedButton;
  switch (key) {
    case VK_RIGHT:
      // Right and Left move to the nearest visible button in that direction and stay put at either
      // end.
      for (int i = fFocusedButton + 1; i < 10; ++i)
        if (fButtons[i]->Visible()) {
          fFocusedButton = static_cast<TNavigateBtn>(i);
          break;
        }
      break;
    case VK_LEFT:
      for (int i = fFocusedButton - 1; i >= 0; --i)
        if (fButtons[i]->Visible()) {
          fFocusedButton = static_cast<TNavigateBtn>(i);
          break;
        }
      break;
    case VK_SPACE:
      // Space clicks the focused button when it is enabled, and the key is not consumed.
      if (fButtons[fFocusedButton]->Enabled()) fButtons[fFocusedButton]->Click();
      return;
    default: return;
  }
  // The arrow key is consumed so that nothing else acts on it.
  key = 0;
  if (old != fFocusedButton) {
    fButtons[old]->Invalidate();
    fButtons[fFocusedButton]->Invalidate();
  }
}

void TDBNavigator::DefaultHandler(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    // Asking for arrows keeps Left and Right from moving the focus between dialog controls, so
    // they reach KeyDown instead.
    message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomPanel::DefaultHandler(message);
}

void TDBNavigator::WMSetFocus(TWMSetFocus& message) {
  DispatchInherited(TDBNavigator::StaticClass(), message);
  // The focus rectangle style is added to every button, and Paint also checks that the navigator
  // has focus, so losing focus needs only a repaint.
  for (TNavButton* button : fButtons) button->SetNavStyle(button->NavStyle() + nsFocusRect);
  fButtons[fFocusedButton]->Invalidate();
}

void TDBNavigator::WMKillFocus(TWMKillFocus& message) {
  DispatchInherited(TDBNavigator::StaticClass(), message);
  fButtons[fFocusedButton]->Invalidate();
}

}  // namespace plat
