// Menus: TMenuItem, TMainMenu, TPopupMenu and keyboard shortcuts.
//
// A menu is a tree of TMenuItem components; items stream as children of
// their parent item. A main menu shows as the menu bar of the form that
// names it (Form.Menu); clicking a bar item opens its drop-down. A popup
// menu opens with Popup(x, y), or on a right click over a control whose
// PopupMenu it is (AutoPopup). Opening any drop-down or popup is a question
// to the person: it goes through the user-interaction interface (headless, a
// scripted answer names the item to click; see Automation.h). The chosen
// item's Click runs after the menu has closed. Shortcuts (ShortCut) are
// found by the form when the key is not taken by the focused control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Controls.h"

namespace plat {

class TMenu;
class TCustomForm;

KIV_DECLARE_EXCEPTION(EMenuError, Exception);

// Virtual key in the low byte, modifier bits above.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
// "Ctrl+S", "Shift+F10", "Del"; empty for scNone.
std::string ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText (case-insensitive); scNone for unknown text.
TShortCut TextToShortCut(const std::string& text);

KIV_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
KIV_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

class TMenuItem : public TComponent {
  KIV_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  void BeforeDestruction() override;

  const std::string& Caption() const { return fCaption; }
  void SetCaption(const std::string& value);
  bool Checked() const { return fChecked; }
  void SetChecked(bool value);
  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  uint8_t GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(uint8_t value);
  bool RadioItem() const { return fRadioItem; }
  void SetRadioItem(bool value);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  TMenuBreak Break() const { return fBreak; }
  void SetBreak(TMenuBreak value);
  const std::string& Hint() const { return fHint; }
  void SetHint(const std::string& value) { fHint = value; }
  int32_t HelpContext() const { return fHelpContext; }
  void SetHelpContext(int32_t value) { fHelpContext = value; }
  int32_t ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int32_t value) { fImageIndex = value; }
  // A separator line ("-").
  bool IsLine() const { return fCaption == "-"; }

  // Sub-items.
  int Count() const { return static_cast<int>(fItems.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Delete(int index);
  void Remove(TMenuItem* item);
  void Clear();
  int IndexOf(TMenuItem* item) const;
  // The sub-item with this caption (ignoring '&' and case), or nullptr.
  TMenuItem* Find(const std::string& caption) const;
  TMenuItem* Parent() const { return fParent; }
  int MenuIndex() const;
  void SetMenuIndex(int value);
  // The menu the item belongs to (nullptr while it is in none).
  TMenu* GetParentMenu() const;

  // Runs the item: a radio item becomes checked in its group, then OnClick.
  virtual void Click();
  TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(TNotifyEvent value) { fOnClick = std::move(value); }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, int order) override;

private:
  friend class TMenu;
  void MenuChanged(bool rebuild);
  void TurnSiblingsOff();
  void Unlink();

  std::string fCaption;
  bool fChecked = false;
  bool fDefault = false;
  bool fEnabled = true;
  uint8_t fGroupIndex = 0;
  bool fRadioItem = false;
  TShortCut fShortCut = 0;
  bool fVisible = true;
  TMenuBreak fBreak = mbNone;
  std::string fHint;
  int32_t fHelpContext = 0;
  int32_t fImageIndex = -1;
  std::vector<TMenuItem*> fItems;
  TMenuItem* fParent = nullptr;
  TMenu* fMenu = nullptr;  // for the root item
  TNotifyEvent fOnClick;
};

class TMenu : public TComponent {
  KIV_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  void BeforeDestruction() override;

  // The root item; the menu's items are its sub-items.
  TMenuItem* Items() const { return fItems.get(); }
  // The item (at any depth) with this shortcut, enabled and visible; nullptr when none.
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  // Runs the item of a key's shortcut; true when there was one.
  bool IsShortCut(TWMKey& message);
  // The item at any depth with this caption (ignoring '&' and case).
  TMenuItem* FindItem(const std::string& caption) const;

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
  friend class TMenuItem;
  virtual void MenuChanged(TMenuItem* item, bool rebuild);

private:
  void ReleaseItems();
  std::unique_ptr<TMenuItem> fItems;
};

class TMainMenu : public TMenu {
  KIV_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* owner);
  bool AutoMerge() const { return fAutoMerge; }
  void SetAutoMerge(bool value) { fAutoMerge = value; }
  // The form whose menu bar this is (nullptr when none).
  TCustomForm* Form() const { return fForm; }
  // Opens the drop-down of a bar item as the person would (a question to
  // the person: the chosen item is clicked afterwards).
  void OpenItem(TMenuItem* barItem);
  // Bar item rectangles in the window's frame coordinates (laid out on the bar).
  std::vector<TRect> BarItemRects(HDC dc) const;

protected:
  void MenuChanged(TMenuItem* item, bool rebuild) override;

private:
  friend class TCustomForm;
  TCustomForm* fForm = nullptr;
  bool fAutoMerge = false;
};

class TPopupMenu : public TMenu {
  KIV_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* owner);
  TPopupAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TPopupAlignment value) { fAlignment = value; }
  bool AutoPopup() const { return fAutoPopup; }
  void SetAutoPopup(bool value) { fAutoPopup = value; }
  TComponent* PopupComponent() const { return fPopupComponent; }
  void SetPopupComponent(TComponent* value);
  // Opens the menu at a screen point (a question to the person); the chosen
  // item's Click runs after it closed.
  virtual void Popup(int32_t x, int32_t y);
  TNotifyEvent OnPopup() const { return fOnPopup; }
  void SetOnPopup(TNotifyEvent value) { fOnPopup = std::move(value); }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TPopupAlignment fAlignment = paLeft;
  bool fAutoPopup = true;
  TComponent* fPopupComponent = nullptr;
  TNotifyEvent fOnPopup;
};

// Asks the person (or the script) which item of `items` to run, showing the
// list at a screen point; returns it or nullptr when dismissed.
TMenuItem* ChooseMenuItem(TMenuItem* items, int32_t x, int32_t y, const std::string& title);

}  // namespace plat
