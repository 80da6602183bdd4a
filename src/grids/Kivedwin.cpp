// The data-aware edit window: its link, building and arranging the editors
// and labels, the read-only state and the settings.
#include "grids/Kivedwin.h"

#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/Grids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace kiv {

using namespace plat;

namespace {

// Sets a flag for the lifetime of the scope and puts the old value back.
class TFlagScope {
public:
  // Restoring the old value instead of false keeps nested scopes correct: an inner scope on a flag
  // that is already set leaves it set when the inner scope ends.
  explicit TFlagScope(bool& flag) : fFlag(flag), fOld(flag) { fFlag = true; }
  ~TFlagScope() { fFlag = fOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& fFlag;
  bool fOld;
};

// rofLabelDisabled is not in the default set, so by default labels stay enabled for fields that
// cannot be edited.
const TReadOnlyFieldOptions kDefaultFieldReadOnly{rofEditReadOnly, rofEditDisabled, rofEditColor};

}  // namespace

KIV_BEGIN_CLASS(TDBEditWinDataLink)
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomDBEditWin)
  using C = TCustomDBEditWin;
  b.Declare("DataSource", &C::DataSource, &C::SetDataSource);
  b.Declare("AutoCaption", &C::AutoCaption, &C::SetAutoCaption).Default(true);
  b.Declare("LabelCaptions", &C::LabelCaptions, &C::SetLabelCaptions);
  b.Declare("LabelAlignment", &C::LabelAlignment, &C::SetLabelAlignment).Default(taLeftJustify);
  b.Declare("LabelAutoSize", &C::LabelAutoSize, &C::SetLabelAutoSize).Default(false);
  b.Declare("LabelWordWrap", &C::LabelWordWrap, &C::SetLabelWordWrap).Default(false);
  b.Declare("LabelWidth", &C::LabelWidth, &C::SetLabelWidth).Default(120);
  b.Declare("LabelHeight", &C::LabelHeight, &C::SetLabelHeight).Default(24);
  b.Declare("LabelOffsetH", &C::LabelOffsetH, &C::SetLabelOffsetH).Default(5);
  b.Declare("LabelOffsetV", &C::LabelOffsetV, &C::SetLabelOffsetV).Default(2);
  b.Declare("LabelColor", &C::LabelColor, &C::SetLabelColor).Stored(&C::IsLabelColorStored);
  b.Declare("LabelParentColor", &C::LabelParentColor, &C::SetLabelParentColor).Default(true);
  b.Declare("LabelFont", &C::LabelFont, &C::SetLabelFont).Stored(&C::IsLabelFontStored);
  b.Declare("LabelParentFont", &C::LabelParentFont, &C::SetLabelParentFont).Default(true);
  b.Declare("EditWidth", &C::EditWidth, &C::SetEditWidth).Default(200);
  b.Declare("EditAutoSize", &C::EditAutoSize, &C::SetEditAutoSize).Default(true);
  b.Declare("EditColor", &C::EditColor, &C::SetEditColor).Default(clWindow).Stored(&C::IsEditColorStored);
  b.Declare("EditParentColor", &C::EditParentColor, &C::SetEditParentColor).Default(false);
  b.Declare("EditFont", &C::EditFont, &C::SetEditFont).Stored(&C::IsEditFontStored);
  b.Declare("EditParentFont", &C::EditParentFont, &C::SetEditParentFont).Default(true);
  b.Declare("EditHints", &C::EditHints, &C::SetEditHints);
  b.Declare("EditShowHint", &C::EditShowHint, &C::SetEditShowHint).Default(false);
  b.Declare("FieldOffsetH", &C::FieldOffsetH, &C::SetFieldOffsetH).Default(10);
  b.Declare("FieldOffsetV", &C::FieldOffsetV, &C::SetFieldOffsetV).Default(10);
  b.Declare("MarginLeft", &C::MarginLeft, &C::SetMarginLeft).Default(20);
  b.Declare("MarginTop", &C::MarginTop, &C::SetMarginTop).Default(20);
  b.Declare("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(500);
  b.Declare("LayoutLabel", &C::LayoutLabel, &C::SetLayoutLabel).Default(laLeft);
  b.Declare("LayoutEdit", &C::LayoutEdit, &C::SetLayoutEdit).Default(leVert);
  b.Declare("FieldReadOnly", &C::FieldReadOnly, &C::SetFieldReadOnly).Default(kDefaultFieldReadOnly);
  b.Declare("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
  b.Declare("PopupAutoEdit", &C::PopupAutoEdit, &C::SetPopupAutoEdit).Default(TEditFieldOptions{efMemo, efGraphic});
  b.Declare("PopupEditBlobAs", &C::PopupEditBlobAs, &C::SetPopupEditBlobAs).Default(ebCustom);
  b.Declare("PopupFormStyle", &C::PopupFormStyle, &C::SetPopupFormStyle).Default(pfsNormal);
  b.Declare("OnCustomBlobEdit", &C::OnCustomBlobEdit, &C::SetOnCustomBlobEdit);
  b.Declare("OnEditChange", &C::OnEditChange, &C::SetOnEditChange);
  b.Declare("OnEditClick", &C::OnEditClick, &C::SetOnEditClick);
  b.Declare("OnEditDblClick", &C::OnEditDblClick, &C::SetOnEditDblClick);
  b.Declare("OnEditEnter", &C::OnEditEnter, &C::SetOnEditEnter);
  b.Declare("OnEditExit", &C::OnEditExit, &C::SetOnEditExit);
  b.Declare("OnEditKeyDown", &C::OnEditKeyDown, &C::SetOnEditKeyDown);
  b.Declare("OnEditKeyUp", &C::OnEditKeyUp, &C::SetOnEditKeyUp);
  b.Declare("OnEditKeyPress", &C::OnEditKeyPress, &C::SetOnEditKeyPress);
  // Each of these handlers passes the message to the inherited dispatch first and then adds its
  // own work.
  b.Message(CM_COLORCHANGED, &C::CMColorChanged);
  b.Message(CM_ENTER, &C::CMEnter);
  b.Message(CM_FONTCHANGED, &C::CMFontChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBEditWin)
  for (const char* name :
       {"DataSource",    "AutoCaption",      "LabelCaptions",   "LabelAlignment",  "LabelAutoSize",
        "LabelWordWrap", "LabelWidth",       "LabelHeight",     "LabelOffsetH",    "LabelOffsetV",
        "LabelColor",    "LabelParentColor", "LabelFont",       "LabelParentFont", "EditWidth",
        "EditAutoSize",  "EditColor",        "EditParentColor", "EditFont",        "EditParentFont",
        "EditHints",     "EditShowHint",     "FieldOffsetH",    "FieldOffsetV",    "MarginLeft",
        "MarginTop",     "MaxWidth",         "LayoutLabel",     "LayoutEdit",      "FieldReadOnly",
        "ReadOnly",      "PopupAutoEdit",    "PopupEditBlobAs", "PopupFormStyle",  "OnCustomBlobEdit",
        "OnEditChange",  "OnEditClick",      "OnEditDblClick",  "OnEditEnter",     "OnEditExit",
        "OnEditKeyDown", "OnEditKeyUp",      "OnEditKeyPress",  "HelpContext"})
    b.Publish(name);
  // TabStop is published with a default of true, matching the SetTabStop(true) call in the
  // constructor.
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TDBEditWinDataLink.

TDBEditWinDataLink::TDBEditWinDataLink(TCustomDBEditWin* window) : fWindow(window) {}

// The limit is checked before the name is looked up, so a full map throws even for an unknown
// name. An unknown name or a missing dataset is skipped silently, so positions can number fewer
// than the names offered.
void TDBEditWinDataLink::AddMapping(const std::string& fieldName) {
  if (FieldCount() >= kMaxMappedFields) throw EInvalidGridOperation(STooManyEditColumns);
  TDataSet* ds = DataSet();
  TField* field = ds != nullptr ? ds->FindField(fieldName) : nullptr;
  if (field == nullptr) return;
  if (fFieldMap.size() == fFieldMap.capacity()) {
    // The map starts with room for 8 and doubles, never beyond the limit.
    size_t grown = fFieldMap.empty() ? 8 : fFieldMap.capacity() * 2;
    // Capacity grows 8, 16, 32 and so on, capped at one past kMaxMappedFields.
    fFieldMap.reserve(std::min<size_t>(grown, kMaxMappedFields + 1));
  }
  // The map stores the dataset's field index rather than the field pointer, so Fields looks the
  // field up again on every call.
  fFieldMap.push_back(field->Index());
}

void TDBEditWinDataLink::ClearMapping() {
  fFieldMap.clear();
  // The storage is released so that the next AddMapping starts again from room for 8.
  fFieldMap.shrink_to_fit();
}

// Maps a window position to a dataset field. It returns null when there is no dataset, when i is
// out of range, or when the stored index is no longer below the dataset's field count.
TField* TDBEditWinDataLink::Fields(int32_t i) const {
  TDataSet* ds = DataSet();
  if (ds == nullptr || i < 0 || i >= FieldCount()) return nullptr;
  int32_t index = fFieldMap[static_cast<size_t>(i)];
  // A stored index can outlive a shrinking of the dataset's fields until LayoutChanged builds the
  // map again.
  return index < ds->FieldCount() ? ds->Fields(index) : nullptr;
}

// With no dataset the answer is true.
bool TDBEditWinDataLink::DefaultFields() const {
  TDataSet* ds = DataSet();
  return ds == nullptr || ds->DefaultFields();
}

void TDBEditWinDataLink::Reset() {
  if (TDataSet* ds = DataSet()) ds->Cancel();
  fModified = false;
}

// Any change of the link's active state makes the window build its editors again.
void TDBEditWinDataLink::ActiveChanged() { fWindow->LinkActive(Active()); }

void TDBEditWinDataLink::LayoutChanged() { fWindow->LayoutChanged(); }

void TDBEditWinDataLink::DataSetChanged() {
  // A null field means every editor is refreshed. Without a window handle nothing is refreshed,
  // but the pending-change flag is still cleared.
  if (fWindow->HandleAllocated()) fWindow->RefreshEditors(nullptr);
  fModified = false;
}

void TDBEditWinDataLink::DataSetScrolled(int32_t distance) { fWindow->Scroll(distance); }

void TDBEditWinDataLink::RecordChanged(TField* field) {
  // The window's own write of a field during UpdateData changes nothing shown.
  if (field != nullptr && fInUpdateData) return;
  // If RefreshEditors throws, fModified keeps its old value.
  if (fWindow->HandleAllocated()) fWindow->RefreshEditors(field);
  fModified = false;
  // A change of one field shows that field again; what was typed into the
  // other editors is still waiting to be written at the next UpdateData.
  if (field != nullptr)
    for (int32_t i = 0; i < fWindow->FieldCount() && !fModified; ++i)
      if (TDBEditWinEdit* edit = fWindow->GetFieldEdit(i); edit != nullptr && edit->IsModified()) fModified = true;
}

void TDBEditWinDataLink::EditingChanged() {
  if (fWindow->HandleAllocated()) fWindow->ApplyReadOnly();
}

// The field is set to null only when focus actually moved to its editor. When the matching editor
// cannot take focus, the field is left as it was and the search stops at that first match.
void TDBEditWinDataLink::FocusControl(TField** field) {
  if (field == nullptr || *field == nullptr) return;
  for (int32_t i = 0; i < fWindow->FieldCount(); ++i) {
    if (Fields(i) != *field) continue;
    TDBEditWinEdit* edit = fWindow->GetFieldEdit(i);
    if (edit != nullptr && edit->CanFocus()) {
      edit->SetFocus();
      *field = nullptr;
    }
    return;
  }
}

void TDBEditWinDataLink::UpdateData() {
  // The scope is entered before the early return, so RecordChanged ignores field writes for the
  // whole call and the flag is restored even if ValidateEdit or SetEditText throws.
  TFlagScope scope(fInUpdateData);
  if (!fModified) return;
  for (int32_t i = 0; i < fWindow->FieldCount(); ++i) {
    TDBEditWinEdit* edit = fWindow->GetFieldEdit(i);
    TField* field = Fields(i);
    // Only editors marked modified are written; the other fields keep their values.
    if (edit == nullptr || field == nullptr || !edit->IsModified()) continue;
    // If validation throws, the editors after this one stay unwritten and fModified stays true for
    // the next attempt.
    edit->ValidateEdit();
    field->SetEditText(edit->Text());
    // Clearing the editor's own flag keeps the scan in RecordChanged from counting this editor as
    // pending again.
    edit->SetModified(false);
  }
  fModified = false;
}

// ---------------------------------------------------------------------------
// TCustomDBEditWin: construction.

TCustomDBEditWin::TCustomDBEditWin(TComponent* owner)
    : TScrollBox(owner),
      fDataLink(std::make_unique<TDBEditWinDataLink>(this)),
      fLabelCaptions(std::make_unique<TStringList>()),
      fLabelColor(clBtnFace),
      fLabelFont(std::make_unique<TFont>()),
      fEditColor(clWindow),
      fEditFont(std::make_unique<TFont>()),
      fEditHints(std::make_unique<TStringList>()) {
  // Removing csAcceptsControls leaves the window with only the editors and labels it creates
  // itself.
  fControlStyle -= csAcceptsControls;
  SetTabStop(true);
  {
    TFlagScope scope(fSelfChangingFont);
    // Both fonts copy the window font before their change handlers are hooked up below, so these
    // copies do not clear EditParentFont or LabelParentFont.
    fEditFont->Assign(Font());
    fLabelFont->Assign(Font());
  }
  fEditFont->SetOnChange(TNotifyEvent(this, &TCustomDBEditWin::EditFontChanged));
  fLabelFont->SetOnChange(TNotifyEvent(this, &TCustomDBEditWin::LabelFontChanged));
  // The letter width comes from the edit font and feeds AutoEditWidth.
  MeasureLetter();
}

TCustomDBEditWin::~TCustomDBEditWin() {
  // The editors and labels are freed through the lists before the link, fonts and string lists
  // they were set up from.
  ClearFields();
  fDataLink.reset();
  fEditFont.reset();
  fLabelFont.reset();
  fEditHints.reset();
  fLabelCaptions.reset();
}

// The base class frees the child controls before the destructor runs: the
// editors and labels go first, through the lists.
void TCustomDBEditWin::BeforeDestruction() {
  ClearFields();
  TScrollBox::BeforeDestruction();
}

void TCustomDBEditWin::SetDataSource(TDataSource* value) {
  if (value == fDataLink->DataSource()) return;
  fDataLink->SetDataSource(value);
  // FreeNotification makes Notification hear when the source is freed, so the link never keeps a
  // freed source.
  if (value != nullptr) value->FreeNotification(this);
}

void TCustomDBEditWin::Notification(TComponent* component, TOperation operation) {
  TScrollBox::Notification(component, operation);
  if (operation != opRemove) return;
  // fDataLink can already be null here, because the destructor resets it while components may
  // still send notifications.
  if (fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
  // An editor or label freed by someone else leaves the lists.
  std::erase(fEdits, component);
  std::erase(fLabels, component);
}

void TCustomDBEditWin::CreateWnd() {
  TScrollBox::CreateWnd();
  // LayoutChanged needs a window handle, so the first build of editors happens only once the
  // handle exists.
  LayoutChanged();
}

// ---------------------------------------------------------------------------
// Building the editors and labels.

void TCustomDBEditWin::LinkActive(bool) { LayoutChanged(); }

void TCustomDBEditWin::LayoutChanged() {
  // While loading, while destroying, or without a handle, nothing is built. CreateWnd calls this
  // method again once a handle exists.
  if (Loading() || ComponentState().Contains(csDestroying) || !HandleAllocated()) return;
  ClearFields();
  fDataLink->ClearMapping();
  if (fDataLink->Active()) {
    TDataSet* ds = fDataLink->DataSet();
    // Only visible fields are mapped, in dataset order, so window positions can differ from
    // dataset field indexes.
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (ds->Fields(i)->Visible()) fDataLink->AddMapping(ds->Fields(i)->FieldName());
    AddFields();
  }
  // The editor that had focus was just freed, so focus moves to the first usable new editor.
  if (Focused()) FocusFirstEditor();
}

void TCustomDBEditWin::ClearFields() {
  // Last first; each entry leaves its list before it goes, so nothing that
  // runs while it is freed finds it there.
  while (!fEdits.empty() || !fLabels.empty()) {
    // Labels go before editors when the counts are equal, so each label is freed before the editor
    // it points to. With 3 of each the order is L3, E3, L2, E2, L1, E1; with 2 labels and 3
    // editors it is E3, L2, E2, L1, E1.
    if (fLabels.size() >= fEdits.size()) {
      TLabel* label = fLabels.back();
      fLabels.pop_back();
      delete label;
    } else {
      TDBEditWinEdit* edit = fEdits.back();
      fEdits.pop_back();
      delete edit;
    }
  }
}

void TCustomDBEditWin::AddFields() {
  // fUpdating stays set for the whole build, including captioning, sizing and arranging.
  TFlagScope scope(fUpdating);
  const int32_t count = fDataLink->FieldCount();
  for (int32_t i = 0; i < count; ++i) {
    TField* field = fDataLink->Fields(i);
    TDBEditWinEdit* edit = TDBEditWinEdit::CreateInWindow(this, i);
    edit->SetParent(this);
    if (fEditParentColor)
      edit->SetParentColor(true);
    else
      edit->SetColor(fEditColor);
    if (!fEditParentFont) edit->SetFont(fEditFont.get());
    if (i < fEditHints->Count()) edit->SetHint(fEditHints->Strings(i));
    edit->SetShowHint(fEditShowHint);
    // This step only adds restrictions to a new editor. ApplyReadOnly sets both directions later,
    // when the editing state changes.
    if (!FieldEditable(i)) {
      if (fFieldReadOnly.Contains(rofEditReadOnly)) edit->SetReadOnly(true);
      if (fFieldReadOnly.Contains(rofEditDisabled)) edit->SetEnabled(false);
      if (fFieldReadOnly.Contains(rofEditColor)) edit->SetParentColor(true);
    }
    edit->SetWidth(fEditAutoSize ? AutoEditWidth(i) : fEditWidth);
    edit->SetPopupAutoEdit(fPopupAutoEdit);
    edit->SetPopupEditBlobAs(fPopupEditBlobAs);
    edit->SetPopupFormStyle(fPopupFormStyle);
    edit->SetOnCustomBlobEdit(fOnCustomBlobEdit);
    edit->TakeFieldFormat();
    edit->LoadFieldText();
    // The event handlers are attached after LoadFieldText, so loading the first text does not
    // reach OnEditChange.
    edit->SetOnChange(TNotifyEvent(this, &TCustomDBEditWin::EditChange));
    edit->SetOnClick(TNotifyEvent(this, &TCustomDBEditWin::EditClick));
    edit->SetOnDblClick(TNotifyEvent(this, &TCustomDBEditWin::EditDblClick));
    edit->SetOnEnter(TNotifyEvent(this, &TCustomDBEditWin::EditEnter));
    edit->SetOnExit(TNotifyEvent(this, &TCustomDBEditWin::EditExit));
    edit->SetOnKeyDown(TKeyEvent(this, &TCustomDBEditWin::EditKeyDown));
    edit->SetOnKeyPress(TKeyPressEvent(this, &TCustomDBEditWin::EditKeyPress));
    edit->SetOnKeyUp(TKeyEvent(this, &TCustomDBEditWin::EditKeyUp));
    edit->SetVisible(true);
    fEdits.push_back(edit);

    auto* label = new TLabel(this);
    // Auto size is switched off first so that SetBounds gives the configured size. Auto size is
    // switched back on below, after the caption is set, so it can size the label from the caption.
    label->SetAutoSize(false);
    label->SetParent(this);
    label->SetAlignment(fLabelAlignment);
    label->SetWordWrap(fLabelWordWrap);
    label->SetBounds(0, 0, fLabelWidth, fLabelHeight);
    if (fAutoCaption)
      label->SetCaption(field != nullptr ? field->DisplayName() : std::string());
    else
      label->SetCaption(i < fLabelCaptions->Count() ? fLabelCaptions->Strings(i) : std::string());
    label->SetAutoSize(fLabelAutoSize);
    if (!fLabelParentColor) label->SetColor(fLabelColor);
    // Linking the label to its editor is what lets the editor be reached through the label.
    label->SetFocusControl(edit);
    if (!fLabelParentFont) label->SetFont(fLabelFont.get());
    // This rule looks only at ReadOnly and the field's own read-only flag, not at the dataset's
    // editing state.
    if ((fReadOnly || (field != nullptr && field->ReadOnly())) && fFieldReadOnly.Contains(rofLabelDisabled))
      label->SetEnabled(false);
    label->SetOnClick(TNotifyEvent(this, &TCustomDBEditWin::LabelClick));
    label->SetVisible(true);
    fLabels.push_back(label);
  }
  // With label auto size, the last label's measured height becomes fLabelHeight, which
  // ArrangeFields uses for the row step.
  if (count > 0 && fLabelAutoSize) fLabelHeight = fLabels.back()->Height();
  CaptionLabels();
  SizeEdits();
  ArrangeFields();
}

int32_t TCustomDBEditWin::AutoEditWidth(int32_t i) const {
  TField* field = fDataLink->Fields(i);
  if (field == nullptr || field->DisplayWidth() == 0) return fEditWidth;
  // A quarter of the font height plus one letter width per display character plus 6. For example,
  // font height -16, display width 10 and letter width 8 give 4 + 80 + 6 = 90.
  return std::abs(fEditFont->Height()) / 4 + field->DisplayWidth() * fLetterWidth + 6;
}

void TCustomDBEditWin::MeasureLetter() {
  // A scratch bitmap gives a canvas to measure with, so no window handle is needed.
  TBitmap probe;
  probe.Canvas()->Font()->Assign(fEditFont.get());
  fLetterWidth = probe.Canvas()->TextWidth("O");
}

void TCustomDBEditWin::CaptionLabels() {
  for (size_t i = 0; i < fLabels.size(); ++i) {
    TField* field = fDataLink->Fields(static_cast<int32_t>(i));
    if (fAutoCaption)
      fLabels[i]->SetCaption(field != nullptr ? field->DisplayName() : std::string());
    else
      fLabels[i]->SetCaption(
          static_cast<int>(i) < fLabelCaptions->Count() ? fLabelCaptions->Strings(static_cast<int>(i)) : std::string());
  }
}

void TCustomDBEditWin::SizeEdits() {
  for (size_t i = 0; i < fEdits.size(); ++i)
    fEdits[i]->SetWidth(fEditAutoSize ? AutoEditWidth(static_cast<int32_t>(i)) : fEditWidth);
}

// Places the pairs row by row (see the design note of the header for the
// scroll range); the sizes of the controls are kept.
void TCustomDBEditWin::ArrangeFields() {
  // Nothing is arranged while loading, when there are no editors, or when the two lists differ in
  // length.
  if (fEdits.empty() || fLabels.size() != fEdits.size() || Loading()) return;
  // The scroll positions go back to 0 so that the new coordinates are measured from the unscrolled
  // origin.
  HorzScrollBar()->SetPosition(0);
  VertScrollBar()->SetPosition(0);
  const bool top = fLayoutLabel == laTop;
  int32_t lx = fMarginLeft, ly = 0, ex = 0, ey = 0;
  if (top) {
    // With labels on top, label and editor share the left edge, and the editor sits one label
    // height plus fLabelOffsetV lower.
    ly = fMarginTop;
    ex = fMarginLeft;
    ey = fMarginTop + fLabelHeight + fLabelOffsetV;
  } else {
    // With the defaults, the label starts at (20, 22) and the editor at (20 + 120 + 5, 20) = (145,
    // 20). fLabelOffsetV centres the label a little on the editor line.
    ly = fMarginTop + fLabelOffsetV;
    // The vertical layout uses the configured label width, so every editor lines up in one column.
    // The horizontal layout uses the first label's actual width.
    ex = fMarginLeft + (fLayoutEdit == leVert ? fLabelWidth : fLabels[0]->Width()) + fLabelOffsetH;
    ey = fMarginTop;
  }
  const int32_t editHeight = fEdits[0]->Height();
  // Every row uses the first editor's height. With the defaults and an editor 21 high, the step is
  // max(21, 24 + 2) + 10 = 36 beside labels, and 21 + 24 + 2 + 10 = 57 with labels on top.
  const int32_t step = top ? editHeight + fLabelHeight + fLabelOffsetV + fFieldOffsetV
                           : std::max(editHeight, fLabelHeight + fLabelOffsetV) + fFieldOffsetV;
  const size_t count = fEdits.size();
  for (size_t i = 0; i < count; ++i) {
    TDBEditWinEdit* edit = fEdits[i];
    TLabel* label = fLabels[i];
    edit->SetBounds(ex, ey, edit->Width(), edit->Height());
    label->SetBounds(lx, ly, label->Width(), label->Height());
    if (i + 1 == count) {
      // The range ends at the lower of the last pair's bottoms plus fMarginTop, which leaves a
      // bottom margin as large as the top one.
      VertScrollBar()->SetRange(std::max(edit->Top() + edit->Height(), label->Top() + label->Height()) + fMarginTop);
      break;
    }
    if (fLayoutEdit == leVert) {
      ly += step;
      ey += step;
      continue;
    }
    // For the horizontal layout, the next pair starts after the right edge of the current pair.
    // need is the width that next pair takes up.
    const int32_t right = std::max(label->Left() + label->Width(), edit->Left() + edit->Width());
    const int32_t nextLabel = fLabels[i + 1]->Width();
    const int32_t nextEdit = fEdits[i + 1]->Width();
    const int32_t need =
        top ? std::max(nextLabel, nextEdit) + fFieldOffsetH : nextLabel + fFieldOffsetH + fLabelOffsetH + nextEdit;
    // For example, beside labels, with right edge 345, next label 120 and next editor 200: need =
    // 120 + 10 + 5 + 200 = 335, and 345 + 335 = 680 > 500, so the next pair wraps to a new row.
    if (right + need > fMaxWidth) {
      lx = fMarginLeft;
      ly += step;
      ey += step;
      // On a new row, the editor's left edge depends on the width of the label that comes before
      // it.
      ex = top ? fMarginLeft : fMarginLeft + nextLabel + fLabelOffsetH;
    } else if (top) {
      // With labels on top, each column is as wide as the wider of its label and editor.
      lx += fFieldOffsetH + std::max(label->Width(), edit->Width());
      ex = lx;
    } else {
      lx = ex + edit->Width() + fFieldOffsetH;
      ex = lx + nextLabel + fLabelOffsetH;
    }
  }
}

// Moves every pair by the same amount without recomputing the layout or the scroll range.
void TCustomDBEditWin::ShiftFields(int32_t dx, int32_t dy) {
  HorzScrollBar()->SetPosition(0);
  VertScrollBar()->SetPosition(0);
  for (TLabel* label : fLabels)
    label->SetBounds(label->Left() + dx, label->Top() + dy, label->Width(), label->Height());
  for (TDBEditWinEdit* edit : fEdits)
    edit->SetBounds(edit->Left() + dx, edit->Top() + dy, edit->Width(), edit->Height());
}

// ---------------------------------------------------------------------------
// Editability and the record.

bool TCustomDBEditWin::FieldEditable(int32_t i) const {
  // An editor counts as editable when the window is not read-only, the field exists and can be
  // modified, and the dataset is either in edit mode or its source allows AutoEdit.
  TField* field = fDataLink->Fields(i);
  if (fReadOnly || field == nullptr) return false;
  TDataSource* source = fDataLink->DataSource();
  if (!fDataLink->Editing() && (source == nullptr || !source->AutoEdit())) return false;
  return field->CanModify();
}

bool TCustomDBEditWin::FieldWritableNow(int32_t i) const {
  TField* field = fDataLink->Fields(i);
  // Stricter than FieldEditable: the dataset must already be in edit mode, and AutoEdit does not
  // count.
  return !fReadOnly && field != nullptr && fDataLink->Editing() && field->CanModify();
}

bool TCustomDBEditWin::StartEdit(int32_t i) {
  TField* field = fDataLink->Fields(i);
  if (fReadOnly || field == nullptr || !field->CanModify()) return false;
  // Edit() can run dataset code that frees this window. The guard reports that, so that no member
  // is touched afterwards.
  TObjectGuard guard(this);
  if (!fDataLink->Edit()) return false;
  if (guard.Destroyed()) return false;
  // Marks the link and the editor as modified, so that the next UpdateData writes this field.
  fDataLink->Modified();
  if (TDBEditWinEdit* edit = GetFieldEdit(i)) edit->SetModified(true);
  return true;
}

void TCustomDBEditWin::ApplyReadOnly() {
  for (size_t i = 0; i < fEdits.size(); ++i) {
    TDBEditWinEdit* edit = fEdits[i];
    TLabel* label = i < fLabels.size() ? fLabels[i] : nullptr;
    // Unlike AddFields, this sets both directions, so an editor becomes writable again once its
    // field is editable.
    if (FieldEditable(static_cast<int32_t>(i))) {
      edit->SetReadOnly(false);
      edit->SetEnabled(true);
      if (fEditParentColor)
        edit->SetParentColor(true);
      else
        edit->SetColor(fEditColor);
      if (label != nullptr) label->SetEnabled(true);
    } else {
      edit->SetReadOnly(fFieldReadOnly.Contains(rofEditReadOnly));
      edit->SetEnabled(!fFieldReadOnly.Contains(rofEditDisabled));
      // A non-editable editor also takes the parent colour when EditParentColor is on.
      if (fFieldReadOnly.Contains(rofEditColor) || fEditParentColor)
        edit->SetParentColor(true);
      else
        edit->SetColor(fEditColor);
      // Here the label follows FieldEditable and rofLabelDisabled, which is not the ReadOnly-based
      // rule that AddFields uses.
      if (label != nullptr) label->SetEnabled(!fFieldReadOnly.Contains(rofLabelDisabled));
    }
  }
}

void TCustomDBEditWin::RefreshEditors(TField* field) {
  TFlagScope scope(fUpdating);
  TObjectGuard guard(this);
  // A null field refreshes every editor. The loop stops if a refresh frees the window.
  for (size_t i = 0; i < fEdits.size() && !guard.Destroyed(); ++i)
    if (field == nullptr || fDataLink->Fields(static_cast<int32_t>(i)) == field) fEdits[i]->RefreshFromField();
}

// The scroll distance is not used; every editor reloads its text from the current record.
void TCustomDBEditWin::Scroll(int32_t) {
  if (!HandleAllocated()) return;
  TFlagScope scope(fUpdating);
  for (TDBEditWinEdit* edit : fEdits) edit->LoadFieldText();
}

// ---------------------------------------------------------------------------
// Focus and selection.

TDBEditWinEdit* TCustomDBEditWin::GetFieldEdit(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(fEdits.size()) ? fEdits[static_cast<size_t>(i)] : nullptr;
}

TLabel* TCustomDBEditWin::GetFieldLabel(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(fLabels.size()) ? fLabels[static_cast<size_t>(i)] : nullptr;
}

int32_t TCustomDBEditWin::SelectedIndex() const {
  TCustomForm* form = GetParentForm(const_cast<TCustomDBEditWin*>(this));
  if (form == nullptr) return -1;
  // Returns -1 when there is no parent form or when the active control is not one of the editors.
  // SelectedField then gets null, because Fields rejects -1.
  return IndexOfEdit(form->ActiveControl());
}

void TCustomDBEditWin::SetSelectedIndex(int32_t value) {
  TDBEditWinEdit* edit = GetFieldEdit(value);
  if (edit != nullptr && edit->CanFocus()) edit->SetFocus();
}

TField* TCustomDBEditWin::SelectedField() const { return fDataLink->Fields(SelectedIndex()); }

void TCustomDBEditWin::SetSelectedField(TField* value) {
  if (value == nullptr) return;
  // Only the first position showing the field is selected.
  for (int32_t i = 0; i < FieldCount(); ++i)
    if (fDataLink->Fields(i) == value) {
      SetSelectedIndex(i);
      return;
    }
}

void TCustomDBEditWin::FocusFirstEditor() {
  for (TDBEditWinEdit* edit : fEdits)
    if (edit->Visible() && edit->Enabled()) {
      if (edit->CanFocus()) edit->SetFocus();
      return;
    }
}

void TCustomDBEditWin::CMEnter(TMessage& message) {
  TObjectGuard guard(this);
  // The inherited handling runs first and may free the window, so the guard is checked before any
  // member is used.
  DispatchInherited(TCustomDBEditWin::StaticClass(), message);
  if (guard.Destroyed()) return;
  TCustomForm* form = GetParentForm(this);
  // Focus passes on only when the window itself, not one of its editors, became the active
  // control.
  if (form != nullptr && form->ActiveControl() == this) FocusFirstEditor();
}

void TCustomDBEditWin::CMColorChanged(TMessage& message) {
  DispatchInherited(TCustomDBEditWin::StaticClass(), message);
  // While editors take the parent colour, fEditColor follows the window colour so that switching
  // to a fixed colour starts from it.
  if (fEditParentColor) fEditColor = Color();
}

void TCustomDBEditWin::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomDBEditWin::StaticClass(), message);
  // The flag keeps the font change handlers from treating these copies as a user change that would
  // clear the parent-font settings.
  TFlagScope scope(fSelfChangingFont);
  if (fEditParentFont) {
    fEditFont->Assign(Font());
    MeasureLetter();
    if (!Loading() && !fEdits.empty()) {
      SizeEdits();
      ArrangeFields();
    }
  }
  if (fLabelParentFont) fLabelFont->Assign(Font());
}

// ---------------------------------------------------------------------------
// Editor and label events.

int32_t TCustomDBEditWin::IndexOfEdit(TObject* sender) const {
  // A linear search; it returns -1 for a sender that is not an editor.
  for (size_t i = 0; i < fEdits.size(); ++i)
    if (fEdits[i] == sender) return static_cast<int32_t>(i);
  return -1;
}

void TCustomDBEditWin::Notify(const TFieldEditNotifyEvent& event, TObject* sender) {
  int32_t i = IndexOfEdit(sender);
  // Events get the position, the field name (empty when the field is missing) and the window as
  // sender. A missing handler or an unknown sender does nothing.
  if (i < 0 || !event) return;
  TField* field = fDataLink->Fields(i);
  event(i, field != nullptr ? field->FieldName() : std::string(), this);
}

void TCustomDBEditWin::EditChange(TObject* sender) { Notify(fOnEditChange, sender); }
void TCustomDBEditWin::EditClick(TObject* sender) { Notify(fOnEditClick, sender); }
void TCustomDBEditWin::EditDblClick(TObject* sender) { Notify(fOnEditDblClick, sender); }
void TCustomDBEditWin::EditEnter(TObject* sender) { Notify(fOnEditEnter, sender); }
void TCustomDBEditWin::EditExit(TObject* sender) { Notify(fOnEditExit, sender); }

void TCustomDBEditWin::EditKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
  int32_t i = IndexOfEdit(sender);
  if (i < 0 || !fOnEditKeyDown) return;
  TField* field = fDataLink->Fields(i);
  fOnEditKeyDown(i, field != nullptr ? field->FieldName() : std::string(), this, key, shift);
}

