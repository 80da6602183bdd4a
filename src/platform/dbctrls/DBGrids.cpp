// TDBGrid: the columns (TColumn, TColumnTitle, TDBGridColumns), the chosen
// records (TBookmarkList), the grid's data link and the grid's layout:
// columns and rows from the dataset's window, the current cell following
// the active record, the text of the cell being edited. Painting lives in
// DBGridsPaint.cpp, keys, mouse and the editor in DBGridsInput.cpp.
#include "platform/dbctrls/DBGrids.h"

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGridsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// This is the width given to raw column 0 when the indicator column is shown. The constructor also
// sets it before any layout runs.
constexpr int32_t kIndicatorWidth = 11;
// Positions of the vertical bar: at the start, somewhere between, at the end.
constexpr int32_t kScrollBarEnd = 4;

// Sets a flag for a scope and puts back what it was, however the scope ends.
struct TFlagScope {
  bool& Flag;
  bool Old;
  // The constructor saves the old value and sets the flag. The destructor restores it, so nested
  // scopes unwind to the outer state, even when an exception leaves the scope.
  explicit TFlagScope(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
  ~TFlagScope() { Flag = Old; }
  // The scope cannot be copied, because a copy would restore the flag a second time.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

}  // namespace

KIV_BEGIN_CLASS(TColumnTitle)
  b.Prop("Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment).Default(taLeftJustify);
  // Caption has no fixed default, because when unset it reads the field's label; IsCaptionStored
  // decides whether it is written.
  b.Prop("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption).Stored(&TColumnTitle::IsCaptionStored);
  b.Prop("Color", &TColumnTitle::Color, &TColumnTitle::SetColor).Default(clBtnFace);
  b.Prop("Font", &TColumnTitle::Font, &TColumnTitle::SetFont);
KIV_END_CLASS

KIV_BEGIN_CLASS(TColumn)
  b.Prop("Alignment", &TColumn::Alignment, &TColumn::SetAlignment).Stored(&TColumn::IsAlignmentStored);
  b.Prop("ButtonStyle", &TColumn::ButtonStyle, &TColumn::SetButtonStyle).Default(cbsAuto);
  b.Prop("Color", &TColumn::Color, &TColumn::SetColor).Default(clWindow);
  b.Prop("FieldName", &TColumn::FieldName, &TColumn::SetFieldName);
  b.Prop("PickList", &TColumn::PickList, &TColumn::SetPickList);
  b.Prop("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false);
  b.Prop("Title", &TColumn::Title, &TColumn::SetTitle);
  // Width is handled the same way: a negative fWidth means the grid derives the width from the
  // field and the title.
  b.Prop("Width", &TColumn::Width, &TColumn::SetWidth).Stored(&TColumn::IsWidthStored);
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TDBGridColumns)
KIV_IMPLEMENT_CLASS(TGridDataLink)

KIV_BEGIN_CLASS(TCustomDBGrid)
  b.Declare("Columns", &TCustomDBGrid::Columns, &TCustomDBGrid::SetColumns).Stored(&TCustomDBGrid::IsColumnsStored);
  b.Declare("DataSource", &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource);
  b.Declare("Options", &TCustomDBGrid::Options, &TCustomDBGrid::SetOptions).Default(kDefaultDBGridOptions);
  b.Declare("ReadOnly", &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly).Default(false);
  b.Declare("TitleFont", &TCustomDBGrid::TitleFont, &TCustomDBGrid::SetTitleFont);
  b.Declare("OnCellClick", &TCustomDBGrid::OnCellClick, &TCustomDBGrid::SetOnCellClick);
  b.Declare("OnColEnter", &TCustomDBGrid::OnColEnter, &TCustomDBGrid::SetOnColEnter);
  b.Declare("OnColExit", &TCustomDBGrid::OnColExit, &TCustomDBGrid::SetOnColExit);
  b.Declare("OnDrawColumnCell", &TCustomDBGrid::OnDrawColumnCell, &TCustomDBGrid::SetOnDrawColumnCell);
  b.Declare("OnEditButtonClick", &TCustomDBGrid::OnEditButtonClick, &TCustomDBGrid::SetOnEditButtonClick);
  b.Declare("OnTitleClick", &TCustomDBGrid::OnTitleClick, &TCustomDBGrid::SetOnTitleClick);
  // A resize recomputes the visible rows and the scroll bar, and a font change redoes the whole
  // layout, because row heights come from the font.
  b.Message(WM_SIZE, &TCustomDBGrid::WMSize);
  b.Message(CM_EXIT, &TCustomDBGrid::CMExit);
  b.Message(CM_FONTCHANGED, &TCustomDBGrid::CMFontChanged);
KIV_END_CLASS

namespace {

// These are the property and event names TDBGrid makes public; its registration below walks this
// list.
const char* const kDBGridPublished[] = {"Align",
                                        "BorderStyle",
                                        "Color",
                                        "Columns",
                                        "Ctl3D",
                                        "DataSource",
                                        "DefaultDrawing",
                                        "DragCursor",
                                        "DragMode",
                                        "Enabled",
                                        "FixedColor",
                                        "Font",
                                        "Options",
                                        "ParentColor",
                                        "ParentCtl3D",
                                        "ParentFont",
                                        "ParentShowHint",
                                        "PopupMenu",
                                        "ReadOnly",
                                        "ShowHint",
                                        "TabOrder",
                                        "TabStop",
                                        "TitleFont",
                                        "Visible",
                                        "OnCellClick",
                                        "OnColEnter",
                                        "OnColExit",
                                        "OnColumnMoved",
                                        "OnDblClick",
                                        "OnDragDrop",
                                        "OnDragOver",
                                        "OnDrawColumnCell",
                                        "OnEditButtonClick",
                                        "OnEndDrag",
                                        "OnEnter",
                                        "OnExit",
                                        "OnKeyDown",
                                        "OnKeyPress",
                                        "OnKeyUp",
                                        "OnStartDrag",
                                        "OnTitleClick"};

}  // namespace

KIV_BEGIN_CLASS(TDBGrid)
  for (const char* name : kDBGridPublished) b.Publish(name);
  // Color, ParentColor and TabStop are published again after the loop so that they get their
  // defaults.
  b.Publish("Color").Default(clWindow);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

// -- TColumnTitle -----------------------------------------------------------------

TColumnTitle::TColumnTitle(TColumn* column) : fColumn(column), fFont(std::make_unique<TFont>()) {
  // Any change to the title font reports the owning column as changed, so the grid lays itself out
  // again.
  fFont->SetOnChange(TNotifyEvent(this, &TColumnTitle::FontChanged));
}

TColumnTitle::~TColumnTitle() = default;

// fCaptionSet is copied too, so a title whose caption followed its field keeps following the field
// of the column it is copied into.
void TColumnTitle::Assign(TPersistent* source) {
  if (auto* title = ObjectCast<TColumnTitle>(source)) {
    fCaption = title->fCaption;
    fCaptionSet = title->fCaptionSet;
    fAlignment = title->fAlignment;
    fColor = title->fColor;
    fFont->Assign(title->fFont.get());
    if (fColumn) fColumn->ColumnChanged();
    return;
  }
  TPersistent::Assign(source);
}

TPersistent* TColumnTitle::GetOwner() const { return fColumn; }

// An unset caption follows the column's field: its DisplayLabel while the dataset is open,
// otherwise the bare FieldName, so "CUST_NO" shows until the dataset opens.
std::string TColumnTitle::Caption() const {
  if (fCaptionSet || fColumn == nullptr) return fCaption;
  TField* field = fColumn->Field();
  return field ? field->DisplayLabel() : fColumn->FieldName();
}

void TColumnTitle::SetCaption(const std::string& value) {
  // Setting text equal to a caption that was only derived still goes through, which marks the
  // caption as set, and from then on it no longer follows the field.
  if (fCaptionSet && fCaption == value) return;
  fCaption = value;
  fCaptionSet = true;
  if (fColumn) fColumn->ColumnChanged();
}

void TColumnTitle::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  if (fColumn) fColumn->ColumnChanged();
}

void TColumnTitle::SetColor(TColor value) {
  if (fColor == value) return;
  fColor = value;
  if (fColumn) fColumn->ColumnChanged();
}

// The font is copied in with Assign, so the title keeps owning its own font object.
void TColumnTitle::SetFont(TFont* value) { fFont->Assign(value); }

void TColumnTitle::FontChanged(TObject*) {
  if (fColumn) fColumn->ColumnChanged();
}

// -- TColumn ----------------------------------------------------------------------

TColumn::TColumn(TCollection* collection)
    : TCollectionItem(collection),
      fTitle(std::make_unique<TColumnTitle>(this)),
      fPickList(std::make_unique<TStringList>()) {
  // A new column takes the grid's title font and colour once, at creation. Later changes to the
  // grid's title font reach it through TitleFontChanged.
  if (TCustomDBGrid* grid = Grid()) {
    fTitle->Font()->Assign(grid->TitleFont());
    fColor = grid->Color();
  }
  // The collection heard of the item before it was a whole column; now it
  // may lay the grid out with it.
  if (Collection() != nullptr) ColumnChanged();
}

TColumn::~TColumn() = default;

// fAlignmentSet is copied along with fAlignment, so an alignment that came from the field stays
// derived in the copy.
void TColumn::Assign(TPersistent* source) {
  if (auto* column = ObjectCast<TColumn>(source)) {
    fFieldName = column->fFieldName;
    fTitle->Assign(column->fTitle.get());
    fWidth = column->fWidth;
    fAlignment = column->fAlignment;
    fAlignmentSet = column->fAlignmentSet;
    fColor = column->fColor;
    fReadOnly = column->fReadOnly;
    fPickList->Assign(column->fPickList.get());
    fButtonStyle = column->fButtonStyle;
    ColumnChanged();
    return;
  }
  TCollectionItem::Assign(source);
}

std::string TColumn::DisplayName() const { return fFieldName.empty() ? TCollectionItem::DisplayName() : fFieldName; }

// Returns null when the column is in no collection, or in one that is not a TDBGridColumns.
TCustomDBGrid* TColumn::Grid() const {
  auto* columns = ObjectCast<TDBGridColumns>(Collection());
  return columns ? columns->Grid() : nullptr;
}

// The field is looked up by name on every call and never cached. The result is null while there is
// no grid, no dataset, no field name or the dataset is closed.
TField* TColumn::Field() const {
  TCustomDBGrid* grid = Grid();
  TDataSet* ds = grid ? grid->LinkedDataSet() : nullptr;
  if (ds == nullptr || fFieldName.empty() || !ds->Active()) return nullptr;
  return ds->FindField(fFieldName);
}

// Every setter below reports here, and the report reaches TDBGridColumns::Update through the
// collection's change notification.
void TColumn::ColumnChanged() { Changed(false); }

void TColumn::SetFieldName(const std::string& value) {
  if (fFieldName == value) return;
  fFieldName = value;
  ColumnChanged();
}

// A set width of 0 or more wins. An unset width is derived by the grid from the field and the
// caption, and is 64 when the column has no grid.
int32_t TColumn::Width() const {
  if (fWidth >= 0) return fWidth;
  TCustomDBGrid* grid = Grid();
  return grid ? grid->DefaultColumnWidth(Field(), fTitle->Caption()) : 64;
}

void TColumn::SetWidth(int32_t value) {
  // Negative input becomes 0, so SetWidth never puts a column back into the derived state.
  value = std::max<int32_t>(value, 0);
  if (fWidth == value) return;
  fWidth = value;
  ColumnChanged();
}

// An alignment that was never set follows the field, and is left-justified while there is no
// field.
TAlignment TColumn::Alignment() const {
  if (fAlignmentSet) return fAlignment;
  TField* field = Field();
  return field ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value) {
  if (fAlignmentSet && fAlignment == value) return;
  fAlignment = value;
  fAlignmentSet = true;
  ColumnChanged();
}

void TColumn::SetColor(TColor value) {
  if (fColor == value) return;
  fColor = value;
  ColumnChanged();
}

void TColumn::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  ColumnChanged();
}

void TColumn::SetPickList(TStrings* value) { fPickList->Assign(value); }

void TColumn::SetButtonStyle(TColumnButtonStyle value) {
  if (fButtonStyle == value) return;
  fButtonStyle = value;
  ColumnChanged();
}

// -- TDBGridColumns ---------------------------------------------------------------

TDBGridColumns::TDBGridColumns(TCustomDBGrid* grid) : TCollection(TColumn::StaticClass()), fGrid(grid) {}

TPersistent* TDBGridColumns::GetOwner() const { return fGrid; }

// Going back to csDefault throws away the defined columns and makes them again from the dataset's
// fields.
void TDBGridColumns::SetState(TDBGridColumnsState value) {
  if (fState == value) return;
  fState = value;
  if (value == csDefault) RebuildColumns();
}

TColumn* TDBGridColumns::Add() {
  if (fState == csDefault && !fBuilding) {
    // The first column defined in code replaces the ones made from the fields.
    TFlagScope building(fBuilding);
    Clear();
    fState = csCustomized;
  }
  // Notify then sees cnAdded with fBuilding false and marks the columns customized again.
  return static_cast<TColumn*>(TCollection::Add());
}

// Makes one column per visible field, in field order, named after its field; its width, title and
// alignment stay derived. With no open dataset, no columns are made.
void TDBGridColumns::RebuildColumns() {
  TFlagScope building(fBuilding);
  // EndUpdate runs on both paths, so the update count stays balanced when a field access throws.
  BeginUpdate();
  try {
    Clear();
    TDataSet* ds = fGrid ? fGrid->LinkedDataSet() : nullptr;
    if (ds != nullptr && ds->Active()) {
      for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields(i);
        if (!field->Visible()) continue;
        // TCollection::Add is used rather than this class's Add, so building never counts as a
        // change the person made. The name is written straight into fFieldName, which skips
        // ColumnChanged.
        static_cast<TColumn*>(TCollection::Add())->fFieldName = field->FieldName();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDBGridColumns::Update(TCollectionItem* item) {
  // Changes made while building, or while the collection has no grid, are ignored.
  if (fBuilding || fGrid == nullptr) return;
  // A column still being made says so again once it is whole.
  for (int i = 0; i < Count(); ++i)
    if (ObjectCast<TColumn>(TCollection::Items(i)) == nullptr) return;
  // A change the person makes to a column (its width by the mouse, its
  // caption in code) turns the made columns into defined ones.
  if (item != nullptr) fState = csCustomized;
  // Every accepted change lays the whole grid out again.
  fGrid->LayoutChanged();
}

void TDBGridColumns::Notify(TCollectionItem* item, TCollectionNotification action) {
  TCollection::Notify(item, action);
  // An item added outside RebuildColumns makes the column set a customized one.
  if (action == cnAdded && !fBuilding) fState = csCustomized;
}

// -- TBookmarkList ----------------------------------------------------------------

TDataSet* TBookmarkList::DataSet() const { return fGrid->LinkedDataSet(); }

// This is a linear search over the bookmark strings, so its cost grows with the number of chosen
// rows.
bool TBookmarkList::Find(const TBookmarkStr& item) const {
  return std::find(fList.begin(), fList.end(), item) != fList.end();
}

bool TBookmarkList::CurrentRowSelected() const {
  TDataSet* ds = DataSet();
  // An empty list returns before the dataset is asked for its bookmark.
  if (ds == nullptr || !ds->Active() || ds->IsEmpty() || fList.empty()) return false;
  return Find(ds->Bookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool value) {
  TDataSet* ds = DataSet();
  // Nothing can be chosen or unchosen while the dataset is closed, empty or inserting.
  if (ds == nullptr || !ds->Active() || ds->IsEmpty() || ds->State() == dsInsert) return;
  TBookmarkStr mark = ds->Bookmark();
  auto it = std::find(fList.begin(), fList.end(), mark);
  // When the wanted state already holds, nothing changes, so there is no repaint and no duplicate
  // mark.
  if (value == (it != fList.end())) return;
  if (value)
    fList.push_back(mark);
  else
    fList.erase(it);
  fGrid->Invalidate();
}

// The grid is repainted only when something had been chosen.
void TBookmarkList::Clear() {
  if (fList.empty()) return;
  fList.clear();
  fGrid->Invalidate();
}

// Works from the last mark back: each mark is removed, made current and deleted. EnableControls
// also runs on the error path, and the marks not yet tried stay in the list.
void TBookmarkList::Delete() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  ds->DisableControls();
  try {
    // Each record goes on its own; one that is gone already is skipped.
    while (!fList.empty()) {
      TBookmarkStr mark = fList.back();
      fList.pop_back();
      ds->SetBookmark(mark);
      ds->Delete();
    }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  fGrid->Invalidate();
}

// Keeps only the marks the dataset can still go to, then returns to the record that was current
// before. For example, with three marks where SetBookmark throws for one, two are kept and the
// result is true, with a repaint.
bool TBookmarkList::Refresh() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || fList.empty()) return false;
  size_t before = fList.size();
  // An empty dataset has no current bookmark, so the empty string means there is no record to
  // return to.
  std::string current = ds->IsEmpty() ? std::string() : ds->Bookmark();
  std::vector<TBookmarkStr> kept;
  ds->DisableControls();
  try {
    for (const TBookmarkStr& mark : fList) {
      try {
        ds->SetBookmark(mark);
        kept.push_back(mark);
      } catch (const Exception&) {
        // The record is gone.
      }
    }
    if (!current.empty()) ds->SetBookmark(current);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  // The list is replaced only after every mark was tried; when the outer catch rethrows, the old
  // list stays.
  fList = std::move(kept);
  if (fList.size() != before) fGrid->Invalidate();
  return fList.size() != before;
}

// -- TGridDataLink ----------------------------------------------------------------

void TGridDataLink::ActiveChanged() {
  // Each link notification is passed to the grid, and only while the link has one.
  if (fGrid) fGrid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged() {
  if (fGrid) fGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int32_t distance) {
  if (fGrid) fGrid->Scroll(distance);
}

void TGridDataLink::EditingChanged() {
  if (fGrid) fGrid->EditingChanged();
}

// Finds the first column that shows the field, selects it and focuses the grid, then sets *field
// to null to mark the request as served. A field that no column shows is left untouched.
void TGridDataLink::FocusControl(TField** field) {
  if (fGrid == nullptr || field == nullptr || *field == nullptr) return;
  for (int i = 0; i < fGrid->Columns()->Count(); ++i) {
    if (fGrid->Columns()->Items(i)->Field() != *field) continue;
    fGrid->SetSelectedIndex(i);
    if (fGrid->CanFocus()) fGrid->SetFocus();
    *field = nullptr;
    return;
  }
}

void TGridDataLink::LayoutChanged() {
  if (fGrid) fGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* field) {
  if (fGrid) fGrid->RecordChanged(field);
}

void TGridDataLink::UpdateData() {
  if (fGrid) fGrid->UpdateData();
}

// -- Construction -----------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomGrid(owner),
      fDataLink(std::make_unique<TGridDataLink>(this)),
      fColumns(std::make_unique<TDBGridColumns>(this)),
      fSelectedRows(std::make_unique<TBookmarkList>(this)),
      fTitleFont(std::make_unique<TFont>()) {
  // The title font starts as a copy of the grid font. Its change handler is attached afterwards,
  // so the copy triggers no layout during construction.
  fTitleFont->Assign(Font());
  fTitleFont->SetOnChange(TNotifyEvent(this, &TCustomDBGrid::TitleFontChanged));
  SetGridOptions();
  // Room for the indicator and one empty column until a dataset is there.
  SetColCount(2);
  SetRowCount(2);
  SetColWidths(0, kIndicatorWidth);
  SetBounds(Left(), Top(), 320, 120);
}

TCustomDBGrid::~TCustomDBGrid() = default;

void TCustomDBGrid::BeforeDestruction() {
  // The link goes first, so no notification reaches a grid being taken apart.
  fDataLink->SetDataSource(nullptr);
  TCustomGrid::BeforeDestruction();
}

TDataSource* TCustomDBGrid::DataSource() const { return fDataLink->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* value) {
  // The chosen rows are cleared because their bookmarks belong to the old dataset. LinkActive then
  // lays the grid out for the new source, even when the active state stayed the same.
  if (value == fDataLink->DataSource()) return;
  if (TDataSource* old = fDataLink->DataSource()) old->RemoveFreeNotification(this);
  fSelectedRows->Clear();
  fDataLink->SetDataSource(value);
  if (value != nullptr) value->FreeNotification(this);
  LinkActive(fDataLink->Active());
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  // fDataLink is tested before it is used.
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

TDataSet* TCustomDBGrid::LinkedDataSet() const { return fDataLink ? fDataLink->DataSet() : nullptr; }

void TCustomDBGrid::SetColumns(TDBGridColumns* value) { fColumns->Assign(value); }

// Row selection excludes editing: dgEditing and dgAlwaysShowEditor are dropped before the
// comparison, so {dgRowSelect, dgEditing} is stored as {dgRowSelect}.
void TCustomDBGrid::SetOptions(TDBGridOptions value) {
  if (value.Contains(dgRowSelect)) {
    value -= dgEditing;
    value -= dgAlwaysShowEditor;
  }
  if (fOptions == value) return;
  TDBGridOptions old = fOptions;
  fOptions = value;
  // Turning multi-select off forgets the chosen rows.
  if (!value.Contains(dgMultiSelect)) fSelectedRows->Clear();
  // The indicator and the titles change the fixed column and row counts, so they need a full
  // layout; the other flags only map onto the base grid options.
  if (old.Contains(dgIndicator) != value.Contains(dgIndicator) || old.Contains(dgTitles) != value.Contains(dgTitles))
    LayoutChanged();
  else
    SetGridOptions();
  Invalidate();
}

void TCustomDBGrid::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  // A grid that becomes read-only closes its open cell editor.
  if (value) HideEditor();
}

void TCustomDBGrid::SetTitleFont(TFont* value) { fTitleFont->Assign(value); }

void TCustomDBGrid::TitleFontChanged(TObject*) {
  // Columns whose title font was the grid's follow it.
  for (int i = 0; i < fColumns->Count(); ++i) fColumns->Items(i)->Title()->Font()->Assign(fTitleFont.get());
  // The new title font changes the title row height, so the grid is laid out again.
  LayoutChanged();
}

void TCustomDBGrid::SetGridOptions() {
  // Fixed lines are always drawn. dgColumnResize grants both sizing and moving, and the other
  // flags map one to one.
  TGridOptions opts{goFixedVertLine, goFixedHorzLine};
  if (fOptions.Contains(dgColLines)) opts += goVertLine;
  if (fOptions.Contains(dgRowLines)) opts += goHorzLine;
  if (fOptions.Contains(dgColumnResize)) opts += TGridOptions{goColSizing, goColMoving};
  if (fOptions.Contains(dgTabs)) opts += goTabs;
  if (fOptions.Contains(dgRowSelect)) opts += goRowSelect;
  if (fOptions.Contains(dgEditing)) opts += goEditing;
  if (fOptions.Contains(dgAlwaysShowEditor)) opts += goAlwaysShowEditor;
  TCustomGrid::SetOptions(opts);
}

// -- Fields and columns ------------------------------------------------------------

TColumn* TCustomDBGrid::ColumnAt(int32_t col) const {
  // Maps a raw grid column to a column index; returns null when that index falls outside the
  // column list.
  int32_t index = RawToDataColumn(col);
  if (index < 0 || index >= fColumns->Count()) return nullptr;
  return fColumns->Items(index);
}

TField* TCustomDBGrid::Fields(int32_t index) const {
  if (index < 0 || index >= fColumns->Count()) return nullptr;
  return fColumns->Items(index)->Field();
}

// A negative data index is reported as 0.
int32_t TCustomDBGrid::SelectedIndex() const { return std::max(0, RawToDataColumn(Col())); }

// The index is clamped first, so 7 with 5 columns selects index 4. The pending edit is written
// first and may throw. OnColExit then runs once, and fInColExit stops a handler that selects a
// column from running it again. Then the editor is hidden, the cell moves and OnColEnter runs.
void TCustomDBGrid::SetSelectedIndex(int32_t value) {
  if (fColumns->Count() == 0) return;
  value = std::clamp(value, 0, fColumns->Count() - 1);
  int32_t col = DataToRawColumn(value);
  if (col == Col()) return;
  TObjectGuard guard(this);
  UpdateData();
  if (!fInColExit) {
    int32_t before = Col();
    {
      TFlagScope leaving(fInColExit);
      ColExit();
    }
    // A handler that moved the column itself, or freed the grid, wins, and this selection stops.
    if (guard.Destroyed() || Col() != before) return;
  }
  if (!fOptions.Contains(dgAlwaysShowEditor)) HideEditor();
  if (guard.Destroyed()) return;
  InternalMove(col, Row());
  if (guard.Destroyed()) return;
  ColEnter();
}

TField* TCustomDBGrid::SelectedField() const {
  TColumn* column = ColumnAt(Col());
  return column ? column->Field() : nullptr;
}

void TCustomDBGrid::SetSelectedField(TField* value) {
  if (value == nullptr) return;
  for (int i = 0; i < fColumns->Count(); ++i)
    if (fColumns->Items(i)->Field() == value) {
      SetSelectedIndex(i);
      return;
    }
}

// With DisplayWidth 10 and a "0" that is 7 pixels wide, the field needs 74; a title 90 wide needs
// 96, and the larger, 96, is used. The call leaves the canvas set to the title font.
int32_t TCustomDBGrid::DefaultColumnWidth(TField* field, const std::string& caption) const {
  if (field == nullptr) return DefaultColWidth();
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  int32_t width = field->DisplayWidth() * canvas->TextWidth("0") + 4;
  canvas->Font()->Assign(fTitleFont.get());
  int32_t title = canvas->TextWidth(caption) + 6;
  return std::max(width, title);
}

// -- Layout -----------------------------------------------------------------------

void TCustomDBGrid::LayoutChanged() {
  if (AcquireLayoutLock()) EndLayout();
}

void TCustomDBGrid::EndLayout() {
  // When the lock is nested, an inner EndLayout only counts down; the outermost one does the
  // layout.
  if (fLayoutLock > 1) {
    --fLayoutLock;
    return;
  }
  try {
    // While the grid is loading or being destroyed, the layout is only marked as pending.
    if (Loading() || Destroyed())
      fLayoutPending = true;
    else
      InternalLayout();
  } catch (...) {
    // The lock is also cleared on error, so a failed layout cannot leave WMSize and DataChanged
    // ignoring later changes.
    fLayoutLock = 0;
    throw;
  }
  fLayoutLock = 0;
}

// With ClientHeight 120, a title row of 20, a line width of 1 and a row height of 17, the result
// is (120-21)/18 = 5 rows. It is never less than 1.
int32_t TCustomDBGrid::DataRowsOnScreen() const {
  int32_t line = fOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  int32_t titles = fOptions.Contains(dgTitles) ? RowHeights(0) + line : 0;
  int32_t rows = (ClientHeight() - titles) / std::max(1, DefaultRowHeight() + line);
  return std::max(1, rows);
}

void TCustomDBGrid::InternalLayout() {
  TObjectGuard guard(this);
  TFlagScope internal(fInternalMove);
  // Columns made from the fields are remade on every layout, so they follow the dataset's current
  // fields; defined columns are kept.
  if (fColumns->State() == csDefault) fColumns->RebuildColumns();
  // Rows as tall as the font needs.
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  // Rows are the font's text height plus 3. Titles are at least as tall as a row.
  int32_t rowHeight = canvas->TextHeight("Wg") + 3;
  canvas->Font()->Assign(fTitleFont.get());
  int32_t titleHeight = std::max(rowHeight, canvas->TextHeight("Wg") + 4);
  SetDefaultRowHeight(rowHeight);
  // There is always at least one data column, even with none defined, plus the indicator column
  // when it is shown.
  int32_t cols = std::max(1, fColumns->Count()) + IndicatorOffset();
  // Counts first (the fixed counts must stay below them), then the fixed ones.
  SetColCount(std::max(cols, FixedCols() + 1));
  SetFixedCols(IndicatorOffset());
  SetColCount(cols);
  // The current row count is kept, but raised enough to leave at least one row below the fixed
  // ones.
  SetRowCount(std::max({RowCount(), FixedRows() + 1, TitleOffset() + 1}));
  SetFixedRows(TitleOffset());
  if (fOptions.Contains(dgTitles)) SetRowHeights(0, titleHeight);
  if (fOptions.Contains(dgIndicator)) SetColWidths(0, kIndicatorWidth);
  {
    // fUpdatingColWidths keeps ColWidthsChanged from copying these derived widths back into the
    // columns as if they had been set with the mouse.
    TFlagScope widths(fUpdatingColWidths);
    for (int i = 0; i < fColumns->Count(); ++i) SetColWidths(DataToRawColumn(i), fColumns->Items(i)->Width());
    if (fColumns->Count() == 0) SetColWidths(IndicatorOffset(), DefaultColWidth());
  }
  SetGridOptions();
  if (guard.Destroyed()) return;
  // The row count is set before the active row, because UpdateActive clamps to RowCount.
  UpdateRowCount();
  UpdateActive();
  InvalidateEditor();
  UpdateScrollBar();
  Invalidate();
}

// The link's buffer holds as many records as fit on screen, and the grid shows that many rows, at
// least one. With 5 rows fitting and 3 records, RowCount becomes 3 plus the title row, 4.
void TCustomDBGrid::UpdateRowCount() {
  TFlagScope internal(fInternalMove);
  int32_t rows = 1;
  if (fDataLink->Active()) {
    fDataLink->SetBufferCount(DataRowsOnScreen());
    rows = std::max(1, fDataLink->RecordCount());
  }
  if (RowCount() != rows + TitleOffset()) SetRowCount(rows + TitleOffset());
}

void TCustomDBGrid::UpdateActive() {
  if (!fDataLink->Active()) return;
  // The grid row is the title offset plus the active record's place in the buffer, clamped to the
  // rows that exist. Column 0 is invalidated both before and after a move.
  int32_t row = TitleOffset() + fDataLink->ActiveRecord();
  row = std::clamp(row, FixedRows(), RowCount() - 1);
  if (row != Row()) {
    InvalidateCol(0);
    InternalMove(Col(), row);
  }
  InvalidateCol(0);
}

void TCustomDBGrid::InternalMove(int32_t col, int32_t row) {
  // Marks the move as the grid's own while FocusCell runs.
  TFlagScope internal(fInternalMove);
  FocusCell(col, row, true);
}

// The bar has three positions: 0 at the start of the dataset, 4 at its end and 2 in between. An
// inactive or empty dataset (BOF and Eof both true) gets a zero range.
void TCustomDBGrid::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  if (!(style & WS_VSCROLL)) return;
  TScrollInfo si;
  si.nMin = 0;
  si.nMax = 0;
  si.nPage = 0;
  si.nPos = 0;
  TDataSet* ds = LinkedDataSet();
  if (fDataLink->Active() && ds != nullptr && !(ds->BOF() && ds->Eof())) {
    si.nMax = kScrollBarEnd;
    si.nPos = ds->BOF() ? 0 : ds->Eof() ? kScrollBarEnd : kScrollBarEnd / 2;
  }
  SetScrollInfo(Handle(), SB_VERT, si, true);
}

void TCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  // Columns read in while loading are defined ones. The pending flag is dropped because the layout
  // runs now.
  if (fColumns->Count() > 0) fColumns->fState = csCustomized;
  fLayoutPending = false;
  LayoutChanged();
}

void TCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  LayoutChanged();
}

void TCustomDBGrid::WMSize(TWMSize& message) {
  DispatchInherited(TCustomDBGrid::StaticClass(), message);
  // A resize outside a layout recomputes the rows, the active row and the bar; during a layout,
  // InternalLayout does all three itself.
  if (fLayoutLock == 0) {
    UpdateRowCount();
    UpdateActive();
    UpdateScrollBar();
  }
}

void TCustomDBGrid::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomDBGrid::StaticClass(), message);
  LayoutChanged();
}

void TCustomDBGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  UpdateScrollBar();
}

void TCustomDBGrid::ColWidthsChanged() {
  TCustomGrid::ColWidthsChanged();
  if (fUpdatingColWidths || fLayoutLock != 0) return;
  // A column sized with the mouse keeps its new width.
  TFlagScope widths(fUpdatingColWidths);
  for (int i = 0; i < fColumns->Count(); ++i) {
    TColumn* column = fColumns->Items(i);
    int32_t width = ColWidths(DataToRawColumn(i));
    // Only a column whose width differs gets SetWidth, and the change it reports makes the columns
    // defined ones.
    if (width != column->Width()) column->SetWidth(width);
  }
}

// The matching TColumn is moved too, so the collection order stays the same as the screen order.
void TCustomDBGrid::ColumnMoved(int32_t fromIndex, int32_t toIndex) {
  int32_t from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
  if (from >= 0 && to >= 0 && from < fColumns->Count() && to < fColumns->Count()) {
    fColumns->fState = csCustomized;
    fColumnMoved = true;
    fColumns->Items(from)->SetIndex(to);
  }
  TCustomGrid::ColumnMoved(fromIndex, toIndex);
}

// -- The link's notifications --------------------------------------------------------

void TCustomDBGrid::LinkActive(bool value) {
  // Closing the dataset hides the editor and drops the unsaved cell text. The chosen rows are
  // cleared on every change of the active state.
  TObjectGuard guard(this);
  if (!value) {
    HideEditor();
    if (guard.Destroyed()) return;
    fEditModified = false;
  }
  fSelectedRows->Clear();
  LayoutChanged();
}

