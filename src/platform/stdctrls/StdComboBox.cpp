// TCustomComboBox / TComboBox: the items behind Items, the combo box in its
// simple, drop-down and drop-down-list styles (an edit part on the editing
// engine, the list that drops down as a window of its own above everything,
// StdComboBoxPrivate.h), owner drawing of the face and the items, and the
// framework side (OnChange, OnClick, OnDropDown through CN_COMMAND; DrawItem
// and MeasureItem). The combo window (every CB_ message, keys, type-ahead
// and the mouse) is in StdComboBoxWindow.cpp.
#include "platform/stdctrls/StdComboBox.h"

#include <algorithm>
#include <cstring>

#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/EditEngine.h"
#include "platform/stdctrls/OwnerDrawPrivate.h"
#include "platform/stdctrls/StdComboBoxPrivate.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace stdctrls {

KIV_IMPLEMENT_CLASS(TComboDropList)

}  // namespace stdctrls

using stdctrls::TEditEngine;

// The Items of a combo box: changes go to the combo window as CB_ messages.
class TComboBoxStrings : public TStrings {
  KIV_CLASS(TComboBoxStrings, TStrings)
public:
  explicit TComboBoxStrings(TCustomComboBox* combo = nullptr) : fCombo(combo) {}

  int Count() const override { return static_cast<int>(fCombo->fItems.size()); }
  int Add(const std::string& s) override {
    LRESULT index = fCombo->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (index < 0) throw EOutOfResources("Unable to insert a line");
    return static_cast<int>(index);
  }
  void Insert(int index, const std::string& s) override {
    if (index < 0 || index > Count()) Fail(index);
    if (fCombo->Perform(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
      throw EOutOfResources("Unable to insert a line");
  }
  void Delete(int index) override {
    if (index < 0 || index >= Count()) Fail(index);
    fCombo->Perform(CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  }
  void Clear() override {
    // The text stays: only the list is emptied (the combo's Clear empties both).
    std::string text = fCombo->HasEdit() ? fCombo->Engine().Text() : std::string();
    fCombo->Perform(CB_RESETCONTENT, 0, 0);
    if (!text.empty()) fCombo->Engine().SetText(text);
  }

protected:
  std::string Get(int index) const override {
    if (index < 0 || index >= Count()) Fail(index);
    return fCombo->fItems[static_cast<size_t>(index)].Text;
  }
  TObject* GetObject(int index) const override {
    if (index < 0 || index >= Count()) Fail(index);
    return reinterpret_cast<TObject*>(fCombo->fItems[static_cast<size_t>(index)].Data);
  }
  void PutObject(int index, TObject* object) override {
    if (index < 0 || index >= Count()) Fail(index);
    fCombo->Perform(CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
  }
  void SetUpdateState(bool updating) override {
    if (!updating) fCombo->Invalidate();
  }

private:
  [[noreturn]] static void Fail(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  TCustomComboBox* fCombo;
};

KIV_IMPLEMENT_CLASS(TComboBoxStrings)

KIV_BEGIN_CLASS(TCustomComboBox)
  b.Declare("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  b.Declare("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  b.Declare("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  b.Declare("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  b.Declare("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
  b.Declare("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  b.Declare("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::SetOnChange);
  b.Declare("OnDrawItem", &TCustomComboBox::OnDrawItem, &TCustomComboBox::SetOnDrawItem);
  b.Declare("OnDropDown", &TCustomComboBox::OnDropDown, &TCustomComboBox::SetOnDropDown);
  b.Declare("OnMeasureItem", &TCustomComboBox::OnMeasureItem, &TCustomComboBox::SetOnMeasureItem);
  b.Message(CN_COMMAND, &TCustomComboBox::CNCommand);
  b.Message(CN_DRAWITEM, &TCustomComboBox::CNDrawItem);
  b.Message(CN_MEASUREITEM, &TCustomComboBox::CNMeasureItem);
  b.Message(CM_FONTCHANGED, &TCustomComboBox::CMFontChanged);
  b.Message(CM_ENABLEDCHANGED, &TCustomComboBox::CMEnabledChanged);
  b.Message(CM_WANTSPECIALKEY, &TCustomComboBox::CMWantSpecialKey);
  b.Message(WM_ERASEBKGND, &TCustomComboBox::WMEraseBkgnd);
KIV_END_CLASS

KIV_BEGIN_CLASS(TComboBox)
  for (const char* name :
       {"Style", "Color", "Ctl3D", "DragMode", "DragCursor", "DropDownCount", "Enabled", "Font", "ItemHeight",
        "Items", "MaxLength", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
        "Sorted", "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick", "OnDblClick", "OnDragDrop",
        "OnDragOver", "OnDrawItem", "OnDropDown", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
        "OnKeyUp", "OnMeasureItem", "OnStartDrag"})
    b.Publish(name);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

namespace {

constexpr int32_t kButtonWidth = 16;

}  // namespace

// -- Construction -----------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner),
      fItemStrings(std::make_unique<TComboBoxStrings>(this)),
      fCanvas(std::make_unique<TControlCanvas>()),
      fEngine(std::make_unique<TEditEngine>(false)) {
  fControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
  fCanvas->SetControl(this);
  fEngine->SetFont(Font());
  SetBounds(0, 0, 145, 25);
  SetTabStop(true);
  SetParentColor(false);
  SetHeight(EditHeight());
}

TCustomComboBox::~TCustomComboBox() {
  delete fDropList;
  fDropList = nullptr;
}

void TCustomComboBox::BeforeDestruction() {
  if (fDropList != nullptr) {
    fDropList->Close();
    stdctrls::TComboDropList* list = fDropList;
    fDropList = nullptr;
    delete list;
  }
  TWinControl::BeforeDestruction();
}

// -- Style and geometry ---------------------------------------------------------------

uint32_t TCustomComboBox::ComboStyle() const {
  // Handle() and CreateParamsForMetrics are non-const, hence the cast. With a window, the live
  // window style is read. Without one, the style comes from the create params, so HasEdit,
  // IsOwnerDraw and the rects give answers before the window exists.
  auto* self = const_cast<TCustomComboBox*>(this);
  if (HandleAllocated()) return static_cast<uint32_t>(GetWindowLong(self->Handle(), GWL_STYLE));
  TCreateParams params;
  self->CreateParamsForMetrics(params);
  return params.Style;
}

// The owner-drawn styles are built on CBS_DROPDOWNLIST (see kStyles in CreateParams), so they
// never have an edit part; only csSimple and csDropDown do.
bool TCustomComboBox::HasEdit() const {
  uint32_t type = ComboStyle() & CBS_TYPEMASK;
  return type == CBS_SIMPLE || type == CBS_DROPDOWN;
}

bool TCustomComboBox::IsOwnerDraw() const {
  return (ComboStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

bool TCustomComboBox::IsVariable() const { return (ComboStyle() & CBS_OWNERDRAWVARIABLE) != 0; }

// The result is at least 1 because callers divide by it to count visible rows (SetCurSel,
// HandleKey). The font height is used when not owner-drawn, fItemHeight when owner-drawn.
int32_t TCustomComboBox::StdItemHeight() const {
  if (!IsOwnerDraw()) return std::max(1, Font()->Instance().Metrics().tmHeight);
  return std::max(1, fItemHeight);
}

// A variable item that has not been measured yet (Height 0) falls back to fItemHeight. Fixed
// styles and out-of-range indexes, such as -1, take StdItemHeight.
int32_t TCustomComboBox::HeightOf(int32_t index) const {
  if (IsVariable() && index >= 0 && index < static_cast<int32_t>(fItems.size())) {
    int32_t h = fItems[static_cast<size_t>(index)].Height;
    return h > 0 ? h : std::max(1, fItemHeight);
  }
  return StdItemHeight();
}

int32_t TCustomComboBox::EditHeight() const {
  // The selection field: an item with a margin, inside the sunken frame.
  int32_t field = (IsOwnerDraw() ? std::max(1, fItemHeight) : StdItemHeight()) + 2;
  // The +2 is the margin around the item and the +6 is the sunken frame. For example, a font with
  // tmHeight 13 gives 13 + 2 + 6 = 21.
  return field + 6;
}

TRect TCustomComboBox::ButtonRect() const {
  TRect c = ClientRect();
  // The simple style has no button: it gets an empty rect at the top-right corner. Otherwise the
  // button is a kButtonWidth strip down the right edge; for a client width of 141 it covers
  // 125..141.
  if ((ComboStyle() & CBS_TYPEMASK) == CBS_SIMPLE) return {c.Right, c.Top, c.Right, c.Top};
  return {c.Right - kButtonWidth, c.Top, c.Right, c.Bottom};
}

TRect TCustomComboBox::EditRect() const {
  TRect c = ClientRect();
  // In the simple style the edit sits inside its own sunken frame (2 px) in the top EditHeight
  // band. In the other styles it takes everything left of the button.
  if ((ComboStyle() & CBS_TYPEMASK) == CBS_SIMPLE) return {c.Left + 2, c.Top + 2, c.Right - 2, c.Top + EditHeight() - 2};
  return {c.Left, c.Top, ButtonRect().Left, c.Bottom};
}

TRect TCustomComboBox::SimpleListRect() const {
  TRect c = ClientRect();
  // This is the list band below the edit band, inset 2 px for the sunken frame that PaintWindow
  // draws around it.
  return {c.Left + 2, c.Top + EditHeight() + 2, c.Right - 2, c.Bottom - 2};
}

void TCustomComboBox::SyncEngine() {
  fEngine->SetFont(Font());
  // A MaxLength of 0 is passed through as 0; negative values never reach here because SetMaxLength
  // clamps them.
  fEngine->SetMaxLength(fMaxLength > 0 ? static_cast<size_t>(fMaxLength) : 0);
  TRect r = EditRect();
  r.Left += 1;
  int32_t lh = fEngine->LineHeight();
  // Centres one text line vertically in the edit rect. For example, a rect 21 high with a line
  // height of 15 moves Top down by 3.
  if (r.Height() > lh) r.Top += (r.Height() - lh) / 2;
  fEngine->SetFormatRect(r);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  // kStyles is indexed by fStyle, so its order must follow the TComboBoxStyle enum: csDropDown,
  // csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable.
  static const uint32_t kStyles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                     CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  TWinControl::CreateParams(params);
  // The text as the style shows it (no window style to ask yet).
  bool edit = fStyle == csSimple || fStyle == csDropDown;
  params.Caption = edit ? fEngine->Text() : fCurSel >= 0 && fCurSel < static_cast<int32_t>(fItems.size())
                                                ? fItems[static_cast<size_t>(fCurSel)].Text
                                                : std::string();
  // No WS_VSCROLL on the combo's own window: the bar belongs to the drop-down
  // list, which takes one when its items overflow; on the combo it painted
  // a second arrow button beside the drop-down button.
  params.Style |= CBS_HASSTRINGS | CBS_AUTOHSCROLL | kStyles[fStyle];
  if (fSorted) params.Style |= CBS_SORT;
  // The simple style gets neither a client edge nor a border, because PaintWindow draws a sunken
  // frame around each of its two parts.
  if (fStyle != csSimple && Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (fStyle != csSimple && !Ctl3D()) params.Style |= WS_BORDER;
}

void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  // MeasureAll returns early without a handle, so measuring happens here, once the window exists.
  // The simple style keeps the height it was given, because its list lies below the edit.
  MeasureAll();
  SyncEngine();
  if (fStyle != csSimple) SetHeight(EditHeight());
}

void TCustomComboBox::DestroyWnd() {
  // The pressed and mouse-selecting flags are cleared so that a recreated window does not start
  // with the button drawn pressed.
  if (fDropList != nullptr) fDropList->Close();
  fMouseSelecting = false;
  fButtonPressed = false;
  TWinControl::DestroyWnd();
}

// -- Properties ------------------------------------------------------------------------

void TCustomComboBox::SetItems(TStrings* value) { fItemStrings->Assign(value); }

bool TCustomComboBox::DroppedDown() const {
  return const_cast<TCustomComboBox*>(this)->Perform(CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) { Perform(CB_SHOWDROPDOWN, value ? 1 : 0, 0); }

int32_t TCustomComboBox::ItemIndex() const {
  return static_cast<int32_t>(const_cast<TCustomComboBox*>(this)->Perform(CB_GETCURSEL, 0, 0));
}

// The window answers CB_SETCURSEL; fCurSel is not touched here.
void TCustomComboBox::SetItemIndex(int32_t value) { Perform(CB_SETCURSEL, static_cast<WPARAM>(value), 0); }

int32_t TCustomComboBox::ItemHeight() const {
  // Owner-drawn styles report fItemHeight as stored. The other styles report the height of the
  // current font.
  if (fStyle == csOwnerDrawFixed || fStyle == csOwnerDrawVariable) return fItemHeight;
  return StdItemHeight();
}

void TCustomComboBox::SetItemHeight(int32_t value) {
  // Zero, negative and unchanged values are ignored. RecreateWnd runs CreateWnd again, which
  // remeasures the items with the new height.
  if (value <= 0 || fItemHeight == value) return;
  fItemHeight = value;
  RecreateWnd();
  if (fStyle != csSimple) SetHeight(EditHeight());
}

void TCustomComboBox::SetMaxLength(int32_t value) {
  // The limit is also kept in fMaxLength, which SyncEngine passes on to the edit engine.
  if (value < 0) value = 0;
  if (fMaxLength == value) return;
  fMaxLength = value;
  Perform(CB_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetSorted(bool value) {
  if (fSorted == value) return;
  fSorted = value;
  // Switching Sorted on reorders the existing items now. The sort is case-insensitive
  // (AnsiCompareText) and stable, so equal texts keep their order. Switching it off leaves the
  // order as it is.
  if (value) {
    // With no selection, SIZE_MAX matches no tag, so fCurSel stays -1.
    size_t cur = fCurSel >= 0 ? static_cast<size_t>(fCurSel) : SIZE_MAX;
    std::vector<std::pair<TItem, size_t>> tagged;
    for (size_t i = 0; i < fItems.size(); ++i) tagged.emplace_back(fItems[i], i);
    std::stable_sort(tagged.begin(), tagged.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first.Text, b.first.Text) < 0; });
    for (size_t i = 0; i < tagged.size(); ++i) {
      fItems[i] = tagged[i].first;
      // Each item carries its old index, so the selection follows its item. For example,
      // "b","A","c" with fCurSel 0 becomes "A","b","c" with fCurSel 1.
      if (tagged[i].second == cur) fCurSel = static_cast<int32_t>(i);
    }
  }
  RecreateWnd();
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (fStyle == value) return;
  // The text of an edit style becomes the selection of a list style.
  bool hadEdit = HasEdit();
  fStyle = value;
  // When moving from an edit style to a list style with no selection, the edit text selects the
  // item it equals, compared case-insensitively; if none matches, fCurSel becomes CB_ERR.
  if (hadEdit && !HasEdit() && fCurSel < 0) fCurSel = FindPrefix(-1, fEngine->Text(), true);
  // When moving from a list style to an edit style, the edit part starts with the selected item's
  // text, or empty.
  if (!hadEdit && HasEdit()) fEngine->SetText(fCurSel >= 0 ? fItems[static_cast<size_t>(fCurSel)].Text : "");
  RecreateWnd();
  if (fStyle != csSimple) SetHeight(EditHeight());
  SyncEngine();
  Invalidate();
}

int32_t TCustomComboBox::SelStart() const {
  uint32_t start = 0, end = 0;
  // CB_GETEDITSEL writes the start and the end through the two pointers passed in wParam and
  // lParam.
  const_cast<TCustomComboBox*>(this)->Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(start);
}

void TCustomComboBox::SetSelStart(int32_t value) {
  Perform(CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

int32_t TCustomComboBox::SelLength() const {
  uint32_t start = 0, end = 0;
  const_cast<TCustomComboBox*>(this)->Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end - start);
}

void TCustomComboBox::SetSelLength(int32_t value) {
  int32_t start = SelStart();
  // The start is kept and a negative length counts as 0. For example, start 3 and value 4 send (3,
  // 7).
  Perform(CB_SETEDITSEL, 0, MAKELPARAM(start, start + std::max(0, value)));
}

std::string TCustomComboBox::SelText() const { return HasEdit() ? fEngine->SelText() : std::string(); }

void TCustomComboBox::SetSelText(const std::string& value) {
  if (!HasEdit()) return;
  // AfterEdit receives whether the text changed, and sends CBN_EDITUPDATE and CBN_EDITCHANGE only
  // then. List styles ignore the call.
  AfterEdit(fEngine->ReplaceSelection(value, true, true, false));
}

void TCustomComboBox::Clear() {
  // This empties both the text and the list, unlike Items->Clear, which keeps the text.
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  Perform(CB_RESETCONTENT, 0, 0);
}

// An end of -1 selects up to the end of the text.
void TCustomComboBox::SelectAll() { Perform(CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); }

std::string TCustomComboBox::GetText() const {
  if (HasEdit()) return fEngine->Text();
  if (fCurSel >= 0 && fCurSel < static_cast<int32_t>(fItems.size())) return fItems[static_cast<size_t>(fCurSel)].Text;
  return {};
}

// -- Items -----------------------------------------------------------------------------

int32_t TCustomComboBox::SortedPosition(const std::string& text) const {
  // fItems must already be sorted. upper_bound places a new string after every item that compares
  // equal. For example, inserting "B" into "a","b","b","c" returns 3.
  auto it = std::upper_bound(fItems.begin(), fItems.end(), text,
                             [](const std::string& t, const TItem& item) { return AnsiCompareText(t, item.Text) < 0; });
  return static_cast<int32_t>(it - fItems.begin());
}

int32_t TCustomComboBox::Insert(int32_t index, const std::string& text) {
  TItem item;
  item.Text = text;
  // The index is not checked here; callers must pass 0..size.
  fItems.insert(fItems.begin() + index, item);
  // A selection at or after the insertion point moves down with its item. For example, fCurSel 2
  // with an insert at 1 becomes 3.
  if (fCurSel >= index) ++fCurSel;
  // Only the variable style with a window measures the new item at once, passing Data 0 because a
  // new item has none yet.
  if (HandleAllocated() && IsVariable())
    fItems[static_cast<size_t>(index)].Height =
        std::max(1, stdctrls::SendMeasureItem(this, ODT_COMBOBOX, index, ClientWidth(), fItemHeight, 0));
  Invalidate();
  // An open drop list is repainted too, since its rows have shifted.
  if (fDropList != nullptr && fDropList->Showing()) fDropList->Invalidate();
  return index;
}

void TCustomComboBox::MeasureAll() {
  if (!HandleAllocated()) return;
  if (IsVariable()) {
    for (int32_t i = 0; i < static_cast<int32_t>(fItems.size()); ++i) {
      // Each item is measured with its own Data, and the result is at least 1.
      int32_t h = stdctrls::SendMeasureItem(this, ODT_COMBOBOX, i, ClientWidth(), fItemHeight, fItems[static_cast<size_t>(i)].Data);
      // Size is checked again before writing, because the measure handler may have changed the
      // items.
      if (i < static_cast<int32_t>(fItems.size())) fItems[static_cast<size_t>(i)].Height = std::max(1, h);
    }
  } else if (IsOwnerDraw()) {
    // A fixed owner-drawn style is measured once, as index 0. Only a positive answer replaces
    // fItemHeight.
    int32_t h = stdctrls::SendMeasureItem(this, ODT_COMBOBOX, 0, ClientWidth(), fItemHeight, 0);
    if (h > 0) fItemHeight = h;
  }
}

int32_t TCustomComboBox::FindPrefix(int32_t start, const std::string& prefix, bool exact) const {
  auto count = static_cast<int32_t>(fItems.size());
  for (int32_t k = 0; k < count; ++k) {
    // With a start outside 0..count-1 the scan begins at item 0. Otherwise it wraps around from
    // the item after start. For example, count 5 and start 3 scan 4, 0, 1, 2, 3.
    int32_t i = start < 0 || start >= count ? k : (start + 1 + k) % count;
    const std::string& item = fItems[static_cast<size_t>(i)].Text;
    // exact compares the whole text case-insensitively; otherwise the item must begin with the
    // prefix.
    if (exact ? AnsiSameText(item, prefix) : stdctrls::StartsWithText(item, prefix)) return i;
  }
  return CB_ERR;
}

// The selection as code sets it: the edit part shows the item, no notification.
void TCustomComboBox::SetCurSel(int32_t index, bool updateText) {
  auto count = static_cast<int32_t>(fItems.size());
  // Any index outside the list, including CB_ERR, clears the selection to -1.
  fCurSel = index >= 0 && index < count ? index : -1;
  if (updateText && HasEdit()) {
    fEngine->SetText(fCurSel >= 0 ? fItems[static_cast<size_t>(fCurSel)].Text : "");
    fEngine->SelectAll();
  }
  if (fDropList != nullptr && fDropList->Showing()) fDropList->SetHot(fCurSel);
  // In the simple style, the list scrolls just far enough to show the selection. For example, with
  // 5 rows, fSimpleTop 0 and fCurSel 7, fSimpleTop becomes 3.
  if ((ComboStyle() & CBS_TYPEMASK) == CBS_SIMPLE && fCurSel >= 0) {
    int32_t rows = std::max(1, SimpleListRect().Height() / StdItemHeight());
    if (fCurSel < fSimpleTop)
      fSimpleTop = fCurSel;
    else if (fCurSel >= fSimpleTop + rows)
      fSimpleTop = fCurSel - rows + 1;
  }
  Invalidate();
}

// A selection the person made: CBN_SELCHANGE follows when it changed.
bool TCustomComboBox::SelectByUser(int32_t index) {
  auto count = static_cast<int32_t>(fItems.size());
  // An empty list does nothing. Otherwise the index is clamped, so -3 becomes 0 and count + 2
  // becomes count - 1.
  if (count == 0) return true;
  index = std::clamp(index, 0, count - 1);
  // No CBN_SELCHANGE is sent when the item is already selected and the edit already shows its
  // text.
  if (index == fCurSel && (!HasEdit() || fEngine->Text() == fItems[static_cast<size_t>(index)].Text)) return true;
  SetCurSel(index, true);
  // DefWindowProc stores the window text directly, without going through the combo's own
  // WM_SETTEXT handling.
  if (HandleAllocated()) DefWindowProc(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(GetText().c_str()));
  return stdctrls::NotifyParent(this, CBN_SELCHANGE);
}

void TCustomComboBox::ShowDropDown(bool show) {
  if (!show) {
    CloseUp(false);
    return;
  }
  // This does nothing in the simple style, without a window, or when the list is already showing.
  if ((ComboStyle() & CBS_TYPEMASK) == CBS_SIMPLE || !HandleAllocated()) return;
  if (fDropList != nullptr && fDropList->Showing()) return;
  TObjectGuard guard(this);
  // CBN_DROPDOWN reaches OnDropDown through CNCommand before the list is built or shown. The guard
  // stops here if that handler destroyed the combo.
  if (!stdctrls::NotifyParent(this, CBN_DROPDOWN) || guard.Destroyed()) return;
  // The drop list is created on first use and kept for later drops. BeforeDestruction deletes it.
  if (fDropList == nullptr) fDropList = new stdctrls::TComboDropList(this);
  auto count = static_cast<int32_t>(fItems.size());
  // The list shows the smaller of the item count and DropDownCount, and at least one row. For
  // example, 3 items of height 13 with DropDownCount 8 give 3 rows and a height of 13*3 + 2 = 41.
  // An empty list still gets one row.
  int32_t rows = std::max(1, std::min(count, fDropDownCount));
  int32_t height = 0;
  for (int32_t i = 0; i < rows; ++i) height += i < count ? HeightOf(i) : StdItemHeight();
  height += 2;
  TRect outer;
  GetWindowRect(Handle(), outer);
  TRect screen = Backend().ScreenRect();
  TRect r{outer.Left, outer.Bottom, outer.Right, outer.Bottom + height};
  // The list drops below the combo. It opens above only when it would pass the bottom of the
  // screen and the space above is tall enough.
  if (r.Bottom > screen.Bottom && outer.Top - height >= screen.Top) r = {outer.Left, outer.Top - height, outer.Right, outer.Top};
  fDropList->SetHot(fCurSel);
  fDropIndex = fCurSel;
  // A scroll bar is requested only when there are more items than rows.
  fDropList->Popup(r, rows, count > rows, fButtonPressed);
  Invalidate();
}

void TCustomComboBox::CloseUp(bool accept) {
  if (fDropList == nullptr || !fDropList->Showing()) return;
  // The highlighted row is read before Close, since it is the row that accepting selects.
  int32_t chosen = fDropList->Hot();
  fDropList->Close();
  fButtonPressed = false;
  Invalidate();
  TObjectGuard guard(this);
  // CBN_SELENDOK or CBN_SELENDCANCEL is sent first, then CBN_CLOSEUP. Each step stops if the combo
  // was destroyed. Only after both, an accepted row with an index of 0 or more goes through
  // SelectByUser, which may send CBN_SELCHANGE.
  if (!stdctrls::NotifyParent(this, accept ? CBN_SELENDOK : CBN_SELENDCANCEL) || guard.Destroyed()) return;
  if (!stdctrls::NotifyParent(this, CBN_CLOSEUP) || guard.Destroyed()) return;
  if (accept && chosen >= 0) SelectByUser(chosen);
}

// -- Keys, characters, editing -------------------------------------------------------

void TCustomComboBox::AfterEdit(bool changed) {
  // The repaint also happens when only the caret or the selection moved.
  Invalidate();
  if (!changed) return;
  // What the person types ends the selection of the list unless it is down,
  // where the first item the text begins with becomes the selection.
  bool dropped = fDropList != nullptr && fDropList->Showing();
  // A failed prefix search returns CB_ERR, which max turns into -1.
  fCurSel = dropped ? std::max<int32_t>(-1, FindPrefix(-1, fEngine->Text(), false)) : -1;
  if (dropped) fDropList->SetHot(fCurSel);
  if (HandleAllocated()) DefWindowProc(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fEngine->Text().c_str()));
  TObjectGuard guard(this);
  // CBN_EDITUPDATE goes first. CBN_EDITCHANGE follows only if the combo survived it, and CNCommand
  // turns it into Change.
  if (!stdctrls::NotifyParent(this, CBN_EDITUPDATE) || guard.Destroyed()) return;
  stdctrls::NotifyParent(this, CBN_EDITCHANGE);
}

void TCustomComboBox::HandleKey(uint16_t key, bool shift, bool ctrl, bool alt) {
  bool simple = (ComboStyle() & CBS_TYPEMASK) == CBS_SIMPLE;
  bool dropped = fDropList != nullptr && fDropList->Showing();
  // F4, Alt+Down and Alt+Up toggle the list in every style except simple.
  if (!simple && (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP)))) {
    ShowDropDown(!dropped);
    return;
  }
  if (dropped && key == VK_RETURN) {
    CloseUp(true);
    return;
  }
  if (dropped && key == VK_ESCAPE) {
    CloseUp(false);
    return;
  }
  auto count = static_cast<int32_t>(fItems.size());
  // A page is the rows of the open list, or the visible rows of the simple list, or 1. PageUp and
  // PageDown move rows - 1, at least 1; for example, 8 rows move 7.
  int32_t rows = dropped ? fDropList->Rows() : (simple ? std::max(1, SimpleListRect().Height() / StdItemHeight()) : 1);
  int32_t cur = fCurSel;
  switch (key) {
    // With no selection every movement key selects item 0. Out-of-range targets are clamped by
    // SelectByUser.
    case VK_UP: SelectByUser(cur < 0 ? 0 : cur - 1); return;
    case VK_DOWN: SelectByUser(cur < 0 ? 0 : cur + 1); return;
    case VK_PRIOR: SelectByUser(cur < 0 ? 0 : cur - std::max(1, rows - 1)); return;
    case VK_NEXT: SelectByUser(cur < 0 ? 0 : cur + std::max(1, rows - 1)); return;
    default: break;
  }
  // List styles also move the selection with Left, Right, Home and End, and ignore every other key
  // here.
  if (!HasEdit()) {
    switch (key) {
      case VK_LEFT: SelectByUser(cur < 0 ? 0 : cur - 1); return;
      case VK_RIGHT: SelectByUser(cur < 0 ? 0 : cur + 1); return;
      case VK_HOME: SelectByUser(0); return;
      case VK_END: SelectByUser(count - 1); return;
      default: return;
    }
  }
  auto r = fEngine->KeyDown(key, shift, ctrl);
  // krNone means the engine did not use the key, so nothing follows.
  if (r != TEditEngine::krNone) AfterEdit(r == TEditEngine::krChanged);
}

void TCustomComboBox::TypeAhead(char32_t ch) {
  auto count = static_cast<int32_t>(fItems.size());
  // Control characters and DEL are ignored, as is an empty list.
  if (count == 0 || ch < 32 || ch == 127) return;
  uint64_t now = GetTickCount64();
  // A pause of more than 1000 ms starts a new prefix.
  if (now - fTypedTick > 1000) fTypedPrefix.clear();
  fTypedTick = now;
  fTypedPrefix += Utf8Encode(ch);
  std::string first = Utf8Encode(stdctrls::CharAt(fTypedPrefix, 0));
  bool repeated = true;
  for (size_t i = 0; i < fTypedPrefix.size(); i = stdctrls::NextCharPos(fTypedPrefix, i))
    if (Utf8Encode(stdctrls::CharAt(fTypedPrefix, i)) != first) repeated = false;
  // Typing the same character again ("b", "b") cycles to the next item after the current one that
  // starts with it. A mixed prefix ("ba") starts the search at fCurSel - 1, so the current item is
  // checked first and stays selected while it still matches.
  int32_t found = repeated ? FindPrefix(fCurSel, first, false) : FindPrefix(fCurSel - 1, fTypedPrefix, false);
  if (found >= 0) SelectByUser(found);
}

// -- Framework messages -------------------------------------------------------------------

void TCustomComboBox::Change() {
  // The guard is needed because TControl::Changed can destroy the combo before OnChange would run.
  TObjectGuard guard(this);
  TControl::Changed();
  if (guard.Destroyed()) return;
  if (fOnChange) fOnChange(this);
}

void TCustomComboBox::DropDown() {
  if (fOnDropDown) fOnDropDown(this);
}

void TCustomComboBox::CNCommand(TWMCommand& message) {
  TObjectGuard guard(this);
  switch (message.NotifyCode()) {
    case CBN_DBLCLK: DblClick(); break;
    case CBN_EDITCHANGE: Change(); break;
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_SELCHANGE: {
      // The text is set before Click and Change, and the guard checks between them because each
      // handler may destroy the combo.
      if (fCurSel >= 0) SetText(fItems[static_cast<size_t>(fCurSel)].Text);
      if (guard.Destroyed()) return;
      Click();
      if (guard.Destroyed()) return;
      Change();
      break;
    }
    default: break;
  }
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& message) {
  TDrawItemStruct* item = message.DrawItemStruct();
  if (item == nullptr) return;
  stdctrls::DrawOwnerDrawItem(*this, *fCanvas, *item, [this](int32_t index, TRect rect, TOwnerDrawState state) {
    DrawItem(index, rect, state);
  });
  // Result 1 marks the item as drawn. A missing struct leaves Result untouched.
  message.Result = 1;
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& message) {
  TMeasureItemStruct* item = message.MeasureItemStruct();
  if (item == nullptr) return;
  // Every style reports fItemHeight. Only csOwnerDrawVariable lets MeasureItem change it, and a
  // negative answer becomes 0.
  int32_t height = fItemHeight;
  item->itemHeight = static_cast<uint32_t>(height);
  if (fStyle == csOwnerDrawVariable) {
    MeasureItem(static_cast<int32_t>(item->itemID), height);
    item->itemHeight = static_cast<uint32_t>(std::max(0, height));
  }
  message.Result = 1;
}

void TCustomComboBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  // An OnDrawItem handler replaces the default painting entirely.
  if (fOnDrawItem) {
    fOnDrawItem(this, index, rect, state);
    return;
  }
  fCanvas->FillRect(rect);
  if (index >= 0 && index < static_cast<int32_t>(fItems.size()))
    fCanvas->TextOut(rect.Left + 2, rect.Top, fItems[static_cast<size_t>(index)].Text);
}

void TCustomComboBox::MeasureItem(int32_t index, int32_t& height) {
  if (fOnMeasureItem) fOnMeasureItem(this, index, height);
}

void TCustomComboBox::CMFontChanged(TMessage& message) {
  // The inherited handling runs first, before the engine, the height and the edit rect follow the
  // new font.
  DispatchInherited(TCustomComboBox::StaticClass(), message);
  fEngine->SetFont(Font());
  if (fStyle != csSimple) SetHeight(EditHeight());
  SyncEngine();
  Invalidate();
}

void TCustomComboBox::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TCustomComboBox::StaticClass(), message);
  Invalidate();
}

// Claiming the erase is safe here because PaintWindow fills the whole client itself.
void TCustomComboBox::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

// -- Painting -------------------------------------------------------------------------------

void TCustomComboBox::PaintItem(TCanvas& c, HDC dc, int32_t index, const TRect& r, uint32_t state, bool inList) {
  (void)inList;
  if (!Enabled()) state |= ODS_DISABLED;
  // An owner-drawn item is painted entirely by SendDrawItem. An index outside the list, such as -1
  // in an empty selection field, sends Data 0.
  if (IsOwnerDraw()) {
    stdctrls::SendDrawItem(this, ODT_COMBOBOX, index, ODA_DRAWENTIRE, state, dc, r,
                           index >= 0 && index < static_cast<int32_t>(fItems.size()) ? fItems[static_cast<size_t>(index)].Data : 0);
    return;
  }
  bool selected = (state & ODS_SELECTED) != 0;
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(selected ? clHighlight : Color());
  c.FillRect(r);
  if (index >= 0 && index < static_cast<int32_t>(fItems.size())) {
    c.Font()->Assign(Font());
    c.Font()->SetColor(selected ? clHighlightText : (state & ODS_DISABLED) ? clGrayText : Font()->Color());
    c.SetBkMode(TRANSPARENT);
    // Text is indented 2 px and centred vertically using the height of "Wy".
    c.TextOut(r.Left + 2, r.Top + (r.Height() - c.TextHeight("Wy")) / 2, fItems[static_cast<size_t>(index)].Text);
  }
  if (state & ODS_FOCUS) {
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(r);
  }
}

void TCustomComboBox::PaintWindow(HDC dc) {
  TDCCanvas c(dc);
  TRect client = ClientRect();
  uint32_t type = ComboStyle() & CBS_TYPEMASK;
  bool focused = Focused(), enabled = Enabled();
  bool dropped = fDropList != nullptr && fDropList->Showing();
  c.Brush()->SetStyle(bsSolid);
  // The simple style's background is button face. Its two framed parts are then filled with the
  // control colour.
  c.Brush()->SetColor(type == CBS_SIMPLE ? clBtnFace : Color());
  c.FillRect(client);
  if (type == CBS_SIMPLE) {
    // The edit and the list, each in a sunken frame of its own.
    TRect edit{client.Left, client.Top, client.Right, client.Top + EditHeight()};
    // BF_ADJUST shrinks the rect to the inside of the frame, so the fill that follows leaves the
    // frame intact.
    c.DrawEdge(edit, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c.Brush()->SetColor(Color());
    c.FillRect(edit);
    TRect list{client.Left, client.Top + EditHeight(), client.Right, client.Bottom};
    c.DrawEdge(list, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c.Brush()->SetColor(Color());
    c.FillRect(list);
    int32_t y = list.Top;
    TObjectGuard guard(this);
    // Rows are painted from fSimpleTop until the list bottom is reached. The guard stops painting
    // if an owner-draw handler destroyed the combo.
    for (int32_t i = fSimpleTop; i < static_cast<int32_t>(fItems.size()) && y < list.Bottom; ++i) {
      TRect r{list.Left, y, list.Right, y + HeightOf(i)};
      PaintItem(c, dc, i, r, i == fCurSel ? ODS_SELECTED : 0, true);
      if (guard.Destroyed()) return;
      y = r.Bottom;
    }
  } else {
    TRect button = ButtonRect();
    TRect face = button;
    stdctrls::DrawButtonFace(c, face, fButtonPressed, true);
    // The arrow moves 1 px down and right while the button is held.
    if (fButtonPressed) OffsetRect(face, 1, 1);
    if (enabled) {
      stdctrls::DrawArrow(c, face, 0, clBtnText);
    } else {
      TRect shadow = face;
      OffsetRect(shadow, 1, 1);
      stdctrls::DrawArrow(c, shadow, 0, clBtnHighlight);
      stdctrls::DrawArrow(c, face, 0, clBtnShadow);
    }
  }
  if (HasEdit()) {
    // SyncEngine runs before every paint so the text follows the current rect and font.
    SyncEngine();
    c.Font()->Assign(Font());
    TEditEngine::TPaintInfo info;
    info.Focused = focused;
    info.Enabled = enabled;
    info.ShowSelection = focused;
    info.TextColor = Font()->Color();
    fEngine->Paint(c, info);
    return;
  }
  // The selection field of a drop-down list shows the selected item.
  TRect field = EditRect();
  InflateRect(field, -1, -1);
  uint32_t state = ODS_COMBOBOXEDIT;
  // The field is highlighted and focused only while the control has focus and the list is closed.
  if (focused && !dropped) state |= ODS_SELECTED | ODS_FOCUS;
  // Owner-drawn fields are always drawn, even with no selection. Otherwise, with no selection,
  // only a focused field gets the highlight and focus rect.
  if (IsOwnerDraw() || fCurSel >= 0) {
    PaintItem(c, dc, fCurSel, field, state, false);
  } else if (state & ODS_FOCUS) {
    c.Brush()->SetColor(clHighlight);
    c.FillRect(field);
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(field);
  }
}

}  // namespace plat
