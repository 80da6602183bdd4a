// Menus: shortcut text, the item tree, shortcut dispatch, the main menu's bar
// and drop-downs, popup menus, and the question that a menu asks.
#include "platform/ui/Menus.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"

namespace plat {

// ---------------------------------------------------------------------------
// Shortcuts.

namespace {

// Pairs a virtual key with the short name that ShortCutToText writes and TextToShortCut reads
// back.
struct KeyName {
  uint16_t Key;
  const char* Name;
};
// Names only for keys outside the digit, letter and function-key ranges that KeyText handles
// itself; any key in none of them has no text.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},  {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Digits and upper-case letters are their own character codes, so they name themselves. F-keys are
// numbered from VK_F1, so VK_F1 + 9 gives "F10".
std::string KeyText(uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
  for (const auto& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return {};
}

// Captions are compared and shown without their hotkey markers, so "&File" and "file" match in
// Find and FindItem.
std::string MenuText(const std::string& caption) { return StripHotkey(caption); }

}  // namespace

// Only the low byte of the key is kept, and each modifier adds one high bit. For example, 'S'
// (0x53) with Ctrl gives 0x4053.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
  TShortCut s = key & 0xFF;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

// Reverses ShortCut: 0x4053 gives key 0x53 and {ssCtrl}. Shift bits not in the value are cleared,
// not kept from the caller's state.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

// Modifiers are written in the fixed order Shift, Ctrl, Alt. A key without a name yields empty
// text even when modifiers are set, so scNone also gives "".
std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyText(shortCut & 0xFF);
  if (name.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

// Prefixes are taken in any order and case, and may repeat. The strict length test leaves a bare
// "Ctrl+" unstripped, so it finds no key name and gives scNone.
TShortCut TextToShortCut(const std::string& text) {
  TShortCut mods = 0;
  std::string rest = text;
  for (;;) {
    if (rest.size() > 6 && SameText(rest.substr(0, 6), "Shift+")) {
      mods |= scShift;
      rest = rest.substr(6);
    } else if (rest.size() > 5 && SameText(rest.substr(0, 5), "Ctrl+")) {
      mods |= scCtrl;
      rest = rest.substr(5);
    } else if (rest.size() > 4 && SameText(rest.substr(0, 4), "Alt+")) {
      mods |= scAlt;
      rest = rest.substr(4);
    } else {
      break;
    }
  }
  // Tries every key code until one's name equals the rest, ignoring case. For example, "ctrl+s"
  // leaves "s", which matches 'S' (0x53), giving 0x4053.
  for (uint16_t key = 8; key < 255; ++key) {
    std::string name = KeyText(key);
    if (!name.empty() && SameText(name, rest)) return static_cast<TShortCut>(key | mods);
  }
  return scNone;
}

// ---------------------------------------------------------------------------
// TMenuItem.

KIV_BEGIN_CLASS(TMenuItem)
  b.Prop("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
  b.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  b.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  b.Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  b.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  b.Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  b.Prop("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  b.Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  b.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  b.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  b.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  b.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  b.Prop("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick);
KIV_END_CLASS

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// An item that was not freed with delete still leaves its parent and frees
// its sub-items.
TMenuItem::~TMenuItem() { Unlink(); }

// Unlinks before the component teardown, so the parent's list no longer holds the item. The
// destructor's later Unlink then finds nothing left to do.
void TMenuItem::BeforeDestruction() {
  Destroying();
  Unlink();
  TComponent::BeforeDestruction();
}

// Each child's parent pointer is cleared before it is deleted. Otherwise the child's own Unlink
// would call Remove on this item, whose list no longer contains it, and that throws EMenuError.
void TMenuItem::Unlink() {
  if (fParent != nullptr) fParent->Remove(this);
  while (!fItems.empty()) {
    TMenuItem* item = fItems.back();
    fItems.pop_back();
    item->fParent = nullptr;
    delete item;
  }
}

// rebuild is true for changes of layout (caption, visibility, break, structure) and false for
// state changes such as checked or enabled.
void TMenuItem::MenuChanged(bool rebuild) {
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, rebuild);
}

void TMenuItem::SetCaption(const std::string& value) {
  if (fCaption == value) return;
  fCaption = value;
  MenuChanged(true);
}

// Radio exclusivity applies only among direct siblings with the same GroupIndex. Fields are
// written directly, so the siblings send no change notifications of their own.
void TMenuItem::TurnSiblingsOff() {
  if (fParent == nullptr) return;
  for (TMenuItem* item : fParent->fItems)
    if (item != this && item->fRadioItem && item->fGroupIndex == fGroupIndex) item->fChecked = false;
}

void TMenuItem::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  if (value && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

// When the item is set as default, every sibling, this one included, is cleared first, so at most
// one item under a parent is the default.
void TMenuItem::SetDefault(bool value) {
  if (fDefault == value) return;
  if (value && fParent != nullptr)
    for (TMenuItem* item : fParent->fItems) item->fDefault = false;
  fDefault = value;
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  MenuChanged(false);
}

// A checked radio item moved into another group turns off the checked radio items of its new
// group.
void TMenuItem::SetGroupIndex(uint8_t value) {
  if (fGroupIndex == value) return;
  fGroupIndex = value;
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool value) {
  if (fRadioItem == value) return;
  fRadioItem = value;
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

// Unlike the other setters, this one notifies even when the value is unchanged.
void TMenuItem::SetShortCut(TShortCut value) {
  fShortCut = value;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  MenuChanged(true);
}

void TMenuItem::SetBreak(TMenuBreak value) {
  if (fBreak == value) return;
  fBreak = value;
  MenuChanged(true);
}

// Throws EMenuError rather than returning nullptr when the index is outside 0..Count()-1.
TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  return fItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// The item must not have a parent yet. Inserting a checked radio item unchecks its new group's
// siblings, so the item being inserted wins.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) return;
  if (item->fParent != nullptr) throw EMenuError("Menu inserted twice");
  if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
  fItems.insert(fItems.begin() + index, item);
  item->fParent = this;
  if (item->fChecked && item->fRadioItem) item->TurnSiblingsOff();
  MenuChanged(true);
}

// Only detaches the item; it is not freed, and the caller or its owner keeps it.
void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  fItems.erase(fItems.begin() + index);
  item->fParent = nullptr;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(i);
}

// Each delete runs the item's Unlink, which removes it from this list, so the loop shrinks the
// vector until it is empty.
void TMenuItem::Clear() {
  while (!fItems.empty()) delete fItems.back();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(fItems.begin(), fItems.end(), item);
  return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string wanted = MenuText(caption);
  for (TMenuItem* item : fItems)
    if (SameText(MenuText(item->fCaption), wanted)) return item;
  return nullptr;
}

int TMenuItem::MenuIndex() const { return fParent ? fParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

// The target is clamped to the parent's range. For example, with 3 siblings, 7 becomes 2. Erasing
// first and then inserting at the clamped index leaves the item at exactly that final position.
void TMenuItem::SetMenuIndex(int value) {
  if (fParent == nullptr) return;
  TMenuItem* parent = fParent;
  int current = MenuIndex();
  value = std::clamp(value, 0, parent->Count() - 1);
  if (value == current) return;
  parent->fItems.erase(parent->fItems.begin() + current);
  parent->fItems.insert(parent->fItems.begin() + value, this);
  MenuChanged(true);
}

// Only the root item, created by TMenu, has fMenu set, so a detached subtree yields nullptr and
// its changes notify no one.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->fParent != nullptr) item = item->fParent;
  return item->fMenu;
}

void TMenuItem::Click() {
  if (!fEnabled) return;
  if (fOnClick) fOnClick(this);
}

// Top-level items report the menu rather than its hidden root item, so streaming shows them as the
// menu's children.
TComponent* TMenuItem::GetParentComponent() const {
  if (fParent != nullptr && fParent->fMenu != nullptr) return fParent->fMenu;
  return fParent;
}

// Leaves the current parent first, because Insert throws for an item that already has one. A menu
// target adds the item under that menu's root item.
void TMenuItem::SetParentComponent(TComponent* value) {
  if (fParent != nullptr) fParent->Remove(this);
  if (auto* menu = ObjectCast<TMenu>(value))
    menu->Items()->Add(this);
  else if (auto* item = ObjectCast<TMenuItem>(value))
    item->Add(this);
}

// Lists only direct sub-items owned by root. Deeper items are listed when each item is asked in
// turn.
void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* item : fItems)
    if (item->Owner() == root) proc(item);
}

void TMenuItem::SetChildOrder(TComponent* child, int order) {
  if (auto* item = ObjectCast<TMenuItem>(child)) item->SetMenuIndex(order);
}

// ---------------------------------------------------------------------------
// TMenu.

KIV_BEGIN_CLASS(TMenu)
KIV_END_CLASS

TMenu::TMenu(TComponent* owner) : TComponent(owner), fItems(std::make_unique<TMenuItem>(nullptr)) {
  // The root item has no owner and lives in the unique_ptr. This back link is how GetParentMenu
  // reaches the menu.
  fItems->fMenu = this;
}

TMenu::~TMenu() { ReleaseItems(); }

void TMenu::BeforeDestruction() {
  Destroying();
  ReleaseItems();
  TComponent::BeforeDestruction();
}

// Detaches the top-level items from the root without freeing them, taking the last item first each
// time.
void TMenu::ReleaseItems() {
  // The items are usually owned by the form; they leave the menu first.
  TMenuItem* root = fItems.get();
  if (root == nullptr) return;
  while (root->Count() > 0) root->Delete(root->Count() - 1);
}

// The base menu ignores changes; TMainMenu overrides this to tell its form.
void TMenu::MenuChanged(TMenuItem*, bool) {}

namespace {

// Depth-first and in order, so the first match wins. A disabled or hidden item that matches is
// skipped, but its sub-items are still searched.
TMenuItem* FindShortCutIn(TMenuItem* item, TShortCut shortCut) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (sub->ShortCut() == shortCut && sub->Enabled() && sub->Visible()) return sub;
    if (TMenuItem* found = FindShortCutIn(sub, shortCut)) return found;
  }
  return nullptr;
}

