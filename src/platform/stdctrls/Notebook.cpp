// TNotebook, its pages (TPage) and TPageList: the notebook shows one page
// at a time, names its pages through Pages, and streams them as children.
#include "platform/stdctrls/Notebook.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TPageList)

KIV_BEGIN_CLASS(TPage)
  b.Publish("Caption");
  b.Publish("Height");
  b.Publish("TabOrder");
  // Visibility is left out of the stream because ShowPages sets each page's Visible from PageIndex
  // once loading ends.
  b.Publish("Visible").Stored(false);
  b.Publish("Width");
KIV_END_CLASS

KIV_BEGIN_CLASS(TNotebook)
  for (const char* name : {"Align", "Color", "Ctl3D", "DragCursor", "DragMode", "Font", "Enabled"}) b.Publish(name);
  b.Prop("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex).Default(0);
  // The pages are streamed as the notebook's children through GetChildren, so storing the name
  // list as well would describe them twice.
  b.Prop("Pages", &TNotebook::Pages, &TNotebook::SetPages).Stored(false);
  for (const char* name : {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                           "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver",
                           "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  b.Prop("OnPageChanged", &TNotebook::OnPageChanged, &TNotebook::SetOnPageChanged);
  b.Publish("OnStartDrag");
KIV_END_CLASS

// -- TPageList -------------------------------------------------------------------------

void TPageList::Check(int index, int count) const {
  // `count` is an exclusive upper bound: Get, Put, GetObject, Delete and Move pass Count(), while
  // Insert passes Count() + 1.
  if (index < 0 || index >= count) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string TPageList::Get(int index) const {
  Check(index, Count());
  return fContainer->PageName(index);
}

void TPageList::Put(int index, const std::string& s) {
  Check(index, Count());
  fContainer->SetPageName(index, s);
}

TObject* TPageList::GetObject(int index) const {
  Check(index, Count());
  return fContainer->PageObject(index);
}

void TPageList::Insert(int index, const std::string& s) {
  // An index equal to Count() is allowed here and appends: with 3 pages, Insert(3, ...) passes
  // Check(3, 4).
  Check(index, Count() + 1);
  fContainer->InsertPage(index, s);
}

void TPageList::Delete(int index) {
  Check(index, Count());
  fContainer->DeletePage(index);
}

// Pages go from the last one down. Each time the shown page goes while others remain, DeletePage
// turns to page 0 and fires OnPageChanged.
void TPageList::Clear() {
  while (Count() > 0) fContainer->DeletePage(Count() - 1);
}

void TPageList::Move(int curIndex, int newIndex) {
  // Equal indexes return before any check, so Move(7, 7) on a shorter list does not raise.
  if (curIndex == newIndex) return;
  Check(curIndex, Count());
  Check(newIndex, Count());
  fContainer->MovePage(curIndex, newIndex);
}

// -- TPage -------------------------------------------------------------------------------

TPage::TPage(TComponent* owner) : TCustomControl(owner) {
  // A page takes child controls while the notebook refuses them, so controls dropped on a notebook
  // land on its pages.
  fControlStyle += csAcceptsControls;
  // Pages start hidden and fill the notebook; only ShowPages makes one visible.
  SetVisible(false);
  SetAlign(alClient);
}

void TPage::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(Color());
  c.FillRect(ClientRect());
  // At design time a dashed outline marks the page's extent.
  if (Designing()) {
    c.Pen()->SetStyle(psDash);
    c.Pen()->SetColor(clBlack);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(ClientRect());
  }
}

void TPage::ReadState(TReader& reader) {
  // A page read into a notebook joins its pages in stream order.
  if (auto* notebook = ObjectCast<TNotebook>(Parent())) {
    // The search keeps a page from being listed twice if it is already in fPages.
    if (std::find(notebook->fPages.begin(), notebook->fPages.end(), this) == notebook->fPages.end())
      notebook->fPages.push_back(this);
  }
  TCustomControl::ReadState(reader);
}

// -- TNotebook ---------------------------------------------------------------------------

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner), fAccess(std::make_unique<TPageList>(this)) {
  // Children go on the pages, never on the notebook itself.
  fControlStyle -= csAcceptsControls;
  SetBounds(0, 0, 150, 150);
  // Construction trace: fPageIndex is -1, so InsertPage sets it to 0 and shows "Default". The
  // SetPageIndex(0) that follows then returns early because the value is unchanged. Reading from a
  // stream removes this page in BeginReadPages.
  InsertPage(0, "Default");
  SetPageIndex(0);
}

TNotebook::~TNotebook() = default;

void TNotebook::SetPages(TStrings* value) {
  // Null or the notebook's own list is ignored, so assigning Pages to itself changes nothing.
  if (value == nullptr || value == fAccess.get()) return;
  fAccess->Assign(value);
}

// No bounds check here or in SetPageName and PageObject, because TPageList::Check runs before each
// call.
std::string TNotebook::PageName(int32_t index) const { return fPages[static_cast<size_t>(index)]->Caption(); }

void TNotebook::SetPageName(int32_t index, const std::string& name) {
  fPages[static_cast<size_t>(index)]->SetCaption(name);
}

TObject* TNotebook::PageObject(int32_t index) const { return fPages[static_cast<size_t>(index)]; }

TPage* TNotebook::PageControl(int32_t index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fPages[static_cast<size_t>(index)];
}

TPage* TNotebook::CreatePage() { return new TPage(this); }

void TNotebook::InsertPage(int32_t index, const std::string& name) {
  TPage* page = CreatePage();
  page->SetCaption(name);
  fPages.insert(fPages.begin() + index, page);
  page->SetParent(this);
  // Inserting at or before the shown page moves PageIndex up so the same page stays shown: shown
  // 2, insert at 1, and PageIndex becomes 3. The PageCount() > 1 test leaves the very first page
  // at 0.
  if (fPageIndex >= index && fPageIndex >= 0 && PageCount() > 1) ++fPageIndex;
  if (fPageIndex < 0) fPageIndex = 0;
  ShowPages();
}

// The page leaves the list through Notification; deleting the page shown
// turns to the first page.
void TNotebook::DeletePage(int32_t index) {
  // This is read before the delete, because deleting runs Notification, which erases the page and
  // adjusts fPageIndex.
  bool wasShown = index == fPageIndex;
  delete fPages[static_cast<size_t>(index)];
  // A hidden page's removal was fully handled by Notification, so no event fires.
  if (!wasShown || PageCount() == 0) return;
  fPageIndex = 0;
  ShowPages();
  if (fOnPageChanged) fOnPageChanged(this);
}

void TNotebook::MovePage(int32_t from, int32_t to) {
  // The shown page is captured before the reorder so PageIndex follows it: with page 0 shown,
  // Move(0, 2) leaves PageIndex 2. The same page stays visible, so no ShowPages and no event.
  TPage* current = fPageIndex >= 0 && fPageIndex < PageCount() ? fPages[static_cast<size_t>(fPageIndex)] : nullptr;
  TPage* page = fPages[static_cast<size_t>(from)];
  fPages.erase(fPages.begin() + from);
  fPages.insert(fPages.begin() + to, page);
  if (current != nullptr)
    fPageIndex = static_cast<int32_t>(std::find(fPages.begin(), fPages.end(), current) - fPages.begin());
}

void TNotebook::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  auto it = std::find(fPages.begin(), fPages.end(), component);
  if (it == fPages.end()) return;
  auto index = static_cast<int32_t>(it - fPages.begin());
  fPages.erase(it);
  // Removing a page before the shown one shifts the index down. Removing the shown last page also
  // steps back: 3 pages showing 2, remove 2, and count 2 makes the index 1. Removing the only page
  // leaves -1.
  if (fPageIndex > index || fPageIndex >= PageCount()) --fPageIndex;
  if (fPageIndex < 0 && PageCount() > 0) fPageIndex = 0;
  // While the notebook is being destroyed, page visibility is not touched.
  if (!ComponentState().Contains(csDestroying)) ShowPages();
}

void TNotebook::SetPageIndex(int32_t value) {
  // While loading, the raw value is kept unchecked and no event fires; Loaded validates it through
  // EndReadPages.
  if (Loading()) {
    fPageIndex = value;
    return;
  }
  // An out-of-range or unchanged index is ignored silently.
  if (value == fPageIndex || value < 0 || value >= PageCount()) return;
  fPageIndex = value;
  ShowPages();
  if (fOnPageChanged) fOnPageChanged(this);
}

std::string TNotebook::ActivePage() const {
  if (fPageIndex < 0 || fPageIndex >= PageCount()) return {};
  return PageName(fPageIndex);
}

void TNotebook::SetActivePage(const std::string& value) {
  // The first page whose caption equals `value` exactly wins; with no match nothing changes.
  for (int32_t i = 0; i < PageCount(); ++i)
    if (PageName(i) == value) {
      SetPageIndex(i);
      return;
    }
}

void TNotebook::ShowControl(TControl* control) {
  // The walk climbs parents from `control` until it meets a page, so a control nested deep on a
  // page still selects it; a control on no page does nothing.
  for (TControl* c = control; c != nullptr; c = c->Parent()) {
    auto it = std::find(fPages.begin(), fPages.end(), c);
    if (it != fPages.end()) {
      SetPageIndex(static_cast<int32_t>(it - fPages.begin()));
      return;
    }
  }
}

// The page shown is made visible before the one left is hidden, so the
// notebook never shows an empty face between the two.
void TNotebook::ShowPages() {
  if (fPageIndex >= 0 && fPageIndex < PageCount()) {
    TPage* shown = fPages[static_cast<size_t>(fPageIndex)];
    shown->BringToFront();
    shown->SetVisible(true);
  }
  for (int32_t i = 0; i < PageCount(); ++i)
    if (i != fPageIndex) fPages[static_cast<size_t>(i)]->SetVisible(false);
}

void TNotebook::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Only pages are streamed as children, in list order; the root argument is unused.
  for (TPage* page : fPages) proc(page);
}

void TNotebook::BeginReadPages() {
  // The stream brings the pages: the one made by the constructor goes.
  fAccess->Clear();
  // With -1 no index points at a page until EndReadPages picks one.
  fPageIndex = -1;
}

void TNotebook::EndReadPages(int32_t pageIndex) {
  // An out-of-range index falls back: 5 with 3 pages gives 0, and any index with no pages gives
  // -1.
  fPageIndex = pageIndex < 0 || pageIndex >= PageCount() ? (PageCount() > 0 ? 0 : -1) : pageIndex;
  ShowPages();
}

void TNotebook::ReadState(TReader& reader) {
  // Clearing comes first so the streamed pages, joining in TPage::ReadState, are the only ones.
  BeginReadPages();
  TCustomControl::ReadState(reader);
}

void TNotebook::Loaded() {
  TCustomControl::Loaded();
  // fPageIndex holds whatever PageIndex the stream gave, unchecked, and EndReadPages validates it.
  EndReadPages(fPageIndex);
}

}  // namespace plat
