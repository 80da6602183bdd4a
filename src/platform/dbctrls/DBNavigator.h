// The navigator: TDBNavigator, a row of buttons that move through a data
// source's dataset and edit it.
//
// Design note
// -----------
// * Ten buttons (TNavButton, one per TNavigateBtn) share the width evenly;
//   hidden ones are parked outside the bar. The bar keeps a width that is a
//   whole number of buttons unless it is aligned.
// * A private data link keeps the buttons enabled by the dataset's state
//   and position: the moves towards the start while not at its start, the
//   moves towards the end while not at its end, Delete on a record that can
//   go, Post and Cancel while editing.
// * A click runs BeforeAction, the dataset's operation (Delete asks first
//   with ConfirmDelete), then OnClick. Prior and Next repeat while held:
//   after 400 ms, then every 100 ms, on the platform's timers.
// * Any handler may free the navigator; the buttons stop when it happens.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"

namespace plat {

class TDataSet;
class TDataSource;
class TDBNavigator;
class TNavDataLink;
class TTimer;

KIV_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh)
using TButtonSet = TSet<TNavigateBtn>;
KIV_ENUM(TNavButtonStyleFlag, nsAllowTimer, nsFocusRect)
using TNavButtonStyle = TSet<TNavButtonStyleFlag>;

inline const TButtonSet kAllNavButtons{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                       nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

using ENavClick = TEvent<void(TObject* Sender, TNavigateBtn Button)>;

// One button of the navigator; draws its own glyph.
class TNavButton : public TSpeedButton {
  KIV_CLASS(TNavButton, TSpeedButton)
public:
  explicit TNavButton(TComponent* owner);
  ~TNavButton() override;

  TNavigateBtn Index() const { return fIndex; }
  void SetIndex(TNavigateBtn value) { fIndex = value; }
  TNavButtonStyle NavStyle() const { return fNavStyle; }
  void SetNavStyle(TNavButtonStyle value) { fNavStyle = value; }
  // The repeat timer while the button is held (nullptr before the first press).
  TTimer* RepeatTimer() const { return fRepeatTimer; }

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;

private:
  void TimerExpired(TObject* sender);
  void DrawGlyph(TCanvas& canvas, int32_t cx, int32_t cy, TColor color);
  TNavigateBtn fIndex = nbFirst;
  TNavButtonStyle fNavStyle;
  TTimer* fRepeatTimer = nullptr;  // owned by the button
};

class TDBNavigator : public TCustomPanel {
  KIV_CLASS(TDBNavigator, TCustomPanel)
public:
  // The classic pauses of a held Prior or Next button.
  static constexpr uint32_t InitRepeatPause = 400;
  static constexpr uint32_t RepeatPause = 100;

  explicit TDBNavigator(TComponent* owner);
  ~TDBNavigator() override;
  void BeforeDestruction() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TButtonSet VisibleButtons() const { return fVisibleButtons; }
  void SetVisibleButtons(TButtonSet value);
  bool Flat() const { return fFlat; }
  void SetFlat(bool value);
  // Line n, when not empty, replaces the hint of button n.
  TStrings* Hints() const { return fHints.get(); }
  void SetHints(TStrings* value);
  bool ConfirmDelete() const { return fConfirmDelete; }
  void SetConfirmDelete(bool value) { fConfirmDelete = value; }
  TNavButton* Buttons(TNavigateBtn index) const { return fButtons[index]; }

  // Runs button `index` as a click does (whether or not it is enabled).
  void BtnClick(TNavigateBtn index);
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  ENavClick OnClick() const { return fOnNavClick; }
  void SetOnClick(ENavClick value) { fOnNavClick = std::move(value); }
  ENavClick BeforeAction() const { return fBeforeAction; }
  void SetBeforeAction(ENavClick value) { fBeforeAction = std::move(value); }

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DefaultHandler(TMessage& message) override;
  void CMEnabledChanged(TMessage& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);

private:
  friend class TNavDataLink;
  friend class TNavButton;
  void ButtonClicked(TObject* sender);
  void ButtonPressed(TNavButton* button);
  void AdjustSize(int32_t& width, int32_t& height);
  void ApplyHints();
  void ActiveChanged();
  void DataChanged();
  void EditingChanged();
  TDataSet* LinkedDataSet() const;

  std::unique_ptr<TNavDataLink> fDataLink;
  std::array<TNavButton*, 10> fButtons{};
  TButtonSet fVisibleButtons = kAllNavButtons;
  std::unique_ptr<TStrings> fHints;
  bool fFlat = false;
  bool fConfirmDelete = true;
  TNavigateBtn fFocusedButton = nbFirst;
  ENavClick fOnNavClick;
  ENavClick fBeforeAction;
};

}  // namespace plat