TMenuItem* FindCaptionIn(TMenuItem* item, const std::string& caption) {
  std::string wanted = MenuText(caption);
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (SameText(MenuText(sub->Caption()), wanted)) return sub;
    if (TMenuItem* found = FindCaptionIn(sub, caption)) return found;
  }
  return nullptr;
}

}  // namespace

// Items without a shortcut hold 0, so this check keeps them from matching.
TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const {
  if (shortCut == scNone) return nullptr;
  return FindShortCutIn(fItems.get(), shortCut);
}

TMenuItem* TMenu::FindItem(const std::string& caption) const { return FindCaptionIn(fItems.get(), caption); }

// The shortcut is built from the key code and the modifier state taken from the key data.
bool TMenu::IsShortCut(TWMKey& message) {
  TShiftState shift = KeyDataToShiftState(message.KeyData());
  TMenuItem* item = FindShortCut(ShortCut(message.CharCode(), shift));
  if (item == nullptr) return false;
  TObjectGuard guard(this);
  // The parents hear of it first (they may update the items), then the item.
  std::vector<TMenuItem*> chain;
  // Collects the ancestors below the root. Walking them in reverse clicks the outermost first: for
  // File > Recent > Item, the order is File, Recent, then Item.
  for (TMenuItem* p = item->Parent(); p != nullptr && p != fItems.get(); p = p->Parent()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->Click();
    // The key still counts as handled when a parent's click destroyed the menu.
    if (guard.Destroyed()) return true;
  }
  item->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { fItems->GetChildren(proc, root); }

// ---------------------------------------------------------------------------
// TMainMenu and TPopupMenu.

KIV_BEGIN_CLASS(TMainMenu)
  b.Prop("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false);
KIV_END_CLASS

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

// Both arguments are ignored; the form is sent CM_MENUCHANGED on every change.
void TMainMenu::MenuChanged(TMenuItem*, bool) {
  if (fForm != nullptr) fForm->Perform(CM_MENUCHANGED, 0, 0);
}

// The bar is laid out as a strip 19 pixels above the top inset, with items 18 high and caption
// width plus 12 wide, starting one pixel inside the frame. For example, insets 4/42 and a text
// width of 20 give {5, 23, 37, 41}.
std::vector<TRect> TMainMenu::BarItemRects(HDC dc) const {
  std::vector<TRect> rects;
  if (fForm == nullptr || !fForm->HandleAllocated()) return rects;
  TRect in = GetNonClientInsets(fForm->Handle());
  int32_t frame = in.Left;
  int32_t top = in.Top - 19;
  TDCCanvas canvas(dc);
  canvas.Font()->SetName("MS Sans Serif");
  canvas.Font()->SetSize(8);
  int32_t x = frame + 1;
  TMenuItem* items = Items();
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    // Hidden items get no rectangle, so indices here count visible items only.
    if (!item->Visible()) continue;
    int32_t w = canvas.TextWidth(MenuText(item->Caption())) + 12;
    rects.push_back({x, top, x + w, top + 18});
    x += w;
  }
  return rects;
}

void TMainMenu::OpenItem(TMenuItem* barItem) {
  if (barItem == nullptr || fForm == nullptr) return;
  TObjectGuard guard(this);
  // The bar item's click runs first, so its handler can fill its sub-items. With none, no
  // drop-down opens.
  barItem->Click();
  if (guard.Destroyed() || barItem->Count() == 0) return;
  // Falls back to the form's top-left when there is no window handle.
  TPoint at{fForm->Left(), fForm->Top()};
  if (fForm->HandleAllocated()) {
    HDC dc = GetWindowDC(fForm->Handle());
    std::vector<TRect> rects = BarItemRects(dc);
    ReleaseDC(fForm->Handle(), dc);
    // k indexes only visible items, matching how BarItemRects skipped hidden ones. The drop-down
    // opens at the bar item's bottom-left in screen coordinates.
    int k = 0;
    for (int i = 0; i < Items()->Count(); ++i) {
      TMenuItem* item = Items()->Items(i);
      if (!item->Visible()) continue;
      if (item == barItem && k < static_cast<int>(rects.size())) {
        TRect window;
        GetWindowRect(fForm->Handle(), window);
        at = {window.Left + rects[static_cast<size_t>(k)].Left, window.Top + rects[static_cast<size_t>(k)].Bottom};
      }
      ++k;
    }
  }
  TMenuItem* chosen = ChooseMenuItem(barItem, at.X, at.Y, MenuText(barItem->Caption()));
  if (chosen != nullptr && !guard.Destroyed()) chosen->Click();
}

KIV_BEGIN_CLASS(TPopupMenu)
  b.Prop("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  b.Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  b.Prop("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
KIV_END_CLASS

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// Registers for free notification, so Notification clears the pointer when that component is
// freed.
void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (fPopupComponent == value) return;
  if (fPopupComponent != nullptr) fPopupComponent->RemoveFreeNotification(this);
  fPopupComponent = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == fPopupComponent) fPopupComponent = nullptr;
}

