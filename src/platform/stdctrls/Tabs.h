// TTabSet: a row of tabs hanging from the top edge of the control, as they
// sit under a notebook: the selected tab joins the edge, the others lie
// behind it with their own outline. Tabs that do not fit scroll with two
// arrow buttons at the right end (FirstIndex is the first tab shown).
//
// A change of TabIndex, by a click or in code, first asks OnChange, which
// may refuse it; an index outside the tabs raises the list-index error.
// With Style tsOwnerDraw, OnMeasureTab gives each tab's width and
// OnDrawTab paints it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Controls.h"

namespace plat {

KIV_ENUM(TTabStyle, tsStandard, tsOwnerDraw)

using TTabChangeEvent = TEvent<void(TObject* Sender, int32_t NewTab, bool& AllowChange)>;
using TMeasureTabEvent = TEvent<void(TObject* Sender, int32_t Index, int32_t& TabWidth)>;
using TDrawTabEvent =
    TEvent<void(TObject* Sender, TCanvas* TabCanvas, TRect R, int32_t Index, bool Selected)>;

class TTabSet : public TCustomControl {
  KIV_CLASS(TTabSet, TCustomControl)
public:
  explicit TTabSet(TComponent* owner);
  ~TTabSet() override;

  TStrings* Tabs() const { return fTabs.get(); }
  void SetTabs(TStrings* value);
  int32_t TabIndex() const { return fTabIndex; }
  void SetTabIndex(int32_t value);
  int32_t FirstIndex() const { return fFirstIndex; }
  void SetFirstIndex(int32_t value);
  // How many tabs are shown from FirstIndex on.
  int32_t VisibleTabs() const;
  bool AutoScroll() const { return fAutoScroll; }
  void SetAutoScroll(bool value);
  int32_t StartMargin() const { return fStartMargin; }
  void SetStartMargin(int32_t value);
  int32_t EndMargin() const { return fEndMargin; }
  void SetEndMargin(int32_t value);
  int32_t TabHeight() const { return fTabHeight; }
  void SetTabHeight(int32_t value);
  TColor SelectedColor() const { return fSelectedColor; }
  void SetSelectedColor(TColor value);
  TColor UnselectedColor() const { return fUnselectedColor; }
  void SetUnselectedColor(TColor value);
  TColor BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundColor(TColor value);
  bool DitherBackground() const { return fDitherBackground; }
  void SetDitherBackground(bool value);
  TTabStyle Style() const { return fStyle; }
  void SetStyle(TTabStyle value);

  // The tab under a client point (-1 for none), and where a shown tab lies.
  int32_t ItemAtPos(TPoint pos) const;
  TRect ItemRect(int32_t index) const;
  // Whether the arrows are shown, and where.
  bool ScrollerShown() const;
  TRect ScrollerRect() const;

  TTabChangeEvent OnChange() const { return fOnChange; }
  void SetOnChange(TTabChangeEvent value) { fOnChange = std::move(value); }
  TMeasureTabEvent OnMeasureTab() const { return fOnMeasureTab; }
  void SetOnMeasureTab(TMeasureTabEvent value) { fOnMeasureTab = std::move(value); }
  TDrawTabEvent OnDrawTab() const { return fOnDrawTab; }
  void SetOnDrawTab(TDrawTabEvent value) { fOnDrawTab = std::move(value); }

protected:
  // Asks OnChange whether the tab may become NewTab.
  virtual bool CanChange(int32_t newIndex);
  virtual void MeasureTab(int32_t index, int32_t& tabWidth);
  virtual void DrawTab(TCanvas* canvas, const TRect& r, int32_t index, bool selected);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Loaded() override;

private:
  struct TTabPos {
    int32_t Start = 0;  // left end of the tab's outline
    int32_t Width = 0;  // width of its face (between the slopes)
  };
  void TabsChanged(TObject* sender);
  // The tabs that fit from FirstIndex on (positions computed only for those).
  std::vector<TTabPos> Layout() const;
  int32_t TabWidthOf(int32_t index) const;
  void PaintTab(TCanvas& canvas, const TTabPos& pos, int32_t index, bool selected);

  std::unique_ptr<TStringList> fTabs;
  int32_t fTabIndex = -1;
  int32_t fFirstIndex = 0;
  bool fAutoScroll = true;
  int32_t fStartMargin = 5;
  int32_t fEndMargin = 5;
  int32_t fTabHeight = 20;
  TColor fSelectedColor = clBtnFace;
  TColor fUnselectedColor = clWindow;
  TColor fBackgroundColor = clBtnFace;
  bool fDitherBackground = true;
  TTabStyle fStyle = tsStandard;
  TTabChangeEvent fOnChange;
  TMeasureTabEvent fOnMeasureTab;
  TDrawTabEvent fOnDrawTab;
};

}  // namespace plat
