// The standard controls: labels, edits and memos, list and combo boxes,
// push buttons, check boxes, radio buttons, group boxes and scroll bars.
//
// Design note
// -----------
// * Each window control here plays both parts of its classic counterpart:
//   the framework class (properties, events, the protected virtual
//   operations descendants override) and the system window class it wraps
//   (the edit, list box, button, combo box or scroll bar window). The window
//   part lives in DefaultHandler: it answers the classic BM_, EM_, LB_, CB_
//   and SBM_ messages, handles keys and the mouse after the framework's own
//   handlers ran (so OnKeyDown and OnMouseDown come in the classic order),
//   paints, and tells its parent window what happened with WM_COMMAND
//   (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, CBN_SELCHANGE, ...), which the
//   parent reflects back as CN_COMMAND; the framework part turns those into
//   Click, Change and the events. Owner-drawn items go to the parent as
//   WM_DRAWITEM / WM_MEASUREITEM and come back as CN_DRAWITEM /
//   CN_MEASUREITEM. A window style bit that a descendant adds in
//   CreateParams (LBS_USETABSTOPS, BS_OWNERDRAW, ES_...) is honoured like the
//   system class honours it.
// * Property setters go through those messages as the classic framework
//   does (ItemIndex sends LB_SETCURSEL, Items.Delete sends LB_DELETESTRING,
//   SelStart sends EM_SETSEL, ...), so a descendant that handles a message
//   sees every change, whether it comes from code or from the person.
// * The data of a window (items, text, selection, check state) is kept by
//   the control itself, so it works before a window exists and survives the
//   re-creation of the window; notifications are sent only while a window
//   exists (a control being read from a form fires no OnChange).
// * Behaviour classes (TCustom...) declare their properties; the plain
//   classes publish them with the classic defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace plat {

namespace stdctrls {
class TEditEngine;
class TComboDropList;
}  // namespace stdctrls

KIV_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
KIV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
KIV_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
KIV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
KIV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
KIV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
KIV_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)
// The owner-draw state; each flag's ordinal is the bit of its ODS_ value.
KIV_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
         odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

using TDrawItemEvent = TEvent<void(TWinControl* Control, int32_t Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, int32_t Index, int32_t& Height)>;
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos)>;

// The owner-draw state of a DRAWITEMSTRUCT's itemState.
inline TOwnerDrawState OwnerDrawStateOf(uint32_t itemState) { return TOwnerDrawState::FromMask(itemState & 0x1FFF); }

// The dialog base units: the average character width of the system dialog
// font in the low word, its height in the high word. One horizontal dialog
// unit is a quarter of the width.
int32_t GetDialogBaseUnits();

// ---------------------------------------------------------------------------
// Group boxes.

class TCustomGroupBox : public TCustomControl {
  KIV_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* owner);

protected:
  void AlignControls(TControl* control, TRect& rect) override;
  void Paint() override;
  void CMDialogChar(TWMKey& message);
  void CMTextChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
};

class TGroupBox : public TCustomGroupBox {
  KIV_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---------------------------------------------------------------------------
// Labels.

class TCustomLabel : public TGraphicControl {
  KIV_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);
  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* value);
  TTextLayout Layout() const { return fLayout; }
  void SetLayout(TTextLayout value);
  bool ShowAccelChar() const { return fShowAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return !fControlStyle.Contains(csOpaque); }
  void SetTransparent(bool value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);

protected:
  // Sizes the label to its text when AutoSize is on (not while reading).
  virtual void AdjustBounds();
  // Draws (or with DT_CALCRECT measures) the text in `rect`; a disabled
  // label draws it embossed.
  virtual void DoDrawText(TRect& rect, uint32_t flags);
  // The text to show (the caption).
  virtual std::string GetLabelText();
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMTextChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taLeftJustify;
  bool fAutoSize = true;
  TWinControl* fFocusControl = nullptr;
  TTextLayout fLayout = tlTop;
  bool fShowAccelChar = true;
  bool fWordWrap = false;
};

