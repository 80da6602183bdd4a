// The data-aware edit window: a scroll box that shows the current record of
// a data source as a form, one labelled single-line editor per visible field.
//
// Design note
// -----------
// * The editors and labels belong to the window and are never streamed:
//   every layout change of the link (opening, closing, a new field list)
//   destroys them all, last first, and builds them again from the visible
//   fields. Only the window's own settings are published.
// * The link keeps a field map (dataset indexes of the mapped fields, at
//   most kMaxMappedFields); entry i of the map, of the editor list and of the
//   label list belong to the same field, and i is the FieldIndex the window's
//   events carry.
// * After arranging, the window sets its vertical scroll range itself (the
//   last field's bottom plus MarginTop). Setting a range turns the scroll
//   box's automatic ranges off, so the horizontal range stays as it was.
// * LabelOffsetV starts at 2 and 2 is also its streaming default: a window
//   set to 5 writes the 5, and one left at 2 reads back as 2.
// * Editability of field i: the window is not ReadOnly, the link is editing
//   or the source's AutoEdit is on, and the field CanModify. FieldReadOnly
//   says how a field that is not editable looks; at creation a label is
//   disabled only when the window or the field itself is read-only and
//   rofLabelDisabled is set.
// * The window's updating flag is set while it writes editor texts, so those
//   writes mark nothing modified. The link writes modified editors back on
//   UpdateData; leaving an editor writes its own text, and a value the field
//   refuses keeps the focus there with the text selected.
// * Every user event runs under a guard: a handler may free the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Kivdbaut.h"
#include "platform/core/Alignment.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/stdctrls/Mask.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/StdLabel.h"

namespace kiv {

KIV_ENUM(TLayoutLabel, laLeft, laTop)
KIV_ENUM(TLayoutEdit, leVert, leHorz)
KIV_ENUM(TReadOnlyFieldOption, rofEditReadOnly, rofEditDisabled, rofEditColor, rofLabelDisabled)
using TReadOnlyFieldOptions = plat::TSet<TReadOnlyFieldOption>;

using TFieldEditNotifyEvent =
    plat::TEvent<void(int32_t FieldIndex, const std::string& FieldName, plat::TObject* Sender)>;
using TFieldEditKeyEvent = plat::TEvent<void(int32_t FieldIndex, const std::string& FieldName, plat::TObject* Sender,
                                             uint16_t& Key, plat::TShiftState Shift)>;
using TFieldEditKeyPressEvent =
    plat::TEvent<void(int32_t FieldIndex, const std::string& FieldName, plat::TObject* Sender, char32_t& Key)>;

inline constexpr const char* STooManyEditColumns = "Too many columns";

class TCustomDBEditWin;

// The link between the window and its data source, with the field map.
class TDBEditWinDataLink : public plat::TDataLink {
  KIV_CLASS(TDBEditWinDataLink, plat::TDataLink)
public:
  explicit TDBEditWinDataLink(TCustomDBEditWin* window);

  // At most this many fields are mapped.
  static constexpr int32_t kMaxMappedFields = 16379;

  // Appends the dataset field of that name (nothing when there is none);
  // raises EInvalidGridOperation "Too many columns" past kMaxMappedFields.
  void AddMapping(const std::string& fieldName);
  void ClearMapping();
  int32_t FieldCount() const { return static_cast<int32_t>(fFieldMap.size()); }
  // The dataset field of map entry i; nullptr past the mapped fields.
  plat::TField* Fields(int32_t i) const;
  // The dataset's DefaultFields, or true without a dataset.
  bool DefaultFields() const;
  void Modified() { fModified = true; }
  bool IsModified() const { return fModified; }
  // Cancels the dataset and forgets the typed changes.
  void Reset();

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int32_t distance) override;
  void FocusControl(plat::TField** field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(plat::TField* field) override;
  void UpdateData() override;

private:
  TCustomDBEditWin* fWindow;
  bool fModified = false;
  bool fInUpdateData = false;
  std::vector<int32_t> fFieldMap;
};

// One field editor of the window.
class TDBEditWinEdit : public plat::TCustomMaskEdit {
  KIV_CLASS(TDBEditWinEdit, plat::TCustomMaskEdit)
public:
  explicit TDBEditWinEdit(plat::TComponent* owner);
  // The editor of mapped field `fieldIndex` of `window` (owned by the window).
  static TDBEditWinEdit* CreateInWindow(TCustomDBEditWin* window, int32_t fieldIndex);
  ~TDBEditWinEdit() override;

  std::string DataField() const;
  plat::TDataSource* DataSource() const;
  plat::TField* Field() const;
  int32_t FieldIndex() const { return fFieldIndex; }
  TCustomDBEditWin* Window() const { return fWindow; }
  bool IsModified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  plat::TAlignment FieldAlignment() const { return fAlignment; }
  int32_t TextMargin() const { return fTextMargin; }