void TCustomDBGrid::DataChanged() {
  // Changes that arrive during a layout are skipped, because the layout ends with the same
  // updates.
  if (fLayoutLock != 0) return;
  TObjectGuard guard(this);
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  if (guard.Destroyed()) return;
  // The editor is refreshed only when no typed text is pending, so a data change never overwrites
  // what the person typed.
  if (!fEditModified) InvalidateEditor();
  Invalidate();
}

void TCustomDBGrid::Scroll(int32_t distance) {
  (void)distance;
  // The rows on screen show other records now: every row is painted again.
  DataChanged();
}

void TCustomDBGrid::EditingChanged() {
  InvalidateCol(0);
  TDataSet* ds = LinkedDataSet();
  // Returning to browse state means the edit text is no longer pending.
  if (ds != nullptr && ds->State() == dsBrowse) fEditModified = false;
}

void TCustomDBGrid::RecordChanged(TField* field) {
  // Nothing is done before the window exists.
  if (!HandleAllocated()) return;
  InvalidateRow(Row());
  TField* selected = SelectedField();
  // The editor is refreshed when the whole record changed (field null) or its own field did,
  // unless typed text is pending.
  if ((field == nullptr || field == selected) && !fEditModified) InvalidateEditor();
}

// Writes the typed text of the edited column into its field. With no field, the pending text is
// dropped; a refused value reopens the editor on that column and rethrows.
void TCustomDBGrid::UpdateData() {
  if (!fEditModified) return;
  TColumn* column = ColumnAt(fEditColumn);
  TField* field = column ? column->Field() : nullptr;
  if (field == nullptr) {
    fEditModified = false;
    return;
  }
  try {
    field->SetText(fEditText);
  } catch (...) {
    // The typed text stays in the cell's editor so that it can be mended.
    if (Col() == fEditColumn && !Destroyed()) ShowEditor();
    throw;
  }
  fEditModified = false;
  // The editor's text is in the field now: nothing of it is pending.
  if (InplaceEditor() != nullptr) InplaceEditor()->SetModified(false);
}

// -- Events ------------------------------------------------------------------------

void TCustomDBGrid::ColEnter() {
  // The column enter, exit, button, cell and title handlers below each run only when one is
  // assigned.
  if (fOnColEnter) fOnColEnter(this);
}

void TCustomDBGrid::ColExit() {
  if (fOnColExit) fOnColExit(this);
}

void TCustomDBGrid::EditButtonClick() {
  if (fOnEditButtonClick) fOnEditButtonClick(this);
}

void TCustomDBGrid::CellClick(TColumn* column) {
  if (fOnCellClick) fOnCellClick(column);
}

void TCustomDBGrid::TitleClick(TColumn* column) {
  if (fOnTitleClick) fOnTitleClick(column);
}

}  // namespace plat
