// TCustomListBox / TListBox: the items (with objects) behind Items, the
// properties, selection (single, multiple and extended), columns, owner-draw
// fixed and variable, tab stops, horizontal extent, painting and the
// framework side (Click through LBN_SELCHANGE, CN_DRAWITEM / CN_MEASUREITEM
// into DrawItem / MeasureItem). The list window (every LB_ message, keys,
// type-ahead and the mouse) is in StdListBoxWindow.cpp.
#include "platform/stdctrls/StdListBox.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/OwnerDrawPrivate.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// The Items of a list box: changes go to the list window as LB_ messages.
class TListBoxStrings : public TStrings {
  // Reads go straight to fListBox->fItems, and every change goes through a Perform of an LB_
  // message, so the list window's handling keeps the selection and layout in step; fListBox must
  // be set, because every member dereferences it.
  KIV_CLASS(TListBoxStrings, TStrings)
public:
  explicit TListBoxStrings(TCustomListBox* listBox = nullptr) : fListBox(listBox) {}

  int Count() const override { return static_cast<int>(fListBox->fItems.size()); }
  // The index comes from the list window, and a negative reply is raised as EOutOfResources.
  int Add(const std::string& s) override {
    LRESULT index = fListBox->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (index < 0) throw EOutOfResources("Unable to insert a line");
    return static_cast<int>(index);
  }
  void Insert(int index, const std::string& s) override {
    // Insert accepts index == Count (appending at the end), while Delete, Get, GetObject and
    // PutObject require index < Count.
    if (index < 0 || index > Count()) Fail(index);
    if (fListBox->Perform(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
      throw EOutOfResources("Unable to insert a line");
  }
  void Delete(int index) override {
    if (index < 0 || index >= Count()) Fail(index);
    fListBox->Perform(LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  }
  void Clear() override { fListBox->Perform(LB_RESETCONTENT, 0, 0); }

protected:
  std::string Get(int index) const override {
    if (index < 0 || index >= Count()) Fail(index);
    return fListBox->fItems[static_cast<size_t>(index)].Text;
  }
  TObject* GetObject(int index) const override {
    if (index < 0 || index >= Count()) Fail(index);
    return reinterpret_cast<TObject*>(fListBox->fItems[static_cast<size_t>(index)].Data);
  }
  void PutObject(int index, TObject* object) override {
    if (index < 0 || index >= Count()) Fail(index);
    fListBox->Perform(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
  }
  // BeginUpdate turns redrawing off; the last EndUpdate turns it back on and invalidates once,
  // instead of repainting for each change.
  void SetUpdateState(bool updating) override {
    fListBox->Perform(WM_SETREDRAW, updating ? 0 : 1, 0);
    if (!updating) fListBox->Invalidate();
  }

private:
  [[noreturn]] static void Fail(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  TCustomListBox* fListBox;
};

KIV_IMPLEMENT_CLASS(TListBoxStrings)

KIV_BEGIN_CLASS(TCustomListBox)
  b.Declare("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  b.Declare("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
  b.Declare("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
  b.Declare("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
  b.Declare("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  b.Declare("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
  b.Declare("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  b.Declare("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
  b.Declare("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  b.Declare("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth).Default(0);
  b.Declare("OnDrawItem", &TCustomListBox::OnDrawItem, &TCustomListBox::SetOnDrawItem);
  b.Declare("OnMeasureItem", &TCustomListBox::OnMeasureItem, &TCustomListBox::SetOnMeasureItem);
  b.Message(CN_COMMAND, &TCustomListBox::CNCommand);
  b.Message(CN_DRAWITEM, &TCustomListBox::CNDrawItem);
  b.Message(CN_MEASUREITEM, &TCustomListBox::CNMeasureItem);
  b.Message(CM_FONTCHANGED, &TCustomListBox::CMFontChanged);
  b.Message(CM_CTL3DCHANGED, &TCustomListBox::CMCtl3DChanged);
  b.Message(CM_ENABLEDCHANGED, &TCustomListBox::CMEnabledChanged);
  b.Message(WM_ERASEBKGND, &TCustomListBox::WMEraseBkgnd);
KIV_END_CLASS

KIV_BEGIN_CLASS(TListBox)
  for (const char* name :
       {"Align", "BorderStyle", "Color", "Columns", "Ctl3D", "DragCursor", "DragMode", "Enabled", "ExtendedSelect",
        "Font", "IntegralHeight", "ItemHeight", "Items", "MultiSelect", "ParentColor", "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PopupMenu", "ShowHint", "Sorted", "Style", "TabOrder", "TabStop", "TabWidth", "Visible",
        "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDrawItem", "OnEndDrag", "OnEnter", "OnExit",
        "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseMove", "OnMouseUp",
        "OnStartDrag"})
    b.Publish(name);
  // These defaults match what the constructor sets (SetParentColor(false) and SetTabStop(true)).
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

// -- Construction -----------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner),
      fItemStrings(std::make_unique<TListBoxStrings>(this)),
      fCanvas(std::make_unique<TControlCanvas>()) {
  fControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks};
  fCanvas->SetControl(this);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
}

TCustomListBox::~TCustomListBox() = default;

// -- Style ------------------------------------------------------------------------------

uint32_t TCustomListBox::ListStyle() const {
  // With a window the real style is read back; without one, it is the style CreateParamsForMetrics
  // computes, so IsMulti and the others work before the window exists.
  auto* self = const_cast<TCustomListBox*>(this);
  if (HandleAllocated()) return static_cast<uint32_t>(GetWindowLong(self->Handle(), GWL_STYLE));
  TCreateParams params;
  self->CreateParamsForMetrics(params);
  return params.Style;
}

bool TCustomListBox::IsMulti() const { return (ListStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool TCustomListBox::IsExtended() const { return (ListStyle() & LBS_EXTENDEDSEL) != 0; }
bool TCustomListBox::IsOwnerDraw() const { return (ListStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Variable heights count only without columns; a multi-column owner-draw-variable box is treated
// as a fixed-height one everywhere that IsVariable is asked.
bool TCustomListBox::IsVariable() const {
  uint32_t s = ListStyle();
  return (s & LBS_OWNERDRAWVARIABLE) != 0 && !(s & LBS_MULTICOLUMN);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  static const uint32_t kStyles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE};
  TWinControl::CreateParams(params);
  // kStyles is indexed by fStyle, so its order must follow TListBoxStyle (standard, fixed,
  // variable).
  params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY | kStyles[fStyle];
  if (fSorted) params.Style |= LBS_SORT;
  if (fMultiSelect) params.Style |= fExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!fIntegralHeight) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (fColumns != 0) params.Style |= LBS_MULTICOLUMN;
  if (fBorderStyle == bsSingle) params.Style |= WS_BORDER;
  if (fTabWidth != 0) params.Style |= LBS_USETABSTOPS;
  // With Ctl3D a single border is replaced by a sunken client edge.
  if (Ctl3D() && fBorderStyle == bsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TCustomListBox::CreateWindowHandle(const TCreateParams& params) {
  // The bars show only while they are needed.
  fWantHScroll = (params.Style & WS_HSCROLL) != 0;
  fWantVScroll = (params.Style & WS_VSCROLL) != 0;
  TCreateParams p = params;
  // The window starts without bars; UpdateScrollBars adds each bar only when it was asked for here
  // and the content exceeds the room.
  p.Style &= ~(WS_HSCROLL | WS_VSCROLL);
  TWinControl::CreateWindowHandle(p);
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  MeasureAll();
  if (fTabWidth > 0) Perform(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&fTabWidth));
  // Column width is (Width + Columns - 3) / Columns, the same formula as in SetColumns and
  // ColumnWidth. Example: Width 121 with 2 columns gives 60 pixels.
  if (fColumns > 0 && Width() > 0) Perform(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, (Width() + fColumns - 3) / fColumns)), 0);
  // This re-clamps the saved top index to the room of the new window.
  ChangeTop(fTop);
  UpdateScrollBars();
  // A window with a fixed item height shows whole items only.
  if (!(ListStyle() & LBS_NOINTEGRALHEIGHT) && !IsVariable()) {
    TWindowPos pos;
    pos.cy = Height();
    // Example: an item height of 16, insets of 2 and 2, and cy 97 give a client height of 93,
    // which is cut to 80, so cy becomes 84.
    AdjustIntegralHeight(pos);
    if (pos.cy != Height()) SetHeight(pos.cy);
  }
}

void TCustomListBox::DestroyWnd() {
  // Only window-side state is reset here; fItems, the selection and fTop survive, so RecreateWnd
  // keeps the contents and the scroll position.
  fMouseSelecting = false;
  fHasTabStops = false;
  fTabStops.clear();
  fHorzExtent = 0;
  fColumnWidth = 0;
  TWinControl::DestroyWnd();
}

// -- Properties -------------------------------------------------------------------------

void TCustomListBox::SetItems(TStrings* value) { fItemStrings->Assign(value); }

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  RecreateWnd();
}

void TCustomListBox::SetColumns(int32_t value) {
  if (fColumns == value) return;
  // Going between zero and nonzero columns toggles LBS_MULTICOLUMN, which needs a new window;
  // changing only the count just sets the column width.
  if (fColumns == 0 || value == 0) {
    fColumns = value;
    RecreateWnd();
  } else {
    fColumns = value;
    if (HandleAllocated() && Width() > 0)
      Perform(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, (Width() + fColumns - 3) / fColumns)), 0);
  }
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (fExtendedSelect == value) return;
  fExtendedSelect = value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value) {
  if (fIntegralHeight == value) return;
  fIntegralHeight = value;
  RecreateWnd();
}

int32_t TCustomListBox::ItemHeight() const {
  // A standard box with a window reports the font-based height, and otherwise the stored value.
  if (HandleAllocated() && fStyle == lbStandard) return StdItemHeight();
  return fItemHeight;
}

void TCustomListBox::SetItemHeight(int32_t value) {
  // Zero and negative heights are ignored.
  if (fItemHeight == value || value <= 0) return;
  fItemHeight = value;
  RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (fMultiSelect == value) return;
  // The selection carries over from one mode to the other.
  if (value) {
    for (TItem& item : fItems) item.Selected = false;
    if (fCurSel >= 0 && fCurSel < static_cast<int32_t>(fItems.size())) fItems[static_cast<size_t>(fCurSel)].Selected = true;
    fCaret = fAnchor = fCurSel;
  } else {
    // Leaving multi-select, the first selected item becomes the single selection (-1 if none) and
    // the per-item flags are cleared. Entering it, only the old current item is selected and
    // becomes the caret and the anchor.
    fCurSel = -1;
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i].Selected && fCurSel < 0) fCurSel = static_cast<int32_t>(i);
    for (TItem& item : fItems) item.Selected = false;
  }
  fMultiSelect = value;
  RecreateWnd();
  Invalidate();
}

void TCustomListBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  if (value) {
    // Existing items take their sorted places; the selection follows them.
    size_t cur = fCurSel >= 0 && fCurSel < static_cast<int32_t>(fItems.size()) ? static_cast<size_t>(fCurSel) : SIZE_MAX;
    std::vector<std::pair<TItem, size_t>> tagged;
    for (size_t i = 0; i < fItems.size(); ++i) tagged.emplace_back(fItems[i], i);
    // stable_sort keeps items that compare equal in their old order; the tag holds each item's old
    // index so fCurSel can follow its item. Example: Pear, Apple, Fig with Pear current become
    // Apple, Fig, Pear with fCurSel 2.
    std::stable_sort(tagged.begin(), tagged.end(), [](const auto& a, const auto& b) {
      return AnsiCompareText(a.first.Text, b.first.Text) < 0;
    });
    for (size_t i = 0; i < tagged.size(); ++i) {
      fItems[i] = tagged[i].first;
      if (tagged[i].second == cur) fCurSel = static_cast<int32_t>(i);
    }
    // In single-select mode the caret follows the remapped selection.
    fCaret = IsMulti() ? fCaret : fCurSel;
  }
  RecreateWnd();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  RecreateWnd();
  Invalidate();
}

void TCustomListBox::SetTabWidth(int32_t value) {
  if (value < 0) value = 0;
  if (fTabWidth == value) return;
  fTabWidth = value;
  RecreateWnd();
}

int32_t TCustomListBox::ItemIndex() const {
  auto* self = const_cast<TCustomListBox*>(this);
  // In multi-select mode ItemIndex is the caret (the focused item), not a selection.
  return static_cast<int32_t>(self->Perform(IsMulti() ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int32_t value) {
  // No message is sent when the index is already the value asked for.
  if (ItemIndex() == value) return;
  if (IsMulti())
    Perform(LB_SETCARETINDEX, static_cast<WPARAM>(value), 0);
  else
    Perform(LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

int32_t TCustomListBox::SelCount() const {
  return static_cast<int32_t>(const_cast<TCustomListBox*>(this)->Perform(LB_GETSELCOUNT, 0, 0));
}

bool TCustomListBox::Selected(int32_t index) const {
  LRESULT r = const_cast<TCustomListBox*>(this)->Perform(LB_GETSEL, static_cast<WPARAM>(index), 0);
  if (r == LB_ERR) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return r != 0;
}

void TCustomListBox::SetSelected(int32_t index, bool value) {
  // In multi-select mode each item's flag is set, and a bad index throws. In single-select mode
  // true makes the item current, while false clears the selection only if that item is the current
  // one.
  if (IsMulti()) {
    if (Perform(LB_SETSEL, value ? 1 : 0, index) == LB_ERR)
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  } else if (value) {
    SetItemIndex(index);
  } else if (ItemIndex() == index) {
    SetItemIndex(-1);
  }
}

int32_t TCustomListBox::TopIndex() const {
  return static_cast<int32_t>(const_cast<TCustomListBox*>(this)->Perform(LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int32_t value) {
  if (TopIndex() != value) Perform(LB_SETTOPINDEX, static_cast<WPARAM>(value), 0);
}

void TCustomListBox::Clear() { fItemStrings->Clear(); }

// -- Geometry ---------------------------------------------------------------------------

int32_t TCustomListBox::StdItemHeight() const {
  // A standard box uses the font's tmHeight, and owner-draw boxes use fItemHeight; both are at
  // least 1.
  if (fStyle == lbStandard && !IsOwnerDraw()) return std::max(1, Font()->Instance().Metrics().tmHeight);
  return std::max(1, fItemHeight);
}

int32_t TCustomListBox::HeightOf(int32_t index) const {
  if (IsVariable() && index >= 0 && index < static_cast<int32_t>(fItems.size())) {
    int32_t h = fItems[static_cast<size_t>(index)].Height;
    // An item that has not been measured yet (height 0) falls back to fItemHeight.
    return h > 0 ? h : std::max(1, fItemHeight);
  }
  return StdItemHeight();
}

int32_t TCustomListBox::PerColumn() const { return std::max(1, ClientHeight() / StdItemHeight()); }

int32_t TCustomListBox::ColumnWidth() const {
  if (fColumnWidth > 0) return fColumnWidth;
  return std::max(1, fColumns > 0 ? (Width() + fColumns - 3) / fColumns : ClientWidth());
}

int32_t TCustomListBox::VisibleCount() const {
  int32_t client = ClientHeight();
  // For multi-column boxes this is the rows per column times the whole columns that fit; for
  // variable heights it is the items from fTop that fit entirely. The result is always at least 1.
  if (ListStyle() & LBS_MULTICOLUMN) return PerColumn() * std::max(1, ClientWidth() / ColumnWidth());
  if (!IsVariable()) return std::max(1, client / StdItemHeight());
  int32_t n = 0, y = 0;
  for (int32_t i = fTop; i < static_cast<int32_t>(fItems.size()); ++i) {
    y += HeightOf(i);
    if (y > client) break;
    ++n;
  }
  return std::max(1, n);
}

TRect TCustomListBox::ItemRect(int32_t index) const {
  TRect r;
  const_cast<TCustomListBox*>(this)->Perform(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

// Returns the item under pos, or -1 outside the client area. With existing false, a point below
// the last item returns the item count (one past the end).
int32_t TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
  if (PtInRect(ClientRect(), pos)) {
    auto count = static_cast<int32_t>(fItems.size());
    int32_t result = TopIndex();
    if (result < count) {
      while (result < count) {
        if (PtInRect(ItemRect(result), pos)) return result;
        ++result;
      }
      if (!existing) return result;
    }
  }
  return -1;
}

// -- Items ------------------------------------------------------------------------------

int32_t TCustomListBox::SortedPosition(const std::string& text) const {
  // upper_bound puts new text after any equal items; fItems must already be sorted.
  auto it = std::upper_bound(fItems.begin(), fItems.end(), text, [](const std::string& t, const TItem& item) {
    return AnsiCompareText(t, item.Text) < 0;
  });
  return static_cast<int32_t>(it - fItems.begin());
}

int32_t TCustomListBox::Insert(int32_t index, const std::string& text) {
  TItem item;
  item.Text = text;
  // The index is not checked, so callers must pass 0..size.
  fItems.insert(fItems.begin() + index, item);
  // Indexes at or after the insertion point move up, so they still name the same items; -1 stays
  // -1.
  auto shift = [index](int32_t& i) {
    if (i >= index) ++i;
  };
  shift(fCurSel);
  shift(fCaret);
  shift(fAnchor);
  if (fCaret < 0 && IsMulti()) fCaret = 0;
  MeasureOne(index);
  UpdateScrollBars();
  Invalidate();
  return index;
}

void TCustomListBox::MeasureOne(int32_t index) {
  if (!HandleAllocated() || !IsVariable() || index < 0 || index >= static_cast<int32_t>(fItems.size())) return;
  TItem& item = fItems[static_cast<size_t>(index)];
  int32_t h = stdctrls::SendMeasureItem(this, ODT_LISTBOX, index, ClientWidth(), fItemHeight, item.Data);
  // The size is checked again because the measure call may have changed the item list.
  if (index < static_cast<int32_t>(fItems.size())) fItems[static_cast<size_t>(index)].Height = std::max(1, h);
}

void TCustomListBox::MeasureAll() {
  if (!HandleAllocated()) return;
  // Variable boxes measure every item; fixed owner-draw boxes ask once with index 0, and a
  // non-positive answer keeps the old fItemHeight.
  if (IsVariable()) {
    for (int32_t i = 0; i < static_cast<int32_t>(fItems.size()); ++i) MeasureOne(i);
  } else if (IsOwnerDraw()) {
    // One question for the height of every item.
    int32_t h = stdctrls::SendMeasureItem(this, ODT_LISTBOX, 0, ClientWidth(), fItemHeight, 0);
    if (h > 0) fItemHeight = h;
  }
}

// -- Selection -----------------------------------------------------------------------------

void TCustomListBox::SetCaret(int32_t index, bool scroll) {
  fCaret = index;
  if (scroll) EnsureVisible(index);
  Invalidate();
}

void TCustomListBox::SelectOnly(int32_t index) {
  for (size_t i = 0; i < fItems.size(); ++i) fItems[i].Selected = static_cast<int32_t>(i) == index;
  fAnchor = fCaret = index;
  EnsureVisible(index);
  Invalidate();
}

void TCustomListBox::SelectRange(int32_t from, int32_t to, bool clearOthers) {
  // With no anchor (-1) the range is just `to`. Example: anchor 2 and to 5 select items 2..5,
  // clearing the rest when clearOthers is set.
  if (from < 0) from = to;
  int32_t a = std::min(from, to), b = std::max(from, to);
  for (int32_t i = 0; i < static_cast<int32_t>(fItems.size()); ++i) {
    if (i >= a && i <= b)
      fItems[static_cast<size_t>(i)].Selected = true;
    else if (clearOthers)
      fItems[static_cast<size_t>(i)].Selected = false;
  }
  Invalidate();
}

void TCustomListBox::EnsureVisible(int32_t index) {
  auto count = static_cast<int32_t>(fItems.size());
  if (index < 0 || index >= count) return;
  // Multi-column boxes scroll by whole columns. Example: with 6 items per column, 2 columns shown
  // and fTop 0, index 14 is in column 2, so the top becomes 6.
  if (ListStyle() & LBS_MULTICOLUMN) {
    int32_t per = PerColumn();
    int32_t cols = std::max(1, ClientWidth() / ColumnWidth());
    int32_t col = index / per, topCol = fTop / per;
    if (col < topCol)
      ChangeTop(col * per);
    else if (col >= topCol + cols)
      ChangeTop((col - cols + 1) * per);
    return;
  }
  if (index < fTop) {
    ChangeTop(index);
    return;
  }
  if (!IsVariable()) {
    int32_t visible = std::max(1, ClientHeight() / StdItemHeight());
    // Example: with 6 visible items, fTop 0 and index 8, the top becomes 3, so item 8 is the last
    // row.
    if (index >= fTop + visible) ChangeTop(index - visible + 1);
    return;
  }
  // Variable heights: the first top from which `index` fits entirely.
  int32_t client = ClientHeight(), y = 0;
  for (int32_t i = fTop; i <= index; ++i) y += HeightOf(i);
  int32_t top = fTop;
  // Items are dropped from the top until the sum fits, but never past index itself, so an item
  // taller than the client ends up at the top.
  while (y > client && top < index) {
    y -= HeightOf(top);
    ++top;
  }
  ChangeTop(top);
}

// Returns true only when the top moved. Multi-column tops snap to a column start. Example: 20
// items, 6 per column and 2 columns give maxTop 12, so 10 becomes 6.
bool TCustomListBox::ChangeTop(int32_t top) {
  auto count = static_cast<int32_t>(fItems.size());
  int32_t maxTop = 0;
  if (ListStyle() & LBS_MULTICOLUMN) {
    int32_t per = PerColumn();
    int32_t cols = std::max(1, ClientWidth() / ColumnWidth());
    int32_t totalCols = (count + per - 1) / per;
    maxTop = std::max(0, totalCols - cols) * per;
    top = std::clamp(top, 0, maxTop) / per * per;
  } else if (!IsVariable()) {
    maxTop = std::max(0, count - std::max(1, ClientHeight() / StdItemHeight()));
    top = std::clamp(top, 0, maxTop);
  } else {
    int32_t client = ClientHeight(), y = 0;
    maxTop = count;
    while (maxTop > 0 && y + HeightOf(maxTop - 1) <= client) y += HeightOf(--maxTop);
    top = std::clamp(top, 0, std::max(0, std::min(maxTop, count - 1)));
  }
  if (top == fTop) return false;
  fTop = top;
  Invalidate();
  UpdateScrollBars();
  return true;
}

bool TCustomListBox::NotifySelChange() {
  // Without LBS_NOTIFY nothing is sent and true is returned; otherwise the result is whatever
  // NotifyParent returns.
  if (!(ListStyle() & LBS_NOTIFY)) return true;
  return stdctrls::NotifyParent(this, LBN_SELCHANGE);
}

void TCustomListBox::UpdateScrollBars() {
  // fUpdatingBars blocks re-entry, since the frame change below alters the client size and may
  // call back into this method.
  if (!HandleAllocated() || fUpdatingBars) return;
  fUpdatingBars = true;
  auto count = static_cast<int32_t>(fItems.size());
  bool multiColumn = (ListStyle() & LBS_MULTICOLUMN) != 0;
  // Twice: showing one bar narrows the room for the other.
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass recomputes the need from the current client size and stops as soon as the style
    // already matches, for at most three passes.
    auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
    bool needV = false, needH = false;
    if (multiColumn) {
      int32_t per = PerColumn();
      int32_t cols = std::max(1, ClientWidth() / ColumnWidth());
      needH = fWantHScroll && (count + per - 1) / per > cols;
    } else {
      int32_t total = 0;
      for (int32_t i = 0; i < count; ++i) total += HeightOf(i);
      needV = fWantVScroll && total > ClientHeight();
      needH = fWantHScroll && fHorzExtent > ClientWidth();
    }
    uint32_t wanted = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (needH ? WS_HSCROLL : 0) | (needV ? WS_VSCROLL : 0);
    if (wanted == style) break;
    SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(wanted));
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  if (style & WS_VSCROLL) {
    TScrollInfo si;
    si.nPage = VisibleCount();
    si.nMax = std::max(0, count - si.nPage);
    // The vertical position is in items, so it is fTop.
    si.nPos = fTop;
    SetScrollInfo(Handle(), SB_VERT, si, true);
  }
  if (style & WS_HSCROLL) {
    TScrollInfo si;
    // Multi-column boxes scroll horizontally in columns; otherwise the bar is in pixels, from
    // fHorzExtent and fScrollX.
    if (multiColumn) {
      int32_t per = PerColumn();
      int32_t cols = std::max(1, ClientWidth() / ColumnWidth());
      si.nPage = cols;
      si.nMax = std::max(0, (count + per - 1) / per - cols);
      si.nPos = fTop / per;
    } else {
      si.nPage = ClientWidth();
      si.nMax = std::max(0, fHorzExtent - ClientWidth());
      si.nPos = fScrollX;
    }
    SetScrollInfo(Handle(), SB_HORZ, si, true);
  }
  fUpdatingBars = false;
  // The room changed: keep the top within reach.
  if (!multiColumn) fScrollX = std::clamp(fScrollX, 0, std::max(0, fHorzExtent - ClientWidth()));
}

void TCustomListBox::AdjustIntegralHeight(TWindowPos& pos) {
  if (pos.flags & SWP_NOSIZE) return;
  TRect in = GetNonClientInsets(Handle());
  int32_t h = StdItemHeight();
  int32_t client = pos.cy - in.Top - in.Bottom;
  if (client > h) pos.cy = client - client % h + in.Top + in.Bottom;
}

// -- Keys, characters and the mouse -------------------------------------------------------

void TCustomListBox::HandleKey(uint16_t key, bool shift, bool ctrl) {
  auto count = static_cast<int32_t>(fItems.size());
  // Nothing happens for an empty list. Moves start from the caret (multi) or the current
  // selection, and with neither set any move key goes to item 0.
  if (count == 0) return;
  bool multi = IsMulti(), extended = IsExtended();
  int32_t cur = multi ? fCaret : fCurSel;
  // A page is one less than the visible count, so one item of overlap stays. Example: 6 visible
  // items with cur 2 make VK_NEXT go to 7.
  int32_t page = std::max(1, VisibleCount() - 1);
  bool multiColumn = (ListStyle() & LBS_MULTICOLUMN) != 0;
  int32_t target;
  switch (key) {
    case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: target = cur < 0 ? 0 : cur + 1; break;
    case VK_LEFT: target = cur < 0 ? 0 : cur - (multiColumn ? PerColumn() : 1); break;
    case VK_RIGHT: target = cur < 0 ? 0 : cur + (multiColumn ? PerColumn() : 1); break;
    case VK_PRIOR: target = cur < 0 ? 0 : cur - page; break;
    case VK_NEXT: target = cur < 0 ? 0 : cur + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_SPACE: {
      if (!multi) return;
      int32_t c = std::clamp(fCaret, 0, count - 1);
      // Plain multiple select, or Ctrl, toggles the caret item and makes it the anchor; extended
      // with Shift selects anchor..caret only; extended alone selects just the caret item.
      if (!extended || ctrl) {
        fItems[static_cast<size_t>(c)].Selected = !fItems[static_cast<size_t>(c)].Selected;
        fAnchor = c;
      } else if (shift) {
        SelectRange(fAnchor, c, true);
      } else {
        SelectOnly(c);
      }
      fCaret = c;
      Invalidate();
      NotifySelChange();
      return;
    }
    default: return;
  }
  target = std::clamp(target, 0, count - 1);
  if (!multi) {
    // In single-select mode the caret follows the target, and a notification goes out only when
    // the selection changed.
    fCaret = target;
    EnsureVisible(target);
    if (target != fCurSel) {
      fCurSel = target;
      Invalidate();
      NotifySelChange();
    }
    return;
  }
  if (!extended || ctrl) {
    // The focus rectangle moves alone; Space selects.
    SetCaret(target, true);
    return;
  }
  // Shift keeps the anchor and replaces the selection with anchor..target; a plain arrow selects
  // only the target, which then becomes the anchor.
  if (shift) {
    fCaret = target;
    EnsureVisible(target);
    SelectRange(fAnchor, target, true);
  } else {
    SelectOnly(target);
  }
  NotifySelChange();
}

void TCustomListBox::TypeAhead(char32_t ch) {
  auto count = static_cast<int32_t>(fItems.size());
  // Control characters and DEL are ignored, and so is Space in multi-select mode, where HandleKey
  // uses it to toggle.
  if (count == 0 || ch < 32 || ch == 127) return;
  if (ch == ' ' && IsMulti()) return;
  uint64_t now = GetTickCount64();
  // The typed prefix starts over when more than 1000 ms passed since the last character.
  if (now - fTypedTick > 1000) fTypedPrefix.clear();
  fTypedTick = now;
  fTypedPrefix += Utf8Encode(ch);
  // The same key again steps to the next item with that letter.
  bool repeated = true;
  std::string first = Utf8Encode(stdctrls::CharAt(fTypedPrefix, 0));
  for (size_t i = 0; i < fTypedPrefix.size(); i = stdctrls::NextCharPos(fTypedPrefix, i))
    if (Utf8Encode(stdctrls::CharAt(fTypedPrefix, i)) != first) repeated = false;
  // Example: "b","b" typed quickly counts as repeated, so the search uses "b" from the item after
  // the current one; "bo" searches from the current item itself, which may already match.
  std::string prefix = repeated ? first : fTypedPrefix;
  int32_t cur = IsMulti() ? fCaret : fCurSel;
  int32_t start = repeated ? cur + 1 : std::max(0, cur);
  for (int32_t k = 0; k < count; ++k) {
    // The search wraps round past the last item back to the first.
    int32_t i = ((start < 0 ? 0 : start) + k) % count;
    if (!stdctrls::StartsWithText(fItems[static_cast<size_t>(i)].Text, prefix)) continue;
    if (IsMulti()) {
      if (IsExtended())
        SelectOnly(i);
      else
        SetCaret(i, true);
    } else {
      fCaret = i;
      EnsureVisible(i);
      if (i == fCurSel) return;
      fCurSel = i;
      Invalidate();
    }
    NotifySelChange();
    return;
  }
}

void TCustomListBox::ItemClicked(int32_t index, bool shift, bool ctrl, bool dragging) {
  auto count = static_cast<int32_t>(fItems.size());
  if (index < 0 || index >= count) return;
  // In single-select mode a drag notifies only when it moves the selection, while a click always
  // notifies.
  if (!IsMulti()) {
    bool changed = fCurSel != index;
    fCurSel = fCaret = index;
    EnsureVisible(index);
    Invalidate();
    if (changed || !dragging) NotifySelChange();
    return;
  }
  if (!IsExtended()) {
    // A plain multiple-select box ignores drags; a click toggles the item and makes it the caret
    // and the anchor.
    if (dragging) return;
    fItems[static_cast<size_t>(index)].Selected = !fItems[static_cast<size_t>(index)].Selected;
    fCaret = fAnchor = index;
    EnsureVisible(index);
    Invalidate();
    NotifySelChange();
    return;
  }
  if (dragging) {
    if (fCaret == index) return;
    fCaret = index;
    EnsureVisible(index);
    // Extended drags stretch the range from the anchor, clearing other items unless fCtrlDrag is
    // set.
    SelectRange(fAnchor, index, !fCtrlDrag);
  } else if (shift) {
    fCaret = index;
    EnsureVisible(index);
    // Shift+Ctrl adds the range while keeping the other selected items.
    SelectRange(fAnchor, index, !ctrl);
  } else if (ctrl) {
    fItems[static_cast<size_t>(index)].Selected = !fItems[static_cast<size_t>(index)].Selected;
    fAnchor = fCaret = index;
    Invalidate();
  } else {
    SelectOnly(index);
  }
  NotifySelChange();
}

// -- Framework messages -----------------------------------------------------------------

void TCustomListBox::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    case LBN_SELCHANGE: {
      TObjectGuard guard(this);
      TControl::Changed();
      // Click is skipped if the box was destroyed during Changed.
      if (guard.Destroyed()) return;
      Click();
      break;
    }
    case LBN_DBLCLK: DblClick(); break;
    default: break;
  }
}

void TCustomListBox::CNDrawItem(TWMDrawItem& message) {
  TDrawItemStruct* item = message.DrawItemStruct();
  if (item == nullptr) return;
  // DrawOwnerDrawItem prepares fCanvas and calls DrawItem for the item.
  stdctrls::DrawOwnerDrawItem(*this, *fCanvas, *item, [this](int32_t index, TRect rect, TOwnerDrawState state) {
    DrawItem(index, rect, state);
  });
  message.Result = 1;
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& message) {
  TMeasureItemStruct* item = message.MeasureItemStruct();
  if (item == nullptr) return;
  // The height starts as fItemHeight; only lbOwnerDrawVariable lets MeasureItem change it, and a
  // negative result is stored as 0.
  auto height = static_cast<int32_t>(fItemHeight);
  item->itemHeight = static_cast<uint32_t>(height);
  if (fStyle == lbOwnerDrawVariable) {
    MeasureItem(static_cast<int32_t>(item->itemID), height);
    item->itemHeight = static_cast<uint32_t>(std::max(0, height));
  }
  message.Result = 1;
}

void TCustomListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  // OnDrawItem replaces the default drawing entirely; otherwise the rect is filled and the text is
  // drawn 2 pixels in, with tab stops when LBS_USETABSTOPS is set.
  if (fOnDrawItem) {
    fOnDrawItem(this, index, rect, state);
    return;
  }
  fCanvas->FillRect(rect);
  if (index >= 0 && index < static_cast<int32_t>(fItems.size())) {
    const std::string& text = fItems[static_cast<size_t>(index)].Text;
    if (ListStyle() & LBS_USETABSTOPS)
      fCanvas->TabbedTextOut(rect.Left + 2, rect.Top, text, PixelTabs(), rect.Left + 2);
    else
      fCanvas->TextOut(rect.Left + 2, rect.Top, text);
  }
}

void TCustomListBox::MeasureItem(int32_t index, int32_t& height) {
  if (fOnMeasureItem) fOnMeasureItem(this, index, height);
}

void TCustomListBox::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomListBox::StaticClass(), message);
  // A new font changes the fixed item height, so the top is re-clamped to the new room.
  ChangeTop(fTop);
  UpdateScrollBars();
  Invalidate();
}

void TCustomListBox::CMCtl3DChanged(TMessage& message) {
  // Only a single border depends on Ctl3D (CreateParams swaps it for a client edge), so only then
  // is the window rebuilt.
  if (fBorderStyle == bsSingle) RecreateWnd();
  DispatchInherited(TCustomListBox::StaticClass(), message);
}

void TCustomListBox::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TCustomListBox::StaticClass(), message);
  Invalidate();
}

// PaintWindow fills the whole client area itself, so the background erase is skipped.
void TCustomListBox::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

// -- Painting ------------------------------------------------------------------------------

std::vector<int32_t> TCustomListBox::PixelTabs() const {
  // Tabs are converted from dialog units to pixels as du * unit / 4. With no tab stops set there
  // is a stop every 32 units; an empty set gives 2 units; one value gives even spacing; several
  // give those positions. Example: a unit of 8 makes the 32-unit default 64 pixels.
  int32_t unit = LOWORD(static_cast<uintptr_t>(GetDialogBaseUnits()));
  std::vector<int32_t> px;
  if (!fHasTabStops) {
    px.push_back(std::max(1, 32 * unit / 4));
  } else if (fTabStops.empty()) {
    px.push_back(std::max(1, 2 * unit / 4));
  } else if (fTabStops.size() == 1) {
    px.push_back(std::max(1, fTabStops[0] * unit / 4));
  } else {
    for (int32_t du : fTabStops) px.push_back(du * unit / 4);
  }
  return px;
}

void TCustomListBox::PaintStandardItem(TCanvas& c, int32_t index, const TRect& r, uint32_t state) {
  bool selected = (state & ODS_SELECTED) != 0;
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(selected ? clHighlight : Color());
  c.FillRect(r);
  c.Font()->Assign(Font());
  c.Font()->SetColor(selected ? clHighlightText : (state & ODS_DISABLED) ? clGrayText : Font()->Color());
  c.SetBkMode(TRANSPARENT);
  const std::string& text = fItems[static_cast<size_t>(index)].Text;
  if (ListStyle() & LBS_USETABSTOPS)
    c.TabbedTextOut(r.Left + 2, r.Top, text, PixelTabs(), r.Left + 2);
  else
    c.TextOut(r.Left + 2, r.Top, text);
  if (state & ODS_FOCUS) {
    // The focus rectangle's look depends on the text and background colours, so they are fixed to
    // black and white first.
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(r);
  }
}

void TCustomListBox::PaintWindow(HDC dc) {
  TDCCanvas c(dc);
  TRect client = ClientRect();
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(client);
  auto count = static_cast<int32_t>(fItems.size());
  bool focused = Focused(), enabled = Enabled(), owner = IsOwnerDraw(), multi = IsMulti();
  bool multiColumn = (ListStyle() & LBS_MULTICOLUMN) != 0;
  // An owner-draw handler may destroy the box or change its items, so drawing stops if it was
  // destroyed or SendDrawItem fails, and count is re-read after each item.
  TObjectGuard guard(this);
  for (int32_t i = fTop; i < count; ++i) {
    TRect r = ItemRect(i);
    // Drawing stops at the first item that starts past the client's right edge (columns) or bottom
    // edge.
    if (multiColumn ? r.Left >= client.Right : r.Top >= client.Bottom) break;
    bool selected = multi ? fItems[static_cast<size_t>(i)].Selected : i == fCurSel;
    // The focus rectangle is drawn only while the box has the focus.
    bool caret = i == (multi ? fCaret : fCurSel) && focused;
    uint32_t state = (selected ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    if (owner) {
      if (!stdctrls::SendDrawItem(this, ODT_LISTBOX, i, ODA_DRAWENTIRE, state, dc, r, fItems[static_cast<size_t>(i)].Data))
        return;
      if (guard.Destroyed()) return;
      count = static_cast<int32_t>(fItems.size());
    } else {
      PaintStandardItem(c, i, r, state);
    }
  }
  if (count == 0 && focused) {
    // An empty list that has the focus shows it where the first item would be.
    TRect r{0, 0, client.Right, StdItemHeight()};
    if (owner) {
      stdctrls::SendDrawItem(this, ODT_LISTBOX, -1, ODA_FOCUS, ODS_FOCUS, dc, r, 0);
    } else {
      c.SetTextColor(clBlack);
      c.SetBkColor(clWhite);
      c.DrawFocusRect(r);
    }
  }
}

}  // namespace plat