  TEditFieldOptions PopupAutoEdit() const { return fPopupAutoEdit; }
  void SetPopupAutoEdit(TEditFieldOptions value) { fPopupAutoEdit = value; }
  TEditBlobOption PopupEditBlobAs() const { return fPopupEditBlobAs; }
  void SetPopupEditBlobAs(TEditBlobOption value) { fPopupEditBlobAs = value; }
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  void SetPopupFormStyle(TkivPopupFormStyle value) { fPopupFormStyle = value; }
  TkivCustomFieldEditEvent OnCustomBlobEdit() const { return fOnCustomBlobEdit; }
  void SetOnCustomBlobEdit(TkivCustomFieldEditEvent value) { fOnCustomBlobEdit = std::move(value); }
  // The field editor opened last while it is alive, else nullptr.
  plat::TForm* PopupForm() const { return fPopupForm; }

  // Takes the field's alignment, mask, length and text (data change).
  void RefreshFromField();
  // Takes the field's alignment, mask and length (the text stays).
  void TakeFieldFormat();
  // The field's edit text, written without marking anything modified.
  void LoadFieldText();
  // Paints the text of an unfocused right-aligned or centred field on
  // `canvas` (background, optional flat frame, text at its alignment).
  void DrawAlignedText(plat::TCanvas& canvas);

protected:
  bool EditCanModify() override;
  void Reset() override;
  void Change() override;
  void DblClick() override;
  void KeyDown(uint16_t& key, plat::TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void PaintWindow(plat::HDC dc) override;
  void CMEnter(plat::TMessage& message);
  void CMExit(plat::TMessage& message);
  void CMFontChanged(plat::TMessage& message);
  void WMCut(plat::TMessage& message);
  void WMPaste(plat::TMessage& message);

private:
  void SetFocusedState(bool value);
  void SetPopupForm(plat::TForm* form);
  void MeasureTextMargin();

  plat::TAlignment fAlignment = plat::taLeftJustify;
  TCustomDBEditWin* fWindow = nullptr;
  bool fFocused = false;
  int32_t fFieldIndex = -1;
  bool fModified = false;
  TEditFieldOptions fPopupAutoEdit{efMemo, efGraphic};
  TEditBlobOption fPopupEditBlobAs = ebCustom;
  plat::TForm* fPopupForm = nullptr;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
  TkivCustomFieldEditEvent fOnCustomBlobEdit;
  int32_t fTextMargin = 0;
};

// The window (see the design note); TDBEditWin publishes it.
class TCustomDBEditWin : public plat::TScrollBox {
  KIV_CLASS(TCustomDBEditWin, plat::TScrollBox)
public:
  explicit TCustomDBEditWin(plat::TComponent* owner);
  ~TCustomDBEditWin() override;
  void BeforeDestruction() override;

  TDBEditWinDataLink* DataLink() const { return fDataLink.get(); }
  plat::TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(plat::TDataSource* value);

  int32_t FieldCount() const { return static_cast<int32_t>(fEdits.size()); }
  plat::TField* Fields(int32_t i) const { return fDataLink->Fields(i); }
  TDBEditWinEdit* GetFieldEdit(int32_t i) const;
  plat::TLabel* GetFieldLabel(int32_t i) const;
  int32_t SelectedIndex() const;
  void SetSelectedIndex(int32_t value);
  plat::TField* SelectedField() const;
  void SetSelectedField(plat::TField* value);
  // Field i can be written through its editor (see the design note).
  bool FieldEditable(int32_t i) const;
  // The width of "O" in EditFont.
  int32_t LetterWidth() const { return fLetterWidth; }