// OnPopup runs before the list is built, so it can change the items. The question's title is the
// menu's Name.
void TPopupMenu::Popup(int32_t x, int32_t y) {
  TObjectGuard guard(this);
  if (fOnPopup) fOnPopup(this);
  if (guard.Destroyed()) return;
  TMenuItem* chosen = ChooseMenuItem(Items(), x, y, Name());
  if (chosen != nullptr && !guard.Destroyed()) chosen->Click();
}

// Only visible non-separator captions, without hotkey markers, are listed. The question is
// recorded before asking and answered afterwards, with an empty answer when dismissed.
TMenuItem* ChooseMenuItem(TMenuItem* items, int32_t x, int32_t y, const std::string& title) {
  if (items == nullptr) return nullptr;
  TQuestion question;
  question.Kind = qkPopupMenu;
  question.Caption = title;
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    if (item->Visible() && !item->IsLine()) question.Items.push_back(MenuText(item->Caption()));
  }
  size_t record = Automation().Record(question);
  // Any drag in progress is cancelled before the menu takes the input.
  CancelDrag();
  TMenuItem* chosen = UserInteraction().ChooseMenuItem(*items, x, y, question);
  Automation().SetAnswer(record, chosen ? MenuText(chosen->Caption()) : std::string());
  return chosen;
}

}  // namespace plat