void TCustomDBEditWin::EditKeyUp(TObject* sender, uint16_t& key, TShiftState shift) {
  int32_t i = IndexOfEdit(sender);
  if (i < 0 || !fOnEditKeyUp) return;
  TField* field = fDataLink->Fields(i);
  fOnEditKeyUp(i, field != nullptr ? field->FieldName() : std::string(), this, key, shift);
}

void TCustomDBEditWin::EditKeyPress(TObject* sender, char32_t& key) {
  int32_t i = IndexOfEdit(sender);
  if (i < 0 || !fOnEditKeyPress) return;
  TField* field = fDataLink->Fields(i);
  fOnEditKeyPress(i, field != nullptr ? field->FieldName() : std::string(), this, key);
}

void TCustomDBEditWin::LabelClick(TObject* sender) {
  for (size_t i = 0; i < fLabels.size(); ++i) {
    if (fLabels[i] != sender) continue;
    TDBEditWinEdit* edit = GetFieldEdit(static_cast<int32_t>(i));
    // Clicking a label moves focus to its editor when that editor is visible, enabled and can take
    // focus.
    if (edit != nullptr && edit->Visible() && edit->Enabled() && edit->CanFocus()) edit->SetFocus();
    return;
  }
}

// ---------------------------------------------------------------------------
// Settings.