class TLabel : public TCustomLabel {
  KIV_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---------------------------------------------------------------------------
// Edits.

class TCustomEdit : public TWinControl {
  KIV_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;

  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool value) { fAutoSelect = value; }
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TEditCharCase CharCase() const { return fCharCase; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  int32_t MaxLength() const { return fMaxLength; }
  void SetMaxLength(int32_t value);
  bool OEMConvert() const { return fOEMConvert; }
  void SetOEMConvert(bool value);
  char PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(char value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Modified() const;
  void SetModified(bool value);
  int32_t SelStart() const;
  void SetSelStart(int32_t value);
  int32_t SelLength() const;
  void SetSelLength(int32_t value);
  std::string SelText() const;
  void SetSelText(const std::string& value);
  bool CanUndo() const;

  void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  void SelectAll();
  // Copies at most size-1 bytes of the selection and a NUL; returns the bytes copied.
  int32_t GetSelTextBuf(char* buffer, int32_t size) const;
  void SetSelTextBuf(const char* buffer);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }

protected:
  // Fires OnChange (after a change of the text, by code or by the person).
  virtual void Change();
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC dc) override;
  void DefaultHandler(TMessage& message) override;
  std::string GetText() const override;
  // Sets the edit window's limit (EM_LIMITTEXT).
  void DoSetMaxLength(int32_t value);
  void CNCommand(TWMCommand& message);
  void CMEnter(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  // The edit window's state (text, selection, layout); styles re-applied.
  stdctrls::TEditEngine& Engine() const;
  // Re-reads the window styles into the edit window's state.
  void StyleChanged();
  // True while the window is being created (no change notification then).
  bool Creating() const { return fCreating; }

private:
  void AdjustHeight();
  void UpdateHeight();
  void ApplyStyle(uint32_t style);
  void ApplyDefaultRect();
  void UpdateScrollBars();
  void AfterUserChange(bool changed);
  void NotifyChange();
  void SetWindowStyleBit(uint32_t bit, bool on);

  std::unique_ptr<stdctrls::TEditEngine> fEngine;
  bool fAutoSelect = true;
  bool fAutoSize = true;
  TBorderStyle fBorderStyle = bsSingle;
  TEditCharCase fCharCase = ecNormal;
  bool fHideSelection = true;
  int32_t fMaxLength = 0;
  bool fOEMConvert = false;
  char fPasswordChar = '\0';
  bool fReadOnly = false;
  bool fCreating = false;
  mutable bool fStyleDirty = true;
  bool fCustomRect = false;
  bool fMouseSelecting = false;
  bool fUpdatingBars = false;
  TNotifyEvent fOnChange;
};

class TEdit : public TCustomEdit {
  KIV_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo : public TCustomEdit {
  KIV_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  TStrings* Lines() const { return fLines.get(); }
  void SetLines(TStrings* value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  bool WantReturns() const { return fWantReturns; }
  void SetWantReturns(bool value) { fWantReturns = value; }
  bool WantTabs() const { return fWantTabs; }
  void SetWantTabs(bool value) { fWantTabs = value; }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  // The caret as (column, line) of the lines as they show.
  TPoint CaretPos() const;

protected:
  void CreateParams(TCreateParams& params) override;
  void KeyPress(char32_t& key) override;
  void WMGetDlgCode(TMessage& message);

private:
  friend class TMemoStrings;
  std::unique_ptr<TStrings> fLines;
  TAlignment fAlignment = taLeftJustify;
  TScrollStyle fScrollBars = ssNone;
  bool fWantReturns = true;
  bool fWantTabs = false;
  bool fWordWrap = true;
};

class TMemo : public TCustomMemo {
  KIV_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---------------------------------------------------------------------------
// Buttons, check boxes and radio buttons.

// The common part of the button window: pressing by mouse and Space,
// BN_CLICKED on release, the check state, BM_ messages.
class TButtonControl : public TWinControl {
  KIV_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* owner);

protected:
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool value) { (void)value; }
  // While set, a change of the check state fires no Click (the focus
  // arriving with a mouse press).
  bool ClicksDisabled() const { return fClicksDisabled; }
  void SetClicksDisabled(bool value) { fClicksDisabled = value; }
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  // Paints the button window (the push, check or radio look, or the
  // owner-draw request).
  virtual void PaintButton(TCanvas& canvas);
  void CreateWindowHandle(const TCreateParams& params) override;
  // The BS_ type of the window (low four bits of its style).
  uint32_t ButtonType() const;
  bool Pressed() const { return fPressed; }
  uint32_t CheckState() const { return fCheck; }
  void SetCheckState(uint32_t value);
  void CMEnabledChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMFontChanged(TMessage& message);

private:
  void SetPressed(bool value);
  void ReleaseButton(bool click);
  void PaintPush(TCanvas& canvas);
  void PaintCheck(TCanvas& canvas, bool radio);

  bool fClicksDisabled = false;
  bool fPressed = false;
  bool fTracking = false;   // the mouse holds the button
  bool fSpaceDown = false;  // Space holds the button
  uint32_t fCheck = BST_UNCHECKED;
  uint32_t fStyle = BS_PUSHBUTTON;  // the style given at creation (no window yet)
};

class TButton : public TButtonControl {
  KIV_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* owner);

  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  bool Default() const { return fDefault; }
  void SetDefault(bool value);
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  // Sets the form's ModalResult to the button's, then fires OnClick.
  void Click() override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  // Shows the button as the active default one (the thick frame) or not.
  virtual void SetButtonStyle(bool isDefault);
  // True while the button is the one Enter presses.
  bool Active() const { return fActive; }
  void CNCommand(TWMCommand& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMFocusChanged(TCMFocusChanged& message);

private:
  bool fCancel = false;
  bool fDefault = false;
  bool fActive = false;
  TModalResult fModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  KIV_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool value) { fAllowGrayed = value; }
  bool Checked() const { return GetChecked(); }
  bool GetChecked() const override { return fState == cbChecked; }
  void SetChecked(bool value) override;
  TCheckBoxState State() const { return fState; }
  void SetState(TCheckBoxState value);

protected:
  // Unchecked, then grayed (with AllowGrayed), then checked, in turn.
  virtual void Toggle();
  void Click() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taRightJustify;
  bool fAllowGrayed = false;
  TCheckBoxState fState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  KIV_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
  KIV_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool Checked() const { return fChecked; }
  bool GetChecked() const override { return fChecked; }
  // Checking a radio button unchecks the radio buttons beside it.
  void SetChecked(bool value) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);

private:
  TAlignment fAlignment = taRightJustify;
  bool fChecked = false;
};

