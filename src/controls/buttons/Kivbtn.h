// Picture buttons: buttons that show any picture (bitmap, icon, metafile)
// beside a caption.
//
// Design note
// -----------
// Two families share one glyph engine. TCustomPicSpeedBtn (published as
// TPicSpeedBtn) is a windowless speed button with groups, a stay-down state,
// cancellable presses and clicks and a hook for descendants (ValidClick);
// TRepSpeedBtn repeats while held, TToggleBtn is an on/off button of its own
// group. TPicBtn is an owner-drawn push button with focus, default and cancel
// behaviour. Every navigation button of the data-aware package derives from
// TCustomPicSpeedBtn, so its protected contract (the hooks and the Set/Get
// accessors below) is kept stable.
//
// TkivButtonGlyph turns the picture, a horizontal strip of NumGlyphs images
// (up, disabled, down, stay-down), into the image of each button state. The
// images are built lazily, the first time a state is painted, and live in
// process-wide image lists shared by all glyphs of one size (TGlyphCache, a
// list of TGlyphList); freed slots are reused, a list whose last slot goes is
// freed, and the cache goes with the last glyph. The stay-down checkerboard
// is a TBrushPattern per face colour, counted by the buttons that use it and
// kept in a module-wide list that the module's start-up step creates.
//
// Clicks run in the order BeforeClick (may cancel), ValidClick (descendants
// act there), OnClick. A press may be cancelled by BeforeMouseDown; the
// release that follows is then swallowed too.
//
// Three rules differ from a literal reading of the classic buttons, because
// the literal one breaks: every toggle button gets a group index no other
// button has (not the tick count, which repeats within a millisecond); a
// button released by another member of its group also clears its Down; and
// NumGlyphs is written with the form whenever it differs from what the
// picture implies, so a loaded form shows the same images.
//
// Files: the button classes are declared here and implemented in
// Kivbtn.cpp; the glyph engine they share (the layout and style enums, the
// glyph lists and their cache, the stay-down patterns, TkivButtonGlyph and
// the face drawing) is declared in KivbtnGlyph.h and implemented in
// KivbtnGlyph.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/KivbtnGlyph.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Picture.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Timer.h"

namespace kiv {

using TCancelEvent = plat::TEvent<void(plat::TObject* Sender, bool& Cancel)>;
using TMouseCancelEvent = plat::TEvent<void(plat::TObject* Sender, plat::TMouseButton Button,
                                            plat::TShiftState Shift, int32_t X, int32_t Y, bool& Cancel)>;

// ---------------------------------------------------------------------------
// Speed buttons.

class TCustomPicSpeedBtn : public plat::TGraphicControl {
  KIV_CLASS(TCustomPicSpeedBtn, plat::TGraphicControl)
public:
  explicit TCustomPicSpeedBtn(plat::TComponent* owner);
  ~TCustomPicSpeedBtn() override;

  bool AllowAllUp() const { return fAllowAllUp; }
  void SetAllowAllUp(bool value);
  bool DisabledShadow() const { return fDisabledShadow; }
  void SetDisabledShadow(bool value);
  bool Down() const { return fDown; }
  void SetDown(bool value);
  int32_t GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int32_t value);
  TkivButtonLayout Layout() const { return fLayout; }
  void SetLayout(TkivButtonLayout value);
  int32_t Margin() const { return fMargin; }
  void SetMargin(int32_t value);
  plat::TPicture* Picture() const { return fGlyph->Picture(); }
  void SetPicture(plat::TPicture* value);
  TNumGlyphs NumGlyphs() const { return fGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs value);
  bool Popup() const { return fPopup; }
  void SetPopup(bool value);
  int32_t Spacing() const { return fSpacing; }
  void SetSpacing(int32_t value);
  TkivButtonStyle Style() const { return fStyle; }
  void SetStyle(TkivButtonStyle value);
  TTextStyle TextStyle() const { return fTextStyle; }
  void SetTextStyle(TTextStyle value);
  plat::TColor TransparentColor() const { return fGlyph->TransparentColor(); }
  void SetTransparentColor(plat::TColor value);
  bool IsTransColorStored() const { return fGlyph->IsTransColorStored(); }
  // NumGlyphs is written when it differs from what the picture implies.
  bool IsNumGlyphsStored() const { return fGlyph->NumGlyphs() != fGlyph->ImpliedNumGlyphs(); }

  // The state shown now, and whether the pointer is over the button.
  TButtonState State() const { return fState; }
  bool MouseInControl() const { return fMouseInControl; }
  TkivButtonGlyph* ButtonGlyph() const { return fGlyph.get(); }
  // The stay-down pattern held by the button, if any.
  TBrushPattern* FacePattern() const { return fFacePattern; }

  // BeforeClick, then ValidClick, then OnClick.
  void Click() override;