void TCustomDBEditWin::SetAutoCaption(bool value) {
  if (fAutoCaption == value) return;
  fAutoCaption = value;
  // Unlike SetLabelCaptions, this does not rearrange the fields after the captions change.
  CaptionLabels();
}

void TCustomDBEditWin::SetLabelCaptions(TStrings* value) {
  // The list is always replaced, even when it is equal; null clears it.
  if (value != nullptr)
    fLabelCaptions->Assign(value);
  else
    fLabelCaptions->Clear();
  // Only manual captions use this list, so the labels change only when AutoCaption is off.
  if (!fAutoCaption) {
    CaptionLabels();
    ArrangeFields();
  }
}

void TCustomDBEditWin::SetLabelAlignment(TAlignment value) {
  if (fLabelAlignment == value) return;
  fLabelAlignment = value;
  for (TLabel* label : fLabels) label->SetAlignment(value);
}

void TCustomDBEditWin::SetLabelAutoSize(bool value) {
  if (fLabelAutoSize == value) return;
  fLabelAutoSize = value;
  for (TLabel* label : fLabels) {
    label->SetAutoSize(value);
    // Switching auto size off returns every label to the configured size. Switching it on takes
    // the first label's height as the new row height.
    if (!value) label->SetBounds(label->Left(), label->Top(), fLabelWidth, fLabelHeight);
  }
  if (value && !fLabels.empty()) fLabelHeight = fLabels.front()->Height();
  ArrangeFields();
}