// ---------------------------------------------------------------------------
// List boxes.

class TCustomListBox : public TWinControl {
  KIV_CLASS(TCustomListBox, TWinControl)
public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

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

  std::vector<TItem> fItems;
  std::unique_ptr<TStrings> fItemStrings;
  std::unique_ptr<TControlCanvas> fCanvas;
  TBorderStyle fBorderStyle = bsSingle;
  int32_t fColumns = 0;
  bool fExtendedSelect = true;
  bool fIntegralHeight = false;
  int32_t fItemHeight = 16;
  bool fMultiSelect = false;
  bool fSorted = false;
  TListBoxStyle fStyle = lbStandard;
  int32_t fTabWidth = 0;
  // The list window's state.
  int32_t fCurSel = -1;  // single selection
  int32_t fCaret = -1;   // the focus rectangle
  int32_t fAnchor = -1;
  int32_t fTop = 0;
  int32_t fHorzExtent = 0;
  int32_t fScrollX = 0;
  int32_t fColumnWidth = 0;
  std::vector<int32_t> fTabStops;  // dialog units
  bool fHasTabStops = false;
  bool fWantHScroll = false;
  bool fWantVScroll = false;
  bool fUpdatingBars = false;
  bool fMouseSelecting = false;
  bool fCtrlDrag = false;
  std::string fTypedPrefix;
  uint64_t fTypedTick = 0;
  TDrawItemEvent fOnDrawItem;
  TMeasureItemEvent fOnMeasureItem;
};

class TListBox : public TCustomListBox {
  KIV_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// ---------------------------------------------------------------------------
// Combo boxes.

class TCustomComboBox : public TWinControl {
  KIV_CLASS(TCustomComboBox, TWinControl)
public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;
  void BeforeDestruction() override;

  TStrings* Items() const { return fItemStrings.get(); }
  void SetItems(TStrings* value);
  TCanvas* Canvas() const { return fCanvas.get(); }
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  int32_t DropDownCount() const { return fDropDownCount; }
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
  uint32_t ComboStyle() const;

private:
  friend class TComboBoxStrings;
  friend class stdctrls::TComboDropList;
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