  TCancelEvent BeforeClick() const { return fBeforeClick; }
  void SetBeforeClick(TCancelEvent value) { fBeforeClick = std::move(value); }
  TMouseCancelEvent BeforeMouseDown() const { return fBeforeMouseDown; }
  void SetBeforeMouseDown(TMouseCancelEvent value) { fBeforeMouseDown = std::move(value); }
  plat::TNotifyEvent OnMouseEnter() const { return fOnMouseEnter; }
  void SetOnMouseEnter(plat::TNotifyEvent value) { fOnMouseEnter = std::move(value); }
  plat::TNotifyEvent OnMouseLeave() const { return fOnMouseLeave; }
  void SetOnMouseLeave(plat::TNotifyEvent value) { fOnMouseLeave = std::move(value); }

protected:
  void Loaded() override;
  void Paint() override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  // Fire OnMouseEnter / OnMouseLeave.
  virtual void MouseEnter();
  virtual void MouseLeave();
  // The button's own action, after BeforeClick and before OnClick; empty here.
  virtual void ValidClick() {}

  void CMButtonPressed(plat::TCMButtonPressed& message);
  void CMColorChanged(plat::TMessage& message);
  void CMDialogChar(plat::TWMKey& message);
  void CMEnabledChanged(plat::TMessage& message);
  void CMFontChanged(plat::TMessage& message);
  void CMMouseEnter(plat::TMessage& message);
  void CMMouseLeave(plat::TMessage& message);
  void CMSysColorChange(plat::TMessage& message);
  void CMTextChanged(plat::TMessage& message);
  void WMLButtonDblClk(plat::TWMMouse& message);
  void WMLButtonDown(plat::TWMMouse& message);
  void WMMButtonDown(plat::TWMMouse& message);
  void WMRButtonDown(plat::TWMMouse& message);
  void WMNCLButtonDown(plat::TWMNCHitMessage& message);
  void WMNCRButtonDown(plat::TWMNCHitMessage& message);

  TButtonState fState = plat::bsUp;

private:
  void GlyphChanged(plat::TObject*);
  void UpdateExclusive();
  bool PointInside(int32_t x, int32_t y) const;
  // Asks BeforeMouseDown about a press; true when it was cancelled. The
  // caller must stop when `guard` reports the button freed.
  bool CancelPress(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y, uint32_t keys,
                   plat::TObjectGuard& guard);
  void ReleaseFacePattern();
  void CheckPointer(bool always);

  bool fAllowAllUp = false;
  TCancelEvent fBeforeClick;
  TMouseCancelEvent fBeforeMouseDown;
  TBrushPattern* fFacePattern = nullptr;
  bool fDisabledShadow = false;
  bool fDown = false;
  plat::TPressTracker fPress;
  std::unique_ptr<TkivButtonGlyph> fGlyph;
  int32_t fGroupIndex = 0;
  TkivButtonLayout fLayout = ablGlyphLeft;
  int32_t fMargin = -1;
  bool fMouseDownCancelled = false;
  bool fMouseInControl = false;
  plat::TNotifyEvent fOnMouseEnter;
  plat::TNotifyEvent fOnMouseLeave;
  bool fPopup = true;
  int32_t fSpacing = 4;
  TkivButtonStyle fStyle = absThin;
  TTextStyle fTextStyle = tsNormal;
};

class TPicSpeedBtn : public TCustomPicSpeedBtn {
  KIV_CLASS(TPicSpeedBtn, TCustomPicSpeedBtn)
public:
  using TCustomPicSpeedBtn::TCustomPicSpeedBtn;
};

// A speed button that fires OnTimer while held: after RepeatInitialPause
// milliseconds, then every RepeatPause (0: once).
class TRepSpeedBtn : public TPicSpeedBtn {
  KIV_CLASS(TRepSpeedBtn, TPicSpeedBtn)
public:
  explicit TRepSpeedBtn(plat::TComponent* owner);
  ~TRepSpeedBtn() override;

  uint16_t RepeatInitialPause() const { return fRepeatInitialPause; }
  void SetRepeatInitialPause(uint16_t value) { fRepeatInitialPause = value; }
  plat::TNotifyEvent OnTimer() const { return fOnTimer; }
  void SetOnTimer(plat::TNotifyEvent value) { fOnTimer = std::move(value); }
  bool RepeatEnabled() const { return fRepeatEnabled; }
  void SetRepeatEnabled(bool value) { fRepeatEnabled = value; }
  uint16_t RepeatPause() const { return fRepeatPause; }
  void SetRepeatPause(uint16_t value) { fRepeatPause = value; }
  // The repeat timer, nullptr before the first repeating press.
  plat::TTimer* RepeatTimer() const { return fTimer.get(); }

protected:
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;

private:
  void TimerExpired(plat::TObject*);

