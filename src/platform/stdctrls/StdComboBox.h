// TCustomComboBox / TComboBox: an edit or a static field with a list that
// drops down (or, in the simple style, always shows), with owner-drawn items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/stdctrls/OwnerDraw.h"
#include "platform/ui/Controls.h"

namespace plat {

namespace stdctrls {
class TEditEngine;
class TComboDropList;
}  // namespace stdctrls

// CreateParams indexes its style table by this enum, so the order of the values must not change.
KIV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox : public TWinControl {
  KIV_CLASS(TCustomComboBox, TWinControl)
public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;
  void BeforeDestruction() override;

  // Items is a TStrings view owned by the combo. Changes made through it go to the combo window as
  // CB_ messages.
  TStrings* Items() const { return fItemStrings.get(); }
  void SetItems(TStrings* value);
  TCanvas* Canvas() const { return fCanvas.get(); }
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  int32_t DropDownCount() const { return fDropDownCount; }
  // Values below 1 become 1.
  void SetDropDownCount(int32_t value) { fDropDownCount = value < 1 ? 1 : value; }
  int32_t ItemIndex() const;
  virtual void SetItemIndex(int32_t value);
  int32_t ItemHeight() const;
  void SetItemHeight(int32_t value);
  int32_t MaxLength() const { return fMaxLength; }
  void SetMaxLength(int32_t value);
  bool Sorted() const { return fSorted; }
  void SetSorted(bool value);
  TComboBoxStyle Style() const { return fStyle; }
  void SetStyle(TComboBoxStyle value);
  int32_t SelStart() const;
  void SetSelStart(int32_t value);
  int32_t SelLength() const;
  void SetSelLength(int32_t value);
  std::string SelText() const;
  void SetSelText(const std::string& value);

  void Clear();
  void SelectAll();

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }
  TNotifyEvent OnDropDown() const { return fOnDropDown; }
  void SetOnDropDown(TNotifyEvent value) { fOnDropDown = std::move(value); }
  TDrawItemEvent OnDrawItem() const { return fOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent value) { fOnDrawItem = std::move(value); }
  TMeasureItemEvent OnMeasureItem() const { return fOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent value) { fOnMeasureItem = std::move(value); }

protected:
  // Fires OnChange (the text changed by the person, or a new selection).
  virtual void Change();
  // Fires OnDropDown, before the list shows.
  virtual void DropDown();
  virtual void DrawItem(int32_t index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(int32_t index, int32_t& height);
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  std::string GetText() const override;
  void CNCommand(TWMCommand& message);
  void CNDrawItem(TWMDrawItem& message);
  void CNMeasureItem(TWMMeasureItem& message);
  void CMFontChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMWantSpecialKey(TWMKey& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  // Returns the window style while the window exists. Before that, it returns the style the window
  // would be created with.
  uint32_t ComboStyle() const;

private:
  friend class TComboBoxStrings;
  friend class stdctrls::TComboDropList;
  // Data is the value stored by CB_SETITEMDATA, which Objects reads back. Height is the measured
  // height of a variable owner-drawn item, where 0 means not measured.
  struct TItem {
    std::string Text;
    uintptr_t Data = 0;
    int32_t Height = 0;
  };
  bool HasEdit() const;
  bool IsOwnerDraw() const;
  bool IsVariable() const;
  int32_t StdItemHeight() const;
  int32_t HeightOf(int32_t index) const;
  int32_t EditHeight() const;
  TRect ButtonRect() const;
  TRect EditRect() const;
  TRect SimpleListRect() const;
  // The index is not bounds-checked; callers pass 0..size. A selection at or after it is shifted
  // down.
  int32_t Insert(int32_t index, const std::string& text);
  int32_t SortedPosition(const std::string& text) const;
  int32_t FindPrefix(int32_t start, const std::string& prefix, bool exact) const;
  void SetCurSel(int32_t index, bool updateText);
  bool SelectByUser(int32_t index);
  void ShowDropDown(bool show);
  void CloseUp(bool accept);
  void HandleKey(uint16_t key, bool shift, bool ctrl, bool alt);
  void TypeAhead(char32_t ch);
  void PaintItem(TCanvas& canvas, HDC dc, int32_t index, const TRect& r, uint32_t state, bool inList);
  void MeasureAll();
  void AfterEdit(bool changed);
  void SyncEngine();
  stdctrls::TEditEngine& Engine() const { return *fEngine; }

  // fItems is the single store of the list. Count, Strings and Objects on Items read it directly.
  std::vector<TItem> fItems;
  std::unique_ptr<TStrings> fItemStrings;
  std::unique_ptr<TControlCanvas> fCanvas;
  std::unique_ptr<stdctrls::TEditEngine> fEngine;
  // This is created on first drop-down and reused. BeforeDestruction and the destructor delete it.
  stdctrls::TComboDropList* fDropList = nullptr;
  TComboBoxStyle fStyle = csDropDown;
  int32_t fDropDownCount = 8;
  int32_t fItemHeight = 16;
  int32_t fMaxLength = 0;
  bool fSorted = false;
  // -1 means no item is selected. List styles show this item in the selection field.
  int32_t fCurSel = -1;
  // This is the first visible row of the simple style's list. SetCurSel moves it to keep the
  // selection visible.
  int32_t fSimpleTop = 0;
  int32_t fDropIndex = -1;  // the selection when the list dropped down
  bool fButtonPressed = false;
  bool fMouseSelecting = false;
  // fTypedPrefix holds the type-ahead characters. It is reset when a key comes more than 1000 ms
  // after the previous one, as measured by fTypedTick.
  std::string fTypedPrefix;
  uint64_t fTypedTick = 0;
  TNotifyEvent fOnChange;
  TNotifyEvent fOnDropDown;
  TDrawItemEvent fOnDrawItem;
  TMeasureItemEvent fOnMeasureItem;
};

// TComboBox adds no behaviour. Its class registration publishes the properties and events for
// streaming.
class TComboBox : public TCustomComboBox {
  KIV_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

}  // namespace plat