  std::vector<TItem> fItems;
  std::unique_ptr<TStrings> fItemStrings;
  std::unique_ptr<TControlCanvas> fCanvas;
  std::unique_ptr<stdctrls::TEditEngine> fEngine;
  stdctrls::TComboDropList* fDropList = nullptr;
  TComboBoxStyle fStyle = csDropDown;
  int32_t fDropDownCount = 8;
  int32_t fItemHeight = 16;
  int32_t fMaxLength = 0;
  bool fSorted = false;
  int32_t fCurSel = -1;
  int32_t fSimpleTop = 0;
  int32_t fDropIndex = -1;  // the selection when the list dropped down
  bool fButtonPressed = false;
  bool fMouseSelecting = false;
  std::string fTypedPrefix;
  uint64_t fTypedTick = 0;
  TNotifyEvent fOnChange;
  TNotifyEvent fOnDropDown;
  TDrawItemEvent fOnDrawItem;
  TMeasureItemEvent fOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  KIV_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// ---------------------------------------------------------------------------
// Scroll bars.

class TScrollBar : public TWinControl {
  KIV_CLASS(TScrollBar, TWinControl)
public:
  explicit TScrollBar(TComponent* owner);
  ~TScrollBar() override;
  void BeforeDestruction() override;

  TScrollBarKind Kind() const { return fKind; }
  void SetKind(TScrollBarKind value);
  int32_t Min() const { return fMin; }
  void SetMin(int32_t value) { SetParams(fPosition, value, fMax); }
  int32_t Max() const { return fMax; }
  void SetMax(int32_t value) { SetParams(fPosition, fMin, value); }
  int32_t Position() const { return fPosition; }
  void SetPosition(int32_t value) { SetParams(value, fMin, fMax); }
  int32_t SmallChange() const { return fSmallChange; }
  void SetSmallChange(int32_t value) { fSmallChange = value; }
  int32_t LargeChange() const { return fLargeChange; }
  void SetLargeChange(int32_t value) { fLargeChange = value; }
  int32_t PageSize() const { return fPageSize; }
  void SetPageSize(int32_t value);
  // Sets position and range at once (EInvalidOperation for Min > Max).
  void SetParams(int32_t position, int32_t min, int32_t max);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }
  TScrollEvent OnScroll() const { return fOnScroll; }
  void SetOnScroll(TScrollEvent value) { fOnScroll = std::move(value); }

protected:
  virtual void Change();
  // Fires OnScroll, which may change the position about to be taken.
  virtual void Scroll(TScrollCode scrollCode, int32_t& scrollPos);
  void CreateParams(TCreateParams& params) override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  void CNHScroll(TWMScroll& message);
  void CNVScroll(TWMScroll& message);
  void CMEnabledChanged(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void Loaded() override;
  // Turns a scroll message into a position: OnScroll, then Position.
  void DoScroll(TWMScroll& message);

private:
  enum THit : uint8_t { hNone, hLineUp, hLineDown, hPageUp, hPageDown, hThumb };
  bool Vertical() const { return fKind == sbVertical; }
  int32_t Length() const;
  int32_t Thickness() const;
  void ThumbGeometry(int32_t& start, int32_t& size) const;
  THit HitTest(TPoint p) const;
  void SendScroll(uint16_t code, int32_t pos);
  void StartRepeat(uint32_t delay);
  void StopRepeat();
  void RepeatPress();
  int32_t PosFromThumb(int32_t along) const;

  TScrollBarKind fKind = sbHorizontal;
  int32_t fMin = 0;
  int32_t fMax = 100;
  int32_t fPosition = 0;
  int32_t fSmallChange = 1;
  int32_t fLargeChange = 1;
  int32_t fPageSize = 0;
  THit fPressed = hNone;
  bool fHot = false;
  int32_t fDragOffset = 0;
  int32_t fTrackPos = 0;
  bool fTracking = false;
  bool fTimer = false;
  TPoint fMouse;
  TNotifyEvent fOnChange;
  TScrollEvent fOnScroll;
};

}  // namespace plat
