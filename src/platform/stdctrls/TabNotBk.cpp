// TTabbedNotebook: rows of tabs over a framed page area that holds an
// inner notebook of TTabPage pages; page changes go through OnChange.
#include "platform/stdctrls/TabNotBk.h"

#include <algorithm>

#include "platform/core/Filer.h"

namespace plat {

KIV_BEGIN_CLASS(TTabPage)
KIV_END_CLASS

KIV_BEGIN_CLASS(TTabbedNotebook)
  for (const char* name : {"Align", "Enabled", "Font"}) b.Publish(name);
  // PageIndex is stored unless 0; while loading, SetPageIndex only records the value, and Loaded
  // hands it to the inner notebook once every page has been read.
  b.Prop("PageIndex", &TTabbedNotebook::PageIndex, &TTabbedNotebook::SetPageIndex).Default(0);
  // The pages are written as child components through GetChildren, so the page list itself is not
  // stored.
  b.Prop("Pages", &TTabbedNotebook::Pages, &TTabbedNotebook::SetPages).Stored(false);
  for (const char* name : {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop"})
    b.Publish(name);
  b.Prop("TabFont", &TTabbedNotebook::TabFont, &TTabbedNotebook::SetTabFont);
  b.Prop("TabsPerRow", &TTabbedNotebook::TabsPerRow, &TTabbedNotebook::SetTabsPerRow).Default(3);
  b.Publish("Visible");
  b.Prop("OnChange", &TTabbedNotebook::OnChange, &TTabbedNotebook::SetOnChange);
  for (const char* name : {"OnClick", "OnEnter", "OnExit"}) b.Publish(name);
  // Ctrl+Tab page turning arrives as a dialog key; WM_SIZE repaints because tab widths follow
  // Width.
  b.Message(CM_DIALOGKEY, &TTabbedNotebook::CMDialogKey);
  b.Message(WM_SIZE, &TTabbedNotebook::WMSize);
KIV_END_CLASS

// The pages' notebook: makes tab pages and fills the page area.
class TTabbedNotebook::TInnerNotebook : public TNotebook {
public:
  // The inner notebook fills the framed page area that AdjustClientRect leaves below the tabs.
  explicit TInnerNotebook(TTabbedNotebook* owner) : TNotebook(owner) {
    SetAlign(alClient);
    // Replaces the existing page 0 with one inserted now, when CreatePage dispatches to this
    // class's override, so even the first page is a TTabPage.
    delete PageControl(0);
    InsertPage(0, "Default");
  }
  using TNotebook::BeginReadPages;
  using TNotebook::EndReadPages;

protected:
  TPage* CreatePage() override { return new TTabPage(this); }
};

TTabbedNotebook::TTabbedNotebook(TComponent* owner) : TCustomControl(owner), fTabFont(std::make_unique<TFont>()) {
  // Controls go onto the pages, not onto the tabbed notebook; Click is raised by SetPageIndex
  // after a page change rather than by plain mouse clicks.
  fControlStyle -= csAcceptsControls;
  fControlStyle -= csClickEvents;
  fTabFont->SetName("MS Sans Serif");
  fTabFont->SetSize(8);
  // Any change to the tab font relays out and repaints, since the row height comes from this font.
  fTabFont->SetOnChange(TNotifyEvent(this, &TTabbedNotebook::TabFontChanged));
  SetBounds(0, 0, 300, 250);
  SetTabStop(true);
  fNotebook = new TInnerNotebook(this);
  fNotebook->SetParent(this);
}

// Detaches the font's handler before the font is freed with the members, so no change notice
// reaches this half-destroyed control.
TTabbedNotebook::~TTabbedNotebook() { fTabFont->SetOnChange({}); }

void TTabbedNotebook::TabFontChanged(TObject*) {
  Realign();
  Invalidate();
}

TStrings* TTabbedNotebook::Pages() const { return fNotebook->Pages(); }

void TTabbedNotebook::SetPages(TStrings* value) {
  fNotebook->SetPages(value);
  Invalidate();
}

// While loading, the pages are not all read yet, so the value last given to SetPageIndex is
// reported.
int32_t TTabbedNotebook::PageIndex() const { return Loading() ? fLoadedIndex : fNotebook->PageIndex(); }

bool TTabbedNotebook::CanChange(int32_t newTab) {
  bool allow = true;
  if (fOnChange) fOnChange(this, newTab, allow);
  return allow;
}

void TTabbedNotebook::SetPageIndex(int32_t value) {
  if (Loading()) {
    fLoadedIndex = value;
    return;
  }
  // The same page, negative or past-the-end values do nothing, and neither OnChange nor Click
  // fires.
  if (value == fNotebook->PageIndex() || value < 0 || value >= fNotebook->PageCount()) return;
  // OnChange and Click run user code that may free this control; the guard lets the method stop
  // before touching it again.
  TObjectGuard guard(this);
  if (!CanChange(value) || guard.Destroyed()) return;
  fNotebook->SetPageIndex(value);
  Invalidate();
  Click();
}

std::string TTabbedNotebook::ActivePage() const { return fNotebook->ActivePage(); }

void TTabbedNotebook::SetActivePage(const std::string& value) {
  // The first page with that name wins; a name no page has leaves the page unchanged.
  for (int32_t i = 0; i < fNotebook->PageCount(); ++i)
    if (fNotebook->PageName(i) == value) {
      SetPageIndex(i);
      return;
    }
}

TPage* TTabbedNotebook::PageControl(int32_t index) const { return fNotebook->PageControl(index); }

void TTabbedNotebook::ShowControl(TControl* control) {
  // Climbs from the control through its parents until one is a page of the inner notebook; a
  // control outside the notebook changes nothing.
  for (TControl* c = control; c != nullptr; c = c->Parent())
    for (int32_t i = 0; i < fNotebook->PageCount(); ++i)
      if (fNotebook->PageObject(i) == c) {
        SetPageIndex(i);
        return;
      }
}

void TTabbedNotebook::SetTabsPerRow(int32_t value) {
  // At least one tab per row, which RowCount and TabRect rely on as a divisor.
  value = std::max(1, value);
  if (value == fTabsPerRow) return;
  fTabsPerRow = value;
  Realign();
  Invalidate();
}

void TTabbedNotebook::SetTabFont(TFont* value) { fTabFont->Assign(value); }

// -- Layout ------------------------------------------------------------------------------

int32_t TTabbedNotebook::RowCount() const {
  // No pages still count as one row, so the tab area keeps its height. Example: 7 pages at 3 per
  // row give (7 + 2) / 3 = 3 rows.
  int32_t count = std::max(1, fNotebook->PageCount());
  return (count + fTabsPerRow - 1) / fTabsPerRow;
}

int32_t TTabbedNotebook::TabRowHeight() const {
  // Measures with the tab font on the canvas, plus 6 pixels of padding for the row.
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(fTabFont.get());
  return canvas->TextHeight("Ag") + 6;
}

// Two pixels above the rows leave room for the selected tab to stand out.
int32_t TTabbedNotebook::TabAreaHeight() const { return 2 + RowCount() * TabRowHeight(); }

TRect TTabbedNotebook::TabRect(int32_t index) const {
  if (index < 0 || index >= fNotebook->PageCount()) return {};
  int32_t rows = RowCount();
  int32_t rowHeight = TabRowHeight();
  // With no page selected, page 0 is laid out as the selected one.
  int32_t selected = std::max(0, fNotebook->PageIndex());
  int32_t row = index / fTabsPerRow;
  int32_t selectedRow = selected / fTabsPerRow;
  // The selected tab's row sits next to the pages, the others keep their order above it.
  int32_t shown = (row - selectedRow - 1 + 2 * rows) % rows;
  // Example: Width 300 and 3 per row give (300 - 4) / 3 = 98 pixels per tab, the first starting at
  // x = 2.
  int32_t tabWidth = std::max(1, (Width() - 4) / fTabsPerRow);
  int32_t x = 2 + (index % fTabsPerRow) * tabWidth;
  int32_t y = 2 + shown * rowHeight;
  TRect r{x, y, x + tabWidth, y + rowHeight};
  // The selected tab grows by 2 pixels left, up and right and by 1 down, so it stands above and
  // overlaps its neighbours and reaches into the page frame.
  if (index == selected) r = {r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1};
  return r;
}

int32_t TTabbedNotebook::TabAtPos(TPoint pos) const {
  int32_t selected = fNotebook->PageIndex();
  // The selected tab is tested first because its enlarged rectangle overlaps its neighbours.
  if (selected >= 0 && PtInRect(TabRect(selected), pos)) return selected;
  for (int32_t i = 0; i < fNotebook->PageCount(); ++i)
    if (PtInRect(TabRect(i), pos)) return i;
  return -1;
}

void TTabbedNotebook::AdjustClientRect(TRect& rect) {
  // The page rectangle sits 2 pixels inside the frame below the tab area; the max calls keep it
  // from turning inside out when the control is smaller than the tabs.
  rect = {2, TabAreaHeight() + 2, std::max(2, Width() - 2), std::max(TabAreaHeight() + 2, Height() - 2)};
}

void TTabbedNotebook::WMSize(TWMSize& message) {
  // Tab widths depend on Width, so the whole control is repainted after the inherited handling.
  DispatchInherited(TTabbedNotebook::StaticClass(), message);
  Invalidate();
}

// -- Painting and input ------------------------------------------------------------------

void TTabbedNotebook::Paint() {
  TCanvas& canvas = *Canvas();
  TRect client = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clBtnFace);
  canvas.FillRect(client);
  int32_t top = TabAreaHeight();
  // The raised frame of the page area starts right below the rows of tabs.
  TRect page{0, top, client.Right, client.Bottom};
  canvas.DrawEdge(page, EDGE_RAISED, BF_RECT);
  int32_t selected = fNotebook->PageIndex();
  canvas.Font()->Assign(fTabFont.get());
  // Pass 0 draws the unselected tabs and pass 1 only the selected one, so it lands on top of the
  // neighbours it overlaps.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < fNotebook->PageCount(); ++i) {
      if ((pass == 1) != (i == selected)) continue;
      TRect tab = TabRect(i);
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(clBtnFace);
      canvas.FillRect(tab);
      TRect edge = tab;
      // The bottom edge is left undrawn so the tab merges with the page.
      canvas.DrawEdge(edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
      if (i == selected) {
        // The selected tab opens into the page under it.
        canvas.FillRect({tab.Left + 2, tab.Bottom - 1, tab.Right - 2, tab.Bottom + 2});
      }
      std::string text = fNotebook->PageName(i);
      canvas.Brush()->SetStyle(bsClear);
      TRect textRect = tab;
      canvas.DrawText(text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      // The focus rectangle appears only on the selected tab and only while the control has the
      // focus.
      if (i == selected && Focused()) {
        TRect focus{tab.Left + 3, tab.Top + 3, tab.Right - 3, tab.Bottom - 2};
        canvas.SetTextColor(clBlack);
        canvas.SetBkColor(clWhite);
        canvas.DrawFocusRect(focus);
      }
    }
  }
}

void TTabbedNotebook::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // SetPageIndex can run OnChange and Click, which may free the control; then the inherited
  // handler must not run.
  TObjectGuard guard(this);
  if (button == mbLeft) {
    int32_t index = TabAtPos({x, y});
    if (index >= 0 && index != fNotebook->PageIndex()) SetPageIndex(index);
    if (guard.Destroyed()) return;
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

// Ctrl+Tab turns to the next page and Ctrl+Shift+Tab to the previous one,
// wherever the focus is inside the notebook.
void TTabbedNotebook::CMDialogKey(TWMKey& message) {
  TShiftState shift = GetShiftState();
  int32_t count = fNotebook->PageCount();
  if (message.CharCode() == VK_TAB && shift.Contains(ssCtrl) && count > 1) {
    // Stepping by count - 1 is one step back modulo count. Example: 4 pages on page 0 with Shift
    // give (0 + 3) % 4 = 3; without Shift page 3 goes to (3 + 1) % 4 = 0.
    int32_t step = shift.Contains(ssShift) ? count - 1 : 1;
    SetPageIndex((std::max(0, fNotebook->PageIndex()) + step) % count);
    // A nonzero Result marks the key as handled so it goes no further.
    message.Result = 1;
    return;
  }
  DispatchInherited(TTabbedNotebook::StaticClass(), message);
}

// -- Streaming -----------------------------------------------------------------------------

void TTabbedNotebook::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Each page is streamed as a child of the tabbed notebook, in page order.
  for (int32_t i = 0; i < fNotebook->PageCount(); ++i) proc(fNotebook->PageControl(i));
}

// Pages read back are owned by and placed on the inner notebook, matching where GetChildren found
// them.
TComponent* TTabbedNotebook::GetChildOwner() { return fNotebook; }

TComponent* TTabbedNotebook::GetChildParent() { return fNotebook; }

void TTabbedNotebook::ReadState(TReader& reader) {
  // Pages read from the stream are collected by the inner notebook until EndReadPages in Loaded.
  fNotebook->BeginReadPages();
  // Reset so that a stream without PageIndex, whose default 0 is not stored, selects the first
  // page.
  fLoadedIndex = 0;
  TCustomControl::ReadState(reader);
}

void TTabbedNotebook::Loaded() {
  TCustomControl::Loaded();
  // Only now are all pages present, so the index recorded while loading can be applied.
  fNotebook->EndReadPages(fLoadedIndex);
  Realign();
  Invalidate();
}

}  // namespace plat