  uint16_t fRepeatInitialPause = 400;
  plat::TNotifyEvent fOnTimer;
  bool fRepeatEnabled = true;
  uint16_t fRepeatPause = 100;
  std::unique_ptr<plat::TTimer> fTimer;  // made on the first repeating press
};

// An on/off button forming a group of its own; its hint follows its state.
class TToggleBtn : public TPicSpeedBtn {
  KIV_CLASS(TToggleBtn, TPicSpeedBtn)
public:
  explicit TToggleBtn(plat::TComponent* owner);

  const std::string& HintDown() const { return fHintDown; }
  void SetHintDown(const std::string& value);
  const std::string& HintUp() const { return fHintUp; }
  void SetHintUp(const std::string& value);
  // The group given at construction is not written with the form (each
  // loaded button takes a fresh one); a group set by the program is.
  bool IsGroupIndexStored() const { return GroupIndex() != fOwnGroup; }

  plat::TNotifyEvent OnClickDown() const { return fOnClickDown; }
  void SetOnClickDown(plat::TNotifyEvent value) { fOnClickDown = std::move(value); }
  plat::TNotifyEvent OnClickUp() const { return fOnClickUp; }
  void SetOnClickUp(plat::TNotifyEvent value) { fOnClickUp = std::move(value); }

  // The inherited click, then the hint and event of the new state.
  void Click() override;

private:
  std::string fHintDown;
  std::string fHintUp;
  plat::TNotifyEvent fOnClickDown;
  plat::TNotifyEvent fOnClickUp;
  int32_t fOwnGroup = 0;
};

// ---------------------------------------------------------------------------
// The push button.

class TPicBtn : public plat::TOwnerDrawButton {
  KIV_CLASS(TPicBtn, plat::TOwnerDrawButton)
public:
  explicit TPicBtn(plat::TComponent* owner);
  ~TPicBtn() override;

  bool DisabledShadow() const { return fDisabledShadow; }
  void SetDisabledShadow(bool value);
  TkivButtonLayout Layout() const { return fLayout; }
  void SetLayout(TkivButtonLayout value);
  int32_t Margin() const { return fMargin; }
  void SetMargin(int32_t value);
  plat::TPicture* Picture() const { return fGlyph->Picture(); }
  void SetPicture(plat::TPicture* value);
  TNumGlyphs NumGlyphs() const { return fGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs value);
  bool Popup() const { return fPopup; }
  void SetPopup(bool value);
  int32_t Spacing() const { return fSpacing; }
  void SetSpacing(int32_t value);
  TkivButtonStyle Style() const { return fStyle; }
  void SetStyle(TkivButtonStyle value);
  TTextStyle TextStyle() const { return fTextStyle; }
  void SetTextStyle(TTextStyle value);
  plat::TColor TransparentColor() const { return fGlyph->TransparentColor(); }
  void SetTransparentColor(plat::TColor value);
  bool IsTransColorStored() const { return fGlyph->IsTransColorStored(); }
  bool IsNumGlyphsStored() const { return fGlyph->NumGlyphs() != fGlyph->ImpliedNumGlyphs(); }

  bool MouseInControl() const { return fMouseInControl; }
  TkivButtonGlyph* ButtonGlyph() const { return fGlyph.get(); }

  plat::TNotifyEvent OnMouseEnter() const { return fOnMouseEnter; }
  void SetOnMouseEnter(plat::TNotifyEvent value) { fOnMouseEnter = std::move(value); }
  plat::TNotifyEvent OnMouseLeave() const { return fOnMouseLeave; }
  void SetOnMouseLeave(plat::TNotifyEvent value) { fOnMouseLeave = std::move(value); }

protected:
  void CreateHandle() override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  virtual void MouseEnter();
  virtual void MouseLeave();
  void DrawItem(plat::TCanvas& canvas, const plat::TDrawItemStruct& item) override;

  void CMColorChanged(plat::TMessage& message);
  void CMEnabledChanged(plat::TMessage& message);
  void CMMouseEnter(plat::TMessage& message);
  void CMMouseLeave(plat::TMessage& message);
  void CMSysColorChange(plat::TMessage& message);

private:
  void GlyphChanged(plat::TObject*);
  void CheckPointer();

  // The drawing canvas and the show-as-focused flag are the base class's.
  bool fDisabledShadow = false;
  std::unique_ptr<TkivButtonGlyph> fGlyph;
  TkivButtonLayout fLayout = ablGlyphLeft;
  int32_t fMargin = -1;
  bool fMouseInControl = false;
  plat::TNotifyEvent fOnMouseEnter;
  plat::TNotifyEvent fOnMouseLeave;
  bool fPopup = false;
  int32_t fSpacing = 4;
  TkivButtonStyle fStyle = absAutoDetect;
  TTextStyle fTextStyle = tsNormal;
};

// Module start-up and shut-down steps (the package frame runs them): the
// list of stay-down patterns.
void KivbtnStartUp();
void KivbtnShutDown();

}  // namespace kiv