void TCustomDBEditWin::SetLabelWordWrap(bool value) {
  if (fLabelWordWrap == value) return;
  fLabelWordWrap = value;
  for (TLabel* label : fLabels) label->SetWordWrap(value);
}

void TCustomDBEditWin::SetLabelWidth(int32_t value) {
  if (fLabelWidth == value) return;
  fLabelWidth = value;
  // Setting an explicit label size turns label auto size off.
  fLabelAutoSize = false;
  for (TLabel* label : fLabels) {
    label->SetAutoSize(false);
    label->SetBounds(label->Left(), label->Top(), fLabelWidth, fLabelHeight);
  }
  ArrangeFields();
}

void TCustomDBEditWin::SetLabelHeight(int32_t value) {
  if (fLabelHeight == value) return;
  fLabelHeight = value;
  fLabelAutoSize = false;
  for (TLabel* label : fLabels) {
    label->SetAutoSize(false);
    label->SetBounds(label->Left(), label->Top(), fLabelWidth, fLabelHeight);
  }
  ArrangeFields();
}

void TCustomDBEditWin::SetLabelOffsetH(int32_t value) {
  if (fLabelOffsetH == value) return;
  fLabelOffsetH = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetLabelOffsetV(int32_t value) {
  if (fLabelOffsetV == value) return;
  fLabelOffsetV = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetLabelColor(TColor value) {
  // An equal colour still goes through when the parent colour is in use, so that setting a colour
  // always turns the parent colour off.
  if (fLabelColor == value && !fLabelParentColor) return;
  fLabelColor = value;
  fLabelParentColor = false;
  for (TLabel* label : fLabels) label->SetColor(value);
}

void TCustomDBEditWin::SetLabelParentColor(bool value) {
  if (fLabelParentColor == value) return;
  fLabelParentColor = value;
  for (TLabel* label : fLabels) {
    if (value)
      label->SetParentColor(true);
    else
      label->SetColor(fLabelColor);
  }
}

void TCustomDBEditWin::SetLabelFont(TFont* value) {
  // The change reaches the labels through the font's change handler, LabelFontChanged.
  if (value != nullptr) fLabelFont->Assign(value);
}

void TCustomDBEditWin::LabelFontChanged(TObject*) {
  // Copies made by the window itself are ignored, so they do not clear LabelParentFont.
  if (fSelfChangingFont) return;
  fLabelParentFont = false;
  for (TLabel* label : fLabels) label->SetFont(fLabelFont.get());
}

void TCustomDBEditWin::SetLabelParentFont(bool value) {
  if (fLabelParentFont == value) return;
  fLabelParentFont = value;
  if (value) {
    TFlagScope scope(fSelfChangingFont);
    fLabelFont->Assign(Font());
  }
  for (TLabel* label : fLabels) {
    if (value)
      label->SetParentFont(true);
    else
      label->SetFont(fLabelFont.get());
  }
}

void TCustomDBEditWin::SetEditWidth(int32_t value) {
  if (fEditWidth == value) return;
  fEditWidth = value;
  // Setting an explicit editor width turns editor auto size off.
  fEditAutoSize = false;
  for (TDBEditWinEdit* edit : fEdits) edit->SetWidth(value);
  ArrangeFields();
}

void TCustomDBEditWin::SetEditAutoSize(bool value) {
  if (fEditAutoSize == value) return;
  fEditAutoSize = value;
  SizeEdits();
  ArrangeFields();
}

void TCustomDBEditWin::SetEditColor(TColor value) {
  if (fEditColor == value && !fEditParentColor) return;
  fEditColor = value;
  fEditParentColor = false;
  for (size_t i = 0; i < fEdits.size(); ++i) {
    // A non-editable editor keeps the parent colour while rofEditColor is set.
    if (fFieldReadOnly.Contains(rofEditColor) && !FieldEditable(static_cast<int32_t>(i))) continue;
    fEdits[i]->SetColor(value);
  }
}

void TCustomDBEditWin::SetEditParentColor(bool value) {
  if (fEditParentColor == value) return;
  fEditParentColor = value;
  for (size_t i = 0; i < fEdits.size(); ++i) {
    // keepParent keeps the parent colour on non-editable editors under rofEditColor, even when
    // fixed colours are chosen.
    const bool keepParent = fFieldReadOnly.Contains(rofEditColor) && !FieldEditable(static_cast<int32_t>(i));
    if (value || keepParent)
      fEdits[i]->SetParentColor(true);
    else
      fEdits[i]->SetColor(fEditColor);
  }
  if (value) fEditColor = Color();
}

void TCustomDBEditWin::SetEditFont(TFont* value) {
  if (value != nullptr) fEditFont->Assign(value);
}

void TCustomDBEditWin::EditFontChanged(TObject*) {
  if (fSelfChangingFont) return;
  fEditParentFont = false;
  // While loading, only the flag changes; the editors get the font when AddFields builds them.
  if (Loading()) return;
  for (TDBEditWinEdit* edit : fEdits) edit->SetFont(fEditFont.get());
  // The letter width is measured again because auto-sized editor widths depend on it.
  MeasureLetter();
  SizeEdits();
  ArrangeFields();
}

void TCustomDBEditWin::SetEditParentFont(bool value) {
  if (fEditParentFont == value) return;
  fEditParentFont = value;
  if (value) {
    TFlagScope scope(fSelfChangingFont);
    fEditFont->Assign(Font());
    MeasureLetter();
  }
  for (TDBEditWinEdit* edit : fEdits) {
    if (value)
      edit->SetParentFont(true);
    else
      edit->SetFont(fEditFont.get());
  }
}

void TCustomDBEditWin::SetEditHints(TStrings* value) {
  if (value != nullptr)
    fEditHints->Assign(value);
  else
    fEditHints->Clear();
  for (size_t i = 0; i < fEdits.size(); ++i) {
    const int n = static_cast<int>(i);
    // Editors without a hint entry get an empty hint.
    fEdits[i]->SetHint(n < fEditHints->Count() ? fEditHints->Strings(n) : std::string());
  }
}

void TCustomDBEditWin::SetEditShowHint(bool value) {
  if (fEditShowHint == value) return;
  fEditShowHint = value;
  for (TDBEditWinEdit* edit : fEdits) edit->SetShowHint(value);
}

void TCustomDBEditWin::SetFieldOffsetH(int32_t value) {
  if (fFieldOffsetH == value) return;
  fFieldOffsetH = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetFieldOffsetV(int32_t value) {
  if (fFieldOffsetV == value) return;
  fFieldOffsetV = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetMarginLeft(int32_t value) {
  if (fMarginLeft == value) return;
  const int32_t dx = value - fMarginLeft;
  fMarginLeft = value;
  // In the horizontal layout, wrapping depends on absolute right edges, so moving the margin can
  // change the rows. The vertical layout only shifts; for example, 20 to 30 moves everything 10 to
  // the right.
  if (fLayoutEdit == leHorz)
    ArrangeFields();
  else
    ShiftFields(dx, 0);
}

void TCustomDBEditWin::SetMarginTop(int32_t value) {
  if (fMarginTop == value) return;
  const int32_t dy = value - fMarginTop;
  fMarginTop = value;
  // Rows never depend on the top margin, so every pair only shifts down or up.
  ShiftFields(0, dy);
}

void TCustomDBEditWin::SetMaxWidth(int32_t value) {
  if (fMaxWidth == value) return;
  fMaxWidth = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetLayoutLabel(TLayoutLabel value) {
  if (fLayoutLabel == value) return;
  fLayoutLabel = value;
  ArrangeFields();
  // Labels on top are always left-aligned; this is applied after the layout is rearranged.
  if (value == laTop) SetLabelAlignment(taLeftJustify);
}

void TCustomDBEditWin::SetLayoutEdit(TLayoutEdit value) {
  if (fLayoutEdit == value) return;
  fLayoutEdit = value;
  ArrangeFields();
}

void TCustomDBEditWin::SetFieldReadOnly(TReadOnlyFieldOptions value) {
  if (fFieldReadOnly == value) return;
  fFieldReadOnly = value;
  ApplyReadOnly();
}

void TCustomDBEditWin::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  ApplyReadOnly();
}

void TCustomDBEditWin::SetPopupAutoEdit(TEditFieldOptions value) {
  if (fPopupAutoEdit == value) return;
  fPopupAutoEdit = value;
  for (TDBEditWinEdit* edit : fEdits) edit->SetPopupAutoEdit(value);
}

void TCustomDBEditWin::SetPopupEditBlobAs(TEditBlobOption value) {
  if (fPopupEditBlobAs == value) return;
  fPopupEditBlobAs = value;
  for (TDBEditWinEdit* edit : fEdits) edit->SetPopupEditBlobAs(value);
}

void TCustomDBEditWin::SetPopupFormStyle(TkivPopupFormStyle value) {
  if (fPopupFormStyle == value) return;
  fPopupFormStyle = value;
  for (TDBEditWinEdit* edit : fEdits) edit->SetPopupFormStyle(value);
}

void TCustomDBEditWin::SetOnCustomBlobEdit(TkivCustomFieldEditEvent value) {
  // There is no equality check, so every call hands the event to all editors again.
  fOnCustomBlobEdit = std::move(value);
  for (TDBEditWinEdit* edit : fEdits) edit->SetOnCustomBlobEdit(fOnCustomBlobEdit);
}

// The startup and shutdown pair registers the TDBEditWin class and unregisters it again.
void KivedwinStartUp() { plat::RegisterClass(TDBEditWin::StaticClass()); }
void KivedwinShutDown() { plat::UnRegisterClass(TDBEditWin::StaticClass()); }

}  // namespace kiv
