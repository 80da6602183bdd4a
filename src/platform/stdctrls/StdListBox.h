// TCustomListBox / TListBox: the list box window, with owner-drawn items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Strings.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/stdctrls/OwnerDraw.h"
#include "platform/ui/Controls.h"

namespace plat {

// lbStandard lists plain text; lbOwnerDrawVariable is the style in which items can carry their own
// height (TItem::Height, set through LB_SETITEMHEIGHT), while the fixed styles share one height.
KIV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)

class TCustomListBox : public TWinControl {
  KIV_CLASS(TCustomListBox, TWinControl)
public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  // The strings object stays owned by the list box through fItemStrings, so callers must not
  // delete the returned pointer.
  TStrings* Items() const { return fItemStrings.get(); }
  void SetItems(TStrings* value);
  TCanvas* Canvas() const { return fCanvas.get(); }
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t value);
  int32_t SelCount() const;
  bool Selected(int32_t index) const;
  void SetSelected(int32_t index, bool value);
  int32_t TopIndex() const;
  void SetTopIndex(int32_t value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  int32_t Columns() const { return fColumns; }
  virtual void SetColumns(int32_t value);
  bool ExtendedSelect() const { return fExtendedSelect; }
  void SetExtendedSelect(bool value);
  bool IntegralHeight() const { return fIntegralHeight; }
  void SetIntegralHeight(bool value);
  int32_t ItemHeight() const;
  void SetItemHeight(int32_t value);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool value);
  bool Sorted() const { return fSorted; }
  void SetSorted(bool value);
  TListBoxStyle Style() const { return fStyle; }
  void SetStyle(TListBoxStyle value);
  int32_t TabWidth() const { return fTabWidth; }
  void SetTabWidth(int32_t value);

  void Clear();
  // The item at a client point; -1 when there is none (with `existing`),
  // else the position an item there would have.
  int32_t ItemAtPos(TPoint pos, bool existing) const;
  TRect ItemRect(int32_t index) const;

  TDrawItemEvent OnDrawItem() const { return fOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent value) { fOnDrawItem = std::move(value); }
  TMeasureItemEvent OnMeasureItem() const { return fOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent value) { fOnMeasureItem = std::move(value); }

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWindowHandle(const TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Draws item `index` on Canvas (OnDrawItem when assigned, else the text).
  virtual void DrawItem(int32_t index, TRect rect, TOwnerDrawState state);
  // Asks the height of item `index` (variable owner-draw; OnMeasureItem).
  virtual void MeasureItem(int32_t index, int32_t& height);
  void DefaultHandler(TMessage& message) override;
  void WndProc(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  void CNCommand(TWMCommand& message);
  void CNDrawItem(TWMDrawItem& message);
  void CNMeasureItem(TWMMeasureItem& message);
  void CMFontChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  // The list window's style (the window's, or what CreateParams gives).
  uint32_t ListStyle() const;

private:
  friend class TListBoxStrings;
  // Per-item state held by the list window itself: the text, a pointer-sized value read and
  // written by LB_GETITEMDATA and LB_SETITEMDATA, the selection flag used in multi-select modes,
  // and a height that LB_SETITEMHEIGHT writes only in the variable style.
  struct TItem {
    std::string Text;
    uintptr_t Data = 0;
    bool Selected = false;
    int32_t Height = 0;
  };
  bool IsMulti() const;
  bool IsExtended() const;
  bool IsOwnerDraw() const;
  bool IsVariable() const;
  int32_t StdItemHeight() const;
  int32_t HeightOf(int32_t index) const;
  int32_t PerColumn() const;
  int32_t VisibleCount() const;
  int32_t ColumnWidth() const;
  void MeasureAll();
  void MeasureOne(int32_t index);
  int32_t Insert(int32_t index, const std::string& text);
  int32_t SortedPosition(const std::string& text) const;
  void SetCaret(int32_t index, bool scroll);
  void SelectOnly(int32_t index);
  void SelectRange(int32_t from, int32_t to, bool clearOthers);
  void EnsureVisible(int32_t index);
  bool ChangeTop(int32_t top);
  void UpdateScrollBars();
  bool NotifySelChange();
  void ItemClicked(int32_t index, bool shift, bool ctrl, bool dragging);
  void HandleKey(uint16_t key, bool shift, bool ctrl);
  void TypeAhead(char32_t ch);
  void PaintItems(HDC dc);
  void PaintStandardItem(TCanvas& canvas, int32_t index, const TRect& r, uint32_t state);
  std::vector<int32_t> PixelTabs() const;
  void AdjustIntegralHeight(TWindowPos& pos);

  // The list's storage. fCurSel, fCaret, fAnchor and fTop are indices into it, and deleting an
  // item shifts or clears them to keep them pointing at the same entries.
  std::vector<TItem> fItems;
  std::unique_ptr<TStrings> fItemStrings;
  std::unique_ptr<TControlCanvas> fCanvas;
  TBorderStyle fBorderStyle = bsSingle;
  int32_t fColumns = 0;
  bool fExtendedSelect = true;
  bool fIntegralHeight = false;
  // The shared height for the non-variable styles; LB_SETITEMHEIGHT stores a value from 1 to 255
  // here.
  int32_t fItemHeight = 16;
  bool fMultiSelect = false;
  bool fSorted = false;
  TListBoxStyle fStyle = lbStandard;
  int32_t fTabWidth = 0;
  // The list window's state.
  int32_t fCurSel = -1;  // single selection
  // In multi-select mode, LB_GETCURSEL and LB_GETCARETINDEX report this index, or 0 while it is
  // still -1.
  int32_t fCaret = -1;   // the focus rectangle
  // The fixed end of a range selection. LB_SETANCHORINDEX accepts any existing index here,
  // whatever the selection mode.
  int32_t fAnchor = -1;
  // The first visible item. In multi-column mode, fTop / PerColumn() is the first visible column.
  int32_t fTop = 0;
  // The scrollable width in pixels. The horizontal scroll range is this minus the client width,
  // and never less than 0.
  int32_t fHorzExtent = 0;
  // The horizontal pixel offset; the scroll handler clamps it to [0, fHorzExtent - ClientWidth()].
  int32_t fScrollX = 0;
  // Kept at least 1 whenever LB_SETCOLUMNWIDTH or WM_SIZE sets it.
  int32_t fColumnWidth = 0;
  std::vector<int32_t> fTabStops;  // dialog units
  // Set by LB_SETTABSTOPS even when zero stops are passed, so it can be true while fTabStops is
  // empty.
  bool fHasTabStops = false;
  bool fWantHScroll = false;
  bool fWantVScroll = false;
  bool fUpdatingBars = false;
  // Turned on by a left press. It is turned off by button up, WM_CANCELMODE, losing focus, or the
  // start of an automatic drag. WM_MOUSEMOVE extends the selection only while it is on.
  bool fMouseSelecting = false;
  // Records whether Ctrl was held at the last left press.
  bool fCtrlDrag = false;
  std::string fTypedPrefix;
  uint64_t fTypedTick = 0;
  TDrawItemEvent fOnDrawItem;
  TMeasureItemEvent fOnMeasureItem;
};

// Adds nothing to TCustomListBox except a constructor.
class TListBox : public TCustomListBox {
  KIV_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

}  // namespace plat