  // Settings (see the class tables for the defaults).
  bool AutoCaption() const { return fAutoCaption; }
  void SetAutoCaption(bool value);
  plat::TStrings* LabelCaptions() const { return fLabelCaptions.get(); }
  void SetLabelCaptions(plat::TStrings* value);
  plat::TAlignment LabelAlignment() const { return fLabelAlignment; }
  void SetLabelAlignment(plat::TAlignment value);
  bool LabelAutoSize() const { return fLabelAutoSize; }
  void SetLabelAutoSize(bool value);
  bool LabelWordWrap() const { return fLabelWordWrap; }
  void SetLabelWordWrap(bool value);
  int32_t LabelWidth() const { return fLabelWidth; }
  void SetLabelWidth(int32_t value);
  int32_t LabelHeight() const { return fLabelHeight; }
  void SetLabelHeight(int32_t value);
  int32_t LabelOffsetH() const { return fLabelOffsetH; }
  void SetLabelOffsetH(int32_t value);
  int32_t LabelOffsetV() const { return fLabelOffsetV; }
  void SetLabelOffsetV(int32_t value);
  plat::TColor LabelColor() const { return fLabelColor; }
  void SetLabelColor(plat::TColor value);
  bool LabelParentColor() const { return fLabelParentColor; }
  void SetLabelParentColor(bool value);
  plat::TFont* LabelFont() const { return fLabelFont.get(); }
  void SetLabelFont(plat::TFont* value);
  bool LabelParentFont() const { return fLabelParentFont; }
  void SetLabelParentFont(bool value);
  int32_t EditWidth() const { return fEditWidth; }
  void SetEditWidth(int32_t value);
  bool EditAutoSize() const { return fEditAutoSize; }
  void SetEditAutoSize(bool value);
  plat::TColor EditColor() const { return fEditColor; }
  void SetEditColor(plat::TColor value);
  bool EditParentColor() const { return fEditParentColor; }
  void SetEditParentColor(bool value);
  plat::TFont* EditFont() const { return fEditFont.get(); }
  void SetEditFont(plat::TFont* value);
  bool EditParentFont() const { return fEditParentFont; }
  void SetEditParentFont(bool value);
  plat::TStrings* EditHints() const { return fEditHints.get(); }
  void SetEditHints(plat::TStrings* value);
  bool EditShowHint() const { return fEditShowHint; }
  void SetEditShowHint(bool value);
  int32_t FieldOffsetH() const { return fFieldOffsetH; }
  void SetFieldOffsetH(int32_t value);
  int32_t FieldOffsetV() const { return fFieldOffsetV; }
  void SetFieldOffsetV(int32_t value);
  int32_t MarginLeft() const { return fMarginLeft; }
  void SetMarginLeft(int32_t value);
  int32_t MarginTop() const { return fMarginTop; }
  void SetMarginTop(int32_t value);
  int32_t MaxWidth() const { return fMaxWidth; }
  void SetMaxWidth(int32_t value);
  TLayoutLabel LayoutLabel() const { return fLayoutLabel; }
  void SetLayoutLabel(TLayoutLabel value);
  TLayoutEdit LayoutEdit() const { return fLayoutEdit; }
  void SetLayoutEdit(TLayoutEdit value);
  TReadOnlyFieldOptions FieldReadOnly() const { return fFieldReadOnly; }
  void SetFieldReadOnly(TReadOnlyFieldOptions value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  TEditFieldOptions PopupAutoEdit() const { return fPopupAutoEdit; }
  void SetPopupAutoEdit(TEditFieldOptions value);
  TEditBlobOption PopupEditBlobAs() const { return fPopupEditBlobAs; }
  void SetPopupEditBlobAs(TEditBlobOption value);
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  void SetPopupFormStyle(TkivPopupFormStyle value);
  TkivCustomFieldEditEvent OnCustomBlobEdit() const { return fOnCustomBlobEdit; }
  void SetOnCustomBlobEdit(TkivCustomFieldEditEvent value);

  TFieldEditNotifyEvent OnEditChange() const { return fOnEditChange; }
  void SetOnEditChange(TFieldEditNotifyEvent value) { fOnEditChange = std::move(value); }
  TFieldEditNotifyEvent OnEditClick() const { return fOnEditClick; }
  void SetOnEditClick(TFieldEditNotifyEvent value) { fOnEditClick = std::move(value); }
  TFieldEditNotifyEvent OnEditDblClick() const { return fOnEditDblClick; }
  void SetOnEditDblClick(TFieldEditNotifyEvent value) { fOnEditDblClick = std::move(value); }
  TFieldEditNotifyEvent OnEditEnter() const { return fOnEditEnter; }
  void SetOnEditEnter(TFieldEditNotifyEvent value) { fOnEditEnter = std::move(value); }
  TFieldEditNotifyEvent OnEditExit() const { return fOnEditExit; }
  void SetOnEditExit(TFieldEditNotifyEvent value) { fOnEditExit = std::move(value); }
  TFieldEditKeyEvent OnEditKeyDown() const { return fOnEditKeyDown; }
  void SetOnEditKeyDown(TFieldEditKeyEvent value) { fOnEditKeyDown = std::move(value); }
  TFieldEditKeyEvent OnEditKeyUp() const { return fOnEditKeyUp; }
  void SetOnEditKeyUp(TFieldEditKeyEvent value) { fOnEditKeyUp = std::move(value); }
  TFieldEditKeyPressEvent OnEditKeyPress() const { return fOnEditKeyPress; }
  void SetOnEditKeyPress(TFieldEditKeyPressEvent value) { fOnEditKeyPress = std::move(value); }

  // Stored-property tests of the class tables.
  bool IsLabelColorStored() const { return !fLabelParentColor; }
  bool IsLabelFontStored() const { return !fLabelParentFont; }
  bool IsEditColorStored() const { return !fEditParentColor; }
  bool IsEditFontStored() const { return !fEditParentFont; }

protected:
  virtual void AddFields();
  virtual void ClearFields();
  virtual void LayoutChanged();
  virtual void LinkActive(bool value);
  virtual void Scroll(int32_t distance);
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CreateWnd() override;
  void CMColorChanged(plat::TMessage& message);
  void CMEnter(plat::TMessage& message);
  void CMFontChanged(plat::TMessage& message);

private:
  friend class TDBEditWinDataLink;
  friend class TDBEditWinEdit;

  // Starts editing for editor i: false when the window or the field refuses.
  bool StartEdit(int32_t i);
  // Field i can be written now: not ReadOnly, link editing, field CanModify.
  bool FieldWritableNow(int32_t i) const;
  void RefreshEditors(plat::TField* field);
  void ApplyReadOnly();
  void ArrangeFields();
  void CaptionLabels();
  void SizeEdits();
  int32_t AutoEditWidth(int32_t i) const;
  void MeasureLetter();
  void ShiftFields(int32_t dx, int32_t dy);
  void FocusFirstEditor();
  int32_t IndexOfEdit(plat::TObject* sender) const;
  void EditFontChanged(plat::TObject* sender);
  void LabelFontChanged(plat::TObject* sender);
  void LabelClick(plat::TObject* sender);
  void EditChange(plat::TObject* sender);
  void EditClick(plat::TObject* sender);
  void EditDblClick(plat::TObject* sender);
  void EditEnter(plat::TObject* sender);
  void EditExit(plat::TObject* sender);
  void EditKeyDown(plat::TObject* sender, uint16_t& key, plat::TShiftState shift);
  void EditKeyUp(plat::TObject* sender, uint16_t& key, plat::TShiftState shift);
  void EditKeyPress(plat::TObject* sender, char32_t& key);
  void Notify(const TFieldEditNotifyEvent& event, plat::TObject* sender);

  std::unique_ptr<TDBEditWinDataLink> fDataLink;
  int32_t fLetterWidth = 0;
  std::vector<TDBEditWinEdit*> fEdits;
  std::vector<plat::TLabel*> fLabels;
  bool fUpdating = false;
  bool fSelfChangingFont = false;

  bool fAutoCaption = true;
  std::unique_ptr<plat::TStringList> fLabelCaptions;
  plat::TAlignment fLabelAlignment = plat::taLeftJustify;
  bool fLabelAutoSize = false;
  bool fLabelWordWrap = false;
  int32_t fLabelWidth = 120;
  int32_t fLabelHeight = 24;
  int32_t fLabelOffsetH = 5;
  int32_t fLabelOffsetV = 2;
  plat::TColor fLabelColor;
  bool fLabelParentColor = true;
  std::unique_ptr<plat::TFont> fLabelFont;
  bool fLabelParentFont = true;
  int32_t fEditWidth = 200;
  bool fEditAutoSize = true;
  plat::TColor fEditColor;
  bool fEditParentColor = false;
  std::unique_ptr<plat::TFont> fEditFont;
  bool fEditParentFont = true;
  std::unique_ptr<plat::TStringList> fEditHints;
  bool fEditShowHint = false;
  int32_t fFieldOffsetH = 10;
  int32_t fFieldOffsetV = 10;
  int32_t fMarginLeft = 20;
  int32_t fMarginTop = 20;
  int32_t fMaxWidth = 500;
  TLayoutLabel fLayoutLabel = laLeft;
  TLayoutEdit fLayoutEdit = leVert;
  TReadOnlyFieldOptions fFieldReadOnly{rofEditReadOnly, rofEditDisabled, rofEditColor};
  bool fReadOnly = false;
  TEditFieldOptions fPopupAutoEdit{efMemo, efGraphic};
  TEditBlobOption fPopupEditBlobAs = ebCustom;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
  TkivCustomFieldEditEvent fOnCustomBlobEdit;
  TFieldEditNotifyEvent fOnEditChange, fOnEditClick, fOnEditDblClick, fOnEditEnter, fOnEditExit;
  TFieldEditKeyEvent fOnEditKeyDown, fOnEditKeyUp;
  TFieldEditKeyPressEvent fOnEditKeyPress;
};

class TDBEditWin : public TCustomDBEditWin {
  KIV_CLASS(TDBEditWin, TCustomDBEditWin)
public:
  explicit TDBEditWin(plat::TComponent* owner) : TCustomDBEditWin(owner) {}
};

}  // namespace kiv
